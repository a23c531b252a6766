#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "fs/archive.h"
#include "fs/file_man.h"
#include "sound/sound_manager.h"
#include "sound/sound_music.h"
#include "sound_test_support.h"
#include "support/log_capture.h"

using namespace zqv;
using namespace zqv::soundtest;

namespace {

// The package the build makes from content/, mounted at the root.
class DemoContentTest : public testing::Test {
 protected:
  DemoContentTest() : m_base(GetBaseFolder()) {
    const std::filesystem::path package(ZQV_CONTENT_PACKAGE);
    GetBaseFolder() = package.parent_path().string() + "/";
    SetArchiveOpener(&cFileMan_Zip::Open);
    cFileMan_Zip::ScanArchive("~" + package.filename().string(), "");
  }
  ~DemoContentTest() override { GetBaseFolder() = m_base; }

 private:
  std::string m_base;
};

TEST_F(DemoContentTest, DemoDefinitionsLoadEveryEffect) {
  auto sound = NullManager();
  LogCapture log(LOG_INFO);
  sound->LoadSoundXml("script/demo/", "demo");
  for (const char* name :
       {"hitrubber", "hitplayfield", "hitmetal",   "flipper_up",   "flipper_down",   "bumper01",     "bumper02",
        "bumper",    "sling",        "target",     "drain",        "launch",         "coin",         "nudge",
        "jackpot",   "ballrolling",  "background", "hitball_hard", "hitball_medium", "hitball_light"}) {
    cSFX* effect = sound->GetSFX(name).Get();
    ASSERT_NE(effect, nullptr) << name;
    EXPECT_GT(effect->GetDuration(), 0.0f) << name;
    EXPECT_EQ(effect->distance, 100.0f) << name;
    EXPECT_EQ(effect->channel, -1) << name;
  }
  EXPECT_EQ(sound->GetSFX("music").Get(), nullptr);  // the player's
  EXPECT_EQ(log.Take().find("Load failed"), std::string::npos);

  // The music loops for 20 to 30 s; the other sounds the demo uses load too.
  cSoundMusic* music = sound->GetMusic();
  music->Play("sound/demo/music", 1);
  ASSERT_TRUE(music->IsActive());
  const float seconds = sound->GetSFX("music")->GetDuration();
  EXPECT_GE(seconds, 20.0f);
  EXPECT_LE(seconds, 30.0f);
  for (const char* path :
       {"sound/ball_hit01", "sound/ball_hit02", "sound/ball_hit03", "sound/click", "sound/menu/male/demo"}) {
    EXPECT_NE(sound->LoadSFX(path, path).Get(), nullptr) << path;
  }
}

}  // namespace
