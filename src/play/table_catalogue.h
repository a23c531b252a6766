// The table catalogue: one record per table the game knows, in catalogue
// order, plus the lists of table ids that other parts of the game single
// out. Read-only once made; the two sorted orders are built on first use.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace zqv {

struct sTableInfo {
  std::string title;       // shown to the player; key of the title search and order
  std::string loadKey;     // "load_" + table id; also the message that starts the table
  int64_t referenceScore;  // counts as 100 % in the progress rating
  uint16_t year;           // first key of the date order
  uint8_t month;           // second key; 0 and 13 to 15 occur and just sort around 1 to 12
};

// The table ids and words the game compares against, kept beside the rows.
struct sTableCatalogueLists {
  // A table id containing one of these words gets the "score_em" HUD font.
  std::vector<std::string> scoreFontWords;
  // The one table whose achievements are also looked up with "82_" after
  // the upper-case id.
  std::string extraAchievementPrefixTable;
  // Tables whose play time can earn a bonus ball.
  std::vector<std::string> gameTimeBonusTables;
  // One table keeps its leaderboards under a second title.
  std::string boardTitleOf;  // the table's title
  std::string boardTitle;    // the title its boards use
  // Segment panels show 7 score digits, these tables 8, 6 or 5 (every id
  // containing "retro" belongs with the 6).
  std::vector<std::string> eightDigitTables;
  std::vector<std::string> sixDigitTables;
  std::vector<std::string> fiveDigitTables;
  // Tables whose HUD shows the game-time bonus area.
  std::vector<std::string> gtbTables;
  // Compared by the table's rules: the table whose main object carries
  // another table's id, and the table that handles "f1_button".
  std::string mainObjectOtherIdTable;
  std::string f1ButtonTable;
};

// A list of records with its two sorted orders. The game has one (below);
// tests make their own.
class cTableCatalogue {
 public:
  explicit cTableCatalogue(std::vector<sTableInfo> rows);

  int32_t GetCount() const { return static_cast<int32_t>(m_rows.size()); }
  // A bad index prints "ERROR fixarray[index] \n" to standard output and
  // gives the first record, as the screen's guarded arrays do.
  const sTableInfo& GetInfo(int32_t index) const;
  // First record whose title (load key) has exactly these bytes; -1 for
  // none or an empty text.
  int32_t FindByTitle(const std::string& title) const;
  int32_t FindByLoadKey(const std::string& loadKey) const;
  // Catalogue index at a position of the date (year, month; ties keep
  // catalogue order) or title (unsigned bytes, prefix first) order. The
  // position is taken modulo the count: the story walks more positions than
  // a short catalogue has. -1 when the catalogue is empty.
  int32_t GetIndexByDate(int32_t position) const;
  int32_t GetIndexByName(int32_t position) const;

 private:
  int32_t Wrap(int32_t position) const;

  std::vector<sTableInfo> m_rows;
  mutable std::once_flag m_dateBuilt;
  mutable std::once_flag m_nameBuilt;
  mutable std::vector<int32_t> m_byDate;
  mutable std::vector<int32_t> m_byName;
};

// The title order's predicate: unsigned byte-wise over the common length,
// the shorter text first when one is a prefix of the other.
bool TitleLess(const std::string& a, const std::string& b);

// The game's own catalogue and lists.
const cTableCatalogue& GetTableCatalogue();
const sTableCatalogueLists& GetTableCatalogueLists();

// Shorthands over GetTableCatalogue.
int32_t GetTableCount();
const sTableInfo& GetTableInfo(int32_t index);
int32_t FindTableIndex(const std::string& title);
int32_t FindTableIndexByLoadKey(const std::string& loadKey);
int32_t GetTableIndexByDate(int32_t position);
int32_t GetTableIndexByName(int32_t position);

// Normal-state texture of the button "table" + tableId (the lobby passes
// "_" + id); empty when there is no such control or it is not a button.
std::string GetTableButtonTexture(const std::string& tableId);

}  // namespace zqv
