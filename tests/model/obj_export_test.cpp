// The OBJ export as golden text: the right-handed conversion, the number
// texts, chaining models into one file, and the meshes and files it leaves
// out or gives up on.
#include "model/obj_export.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fs/file_man.h"
#include "fs/fs_test_support.h"
#include "mesh_fixture.h"
#include "model/object_entry.h"
#include "model/procedural_mesh.h"
#include "object_fixture.h"
#include "support/log_capture.h"

using namespace zqv;
using namespace model_test;

namespace {

std::string ReadSave(const fstest::TempHome& home, const std::string& name) {
  return fstest::ReadDiskFile(home.Save(name));
}

GFXVertexBuffer ExportVertex(VECTOR3 p, VECTOR3 n, float u2, float v2) {
  GFXVertexBuffer v = Vertex(p.x, p.y, p.z, n.x, n.y, n.z, 0.9f, 0.9f);  // the first pair is not exported
  v.u2 = u2;
  v.v2 = v2;
  return v;
}

// One unnamed triangle: a zero normal, one to normalise, one to mirror.
void AddTriangle(cObjectEntry& entry, const std::string& name) {
  entry.AddMesh(name,
                MakePair({ExportVertex({1, 0.5f, 0}, {0, 0, 0}, 0.25f, 0.25f), ExportVertex({0, 1, 0}, {0, 0, 2}, 1, 0),
                          ExportVertex({-2, 0, 0.125f}, {3, 0, 0}, 0.5f, 1)},
                         {0, 1, 2}));
}

const char* const kTriangleText =
    "o noname1\r\n"
    "#3 vertices,1 faces\r\n"
    "v -1.00000000 0.50000000 0.00000000\r\n"
    "v 0.00000000 1.00000000 0.00000000\r\n"
    "v 2.00000000 0.00000000 0.12500000\r\n"
    "vn 0.00000000 0.00000000 0.00000000\r\n"
    "vn 0.00000000 0.00000000 1.00000000\r\n"
    "vn -1.00000000 0.00000000 0.00000000\r\n"
    "vt 0.25000000 0.75000000\r\n"
    "vt 1.00000000 1.00000000\r\n"
    "vt 0.50000000 0.00000000\r\n";

std::string Line(LogLevel level, const std::string& text) {
  return cXDebug::BuildLine(level, "cDATObject", text.c_str());
}

TEST(ObjExport, OneTriangleThenAnAppendedModel) {
  fstest::TempHome home;
  cObjectEntry first;
  AddTriangle(first, "");
  {
    LogCapture log(LOG_TRACE);
    cOBJExporter exporter(GetKernel(), &first);
    EXPECT_EQ(exporter.Export("@", "table", 1), 4);
    EXPECT_EQ(LogCapture::Count(log.Take(), Line(LOG_TRACE, "Init cDATObject")), 1u);
  }
  EXPECT_EQ(ReadSave(home, "table.obj"), std::string(kTriangleText) + "f 3/3/3 2/2/2 1/1/1\r\n");

  cObjectEntry second;
  AddTriangle(second, "");
  EXPECT_EQ(cOBJExporter(GetKernel(), &second).Export("+@", "table", 4), 7);
  EXPECT_EQ(ReadSave(home, "table.obj"),
            std::string(kTriangleText) + "f 3/3/3 2/2/2 1/1/1\r\n" + kTriangleText + "f 6/6/6 5/5/5 4/4/4\r\n")
      << "every unnamed mesh is noname1";
}

TEST(ObjExport, MeshesInTheirDrawingSpaceAndEmptyOnesLeftOut) {
  fstest::TempHome home;
  cObjectEntry entry;
  cMesh* moved = entry.AddMesh(
      "moved", MakePair({ExportVertex({1, 0.5f, 0}, {0, 0, 1}, 0, 0), ExportVertex({0, 0, 0}, {0, 1, 0}, 0, 0),
                         ExportVertex({0, 0, 0}, {1, 0, 0}, 0, 0)},
                        {0, 1, 2, 2, 1}));
  // Scaled by 2, then moved: positions follow, normals only turn.
  MATRIX4 placement = Scaling(2, 2, 2) * Translation(1, 2, 3);
  moved->SetMatrix(placement);
  entry.AddMesh("no indices", MakePair({ExportVertex({9, 9, 9}, {0, 0, 1}, 0, 0)}, {}));
  entry.AddMesh("no vertices", MakePair({}, {}));
  AddTriangle(entry, "last");

  EXPECT_EQ(cOBJExporter(GetKernel(), &entry).Export("@", "scene", 10), 16);
  const std::string text = ReadSave(home, "scene.obj");
  EXPECT_EQ(text.find("o moved\r\n#3 vertices,1 faces\r\n"
                      "v -3.00000000 3.00000000 3.00000000\r\n"
                      "v -1.00000000 2.00000000 3.00000000\r\n"),
            0u)
      << text;
  EXPECT_NE(text.find("vn 0.00000000 0.00000000 1.00000000\r\nvn 0.00000000 1.00000000 0.00000000\r\n"
                      "vn -1.00000000 0.00000000 0.00000000\r\n"),
            std::string::npos)
      << "normals renormalised after the scale";
  EXPECT_NE(text.find("f 12/12/12 11/11/11 10/10/10\r\no last\r\n"), std::string::npos)
      << "the incomplete triangle is ignored; the empty meshes leave no line";
  EXPECT_EQ(text.find("no indices"), std::string::npos);
  EXPECT_EQ(text.find("no vertices"), std::string::npos);
  EXPECT_NE(text.find("f 15/15/15 14/14/14 13/13/13\r\n"), std::string::npos) << "numbered after the first mesh";
}

TEST(ObjExport, ABufferLockedForWritingSkipsItsMesh) {
  fstest::TempHome home;
  cObjectEntry entry;
  cMesh* busy = entry.AddMesh(
      "busy", MakePair({ExportVertex({0, 0, 0}, {0, 0, 1}, 0, 0), ExportVertex({1, 0, 0}, {0, 0, 1}, 0, 0),
                        ExportVertex({0, 1, 0}, {0, 0, 1}, 0, 0)},
                       {0, 1, 2}));
  AddTriangle(entry, "free");
  ASSERT_NE(busy->GetIndexBuffer()->Lock(BUFFER_LOCK_WRITE), nullptr);
  {
    LogCapture log(LOG_WARNING);
    EXPECT_EQ(cOBJExporter(GetKernel(), &entry).Export("@", "busy", 1), 4);
    EXPECT_NE(log.Take().find("mesh [busy] skipped"), std::string::npos);
  }
  busy->GetIndexBuffer()->Unlock();
  EXPECT_EQ(busy->GetVertexBuffer()->GetLockCount(), 0) << "the lock that was granted is given back";
  const std::string text = ReadSave(home, "busy.obj");
  EXPECT_EQ(text.find("o busy"), std::string::npos);
  EXPECT_EQ(text.find("o free\r\n"), 0u);
}

TEST(ObjExport, NoFileOrAFailedWriteReturnsTheFirstIndex) {
  fstest::TempHome home;
  cObjectEntry entry;
  AddTriangle(entry, "");
  EXPECT_EQ(cOBJExporter(GetKernel(), &entry).Export("@missing/", "scene", 5), 5) << "a folder that is not there";

  cObjectEntry empty;
  EXPECT_EQ(cOBJExporter(GetKernel(), &empty).Export("@", "empty", 5), 5);
  EXPECT_TRUE(std::filesystem::exists(home.Save("empty.obj"))) << "created, left empty";
  EXPECT_EQ(ReadSave(home, "empty.obj"), "");

  // A file on a full device: every write is refused once it reaches it.
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  std::filesystem::create_symlink("/dev/full", home.Save("full.obj"));
  LogCapture log(LOG_ERROR);
  EXPECT_EQ(cOBJExporter(GetKernel(), &entry).Export("~#" + home.Save(""), "full", 5), 5);
  EXPECT_EQ(LogCapture::Count(log.Take(), Line(LOG_ERROR, "Export [~#" + home.Save("full.obj") + "]: write failed")),
            1u);
}

TEST(ObjExport, ProceduralQuadRoundsItsCornersThroughTheText) {
  fstest::TempHome home;
  std::unique_ptr<cObjectEntry> quad(CreateQuadObject("quad"));
  EXPECT_EQ(cOBJExporter(GetKernel(), quad.get()).Export("@", "quad", 1), 9);
  const std::string text = ReadSave(home, "quad.obj");
  EXPECT_EQ(text.find("o quad\r\n#8 vertices,4 faces\r\nv 1.00000000 1.00000000 0.00000000\r\n"), 0u) << text;
  EXPECT_NE(text.find("f 4/4/4 2/2/2 1/1/1\r\n"), std::string::npos);
}

}  // namespace
