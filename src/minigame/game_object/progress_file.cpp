#include "minigame/game_object/progress_file.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <iterator>
#include <limits>
#include <rapidxml/rapidxml.hpp>
#include <rapidxml/rapidxml_print.hpp>
#include <sstream>

#include "minigame/files/xml_text.h"
#include "minigame/game_object/ghost_track.h"

namespace zqv {

namespace {

using Document = rapidxml::xml_document<>;
using Node = rapidxml::xml_node<>;

Node* addElement(Document& document, Node* parent, const std::string& name) {
  Node* node = document.allocate_node(rapidxml::node_element, document.allocate_string(name.c_str()));
  parent->append_node(node);
  return node;
}

void addAttribute(Document& document, Node* node, const char* name, const std::string& value) {
  node->append_attribute(document.allocate_attribute(name, document.allocate_string(value.c_str())));
}

Node* addValue(Document& document, Node* parent, const char* name, const std::string& value) {
  Node* node = addElement(document, parent, name);
  addAttribute(document, node, "value", value);
  return node;
}

// A decimal integer when the text scans as one, else 0; kept within int32.
int64_t scanInteger(const char* text) {
  if (text == nullptr) return 0;
  while (*text == ' ' || *text == '\t' || *text == '\n' || *text == '\r') ++text;
  if (*text == '+') ++text;
  int64_t value = 0;
  const char* end = text + std::strlen(text);
  if (std::from_chars(text, end, value).ec != std::errc()) return 0;
  return std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
}

// The attribute's value as an integer; false when the element or the
// attribute is missing.
bool attributeInteger(const Node* node, const char* name, int64_t& value) {
  const rapidxml::xml_attribute<>* attribute = node != nullptr ? node->first_attribute(name) : nullptr;
  if (attribute == nullptr) return false;
  value = scanInteger(attribute->value());
  return true;
}

int32_t addClamped(int32_t counter, int64_t amount) {
  return static_cast<int32_t>(
      std::clamp<int64_t>(counter + amount, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

}  // namespace

std::string writeProgressText(const MinigameProgress& progress) {
  Document document;
  Node* root = addElement(document, &document, "root");
  addValue(document, root, "version", "2");
  addValue(document, root, "coins", "");
  addValue(document, root, "stars", "");
  addValue(document, root, "carIndex", std::to_string(progress.carIndex));
  addValue(document, root, "stagedir", progress.stageDir);
  addElement(document, root, "quests");
  Node* stages = addElement(document, root, "stage");
  for (const auto& [key, lastPlay] : progress.lastPlay) {
    addAttribute(document, addElement(document, stages, key), "lastPlay", std::to_string(lastPlay));
  }
  Node* stats = addElement(document, root, "stats");
  for (const auto& [key, records] : progress.tracks) {
    std::ostringstream lines;
    for (const TrackProgress& record : records) {
      lines << (record.flagA != 0 ? 1 : 0) << ' ' << (record.flagB != 0 ? 1 : 0) << ' ' << record.valueA << ' '
            << record.valueB << '\n';
    }
    Node* node = addElement(document, stats, key);
    node->value(document.allocate_string(lines.str().c_str()));
  }
  Node* ghosts = addElement(document, root, "ghosts");
  for (const auto& [key, records] : progress.tracks) {
    Node* node = addElement(document, ghosts, key);
    for (const TrackProgress& record : records) {
      addAttribute(document, addElement(document, node, "track"), "carIndex", std::to_string(record.carIndex));
    }
  }
  std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";
  rapidxml::print(std::back_inserter(text), document);
  return text;
}

int32_t readProgressText(const std::string& text, MinigameProgress& progress) {
  if (text.empty()) return 0;
  const XmlText xml(text, "");
  if (xml.document() == nullptr) return 0;
  const Node* root = xml.document()->first_node();
  if (root == nullptr) return 0;
  int64_t value = 0;
  if (attributeInteger(root->first_node("coins"), "value", value)) progress.coins = addClamped(progress.coins, value);
  if (attributeInteger(root->first_node("stars"), "value", value)) progress.stars = addClamped(progress.stars, value);
  if (attributeInteger(root->first_node("carIndex"), "value", value)) {
    progress.carIndex = clampSavedCarIndex(value, progress.carCount);
  }
  // "version", "stagedir" and the daily quests are read by the game for
  // nothing it keeps: they change no state.
  if (const Node* stats = root->first_node("stats")) {
    for (const Node* node = stats->first_node(); node != nullptr; node = node->next_sibling()) {
      auto found = progress.tracks.find(node->name());
      if (found == progress.tracks.end()) continue;
      std::istringstream lines(node->value());
      for (TrackProgress& record : found->second) {
        int32_t flagA = 0;
        int32_t flagB = 0;
        float valueA = 0.0f;
        float valueB = 0.0f;
        // A record is set only by a whole line; the rest keep their values.
        if (!(lines >> flagA >> flagB >> valueA >> valueB)) break;
        record.flagA = flagA != 0 ? 1 : 0;
        record.flagB = flagB != 0 ? 1 : 0;
        record.valueA = valueA;
        record.valueB = valueB;
      }
    }
  }
  if (const Node* ghosts = root->first_node("ghosts")) {
    for (const Node* node = ghosts->first_node(); node != nullptr; node = node->next_sibling()) {
      auto found = progress.tracks.find(node->name());
      if (found == progress.tracks.end()) continue;
      size_t index = 0;
      for (const Node* track = node->first_node("track"); track != nullptr;
           track = track->next_sibling("track"), ++index) {
        if (index < found->second.size() && attributeInteger(track, "carIndex", value)) {
          found->second[index].carIndex = clampSavedCarIndex(value, progress.carCount);
        }
      }
    }
  }
  return 1;
}

}  // namespace zqv
