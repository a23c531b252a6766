// The minigame front end's save file reader: the bytes are the file's text,
// read into a table of every field kind and two registry cars, one of them
// with a part list.
#include <cstddef>
#include <cstdint>
#include <string>

#include "front_end_save_fields.h"
#include "minigame/files/front_end_save.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FrontEndSaveFields table;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  zqv::readFrontEndSaveText(bytes.c_str(), bytes.size(), table.Fields(), table.Cars());
  return 0;
}
