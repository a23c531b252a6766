// The action sequences (gameplay/action_sequences.cpp): a played card or a
// bomb run queued as a sequence, and the per-frame pass that plays the decks'
// cards, runs the sequences and then the soldier step, with the running
// sequences.
#pragma once

#include <cstdint>
#include <vector>

#include "minigame/components/actor_records.h"

namespace zqv {

class antMenu;
struct PlayedCard;

class cMenuActionSequences {
 public:
  explicit cMenuActionSequences(antMenu& menu) : menu_(menu) {}
  cMenuActionSequences(const cMenuActionSequences&) = delete;
  cMenuActionSequences& operator=(const cMenuActionSequences&) = delete;

  // "ACTION %s \n", then the named sequence appended to scriptActors.
  void runAction(const PlayedCard& card);
  // 0 a single bomb, 1 a bomber flight; no "ACTION" line.
  void startBombRun(int32_t kind);
  // The queued action sequences, then the soldier step.
  void updateActions(float dt);

  std::vector<ActorStateBlock> scriptActors;  // the running action sequences

 private:
  antMenu& menu_;
};

}  // namespace zqv
