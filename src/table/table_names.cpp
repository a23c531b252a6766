// Names the table derives from a number.
#include <iterator>
#include <string>

#include "table/table.h"

namespace zqv {

bool cRivovidTable::getBallSkinName(int32_t n, std::string* name, int32_t* materialClass) {
  struct sGroup {
    const char* stem;
    int32_t materialClass;
  };
  static constexpr sGroup kGroups[] = {{"b_vas", 0}, {"b_gum", 1}, {"b_vas", 2}, {"b_wood", 3}, {"b_logo", 0}};
  const int32_t group = n >= 0 ? n / 6 : -1;
  const int32_t place = n >= 0 ? n % 6 + 1 : 1;
  const bool known = group >= 0 && group < static_cast<int32_t>(std::size(kGroups));
  const char digits[3] = {static_cast<char>('0' + place / 10), static_cast<char>('0' + place % 10), '\0'};
  if (name != nullptr) *name = std::string(known ? kGroups[group].stem : "unknown") + digits;
  if (materialClass != nullptr) *materialClass = known ? kGroups[group].materialClass : -1;
  return known;
}

}  // namespace zqv
