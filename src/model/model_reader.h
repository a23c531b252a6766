// The reader that fills an object entry from a model file. The entry asks
// the registered one; without one nothing is read and every load fails.
#pragma once

#include <cstdint>
#include <string>

namespace zqv {

class cObjectEntry;

class iModelReader {
 public:
  virtual ~iModelReader() = default;
  // Reads folder + name into entry: creates its meshes (chained, with
  // SetFirstMesh), appends their vertices to the entry's current shared
  // buffer when it shares one, and sets the skeleton of an animated model.
  // kind is the entry's kind word. Non-zero when the model was read; a
  // failed read may leave meshes behind.
  virtual int32_t Load(cObjectEntry* entry, const std::string& folder, const std::string& name, int32_t kind) = 0;
};

iModelReader* GetModelReader();
void SetModelReader(iModelReader* reader);

}  // namespace zqv
