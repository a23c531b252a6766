// The generated demo content holds every effect atlas a weapon mode's level
// start asks for, each with its frames under the record's frame pattern; the
// level reset gives back the atlases the level start loaded.
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "draw2d/atlas_map.h"
#include "minigame/state/kocsi3d.h"
#include "minigame/world/world_effects.h"
#include "world_test_support.h"

namespace zqv::worldtest {
namespace {

struct GeneratedEffectAtlases : WorldFixture {
  void SetUp() override {
    WorldFixture::SetUp();
    kernel->m_manAtlasMap = new cManAtlasMap();
  }
  void TearDown() override {
    delete kernel->m_manAtlasMap;
    kernel->m_manAtlasMap = nullptr;
    WorldFixture::TearDown();
  }
  // Registers a generated file under its content name.
  bool Use(const std::string& name) {
    std::ifstream in(std::string(ZQV_GENERATED_CONTENT) + "/" + name, std::ios::binary);
    if (!in) return false;
    files.Add(name, std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
    return true;
  }
};

TEST_F(GeneratedEffectAtlases, EveryRecordOfAWeaponModesLevelStartFindsItsAtlasAndFrames) {
  MinigameModeSettings& mode = modeSettings();
  mode.mode = 1;
  mode.weaponEffects = 1;
  testing::internal::CaptureStdout();
  renderer->loadLevelAssets();
  testing::internal::GetCapturedStdout();

  const std::string folder = "object/minigame/env/explosion/";
  std::set<std::string> atlases;
  for (const auto& list : renderer->effectAtlasTable) {
    for (const EffectAtlasRecord& record : list) {
      const std::string name = record.atlasName;
      atlases.insert(name);
      ASSERT_TRUE(Use(folder + name + ".xml")) << name;
      EXPECT_TRUE(std::ifstream(std::string(ZQV_GENERATED_CONTENT) + "/" + folder + name + ".tga").good()) << name;
      cAtlasMap* atlas = kernel->m_manAtlasMap->Load(folder, name, 0);
      ASSERT_NE(atlas, nullptr) << name;
      const int32_t frames = atlas->GetItemCount();
      EXPECT_GE(frames, 4) << name;
      for (int32_t k = 0; k < frames; ++k) {
        const sAtlasItem* item = atlas->FindItem(effectFrameName(record.frameFormat, k).c_str());
        ASSERT_NE(item, nullptr) << name << " frame " << k;
        EXPECT_GT(item->width, 4.0f) << "the drawing skips frames of 4 texels or less";
      }
    }
  }
  EXPECT_EQ(atlases.size(), 29u);
}

// The loader loads the atlases through its game object's atlas manager; the
// level reset marks each of them, so the manager's next collection drops them.
TEST_F(GeneratedEffectAtlases, TheLevelResetGivesBackTheAtlasesTheLevelStartLoaded) {
  MinigameModeSettings& mode = modeSettings();
  mode.mode = 1;
  mode.weaponEffects = 1;
  const std::string folder = "object/minigame/env/explosion/";
  const char* const names[] = {"exp01_atlas", "Central_atlas", "smoke_atlas", "exp11_atlas"};
  for (const char* name : names) ASSERT_TRUE(Use(folder + name + ".xml")) << name;
  Kocsi3D game("minigame");
  game.services.atlas = kernel->m_manAtlasMap;
  game.renderer = new jzvrender();
  testing::internal::CaptureStdout();
  game.renderer->startLevelLoad();
  game.renderer->waitForBuild();  // the posted loader has run
  testing::internal::GetCapturedStdout();
  for (const char* name : names) {
    cAtlasMap* atlas = kernel->m_manAtlasMap->Lookup(name);
    ASSERT_NE(atlas, nullptr) << name;
    EXPECT_FALSE(atlas->IsMarkedForClearUp()) << name;
  }

  game.renderer->resetLevel(0);
  kernel->m_manAtlasMap->GC();
  for (const char* name : names) EXPECT_EQ(kernel->m_manAtlasMap->Lookup(name), nullptr) << name;
}

}  // namespace
}  // namespace zqv::worldtest
