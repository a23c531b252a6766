// The music player: one track at a time on the sound manager's highest
// source, which it reserves. A track is a file path without extension; an
// effect already loaded under the file's name is used as it is, otherwise
// the player loads it and unloads it again when the track stops.
#pragma once

#include <cstdint>
#include <string>

namespace zqv {

class cManSound;
class cSoundSource;

class cSoundMusic {
 public:
  // The longest track path the player keeps.
  static constexpr size_t kMaxTrackName = 2549;

  explicit cSoundMusic(cManSound* manager);

  // The open track again resumes it; another track is stopped first.
  void Play(const std::string& track, uint8_t loop);
  // 1 when the track opened (bound, not yet playing), 0 otherwise.
  int32_t Open(const std::string& track, uint8_t loop);
  void Start(uint8_t loop);
  void Resume();
  void Pause();
  void Stop();
  // Music volume: above 1 is 1, below 0.01 is 0.
  void SetVolume(float volume);
  // Second volume, 0..1; the one that stays after a track starts.
  void SetLevel(float level);
  void SetPlayPosition(float fraction);
  float GetPlayPosition();
  // SOUND_STOP when no track is open or there is no music source.
  int32_t GetPlayState();
  bool IsActive() const { return m_state == 1; }
  const std::string& GetTrackName() const { return m_trackName; }
  float GetVolume() const { return m_volume; }
  float GetLevel() const { return m_level; }
  bool OwnsTrack() const { return m_ownsTrack == 1; }

 private:
  cSoundSource* Source() const;
  // The effect name: the part after the last '/' or '\\'.
  std::string Key() const;

  int32_t m_state = 0;  // 1 while a track is open
  float m_level = 1.0f;
  float m_volume = 1.0f;
  int32_t m_ownsTrack = 0;
  cManSound* m_manager = nullptr;
  std::string m_trackName;
};

}  // namespace zqv
