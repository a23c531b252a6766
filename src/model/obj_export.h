// Writes the meshes of one model as OBJ text, each in the space it is drawn
// in, turned from the engine's left-handed frame into the format's
// right-handed one (x negated, triangle corners reversed).
//
// Several models go into one file by chaining: the first call creates the
// file with firstIndex 1, each further one appends through a "+" prefix
// with the number the previous call returned.
#pragma once

#include <cstdint>
#include <string>

namespace zqv {

class cObjectEntry;
class cXKernel;

class cOBJExporter {
 public:
  // Keeps only the entry, which it neither owns nor changes.
  cOBJExporter(cXKernel* kernel, cObjectEntry* entry);

  // Writes prefix + name + ".obj" (the prefix may carry the file layer's
  // markers: "@" the save folder, "+" append). Returns the number the next
  // vertex would get; firstIndex when the file does not open or a write
  // fails. Meshes with no vertices or no indices, or whose buffers cannot
  // be locked for reading, are left out.
  int32_t Export(const std::string& prefix, const std::string& name, int32_t firstIndex);

 private:
  cObjectEntry* m_entry;
};

}  // namespace zqv
