// The event index: every event of the table's documents by group name and
// event id, so that firing an event costs two hash look-ups and never walks
// the documents.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tinyxml2 {
class XMLDocument;
class XMLElement;
}  // namespace tinyxml2

namespace zqv {

// 32-bit FNV-1a over the bytes of the text.
uint32_t HashFnv1a(std::string_view text);

// A hash map from text to value over FNV-1a: a power-of-two bucket count
// (8 at first), the hash masked to it, doubled once the entries outnumber the
// buckets. Keys compare byte for byte; values never move once added.
template <class V>
class cFnvHashMap {
 public:
  cFnvHashMap() : m_buckets(8) {}

  V* find(std::string_view key) {
    for (uint32_t index : m_buckets[BucketOf(key)]) {
      if (m_entries[index].key == key) return &m_entries[index].value;
    }
    return nullptr;
  }
  const V* find(std::string_view key) const { return const_cast<cFnvHashMap*>(this)->find(key); }

  // Adds the entry unless the key is present; the value under the key and
  // whether it was added.
  std::pair<V*, bool> insert(std::string key, V value) {
    if (V* existing = find(key)) return {existing, false};
    const uint32_t bucket = BucketOf(key);
    m_entries.push_back(sEntry{std::move(key), std::move(value)});
    m_buckets[bucket].push_back(static_cast<uint32_t>(m_entries.size() - 1));
    if (m_entries.size() > m_buckets.size()) Grow();
    return {&m_entries.back().value, true};
  }

  size_t size() const { return m_entries.size(); }
  size_t bucketCount() const { return m_buckets.size(); }

 private:
  struct sEntry {
    std::string key;
    V value;
  };

  uint32_t BucketOf(std::string_view key) const { return HashFnv1a(key) & static_cast<uint32_t>(m_buckets.size() - 1); }
  void Grow() {
    m_buckets.assign(m_buckets.size() * 2, {});
    for (uint32_t index = 0; index < m_entries.size(); ++index) {
      m_buckets[BucketOf(m_entries[index].key)].push_back(index);
    }
  }

  std::deque<sEntry> m_entries;  // a deque keeps values in place as it grows
  std::vector<std::vector<uint32_t>> m_buckets;
};

class XMLEventSpeed {
 public:
  using GroupMap = cFnvHashMap<const tinyxml2::XMLElement*>;

  // Indexes every "event" child of every group (root child) of every
  // document, in order; groups of the same name merge.
  void build(std::vector<tinyxml2::XMLDocument*> documents);
  // Adds one event to an existing group. A second id in a group raises the
  // assertion and the first entry stays. False when the group is unknown.
  bool addEntry(const std::string& group, const std::string& id, const tinyxml2::XMLElement* element);
  // The event's element, or null when the group or the id is unknown.
  const tinyxml2::XMLElement* find(std::string_view group, std::string_view id) const;

  const GroupMap* findGroup(std::string_view group) const { return m_groups.find(group); }
  size_t groupCount() const { return m_groups.size(); }

 private:
  cFnvHashMap<GroupMap> m_groups;
};

}  // namespace zqv
