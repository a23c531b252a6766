#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fs/archive.h"
#include "fs/file_interface.h"
#include "fs/file_man.h"
#include "sound/sound_effect.h"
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

// Every demo sound is a 16-bit WAV file with a 44-byte header: the reader
// gives exactly the bytes after it.
TEST_F(DemoContentTest, DemoSoundsReadToTheirFilesSampleBytes) {
  for (const char* path :
       {"sound/ball_hit01",      "sound/ball_hit02",        "sound/ball_hit03",        "sound/click",
        "sound/demo/background", "sound/demo/ballrolling",  "sound/demo/bumper01",     "sound/demo/bumper02",
        "sound/demo/coin",       "sound/demo/drain",        "sound/demo/flipper_down", "sound/demo/flipper_up",
        "sound/demo/hitmetal",   "sound/demo/hitplayfield", "sound/demo/hitrubber",    "sound/demo/jackpot",
        "sound/demo/launch",     "sound/demo/music",        "sound/demo/nudge",        "sound/demo/sling",
        "sound/demo/target",     "sound/menu/male/demo"}) {
    SCOPED_TRACE(path);
    const std::string name = std::string(path) + ".wav";
    std::vector<uint8_t> bytes;
    {
      cFileMan file(name, FILEMAN_READ | FILEMAN_BINARY);
      ASSERT_TRUE(file.IsOpen());
      bytes.resize(static_cast<size_t>(file.GetInterface()->GetSize()));
      ASSERT_EQ(file.Read(bytes.data(), static_cast<uint32_t>(bytes.size())), static_cast<int32_t>(bytes.size()));
    }
    ASSERT_GT(bytes.size(), 44u);
    sWAVFormat format;
    EXPECT_EQ(openWAV(name, format), std::vector<uint8_t>(bytes.begin() + 44, bytes.end()));
    EXPECT_EQ(format.bitsPerSample, 16);
  }
}

}  // namespace
