// The DAT reader over byte files made in the test: the header, versions,
// placement matrices, normals, coordinate sets, names and numbering, and
// every kind of file outside the format, which must fail whole and leave the
// entry as it was.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dat_fixture.h"
#include "gfx/draw_buffer.h"
#include "model/dat_material.h"
#include "object_fixture.h"
#include "support/log_capture.h"

namespace dat_reader_cases {

using namespace dat_test;

std::string Line(LogLevel level, const char* tag, const std::string& text) {
  return cXDebug::BuildLine(level, tag, text.c_str());
}

// The start of a line: level, tag and the text's beginning.
std::string LineStart(LogLevel level, const char* tag, const std::string& text) {
  std::string line = Line(level, tag, text);
  return line.substr(0, line.size() - 1);
}

// Reads one DAT file (no MAT file) into a fresh entry.
struct Read {
  MemFiles files;
  std::unique_ptr<cObjectEntry> entry = std::make_unique<cObjectEntry>();
  int32_t result = -1;

  explicit Read(const Bytes& dat, const std::string& name = "model") {
    files.Put("dat/" + name + ".dat", dat);
    cDATObject reader(GetKernel(), entry.get());
    result = reader.Load("dat/", name, 0);
  }
  std::vector<cMesh*> meshes() const { return Meshes(*entry); }
};

VECTOR3 PositionOf(const GFXVertexBuffer& v) { return {v.x, v.y, v.z}; }
VECTOR3 NormalOf(const GFXVertexBuffer& v) { return {v.nx, v.ny, v.nz}; }

// A record of one triangle with its own numbers, so that data read from the
// wrong place shows.
DatRecord Triangle(const std::string& name) {
  DatRecord record;
  record.name = name;
  record.positions = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  record.normals = {0, 0, 1, 0, 1, 0, 1, 0, 0};
  record.uvs = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f};
  record.uvs2 = {0.7f, 0.8f, 0.9f, 1.0f, 1.1f, 1.2f};
  return record;
}

TEST(DatReader, FilesOfTheFormat) {
  const MATRIX4 a = RotationZ(1.5707964f) * Translation(10, 0, 0);
  const MATRIX4 b = Scaling(2, 1, 1) * Translation(0, 5, 0);
  MATRIX4 pivot = Translation(0, 1, 0) * Scaling(2, 2, 2);

  struct Case {
    const char* what;
    Bytes file;
    size_t meshes;
    std::function<void(const std::vector<cMesh*>&)> check;
  };
  DatRecord twoMatrices = Triangle("placed");
  twoMatrices.matrices = {a, b};
  DatRecord version4 = Triangle("pivoted");
  version4.pivot = pivot;
  DatRecord bare = Triangle("bare");
  bare.normals.clear();
  bare.uvs.clear();
  bare.uvs2.clear();
  DatRecord flattened = Triangle("flat");
  flattened.matrices = {Scaling(1, 1, 0)};
  flattened.normals = {0, 0, 1, 0, 2, 0, 1, 1, 0};
  Bytes stray = DatFile({Triangle("first")});
  stray.U32(0xFFFFFFFF);
  Bytes fewStray = DatFile({Triangle("first")});
  fewStray.Raw("ab");

  const std::vector<Case> cases = {
      {"header only", DatFile({}), 0, nullptr},
      {"four stray bytes after the last record", stray, 1, nullptr},
      {"two stray bytes after the last record", fewStray, 1, nullptr},
      {"version 2: no second coordinate set is read", DatFile({Triangle("old"), Triangle("older")}, 2), 2,
       [](const std::vector<cMesh*>& meshes) {
         for (cMesh* mesh : meshes) {
           EXPECT_EQ(mesh->FileVersion, 2);
           for (const GFXVertexBuffer& v : Vertices(*mesh)) {
             EXPECT_EQ(v.u2, 0.0f);
             EXPECT_EQ(v.v2, 0.0f);
           }
         }
         EXPECT_EQ(meshes[1]->Name, "older") << "the second record starts right after the first coordinate set";
         EXPECT_FLOAT_EQ(Vertices(*meshes[1])[2].u, 0.5f);
       }},
      {"version 3: both coordinate sets, pivot identity", DatFile({Triangle("three")}, 3), 1,
       [](const std::vector<cMesh*>& meshes) {
         ExpectMatrixNear(meshes[0]->FileMatrix, Identity(), 0, "pivot");
         ExpectMatrixNear(meshes[0]->FileInverse, Identity(), 0, "pivot inverse");
         const auto v = Vertices(*meshes[0]);
         EXPECT_FLOAT_EQ(v[1].u, 0.3f);
         EXPECT_FLOAT_EQ(v[1].v, 0.4f);
         EXPECT_FLOAT_EQ(v[1].u2, 0.9f);
         EXPECT_FLOAT_EQ(v[1].v2, 1.0f);
       }},
      {"version 4: the pivot and its inverse", DatFile({version4, Triangle("next")}, 4), 2,
       [pivot](const std::vector<cMesh*>& meshes) {
         EXPECT_EQ(meshes[0]->FileVersion, 4);
         ExpectMatrixNear(meshes[0]->FileMatrix, pivot, 0, "pivot");
         ExpectMatrixNear(meshes[0]->FileMatrix * meshes[0]->FileInverse, Identity(), 1e-5f, "pivot x inverse");
         ExpectMatrixNear(meshes[1]->FileMatrix, Identity(), 0, "the next record's pivot");
         EXPECT_EQ(meshes[1]->Name, "next");
       }},
      {"no matrices: identity placement, positions as read", DatFile({Triangle("still")}), 1,
       [](const std::vector<cMesh*>& meshes) {
         cMesh* mesh = meshes[0];
         ExpectMatrixNear(mesh->BaseMatrix, Identity(), 0, "base");
         ExpectMatrixNear(mesh->LocalMatrix, Identity(), 0, "local");
         ExpectMatrixNear(mesh->BakedMatrix, Identity(), 0, "baked");
         ExpectVectorNear(PositionOf(Vertices(*mesh)[2]), {7, 8, 9}, 0, "position");
       }},
      {"matrices A then B", DatFile({twoMatrices}), 1,
       [a, b](const std::vector<cMesh*>& meshes) {
         cMesh* mesh = meshes[0];
         const MATRIX4 composed = b * a;  // B applies first
         ExpectMatrixNear(mesh->BaseMatrix, a, 0, "base is the first matrix");
         ExpectMatrixNear(mesh->BaseMatrix * mesh->BaseInverse, Identity(), 1e-5f, "base inverse");
         ExpectMatrixNear(mesh->BakedMatrix, WithoutTranslation(composed), 1e-5f, "baked");
         ExpectMatrixNear(mesh->BakedMatrix * mesh->BakedInverse, Identity(), 1e-5f, "baked inverse");
         ExpectMatrixNear(mesh->LocalMatrix, Translation(composed.m[12], composed.m[13], composed.m[14]), 1e-5f,
                          "local");
         const auto v = Vertices(*mesh);
         const float raw[3][3] = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
         for (int i = 0; i < 3; ++i) {
           const VECTOR3 p{raw[i][0], raw[i][1], raw[i][2]};
           ExpectVectorNear(PositionOf(v[i]), Transform(p, WithoutTranslation(composed)), 1e-4f, "baked position");
           ExpectVectorNear(Transform(PositionOf(v[i]), mesh->LocalMatrix), Transform(p, composed), 1e-4f,
                            "placed position");
         }
         // Both orders differ here, so the order is what was tested.
         EXPECT_GT(std::fabs((a * b).m[12] - composed.m[12]) + std::fabs((a * b).m[13] - composed.m[13]), 1.0f);
       }},
      {"normals through the baked matrix, one turning to zero", DatFile({flattened}), 1,
       [](const std::vector<cMesh*>& meshes) {
         const auto v = Vertices(*meshes[0]);
         ExpectVectorNear(NormalOf(v[0]), {0, 0, 0}, 0, "a normal the matrix flattens stays zero");
         ExpectVectorNear(NormalOf(v[1]), {0, 1, 0}, 1e-6f, "normalised");
         ExpectVectorNear(NormalOf(v[2]), {0.70710677f, 0.70710677f, 0}, 1e-6f, "normalised");
         ExpectVectorNear(PositionOf(v[2]), {7, 8, 0}, 0, "positions through the same matrix");
       }},
      {"counts of 0: zero normals and coordinates", DatFile({bare}), 1,
       [](const std::vector<cMesh*>& meshes) {
         for (const GFXVertexBuffer& v : Vertices(*meshes[0])) {
           ExpectVectorNear(NormalOf(v), {0, 0, 0}, 0, "normal");
           EXPECT_EQ(v.u + v.v + v.u2 + v.v2, 0.0f);
         }
       }},
  };

  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Read read(c.file);
    EXPECT_EQ(read.result, 1);
    const auto meshes = read.meshes();
    ASSERT_EQ(meshes.size(), c.meshes);
    if (c.check) c.check(meshes);
  }
}

TEST(DatReader, EachRecordBecomesAMeshWithItsOwnBuffers) {
  DatRecord named = Triangle("named");
  DatRecord zeroInName = Triangle(std::string("ab\0cd", 5));
  DatRecord unnamed = Triangle("ignored");
  unnamed.nameLength = 0;
  unnamed.name.clear();
  DatRecord negativeName = Triangle("");
  negativeName.nameLength = -4;
  Read read(DatFile({named, zeroInName, unnamed, negativeName}));
  ASSERT_EQ(read.result, 1);
  const auto meshes = read.meshes();
  ASSERT_EQ(meshes.size(), 4u);
  const char* names[] = {"named", "ab", "", ""};
  for (int32_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    cMesh* mesh = meshes[static_cast<size_t>(i)];
    EXPECT_EQ(mesh->Name, names[i]);
    EXPECT_EQ(sMeshRenderState::Read(mesh->RenderState->MeshIndex), i) << "numbered in file order";
    EXPECT_EQ(mesh->GetParent(), read.entry.get());
    EXPECT_EQ(mesh->FileVersion, 3);
    ASSERT_NE(mesh->DrawBuffer, nullptr);
    EXPECT_EQ(mesh->DrawBuffer->GetVertexBuffer(), mesh->VertexBuffer);
    EXPECT_EQ(mesh->DrawBuffer->GetIndexBuffer(), mesh->IndexBuffer);
    EXPECT_EQ(mesh->FirstVertex, 0);
    EXPECT_EQ(mesh->VertexCount, 3);
    EXPECT_EQ(mesh->IndexCount, 3);
    EXPECT_EQ(Indices(*mesh), (std::vector<unsigned int>{0, 1, 2}));
    for (const GFXVertexBuffer& v : Vertices(*mesh)) {
      EXPECT_EQ(v.r + v.g + v.b + v.a, 4.0f) << "white";
      EXPECT_EQ(v.tx + v.ty + v.tz, 0.0f) << "tangents left to the entry";
    }
    for (uint32_t slot = 0; slot < sMeshRenderState::kTextureSlots; ++slot) EXPECT_EQ(mesh->GetTexture(slot), nullptr);
    ExpectMatrixNear(mesh->RenderState->ModelMatrix, Identity(), 0, "model matrix");
    if (i > 0) {
      EXPECT_NE(mesh->VertexBuffer, meshes[static_cast<size_t>(i - 1)]->VertexBuffer);
    }
  }
  EXPECT_EQ(read.entry->GetMesh("named"), meshes[0]) << "the name index is rebuilt";
}

TEST(DatReader, WrongMagicOrVersionFails) {
  LogCapture log(LOG_ERROR);
  struct Case {
    const char* what;
    Bytes file;
  };
  Bytes magic;
  magic.Raw("AHMF0003");
  Bytes shortHeader;
  shortHeader.Raw("AHOF00");
  for (const Case& c : {Case{"version 0001", DatFile({Triangle("a")}, 1, "0001")},
                        Case{"version 0005", DatFile({Triangle("a")}, 3, "0005")}, Case{"another magic", magic},
                        Case{"a header cut short", shortHeader}}) {
    SCOPED_TRACE(c.what);
    Read read(c.file);
    EXPECT_EQ(read.result, 0);
    EXPECT_TRUE(read.meshes().empty());
  }
  const std::string text = log.Take();
  EXPECT_EQ(LogCapture::Count(text, Line(LOG_ERROR, "cDATObject", "Unsupported model version 5 [dat/model.dat]")), 1u);
  EXPECT_EQ(LogCapture::Count(text, Line(LOG_ERROR, "cDATObject", "Invalid model file [dat/model.dat]")), 2u);
}

TEST(DatReader, FilesOutsideTheFormatFailWhole) {
  struct Case {
    const char* what;
    std::function<void(DatRecord&)> change;
  };
  const std::vector<Case> cases = {
      {"negative vertex count", [](DatRecord& r) { r.vertexCount = -3; }},
      {"negative index count", [](DatRecord& r) { r.indexCount = -3; }},
      {"negative matrix count", [](DatRecord& r) { r.matrixCount = -1; }},
      {"vertex count beyond the bytes left", [](DatRecord& r) { r.vertexCount = 100000; }},
      {"index count beyond the bytes left", [](DatRecord& r) { r.indexCount = 300000; }},
      {"matrix count beyond the bytes left", [](DatRecord& r) { r.matrixCount = 0x7FFFFFFF; }},
      {"name beyond the bytes left", [](DatRecord& r) { r.nameLength = 0x7FFFFFFF; }},
      {"index count not a multiple of 3",
       [](DatRecord& r) {
         r.indices = {0, 1, 2, 0};
       }},
      {"an index of V",
       [](DatRecord& r) {
         r.indices = {0, 1, 3};
       }},
      {"normal count neither 0 nor V",
       [](DatRecord& r) {
         r.normals = {0, 0, 1, 0, 0, 1};
         r.normalCount = 2;
       }},
      {"first coordinate count neither 0 nor V",
       [](DatRecord& r) {
         r.uvs = {0, 0};
         r.uvCount = 1;
       }},
      {"second coordinate count neither 0 nor V", [](DatRecord& r) { r.uv2Count = 4; }},
      {"material name of 255 bytes", [](DatRecord& r) { r.material = std::string(255, 'm'); }},
      {"negative material name length",
       [](DatRecord& r) {
         r.material = "";
         r.materialLength = -1;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A good record before the bad one: nothing of the file may stay.
    DatRecord bad = Triangle("bad");
    c.change(bad);
    LogCapture log(LOG_ERROR);
    Read read(DatFile({Triangle("good"), bad}));
    EXPECT_EQ(read.result, 0);
    EXPECT_TRUE(read.meshes().empty());
    const std::string text = log.Take();
    EXPECT_EQ(LogCapture::Count(text, LineStart(LOG_ERROR, "cDATObject", "Bad model file [dat/model.dat], mesh 1: ")),
              1u)
        << text;
  }
}

TEST(DatReader, AMismatchedNormalCountLogsItsFatalLineFirst) {
  DatRecord bad = Triangle("bad");
  bad.normals = {0, 0, 1, 0, 0, 1};
  bad.normalCount = 2;
  LogCapture log(LOG_ERROR);
  Read read(DatFile({bad}));
  EXPECT_EQ(read.result, 0);
  const std::string text = log.Take();
  const size_t fatal = text.find(Line(LOG_FATAL, "cDATObject", "Normal number is not eqaul.(2 3)"));
  const size_t error = text.find(LineStart(LOG_ERROR, "cDATObject", "Bad model file [dat/model.dat], mesh 0: "));
  ASSERT_NE(fatal, std::string::npos) << text;
  ASSERT_NE(error, std::string::npos) << text;
  EXPECT_LT(fatal, error);
}

TEST(DatReader, AFileEndingInsideARecordFailsAtEveryCut) {
  DatRecord record = Triangle("cut");
  record.matrices = {Translation(1, 2, 3)};
  record.material = "wood";
  const Bytes whole = DatFile({record}, 4);
  for (size_t cut = 8; cut < whole.size(); ++cut) {
    SCOPED_TRACE(cut);
    Bytes part;
    part.data.assign(whole.data.begin(), whole.data.begin() + static_cast<std::ptrdiff_t>(cut));
    Read read(part);
    // Up to four bytes after the header are stray bytes, not a record.
    EXPECT_EQ(read.result, cut - 8 <= 4 ? 1 : 0);
    EXPECT_TRUE(read.meshes().empty());
  }
}

TEST(DatReader, AFailedReadLeavesTheEntrysListAsItWas) {
  MemFiles files;
  DatRecord bad = Triangle("bad");
  bad.indices = {0, 1, 7};
  files.Put("dat/broken.dat", DatFile({Triangle("good"), bad}));
  cObjectEntry entry;
  cMesh* existing = entry.AddMesh("existing", MakePair({Vertex(0, 0, 0), Vertex(1, 0, 0), Vertex(0, 1, 0)}, {0, 1, 2}));
  cDATObject reader(GetKernel(), &entry);
  EXPECT_EQ(reader.ReadGeometry("dat/", "broken", 0), 0);
  EXPECT_EQ(Meshes(entry), (std::vector<cMesh*>{existing}));
  EXPECT_EQ(existing->Next, nullptr);
}

TEST(DatReader, MissingFileFailsQuietlyAndAnimationsAreNotRead) {
  LogCapture log(LOG_TRACE);
  cObjectEntry entry;
  {
    cDATObject reader(GetKernel(), &entry);
    EXPECT_EQ(reader.Load("dat/", "absent", 0), 0);
    EXPECT_EQ(reader.ReadAnimations("dat/", "absent", 0), 0);
  }
  const std::string text = log.Take();
  EXPECT_EQ(LogCapture::Count(text, Line(LOG_TRACE, "cDATObject", "Init cDATObject")), 1u);
  EXPECT_EQ(LogCapture::Count(text, "cDATObject]"), 1u) << "nothing but the Init line\n" << text;

  // An ".ani" file beside the model does not stop the load.
  MemFiles files;
  files.Put("dat/walker.dat", DatFile({Triangle("body")}));
  Bytes ani;
  ani.Raw("AHAF0002");
  files.Put("dat/walker.ani", ani);
  cDATObject reader(GetKernel(), &entry);
  EXPECT_EQ(reader.Load("dat/", "walker", 0), 1);
  EXPECT_EQ(entry.GetMeshBone(), nullptr);
}

}  // namespace dat_reader_cases
