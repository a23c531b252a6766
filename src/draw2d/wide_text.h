// Replacing and splitting 16-bit texts, for text layout.
#pragma once

#include <string>
#include <vector>

namespace zqv {

// Every occurrence replaced, left to right, continuing after each
// replacement; an empty pattern changes nothing.
std::u16string WideStringReplaceAll(std::u16string text, const std::u16string& pattern,
                                    const std::u16string& replacement);
void WideStringReplaceAllInPlace(std::u16string& text, const std::u16string& pattern,
                                 const std::u16string& replacement);
// Appends the pieces between delimiters to the list. keepEmpty keeps an empty
// piece between two delimiters (or before a leading one); a trailing
// delimiter adds no piece.
void WideStringSplit(const std::u16string& text, const std::u16string& delimiters, std::vector<std::u16string>& list,
                     bool keepEmpty);

}  // namespace zqv
