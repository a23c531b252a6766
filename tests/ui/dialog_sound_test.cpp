#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "dialog_fixture.h"
#include "fs/mem_file.h"
#include "sound/sound_effect.h"
#include "sound/sound_manager.h"
#include "sound/sound_source.h"
#include "support/wav_bytes.h"

namespace zqv {
namespace {

class DialogSound : public DialogFixture {
 protected:
  void SetUp() override {
    DialogFixture::SetUp();
    setenv("ALSOFT_DRIVERS", "null", 0);
    sSoundDevice device;
    device.kind = sSoundDevice::LOOPBACK;
    m_sound = new cManSound(device);
    m_kernel->m_manSound = m_sound;
    cFileMan_MemData::RegisterCopy("sfx/click.wav", soundtest::SilenceWav(22050));
    m_click = m_sound->LoadSFX("click", "sfx/click");
  }
  void TearDown() override {
    m_click = cHandle<cSFX>();
    m_kernel->m_manSound = nullptr;
    delete m_sound;
    cFileMan_MemData::Unregister("sfx/click.wav");
    DialogFixture::TearDown();
  }

  cManSound* m_sound = nullptr;
  cHandle<cSFX> m_click;
};

TEST_F(DialogSound, TheClickPlaysOnAFreeSourceOrTheChosenChannel) {
  ASSERT_NE(m_click.Get(), nullptr);
  cDialog* root = MakeRoot();
  cDialogBase* button = AddTo(root, "button");
  button->SetSoundEnable(false);
  button->PlayClickSound();
  cHandle<cSoundSource> playing = m_sound->FindSourcePlaying(m_click);
  ASSERT_NE(playing.Get(), nullptr) << "played although the control's sound is switched off";
  EXPECT_EQ(playing->GetPlayState(), SOUND_PLAY);

  button->SetSoundChannel(5);
  button->PlayClickSound();
  EXPECT_EQ(m_sound->GetSource(5)->GetEffect().Get(), m_click.Get());

  button->SetSoundChannel(-1);
  button->SetSound("unknown");
  cHandle<cSoundSource> free = m_sound->GetFreeSource();
  button->PlayClickSound();
  EXPECT_EQ(m_sound->GetFreeSource().Get(), free.Get()) << "an unknown effect takes no source";
  button->SetSound(nullptr);
  button->PlayClickSound();
}

}  // namespace
}  // namespace zqv
