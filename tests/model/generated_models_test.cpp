// The models the generator writes for the build (tools/content/gen_models.py),
// read back from the built package: their meshes, counts, placement and
// textures, and faces that wind out of the solid.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "dat_fixture.h"
#include "gfx/texture.h"
#include "gfx/texture_manager.h"
#include "support/log_capture.h"

namespace generated_model_cases {

using namespace dat_test;

struct sExpectedMesh {
  const char* name;
  int32_t vertices;
  int32_t indices;
  VECTOR3 local;           // the local matrix's translation
  VECTOR3 base;            // the first matrix's translation
  const char* diffuse;     // slot 0's texture, "" for none
  const char* normal;      // slot 1's
  VECTOR3 pivot{0, 0, 0};  // the pivot matrix's translation (version 4)
};

struct sExpectedModel {
  const char* name;
  int32_t version;
  std::vector<sExpectedMesh> meshes;
};

VECTOR3 Sub(const GFXVertexBuffer& a, const GFXVertexBuffer& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
VECTOR3 Cross(const VECTOR3& a, const VECTOR3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

TEST(GeneratedModels, EachReadsBackFromThePackage) {
  PackageMount package(ZQV_CONTENT_PACKAGE);
  ASSERT_TRUE(package.present) << ZQV_CONTENT_PACKAGE;
  cXKernel* kernel = GetKernel();
  auto textures = std::make_unique<cManTexture>();
  kernel->m_manTexture = textures.get();

  const std::vector<sExpectedModel> models = {
      {"cube", 3, {{"cube", 24, 36, {0.1f, 0.1f, 0}, {0.1f, 0, 0}, "cube_diffuse", "cube_normal"}}},
      {"primitives",
       4,
       {{"box", 24, 36, {-2, 0.25f, 0}, {-2, 0.25f, 0}, "wood_diffuse", "wood_normal"},
        {"post", 68, 192, {-1, 0.5f, 0}, {-1, 0.5f, 0}, "metal_diffuse", "metal_normal"},
        {"ball", 117, 504, {0, 0.3f, 0}, {0, 0.3f, 0}, "metal_diffuse", "metal_normal", {0, -0.3f, 0}},
        {"floor", 4, 6, {0, 0, 0}, {0, 0, 0}, "wood_diffuse", "wood_normal"},
        {"star", 60, 108, {1.5f, 0.5f, 0}, {1.5f, 0.5f, 0}, "", ""}}},
      {"panel", 2, {{"plate", 24, 36, {0, 0.025f, 0}, {0, 0.025f, 0}, "panel", ""}}},
      {"arm", 2, {{"arm", 36, 192, {0, 0, 0}, {0, 0, 0}, "arm_diffuse", "arm_normal"}}},
  };
  for (const sExpectedModel& model : models) {
    SCOPED_TRACE(model.name);
    auto entry = std::make_unique<cObjectEntry>();
    LogCapture log(LOG_ERROR);
    {
      cDATObject reader(kernel, entry.get());
      ASSERT_EQ(reader.Load("object/test/", model.name, 0), 1);
    }
    const std::string text = log.Take();
    EXPECT_EQ(LogCapture::Count(text, "Assign failed"), 0u) << "every texture the materials name is in the package\n"
                                                            << text;
    const auto meshes = Meshes(*entry);
    ASSERT_EQ(meshes.size(), model.meshes.size());
    for (size_t i = 0; i < meshes.size(); ++i) {
      const sExpectedMesh& expected = model.meshes[i];
      cMesh* mesh = meshes[i];
      SCOPED_TRACE(expected.name);
      EXPECT_EQ(mesh->Name, expected.name);
      EXPECT_EQ(mesh->FileVersion, model.version);
      EXPECT_EQ(mesh->VertexCount, expected.vertices);
      EXPECT_EQ(mesh->IndexCount, expected.indices);
      ExpectVectorNear({mesh->LocalMatrix.m[12], mesh->LocalMatrix.m[13], mesh->LocalMatrix.m[14]}, expected.local,
                       1e-6f, "local translation");
      ExpectVectorNear(mesh->GetBasePosition(), expected.base, 1e-6f, "base translation");
      ExpectVectorNear({mesh->FileMatrix.m[12], mesh->FileMatrix.m[13], mesh->FileMatrix.m[14]}, expected.pivot, 1e-6f,
                       "pivot translation");
      cTexture* diffuse = mesh->GetTexture(0);
      cTexture* normal = mesh->GetTexture(1);
      EXPECT_EQ(diffuse != nullptr ? diffuse->GetName() : "", expected.diffuse);
      EXPECT_EQ(normal != nullptr ? normal->GetName() : "", expected.normal);

      const auto v = Vertices(*mesh);
      const auto index = Indices(*mesh);
      bool secondSet = false;
      for (const GFXVertexBuffer& vertex : v) secondSet = secondSet || vertex.u2 != 0 || vertex.v2 != 0;
      EXPECT_EQ(secondSet, model.version >= 3) << "the second coordinate set from version 3";
      int32_t inward = 0;
      for (size_t t = 0; t + 2 < index.size(); t += 3) {
        const GFXVertexBuffer& a = v[index[t]];
        const VECTOR3 face = Cross(Sub(v[index[t + 1]], a), Sub(v[index[t + 2]], a));
        if (face.x * a.nx + face.y * a.ny + face.z * a.nz <= 0) ++inward;
      }
      EXPECT_EQ(inward, 0) << "triangles winding against their normals";
    }
  }
  kernel->m_manTexture = nullptr;
}

}  // namespace generated_model_cases
