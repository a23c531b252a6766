#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "sound/sound_manager.h"
#include "sound/sound_source.h"
#include "sound_test_support.h"
#include "support/log_capture.h"

using namespace zqv;
using namespace zqv::soundtest;

namespace {

// Every file here starts from the start values unless it tests the carrying.
const std::string& kReset = kSoundSettingsReset;

class SoundXmlTest : public testing::Test {
 protected:
  SoundXmlTest() : sound(NullManager()) {
    for (const char* name : {"sound/bump01", "sound/bump02", "sound/bump03", "bell01", "a/plain", "a/other", "b/far"}) {
      files.Add(std::string(name) + ".wav", ToneWav(0.02f));
    }
  }
  // Loads folder + name + "_sound.xml" holding the given elements.
  void Load(const std::string& folder, const std::string& name, const std::string& elements) {
    files.Add(folder + name + "_sound.xml", "<sounds>" + elements + "</sounds>");
    sound->LoadSoundXml(folder, name);
  }
  cSFX* Effect(const std::string& name) {
    cSFX* effect = sound->GetSFX(name).Get();
    EXPECT_NE(effect, nullptr) << name;
    return effect;
  }

  MemoryFiles files;
  std::unique_ptr<cManSound> sound;
};

TEST_F(SoundXmlTest, NumberedVariantsLoadUnderNumberedNames) {
  Load("defs/", "table", kReset + "<path dir='sound/'/><sound id='hit' file='bump' sequenceNum='3'/>");
  std::set<const cSFX*> variants;
  for (const char* name : {"hit01", "hit02", "hit03"}) variants.insert(Effect(name));
  EXPECT_EQ(variants.size(), 3u);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(variants.count(sound->GetSFX("hit").Get()), 1u);

  Load("defs/", "bells", kReset + "<sound id='bell' file='bell' sequenceNum='1'/>");
  EXPECT_NE(Effect("bell"), nullptr);  // the file bell01 under the plain name
  EXPECT_EQ(sound->GetSFX("bell01").Get(), nullptr);
}

TEST_F(SoundXmlTest, DefinitionElementsSetWhatFollows) {
  Load("defs/", "table",
       kReset +
           "<path dir='a/' channel='4' overwrite='0'/><tag name='voice'/><distance distance='50' rolloff='4'/>"
           "<position dimension='1, 2, 3'/>"
           "<sound id='first' file='plain' volume='1.5' priority='3'/>"
           "<path dir='a/'/><distance distance='30'/><position/>"
           "<sound id='second' file='other' volume='oops' channel='7' overwrite='2'/>"
           "<unknown/><sound id='no_file'/><sound file='plain'/>");
  cSFX* first = Effect("first");
  cSFX* second = Effect("second");
  ASSERT_TRUE(first != nullptr && second != nullptr);
  EXPECT_EQ(first->channel, 4);
  EXPECT_EQ(first->overwrite, 0);
  EXPECT_EQ(first->GetTag(), "voice");
  EXPECT_EQ(first->distance, 50.0f);
  EXPECT_EQ(first->rolloff, 4.0f);
  EXPECT_TRUE(first->hasPosition);
  EXPECT_EQ(first->position.x, 1.0f);
  EXPECT_EQ(first->position.y, 2.0f);
  EXPECT_EQ(first->position.z, 3.0f);
  EXPECT_EQ(first->GetVolume(), 1.0f);
  EXPECT_EQ(first->priority, 3);

  EXPECT_EQ(second->channel, 7);  // its own attribute
  EXPECT_EQ(second->overwrite, 2);
  EXPECT_EQ(second->distance, 30.0f);
  EXPECT_EQ(second->rolloff, 2.0f);   // "distance" without "rolloff" resets it
  EXPECT_FALSE(second->hasPosition);  // "position" without "dimension"
  EXPECT_EQ(second->GetVolume(), 1.0f);
  EXPECT_EQ(second->priority, 0);
  EXPECT_EQ(sound->GetSFX("no_file").Get(), nullptr);

  // A "path" without "channel" resets the default channel.
  Load("defs/", "more", "<sound id='third' file='plain'/><path dir='b/'/><sound id='far' file='far'/>");
  EXPECT_EQ(Effect("third")->channel, -1);  // the last "path" of the file before had none
  EXPECT_EQ(Effect("far")->channel, -1);
  EXPECT_EQ(Effect("far")->overwrite, 1);
}

TEST_F(SoundXmlTest, SettingsCarryIntoTheNextFile) {
  Load("defs/", "one", kReset + "<path dir='b/' channel='6'/><tag name='music'/><distance distance='12' rolloff='1'/>");
  Load("defs/", "two", "<sound id='far' file='far'/>");
  cSFX* far = Effect("far");
  ASSERT_NE(far, nullptr);
  EXPECT_EQ(far->channel, 6);
  EXPECT_EQ(far->GetTag(), "music");
  EXPECT_EQ(far->distance, 12.0f);
  EXPECT_EQ(far->rolloff, 1.0f);
}

TEST_F(SoundXmlTest, PrivateAndPublicReserveAndReleaseASource) {
  Load("defs/", "table", kReset + "<private channel='5'/>");
  EXPECT_EQ(sound->GetSource(5)->IsBusy(), SOUND_SOURCE_ACTIVE);
  for (int i = 0; i < 5; ++i) sound->GetSource(i)->SetAccess(SOUND_ACCESS_PRIVATE);
  EXPECT_EQ(sound->GetFreeSource()->GetIndex(), 6);
  Load("defs/", "table2", "<public channel='5'/>");
  EXPECT_EQ(sound->GetFreeSource()->GetIndex(), 5);

  LogCapture log(LOG_INFO);
  Load("defs/", "bad", "<private/><public channel='x'/><private channel='99'/>");
  const std::string text = log.Take();
  EXPECT_EQ(LogCapture::Count(text, "[WARNING][           cManSound]Unknow node :\n\t\tnode: private\n\n"), 1u) << text;
  EXPECT_EQ(LogCapture::Count(text, "Unknow node :\n\t\tnode: public\n"), 1u) << text;
  EXPECT_EQ(LogCapture::Count(text, "cManSound]Unknow source(99)"), 1u) << text;
}

TEST_F(SoundXmlTest, FailedEffectAmongGoodOnes) {
  LogCapture log(LOG_INFO);
  Load("defs/", "table",
       kReset +
           "<path dir='a/'/><sound id='one' file='plain'/><sound id='gone' file='missing'/>"
           "<sound id='two' file='other'/>");
  EXPECT_NE(Effect("one"), nullptr);
  EXPECT_NE(Effect("two"), nullptr);
  EXPECT_EQ(sound->GetSFX("gone").Get(), nullptr);
  const std::string text = log.Take();
  EXPECT_EQ(LogCapture::Count(text, "[  ERROR][           cManSound]Load failed [a/missing]\n"), 1u) << text;
}

TEST_F(SoundXmlTest, FolderDotSlashIsNoFolderAndAMissingFileLoadsNothing) {
  files.Add("main_sound.xml", "<sounds>" + kReset + "<sound id='main' file='a/plain'/></sounds>");
  sound->LoadSoundXml("./", "main");
  EXPECT_NE(Effect("main"), nullptr);

  LogCapture log(LOG_WARNING);
  sound->LoadSoundXml("defs/", "nothing");
  EXPECT_EQ(log.Take().find("cManSound"), std::string::npos);
}

TEST_F(SoundXmlTest, TwoDefinitionsOfOneNameLeaveOneElementsValues) {
  for (int round = 0; round < 20; ++round) {
    sound->UnloadAll();
    Load("defs/", "twice",
         kReset +
             "<path dir='a/'/><sound id='same' file='plain' priority='1' channel='1'/>"
             "<sound id='same' file='plain' priority='2' channel='2'/>");
    cSFX* same = Effect("same");
    ASSERT_NE(same, nullptr);
    EXPECT_EQ(same->priority, same->channel);
  }
}

}  // namespace
