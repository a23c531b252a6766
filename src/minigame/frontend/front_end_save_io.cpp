// The front end's save file on disk: the field table over the front end's
// members, the writer, the save through the container and the load with its
// take-over of the older plain file.
#include <tinyxml2.h>

#include <cstdio>
#include <memory>

#include "fs/file_man.h"
#include "fs/save_container.h"
#include "fs/xml_helpers.h"
#include "kernel/debug.h"
#include "minigame/files/front_end_save.h"
#include "minigame/files/level_files.h"
#include "minigame/state/ant_menu.h"
#include "minigame/state/minigame_state.h"
#include "minigame/state/run_values.h"

namespace zqv {

namespace {

constexpr const char* kSaveFile = "carmenusavenew.dat";
constexpr const char* kLegacySaveFile = "@carmenusave.dat";
constexpr const char* kRoadFiles[4] = {"@road.txt", "@road2.txt", "@road3.txt", "@road4.txt"};

std::string printed(const tinyxml2::XMLDocument& document) {
  tinyxml2::XMLPrinter printer;
  document.Print(&printer);
  return printer.CStr();
}

}  // namespace

std::string writeFrontEndSaveText(const std::vector<SaveField>& fields, const SavedCars& cars) {
  cXMLWriter writer;
  writer.AddElement("tiers");
  writer.Push();
  for (int32_t tier = 0; tier < 2; ++tier) {
    writer.AddElement("tier");
    writer.SetAttributeInt("name", tier);
  }
  writer.Pop();
  writer.AddElement("cars");
  for (const SaveField& field : fields) {
    switch (field.kind) {
      case SaveFieldKind::Int:
      case SaveFieldKind::IntReadAsFloat: writer.SetAttributeInt(field.name.c_str(), *field.integer); break;
      case SaveFieldKind::Float:
      case SaveFieldKind::FloatReadAsInt:
      case SaveFieldKind::FloatIgnored: writer.SetAttributeFloat(field.name.c_str(), *field.real); break;
      case SaveFieldKind::Version: writer.SetAttributeInt(field.name.c_str(), 2); break;
      case SaveFieldKind::String: writer.SetAttribute(field.name.c_str(), *field.text); break;
    }
  }
  writer.Push();
  for (const auto& [name, car] : cars) {
    writer.AddElement("car");
    writer.SetAttribute("name", name);
    writer.SetAttributeInt("is_owned", car.isOwned != nullptr ? *car.isOwned : 0);
    writer.SetAttributeInt("scrollerindex0", car.scrollerIndex != nullptr ? *car.scrollerIndex : 0);
    if (car.parts == nullptr || car.parts->empty()) continue;
    writer.Push();
    for (const CarPartEntry& part : *car.parts) {
      writer.AddElement("upgrade");
      writer.SetAttribute("name", part.name);
      writer.SetAttributeInt("actitem", part.actitem);
      writer.SetAttributeInt("maxitem", part.maxitem);
    }
    writer.Pop();
  }
  writer.Pop();
  return writer.ToString();
}

std::vector<SaveField> cMenuSaveFile::saveFields() {
  FrontEndRunValues& run = menu_.runValues();
  using K = SaveFieldKind;
  auto integer = [](const char* name, int32_t& value) { return SaveField{name, K::Int, &value, nullptr, nullptr}; };
  std::vector<SaveField> fields = {
      integer("lastselmesh", run.lastselmesh),
      integer("n_coin", menu_.n_coin),
      integer("n_star", menu_.n_star),
      integer("n_point", n_point),
      integer("n_turbo", menu_.n_turbo),
      integer("n_fixturbo", n_fixturbo),
      integer("lastplayedpage", menu_.state().lastplayedpage),
      integer("mystbonus", mystbonus),
      integer("n_doublebonus", menu_.n_doublebonus),
      integer("n_bulldozer", n_bulldozer),
      {"giftboxdist", K::FloatReadAsInt, nullptr, &menu_.giftboxdist, nullptr},
      integer("n_giftbox", menu_.n_giftbox),
      integer("giftbox_reached", menu_.giftbox_reached),
      integer("fulluserlength", fulluserlength),
      integer("resetroad_update", run.resetroad_update),
      integer("needroadreset", run.needroadreset),
      integer("loaded_terrain", menu_.levels().loaded_terrain),
      integer("n_cups", n_cups),
      integer("n_boss", n_boss),
      integer("n_boss2", n_boss2),
      integer("gamecenter_win", gamecenter_win),
  };
  char name[40];
  for (int32_t i = 0; i < 5; ++i) {
    std::snprintf(name, sizeof name, "carhealth%d", i);
    fields.push_back({name, K::Float, nullptr, &carHealthSaved[i], nullptr});
  }
  fields.push_back({"repairprice", K::IntReadAsFloat, &run.repairprice, nullptr, nullptr});
  fields.push_back({"extratime", K::FloatIgnored, nullptr, &menu_.extratime, nullptr});
  fields.push_back(integer("zombieDiedCC", menu_.soldierStep().zombieDiedCC));
  // The first 32 cards are saved, five keys each.
  for (int32_t card = 0; card < 32; ++card) {
    CardData& data = menu_.cardData[card];
    const struct {
      const char* key;
      int32_t& value;
    } keys[5] = {{"enable", data.enable},
                 {"limit", data.limit},
                 {"score", data.score},
                 {"level", data.level},
                 {"newunlock", data.newunlock}};
    for (const auto& key : keys) {
      std::snprintf(name, sizeof name, "cards_data_%s%d", key.key, card);
      fields.push_back(integer(name, key.value));
    }
  }
  fields.push_back(integer("n_skip", menu_.n_skip));
  fields.push_back(integer("n_win", run.n_win));
  fields.push_back(integer("game_rated", run.game_rated));
  fields.push_back(integer("gfxQuality", menu_.gfxQuality));
  fields.push_back(integer("sellevel2", menu_.sellevel2));
  fields.push_back(integer("isnewlevel", menu_.isnewlevel));
  fields.push_back({"version", K::Version, nullptr, nullptr, nullptr});
  fields.push_back({"gametimefull", K::FloatReadAsInt, nullptr, &gametimefull, nullptr});
  fields.push_back({"lastplayedlevel", K::String, nullptr, nullptr, &menu_.lastplayedlevel});
  fields.push_back(integer("laststagepage0", laststagepage0));
  fields.push_back(integer("scrollerindex6", scrollerindex6));
  fields.push_back(integer("scrollerindex7", scrollerindex7));
  return fields;
}

SavedCars cMenuSaveFile::savedCars() {
  FrontEndRunValues& run = menu_.runValues();
  SavedCars cars;
  for (auto& [name, owned] : run.carOwned) {
    const auto parts = menu_.carTable().carParts.find(name);
    cars[name] = {&owned, &run.carScrollerIndex[name],
                  parts != menu_.carTable().carParts.end() ? &parts->second : nullptr};
  }
  return cars;
}

bool cMenuSaveFile::saveGame() {
  ++saveCount;
  const std::string text = writeFrontEndSaveText(saveFields(), savedCars());
  // The garage saves in every frame: an unchanged text is not written again.
  if (text == lastSavedText) return true;
  if (cSaveContainer(kSaveFile).Save(text.data(), static_cast<uint32_t>(text.size()))) {
    lastSavedText = text;
  } else {
    XLog(LOG_ERROR, "Minigame", "Front end not saved [%s]", kSaveFile);
  }
  return true;
}

bool cMenuSaveFile::loadGame() {
  const cSaveContainer container(kSaveFile);
  std::string text;
  if (std::unique_ptr<tinyxml2::XMLDocument> legacy(loadXMLDoc(kLegacySaveFile, nullptr, false)); legacy) {
    // The plain file goes only once the container holds its text.
    text = printed(*legacy);
    if (container.Save(text.data(), static_cast<uint32_t>(text.size()))) cFileMan::deleteFile(kLegacySaveFile);
  } else {
    text = loadContainerText(container);
  }
  const bool read = readFrontEndSaveText(text.c_str(), text.size(), saveFields(), savedCars());
  std::printf("GAMETIMEFULL: %f sec\n", static_cast<double>(gametimefull));
  if (!read) return false;
  menu_.refreshStatusTexts();
  FrontEndRunValues& run = menu_.runValues();
  if (run.resetroad_update != 6) {
    run.resetroad_update = 6;
    for (const char* road : kRoadFiles) cFileMan::deleteFile(road);
  }
  return true;
}

}  // namespace zqv
