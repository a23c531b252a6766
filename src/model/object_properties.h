// A model's property file (model name + "_object.xml"): per-mesh render
// state, shader and textures, physics settings, the table script's lamps
// and bulbs, and mesh events. It sets what the model format does not carry;
// the table, menus and minigames read it after loading a model.
#pragma once

#include <cstdint>
#include <string>

namespace zqv {

class cMesh;
class cObjectEntry;

// What the property file needs of the table script, a higher area: the
// script implements it over its lamp table and mesh event lists.
class iObjectScript {
 public:
  virtual ~iObjectScript() = default;

  // Ties mesh to lamp number lamp (XMLEventLamps::addMesh).
  virtual void addMesh(int32_t lamp, cMesh* mesh) = 0;
  // A mesh event: type 2 collision, 3 collision still in contact after
  // value seconds, 4 rotate, 5 half rotate, 6 angle
  // (XMLEventMeshBase::registerDefinition).
  virtual void registerDefinition(cMesh* mesh, const std::string& name, int32_t type, float value) = 0;
};

// Reads folder + name + "_object.xml" (a folder of exactly "./" is left out)
// into the entry's meshes, then rebuilds the entry's index. False when the
// file cannot be opened or parsed, or when folder and name together exceed
// 255 characters; true otherwise, also when nodes were rejected (each is
// logged under "OpenXML"). With a null entry the file is only opened. Lamp,
// bulb and event nodes need a script and are rejected without one.
bool LoadObjectXML(const std::string& folder, const std::string& name, cObjectEntry* entry, iObjectScript* script);

}  // namespace zqv
