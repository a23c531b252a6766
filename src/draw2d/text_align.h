// The alignment words of texts (dialog texts, display text items): names
// joined by "|", any case, turned into the flag bits cFont::DrawText takes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zqv {

// One word of an alignment table and the flag it adds.
struct sAlignWord {
  const char* word;
  uint32_t flag;
};

// Words joined by "|", any case, each adding the flag of its entry in
// words; unknown words add nothing. Null gives 0.
uint32_t ParseAlignWords(const char* text, const sAlignWord* words, size_t count);

// LEFT 0x1, RIGHT 0x2, TOP 0x4, BOTTOM and BUTTON 0x8, VCENTER 0x10,
// HCENTER 0x20, SAMEW 0x40 (tabular figures), FORCESMALL and FORCEBIG 0x100;
// unknown words add nothing. Null gives 0.
uint32_t ParseTextAlignFlags(const char* text);

}  // namespace zqv
