// A control's click sound: the effect's name (absent: silent), the source
// it plays on, when a press plays it and whether the control's sounds are
// on. Name and switch are handed down the tree.
#pragma once

#include <cstdint>

#include "ui/dialog_owned_text.h"

namespace zqv {

class cDialogBase;

class cDialogClickSound {
 public:
  // Copies the text into the owner and every descendant; null leaves the
  // owner without a sound and the children unchanged.
  void SetSound(cDialogBase& owner, const char* text);
  const char* GetSound() const { return sound.Get(); }
  void SetSoundChannel(int32_t value) { soundChannel = value; }
  int32_t GetSoundChannel() const { return soundChannel; }
  void SetSoundWhen(int32_t value) { soundWhen = value; }
  // The first value up the owner's tree that is not 1.
  static int32_t GetSoundWhen(const cDialogBase& owner);
  // Sets the switch of the owner and every descendant.
  static void SetSoundEnable(cDialogBase& owner, bool value);
  bool IsSoundEnabled() const { return soundEnable; }
  // Plays the sound (not gated by the switch); nothing without a sound
  // manager.
  void PlayClickSound() const;

 private:
  bool soundEnable = true;
  cOwnedText sound;
  int32_t soundChannel = -1;  // -1: any free source
  int32_t soundWhen = 1;
};

}  // namespace zqv
