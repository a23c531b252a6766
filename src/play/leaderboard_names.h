// Board names of the leaderboard types (the screen's operations are in
// pinball_table.h).
#pragma once

#include <cstdint>
#include <string>

namespace zqv {

struct sTableCatalogueLists;

// The board of a type for a table title: "title - " with the type's text
// appended, or the type's text alone for the boards every table shares. The
// lists give the one title whose boards use another title.
std::string MakeLeaderboardName(const std::string& title, int32_t type, const sTableCatalogueLists& lists);

}  // namespace zqv
