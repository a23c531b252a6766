// Weapons, card effects and power-ups as scripted sequences of named steps:
// the front end turns an action's name into a block of steps, and every
// frame each block runs its front step and flies its volley.
#include <cmath>
#include <cstdio>
#include <initializer_list>

#include "kernel/random.h"
#include "kernel/text_util.h"
#include "minigame/components/ai_components.h"
#include "minigame/components/object_components.h"
#include "minigame/events/minigame_events.h"
#include "minigame/framework/ecs/component_manager.h"
#include "minigame/state/actor_globals.h"
#include "minigame/state/ant_menu.h"
#include "minigame/state/kocsi3d.h"
#include "minigame/state/minigame_state.h"
#include "minigame/state/scene.h"

namespace zqv {

namespace {

// The launch preamble of the card weapons.
constexpr std::initializer_list<const char*> kPreamble = {"rocket_tick", "wait", "rocket_tick", "tank_stop", "wait"};

void appendSteps(std::deque<std::string>& steps, std::initializer_list<const char*> names) {
  for (const char* name : names) steps.emplace_back(name);
}

// Fourteen bombs, a short wait after each but the sixth and the last, then
// the aim until they are gone.
void appendBombStick(std::deque<std::string>& steps) {
  for (int bomb = 1; bomb <= 14; ++bomb) {
    steps.emplace_back("bomb_start");
    if (bomb != 6 && bomb != 14) steps.emplace_back("wait_short3");
  }
  steps.emplace_back("bomb_aim");
}

// The steps of a named action; false for a name that builds nothing.
bool actionSteps(const std::string& name, std::deque<std::string>& steps) {
  switch (hashStr(name)) {
    case hashStr("simpleRocket"): appendSteps(steps, {"rocket_start", "rocket_aim"}); return true;
    case hashStr("simpleRocket2x"):
      appendSteps(steps, {"rocket_start", "wait", "rocket_tick", "rocket_start", "rocket_aim"});
      return true;
    case hashStr("simpleBullet"): appendSteps(steps, {"bullet_start", "rocket_aim"}); return true;
    case hashStr("doubleBullet1"): appendSteps(steps, {"doublebullet1_start", "rocket_aim"}); return true;
    case hashStr("doubleBullet2"): appendSteps(steps, {"doublebullet2_start", "rocket_aim"}); return true;
    case hashStr("repcsi_bomb"):
    case hashStr("25_bomb"): appendSteps(steps, {"launch_plane"}); return true;
    case hashStr("bombRocket"): appendBombStick(steps); return true;
    case 0x001AE781180C6F46ULL: appendSteps(steps, {"armor_on", "wait", "wait", "wait", "armor_off"}); return true;
    case 0x72739F26CDAC5638ULL: appendSteps(steps, {"airblow_on", "wait", "wait", "wait", "airblow_off"}); return true;
    case 0x001AE6FEE925632BULL: appendSteps(steps, {"smoke_on", "wait", "wait", "wait", "smoke_off"}); return true;
    case hashStr("02_aknabullet"):
      appendSteps(steps, kPreamble);
      appendSteps(steps, {"mine_start"});
      return true;
    case 0xC06FA34A5C1DF49AULL:
      appendSteps(steps, kPreamble);
      appendSteps(steps, {"mine_start", "prop_pattakna", "rocket_aim"});
      return true;
    case hashStr("03_airpressbullet"):
      appendSteps(steps, kPreamble);
      appendSteps(steps, {"bullet_start", "prop_airpress", "rocket_aim"});
      return true;
    case hashStr("13_groundwalker"):
      appendSteps(steps, kPreamble);
      appendSteps(steps, {"bullet_start", "prop_groundwalker", "rocket_aim"});
      return true;
    case hashStr("05_magnetbullet"):
      appendSteps(steps, kPreamble);
      appendSteps(steps, {"bullet_start", "prop_magnetbullet", "rocket_aim"});
      return true;
    case hashStr("11_bigbullet"):
    case hashStr("18_smallbullet"):
    case 0x0377E205025C8E87ULL:
      appendSteps(steps, kPreamble);
      appendSteps(steps, {"bullet_start", "rocket_aim"});
      return true;
    case 0x0377D0B38D37738FULL:
    case 0x0000D0B211A348DCULL:
    case 0xC0AB1CB0E7A16FADULL:
    case 0xE030A802B9D5458BULL:
    case 0x001AE77F2DED1C9CULL:
    case 0xF558FE520D2E90A0ULL:
    case 0x0377CFD8679B1767ULL:
    case 0xB17811775C6AB175ULL:
    case 0xD1F634C0BCD68F72ULL:
    case 0xD83F88FB0B1FD7BAULL:
      appendSteps(steps, kPreamble);
      appendSteps(steps, {"rocket_start", "rocket_aim"});
      return true;
    case 0xC09055F5D89B68C1ULL:
    case hashStr("16_sorozat"):
      appendSteps(steps, kPreamble);
      appendSteps(steps, {"rocket_start", "wait_short2", "rocket_start", "wait_short2", "rocket_start", "rocket_aim"});
      return true;
    case 0x5483C0F599AFE532ULL:
      appendSteps(steps, kPreamble);
      appendSteps(steps, {"rocket_start", "wait_short2", "rocket_start", "wait_short2", "rocket_start", "wait_short2",
                          "wait_short2", "rocket_start", "wait_short2", "rocket_start", "wait_short2", "rocket_start",
                          "rocket_aim"});
      return true;
    default: return false;
  }
}

float sequenceRandom01() { return static_cast<float>(NextRandom() % 10000) / 10000.0f; }

// What one frame of a sequence's front step works with.
struct SequenceFrame {
  bool first;  // the step's first frame
  float dt;
};

// The waits: the first frame sets the timer, later frames count it down.
bool waitStep(ActorStateBlock& block, const SequenceFrame& frame, float seconds) {
  ActorStateHeader& h = block.header;
  if (frame.first) {
    h.value1 = seconds;
    h.value2 = 0;
    return false;
  }
  h.value1 -= frame.dt;
  return h.value1 < 0;
}

// A firing step acts on its first frame only and is done at once.
bool volleyStep(ActorStateBlock& block, const SequenceFrame& frame, std::initializer_list<const char*> kinds) {
  if (!frame.first) return true;
  block.header.value2 = 0;
  block.group.lifetime = 3.0f;
  util::HandlePair<ecs::Entity> pair = block.actors;
  const ecs::Entity* actor = pair.first.get();
  const extraTrackInfo* track = actor != nullptr ? actor->getComponent<extraTrackInfo>() : nullptr;
  const int32_t actorSide = track != nullptr ? track->side : block.side;
  block.group.findTarget(pair.second, actorSide ^ 1, pair, false);
  if (actor == nullptr) return true;
  for (const char* kind : kinds) {
    FireRequest request;
    request.kind = kind;
    request.score = block.variant;
    request.shooterAndTarget = &pair;
    block.group.fire(request);
  }
  return true;
}

// The last fired projectile's behaviour (its flight profile keeps its
// kind), with the launcher's effect timer when setValue.
bool markLastFired(ActorStateBlock& block, const char* kind, float value, bool setValue) {
  ecs::Entity* last = block.group.lastFired.get();
  if (extraRocket* rocket = last != nullptr ? last->getComponent<extraRocket>() : nullptr; rocket != nullptr) {
    rocket->label2 = kind;
  }
  if (setValue) block.group.effectTimer = value;
  return true;
}

// The projectiles' lifetime from the first frame; done once none is left.
bool aimStep(ActorStateBlock& block, const SequenceFrame& frame, float seconds) {
  if (frame.first) {
    block.group.lifetime = seconds;
    block.header.value2 = 0;
  }
  return block.group.projectiles.empty();
}

bool tickRocket(ActorStateBlock& block, const SequenceFrame&) {
  block.header.value2 = 0;
  if (currentScene() != nullptr) currentScene()->emit<EventRocketTick>();
  return true;
}

// A tank driving on stops to shoot.
bool stopTankToShoot(ActorStateBlock& block, const SequenceFrame&) {
  block.header.value2 = 0;
  ecs::Entity* actor = block.actors.first.get();
  if (AITankControl* tank = actor != nullptr ? actor->getComponent<AITankControl>() : nullptr; tank != nullptr) {
    if (tank->header.next == "forward" || tank->header.next == "backward") tank->header.queue.push_back("shoot_stop");
  }
  return true;
}

extraSoldier* blockSoldier(const ActorStateBlock& block) {
  ecs::Entity* actor = block.actors.first.get();
  return actor != nullptr ? actor->getComponent<extraSoldier>() : nullptr;
}

bool setArmor(ActorStateBlock& block, uint8_t on) {
  if (extraSoldier* soldier = blockSoldier(block)) soldier->flagB = on;
  return true;
}

bool setAirBlow(ActorStateBlock& block, uint8_t on) {
  if (extraSoldier* soldier = blockSoldier(block)) soldier->flagA = on;
  return true;
}

bool startSmoke(ActorStateBlock& block, const SequenceFrame&) {
  if (extraSoldier* soldier = blockSoldier(block)) soldier->flagB = 1;
  if (currentScene() != nullptr) currentScene()->emit<EventStartSmokeing>(block.actors.first.get());
  return true;
}

bool stopSmoke(ActorStateBlock& block, const SequenceFrame&) {
  if (extraSoldier* soldier = blockSoldier(block)) soldier->flagB = 0;
  if (currentScene() != nullptr) currentScene()->emit<EventStopSmokeing>(block.actors.first.get());
  return true;
}

// One more bomber run for the actors, with its flying loop.
bool requestBomber(ActorStateBlock& block, const SequenceFrame& frame) {
  if (frame.first) {
    block.header.value2 = 0;
    if (antMenu* menu = currentFrontEnd(); menu != nullptr) {
      ++menu->soldierStep().actorRun.bomberRequests;
      if (currentGame() != nullptr) {
        menu->soldierStep().actorRun.playingSounds["bomber"] =
            currentGame()->playSound("bomber_flying", -1, 1, 0, 1.0f);
      }
    }
  }
  return true;
}

// The named steps; a handler returns true when its step is done.
struct SequenceStep {
  uint64_t name;
  bool (*run)(ActorStateBlock&, const SequenceFrame&);
};

constexpr SequenceStep kSequenceSteps[] = {
    {hashStr("wait"), [](ActorStateBlock& b, const SequenceFrame& f) { return waitStep(b, f, 1.0f); }},
    {hashStr("wait_short"), [](ActorStateBlock& b, const SequenceFrame& f) { return waitStep(b, f, 0.5f); }},
    {hashStr("wait_short2"), [](ActorStateBlock& b, const SequenceFrame& f) { return waitStep(b, f, 0.2f); }},
    {hashStr("wait_short3"), [](ActorStateBlock& b, const SequenceFrame& f) { return waitStep(b, f, 0.7f); }},
    {0x7268B315D19ED63EULL,
     [](ActorStateBlock& b, const SequenceFrame& f) { return waitStep(b, f, 2.0f + 2.0f * sequenceRandom01()); }},
    {hashStr("rocket_tick"), tickRocket},
    {hashStr("tank_stop"), stopTankToShoot},
    {hashStr("rocket_start"), [](ActorStateBlock& b, const SequenceFrame& f) { return volleyStep(b, f, {"rocket"}); }},
    {hashStr("bullet_start"), [](ActorStateBlock& b, const SequenceFrame& f) { return volleyStep(b, f, {"bullet"}); }},
    {hashStr("doublebullet1_start"),
     [](ActorStateBlock& b, const SequenceFrame& f) { return volleyStep(b, f, {"bulletB"}); }},
    {hashStr("doublebullet2_start"),
     [](ActorStateBlock& b, const SequenceFrame& f) {
       return volleyStep(b, f, {"bulletA", "bulletB"});
     }},
    {hashStr("bomb_start"), [](ActorStateBlock& b, const SequenceFrame& f) { return volleyStep(b, f, {"bomb"}); }},
    {hashStr("mine_start"), [](ActorStateBlock& b, const SequenceFrame& f) { return volleyStep(b, f, {"mine"}); }},
    {hashStr("prop_airpress"),
     [](ActorStateBlock& b, const SequenceFrame&) { return markLastFired(b, "airpress", 0, false); }},
    {hashStr("prop_groundwalker"),
     [](ActorStateBlock& b, const SequenceFrame&) { return markLastFired(b, "groundwalker", 1.0f, true); }},
    {hashStr("prop_magnetbullet"),
     [](ActorStateBlock& b, const SequenceFrame&) { return markLastFired(b, "magnetbullet", 1.0f, true); }},
    {hashStr("prop_pattakna"),
     [](ActorStateBlock& b, const SequenceFrame&) { return markLastFired(b, "pattakna", 3.0f, true); }},
    {hashStr("rocket_aim"), [](ActorStateBlock& b, const SequenceFrame& f) { return aimStep(b, f, 3.0f); }},
    {hashStr("bomb_aim"), [](ActorStateBlock& b, const SequenceFrame& f) { return aimStep(b, f, 6.0f); }},
    {hashStr("armor_on"), [](ActorStateBlock& b, const SequenceFrame&) { return setArmor(b, 1); }},
    {hashStr("armor_off"), [](ActorStateBlock& b, const SequenceFrame&) { return setArmor(b, 0); }},
    {hashStr("smoke_on"), startSmoke},
    {hashStr("smoke_off"), stopSmoke},
    {hashStr("airblow_on"), [](ActorStateBlock& b, const SequenceFrame&) { return setAirBlow(b, 1); }},
    {hashStr("airblow_off"), [](ActorStateBlock& b, const SequenceFrame&) { return setAirBlow(b, 0); }},
    {hashStr("launch_plane"), requestBomber},
};

// The front step by name; false (not done) for a name that does nothing.
bool runSequenceStep(ActorStateBlock& block, const SequenceFrame& frame) {
  const uint64_t name = hashStr(block.header.queue.front());
  for (const SequenceStep& step : kSequenceSteps) {
    if (step.name == name) return step.run(block, frame);
  }
  return false;
}

}  // namespace

void ActorStateBlock::update(float dt) {
  if (!header.queue.empty()) header.advance(runSequenceStep(*this, SequenceFrame{header.value2 != 0, dt}));
  group.update(dt);
}

void cMenuActionSequences::runAction(const PlayedCard& card) {
  std::printf("ACTION %s \n", card.name.c_str());
  if (card.name == "simpleGun") {
    Scene* scene = currentScene();
    PowerUpSlot& x2gun = menu_.powerUpSlots[12];
    const bool doubled = x2gun.duration > 0 || x2gun.doubled != 0;
    x2gun.doubled = 0;
    if (scene != nullptr) scene->enemyUpkeep().gunFireTimer = doubled ? 8.0f : 4.0f;
    menu_.actorSounds().play(menu_, "tank_gun", -1, 1, 0, 1.0f);
    return;
  }
  ActorStateBlock block(card.name, card.side, card.power);
  if (!actionSteps(card.name, block.header.queue)) return;
  scriptActors.push_back(std::move(block));
}

void cMenuActionSequences::startBombRun(int32_t kind) {
  if (kind != 0 && kind != 1) return;
  ActorStateBlock block(kind == 0 ? "bombRocket" : "bombUfo", 0, 100);
  if (kind == 0) {
    appendSteps(block.header.queue, {"bomb_start", "bomb_aim"});
  } else {
    appendSteps(block.header.queue, {"launch_plane"});
  }
  scriptActors.push_back(std::move(block));
}

void cMenuActionSequences::updateActions(float dt) {
  const MinigameModeSettings& settings = modeSettings();
  Scene* scene = currentScene();
  if (settings.cardsEnabled != 0 && scene != nullptr) {
    for (CardDeck& deck : scene->cardDecks().decks) {
      while (!deck.actions.empty()) {
        const PlayedCard card = deck.actions.front();
        deck.actions.pop_front();
        runAction(card);
      }
    }
  }
  if (settings.actionSequences != 0) {
    for (size_t i = 0; i < scriptActors.size(); ++i) scriptActors[i].update(dt);
    for (auto block = scriptActors.begin(); block != scriptActors.end(); ++block) {
      if (block->header.queue.empty()) {
        scriptActors.erase(block);
        break;
      }
    }
  }
  if (settings.soldiersEnabled != 0) menu_.updateSoldiers(dt);
}

}  // namespace zqv
