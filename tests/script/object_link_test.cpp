// A model property file read with the table's script: its lamps and mesh
// events reach the script's lamp table and mesh event lists.
#include "script/object_link.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "model/mesh.h"
#include "model/object_entry.h"
#include "model/object_properties.h"
#include "script/lamps.h"
#include "script/mesh_events.h"
#include "script/script_test_support.h"

using namespace zqv;
using namespace zqv::scripttest;

namespace {

using ObjectLink = ScriptFixture;

TEST_F(ObjectLink, PropertyFileLampsAndEventsReachTheScript) {
  XMLEventBase& table = Load("");
  cObjectEntry entry;
  std::vector<cMesh*> meshes;
  for (const char* name : {"lamp12", "lamp300", "spinner"}) {
    meshes.push_back(new cMesh(&entry, 0));
    meshes.back()->Name = name;
    if (meshes.size() > 1) meshes[meshes.size() - 2]->Next = meshes.back();
  }
  entry.SetFirstMesh(meshes.front());
  entry.RebuildMeshIndex();
  AddFile("t_object.xml",
          "<object><mesh name='lamp*'><type property='lamp'/></mesh>"
          "<mesh name='spinner'><event><event type='rotate'/><event type='collision'/></event></mesh></object>");

  cScriptObjectLink link(&table);
  ASSERT_TRUE(LoadObjectXML("./", "t", &entry, &link));
  ASSERT_NE(table.getLamps()->getLamp(12), nullptr);
  EXPECT_EQ(table.getLamps()->getLamp(12)->meshes, std::vector<cMesh*>({meshes[0]}));
  EXPECT_EQ(entry.GetMesh("lamp300")->l_pPhySettings.Device, 19) << "past the table: nothing tied, no harm";
  EXPECT_EQ(table.getMeshEvents()->getAlwaysCount(), 1u) << "the turn is watched at once";
}

}  // namespace
