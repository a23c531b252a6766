#include "play/table_catalogue.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <numeric>
#include <utility>

#include "ui/controls/dialog_button.h"
#include "ui/dialog_registry.h"

namespace zqv {

namespace {

// The project's own tables, in catalogue order.
std::vector<sTableInfo> ProjectRows() {
  return {
      {"Demo Table", "load_demo", 5000000, 2026, 12},
      // The demo table with the figures mode.
      {"Figures Demo Table", "load_demofig", 5000000, 2026, 12},
      // The demo table with the artwork editor's covers.
      {"Artwork Table", "load_artwork", 5000000, 2026, 12},
  };
}

sTableCatalogueLists ProjectLists() {
  sTableCatalogueLists lists;
  // The demo table singles nothing out: every list stays empty until a table
  // of the project needs a place in one.
  return lists;
}

int32_t FindExact(const std::vector<sTableInfo>& rows, const std::string& text, std::string sTableInfo::*field) {
  if (text.empty()) return -1;
  for (size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].*field == text) return static_cast<int32_t>(i);
  }
  return -1;
}

// Catalogue indices sorted by the predicate over their records; equal
// records keep catalogue order.
template <class Less>
void BuildOrder(std::vector<int32_t>& order, const std::vector<sTableInfo>& rows, Less less) {
  order.resize(rows.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&rows, &less](int32_t a, int32_t b) {
    return less(rows[static_cast<size_t>(a)], rows[static_cast<size_t>(b)]);
  });
}

}  // namespace

bool TitleLess(const std::string& a, const std::string& b) {
  const size_t common = std::min(a.size(), b.size());
  const int order = std::memcmp(a.data(), b.data(), common);  // compares as unsigned char
  if (order != 0) return order < 0;
  return a.size() < b.size();
}

cTableCatalogue::cTableCatalogue(std::vector<sTableInfo> rows) : m_rows(std::move(rows)) {}

const sTableInfo& cTableCatalogue::GetInfo(int32_t index) const {
  if (index < 0 || index >= GetCount()) {
    std::printf("ERROR fixarray[index] \n");
    std::fflush(stdout);
    index = 0;
  }
  return m_rows[static_cast<size_t>(index)];
}

int32_t cTableCatalogue::FindByTitle(const std::string& title) const {
  return FindExact(m_rows, title, &sTableInfo::title);
}

int32_t cTableCatalogue::FindByLoadKey(const std::string& loadKey) const {
  return FindExact(m_rows, loadKey, &sTableInfo::loadKey);
}

int32_t cTableCatalogue::Wrap(int32_t position) const {
  const int32_t count = GetCount();
  const int32_t wrapped = position % count;
  return wrapped < 0 ? wrapped + count : wrapped;
}

int32_t cTableCatalogue::GetIndexByDate(int32_t position) const {
  if (m_rows.empty()) return -1;
  std::call_once(m_dateBuilt, [this] {
    BuildOrder(m_byDate, m_rows, [](const sTableInfo& a, const sTableInfo& b) {
      return a.year != b.year ? a.year < b.year : a.month < b.month;
    });
  });
  return m_byDate[static_cast<size_t>(Wrap(position))];
}

int32_t cTableCatalogue::GetIndexByName(int32_t position) const {
  if (m_rows.empty()) return -1;
  std::call_once(m_nameBuilt, [this] {
    BuildOrder(m_byName, m_rows, [](const sTableInfo& a, const sTableInfo& b) { return TitleLess(a.title, b.title); });
  });
  return m_byName[static_cast<size_t>(Wrap(position))];
}

const cTableCatalogue& GetTableCatalogue() {
  static const cTableCatalogue catalogue(ProjectRows());
  return catalogue;
}

const sTableCatalogueLists& GetTableCatalogueLists() {
  static const sTableCatalogueLists lists = ProjectLists();
  return lists;
}

int32_t GetTableCount() { return GetTableCatalogue().GetCount(); }
const sTableInfo& GetTableInfo(int32_t index) { return GetTableCatalogue().GetInfo(index); }
int32_t FindTableIndex(const std::string& title) { return GetTableCatalogue().FindByTitle(title); }
int32_t FindTableIndexByLoadKey(const std::string& loadKey) { return GetTableCatalogue().FindByLoadKey(loadKey); }
int32_t GetTableIndexByDate(int32_t position) { return GetTableCatalogue().GetIndexByDate(position); }
int32_t GetTableIndexByName(int32_t position) { return GetTableCatalogue().GetIndexByName(position); }

std::string GetTableButtonTexture(const std::string& tableId) {
  const std::string name = "table" + tableId;
  cDialogBase* control = FindDialogButton(name.c_str());
  if (control == nullptr) return std::string();
  const char* texture = static_cast<cDialogButton*>(control)->GetTexture();
  return texture != nullptr ? std::string(texture) : std::string();
}

}  // namespace zqv
