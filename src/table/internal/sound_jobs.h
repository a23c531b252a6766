// The load's sound jobs on a table: the ball sounds on a loader worker, the
// spoken table name and the coin on the sound step. It keeps nothing of its
// own: the names the table adds go to the table's content.
#pragma once

#include <string>

namespace zqv {

class cRivovidTable;

class cTableSoundJobs {
 public:
  explicit cTableSoundJobs(cRivovidTable& table) : table(table) {}

  // Mutes the effect sources, loads the table's sound definitions and the
  // ball hits, notes the added names in tableSounds, queues the voice.
  void loadBallSounds(const std::string& scriptFolder);
  // On the sound step: the spoken table name, its variant word after it,
  // and the silent rolling loop reserved on source 3.
  void speakTableName();
  // The coin on source 5 at full volume; runs on the sound step.
  static void playCoinSound();

 private:
  cRivovidTable& table;
};

}  // namespace zqv
