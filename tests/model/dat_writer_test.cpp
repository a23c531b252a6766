// The model writer: a saved entry reads back with its names, placed
// positions, normals, coordinates and materials; a file that cannot be
// written is reported as a failure.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "dat_fixture.h"
#include "gfx/texture.h"
#include "gfx/texture_manager.h"
#include "model/dat_material.h"
#include "object_fixture.h"
#include "support/log_capture.h"

namespace dat_writer_cases {

using namespace dat_test;

struct WriterTest : testing::Test {
  cXKernel* kernel = GetKernel();
  TempBase base;
  std::unique_ptr<cManTexture> textures = std::make_unique<cManTexture>();
  std::unique_ptr<cObjectEntry> source = std::make_unique<cObjectEntry>();
  std::unique_ptr<cObjectEntry> loaded = std::make_unique<cObjectEntry>();

  void SetUp() override { kernel->m_manTexture = textures.get(); }
  void TearDown() override {
    source.reset();
    loaded.reset();
    kernel->m_manTexture = nullptr;
  }
  std::string DiskFile(const std::string& name) const {
    std::ifstream in(base.root + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
};

// Four vertices of a quad with their own normals and both coordinate sets.
std::vector<GFXVertexBuffer> QuadWithCoordinates(float z) {
  std::vector<GFXVertexBuffer> out = {Vertex(0, 0, z, 0, 0, 1, 0, 0), Vertex(1, 0, z, 1, 0, 0, 1, 0),
                                      Vertex(1, 1, z, 0, 1, 0, 1, 1), Vertex(0, 1, z, 0.6f, 0.8f, 0, 0, 1)};
  for (size_t i = 0; i < out.size(); ++i) {
    out[i].u2 = 0.25f * static_cast<float>(i);
    out[i].v2 = 1.0f - 0.125f * static_cast<float>(i);
  }
  return out;
}

TEST_F(WriterTest, ASavedModelReadsBack) {
  cTexture* brick = textures->Create("brick", 1, 2, 2, MANAGER_STATIC);
  cTexture* stone = textures->Create("stone", 1, 2, 2, MANAGER_STATIC);
  const std::vector<unsigned int> indices = {0, 1, 2, 0, 2, 3};
  struct Made {
    const char* name;
    cTexture* texture;
    int32_t mode;
    MATRIX4 local;
    MATRIX4 model;
  };
  const std::vector<Made> made = {
      {"wall", brick, 1, Translation(1, 2, 3), RotationZ(0.5f)},
      {"pillar", brick, 0, Translation(5, 0, 0), Scaling(2, 3, 1) * Translation(0, 1, 0)},
      {"cap", stone, 2, Translation(0, 0, 1), RotationZ(-1.0f) * Translation(0, -2, 0)},
      {"bare", nullptr, 1, Identity(), Identity()},
  };
  std::vector<MATRIX4> composed;
  for (size_t i = 0; i < made.size(); ++i) {
    cMesh* mesh = source->AddMesh(made[i].name, MakePair(QuadWithCoordinates(static_cast<float>(i)), indices));
    mesh->SetTexture(0, made[i].texture);
    sMeshRenderState::Write(mesh->RenderState->TransformMode, made[i].mode);
    mesh->SetLocalMatrix(made[i].local);
    mesh->SetMatrix(made[i].model);
    MATRIX4 matrix;
    mesh->ComposeMatrix(made[i].mode, &matrix, nullptr, nullptr);
    composed.push_back(matrix);
  }

  {
    cDATObject writer(kernel, source.get());
    ASSERT_EQ(writer.Save("~", "model", 0), 1);
    EXPECT_EQ(writer.GetMaterials(), nullptr) << "the list goes with the save";
  }
  cDATObject reader(kernel, loaded.get());
  ASSERT_EQ(reader.ReadMaterials("~", "model", 0), 1);
  std::vector<std::string> materialNames;
  for (cDatMaterial* m = reader.GetMaterials(); m != nullptr; m = m->next.get()) materialNames.push_back(m->GetName());
  EXPECT_EQ(materialNames, (std::vector<std::string>{"brick", "stone"})) << "one per distinct slot-0 texture";
  ASSERT_EQ(reader.ReadGeometry("~", "model", 0), 1);

  const auto meshes = Meshes(*loaded);
  ASSERT_EQ(meshes.size(), made.size());
  const auto original = Meshes(*source);
  for (size_t i = 0; i < made.size(); ++i) {
    SCOPED_TRACE(made[i].name);
    cMesh* mesh = meshes[i];
    EXPECT_EQ(mesh->Name, made[i].name);
    EXPECT_EQ(mesh->FileVersion, 3);
    EXPECT_EQ(mesh->GetTexture(0), made[i].texture) << "bound again through the material named after it";
    EXPECT_EQ(Indices(*mesh), indices);
    const auto before = Vertices(*original[i]);
    const auto after = Vertices(*mesh);
    ASSERT_EQ(after.size(), before.size());
    const MATRIX4 rotation = WithoutTranslation(composed[i]);
    for (size_t k = 0; k < after.size(); ++k) {
      const VECTOR3 placed = Transform({after[k].x, after[k].y, after[k].z}, mesh->LocalMatrix);
      ExpectVectorNear(placed, Transform({before[k].x, before[k].y, before[k].z}, composed[i]), 1e-4f,
                       "placed position");
      VECTOR3 normal = Transform({before[k].nx, before[k].ny, before[k].nz}, rotation);
      const float length = std::sqrt(normal.x * normal.x + normal.y * normal.y + normal.z * normal.z);
      ExpectVectorNear({after[k].nx, after[k].ny, after[k].nz},
                       {normal.x / length, normal.y / length, normal.z / length}, 1e-5f, "normal");
      EXPECT_EQ(after[k].u, before[k].u);
      EXPECT_EQ(after[k].v, before[k].v);
      EXPECT_EQ(after[k].u2, before[k].u2);
      EXPECT_EQ(after[k].v2, before[k].v2);
    }
  }
}

TEST_F(WriterTest, NoTexturedMeshGivesOneNamelessMaterial) {
  source->AddMesh("plain", MakePair(QuadWithCoordinates(0), {0, 1, 2}));
  cDATObject writer(kernel, source.get());
  ASSERT_EQ(writer.Save("~", "plain", 0), 1);
  EXPECT_EQ(DiskFile("plain.mat"), std::string("AHMF0001") + std::string(8, '\0'));
  const std::string dat = DiskFile("plain.dat");
  EXPECT_EQ(dat.substr(0, 8), "AHOF0003");
}

TEST_F(WriterTest, AFileThatDoesNotOpenFailsTheSave) {
  source->AddMesh("plain", MakePair(QuadWithCoordinates(0), {0, 1, 2}));
  LogCapture log(LOG_ERROR);
  cDATObject writer(kernel, source.get());
  EXPECT_EQ(writer.WriteMaterials("~absent/", "model", 0), 0);
  EXPECT_EQ(writer.WriteGeometry("~absent/", "model", 0), 0);
  EXPECT_EQ(writer.Save("~absent/", "model", 0), 0);
  EXPECT_FALSE(std::filesystem::exists(base.root + "/absent"));
  EXPECT_EQ(LogCapture::Count(log.Take(), "Cannot open [~absent/model."), 3u) << "the save stops at the first";

  // A mesh whose indices name vertices it does not have is not written.
  cObjectEntry broken;
  broken.AddMesh("broken", MakePair(QuadWithCoordinates(0), {0, 1, 9}));
  cDATObject second(kernel, &broken);
  EXPECT_EQ(second.WriteGeometry("~", "broken", 0), 0);
  EXPECT_FALSE(std::filesystem::exists(base.root + "/broken.dat"));
}

}  // namespace dat_writer_cases
