// Two figures tables in one process, each with its manager, stepped frame
// by frame in turn, end exactly as each does alone: figures walking their
// routes, rockets flying at them and bursting into explosions, a freeze and
// a half-life blast, the popups and the queued events. Nothing of one
// table's mode reaches the other's. Each run has its own mode variables and
// its own place in the random sequence, swapped in for its frame as the
// table's own kernel would be; the second runs its commands a few frames
// late, so the two are never in the same state.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "figures/soldier.h"
#include "figures_test_support.h"
#include "kernel/random.h"
#include "support/state_hash.h"

using namespace zqv;
using namespace zqv::figurestest;

namespace {

constexpr float kTablesFrame = 1.0f / 60.0f;
constexpr int32_t kTablesFrames = 600;
constexpr int32_t kTablesLateFrames = 9;

class FiguresRun {
 public:
  explicit FiguresRun(int32_t shift) : m_shift(shift) {
    Activate();
    m_variables.Get("enable_explosion")->SetInt(1);
    manager = std::make_unique<cSoldierManager>(&table);
    manager->enemyObjects = {"fig"};
    manager->objectCenters["fig"] = VECTOR3{0, 2, 0};
    for (int32_t i = 0; i < 5; ++i) Walker(static_cast<float>(i * 4), static_cast<float>(i * 3));
    manager->Start();
    Deactivate();
  }
  ~FiguresRun() {
    Activate();
    manager.reset();
    Deactivate();
  }
  FiguresRun(const FiguresRun&) = delete;
  FiguresRun& operator=(const FiguresRun&) = delete;

  bool Done() const { return m_frame >= kTablesFrames + m_shift; }

  void Frame() {
    Activate();
    const int32_t at = m_frame - m_shift;
    if (at == 30 || at == 200 || at == 260) manager->LaunchRocket("launch");
    if (at == 120) manager->FreezeAll();
    if (at == 150) manager->HalfLife();
    if (at == 330) manager->ShowInfo("bonus", 1.0f, "info", 5.0f);
    manager->Update(kTablesFrame);
    ++m_frame;
    Deactivate();
  }

  uint64_t HashOf() {
    Activate();
    testsupport::StateHash hash;
    for (const std::unique_ptr<cSoldier>& figure : manager->figures) {
      hash.Vector(figure->position);
      hash.Value(figure->lifeEnergy);
      hash.Value(figure->alive);
      hash.Text(figure->state.act_state.name);
    }
    for (const RocketRecord& rocket : manager->weapons.rockets) {
      hash.Vector(rocket.position);
      hash.Value(rocket.state);
    }
    for (const ExplosionRecord& explosion : manager->explosionSteps.explosions) {
      hash.Value(explosion.serial);
      hash.Value(explosion.time);
    }
    hash.Value(manager->explosionSteps.explosionSerial);
    for (const DamagePopup& popup : manager->hudDraw.damagePopups) hash.Value(popup.value);
    for (const std::string& name : manager->events.pendingEventNames) hash.Text(name);
    Deactivate();
    return hash.Get();
  }

  FakeTable table;
  std::unique_ptr<cSoldierManager> manager;

 private:
  // A new figure (with its own animation controls on the shared model)
  // walking a straight route of 40 along z from (x, 0, z).
  void Walker(float x, float z) {
    cSoldier& figure = *manager->figures[static_cast<size_t>(manager->CreateFigure(200, false))];
    figure.state.act_state.name = "walk";
    figure.state.entryStage = 0;
    figure.SetState();
    figure.modelIndex = 0;
    figure.route.addPoint({x, 0, z});
    figure.route.addPoint({x, 0, z + 40.0f});
    figure.route.computeControlPoints();
    figure.route.computeLengths();
  }
  // This run's variables become the kernel's, its place in the random
  // sequence the generator's; Deactivate keeps where it got to.
  void Activate() {
    GetKernel()->m_variableTable = &m_variables;
    SetRandomSeed(m_seed);
  }
  void Deactivate() {
    m_seed = GetRandomSeed();
    GetKernel()->m_variableTable = nullptr;
  }

  cVariableTable m_variables;
  uint32_t m_seed = 4242;
  int32_t m_frame = 0;
  int32_t m_shift;
};

// The figures' model, with the animations their states play, in the
// kernel's object manager that both tables share.
class TwoFiguresTables : public testing::Test {
 protected:
  TwoFiguresTables() {
    GetKernel()->m_manObject = &objects;
    platform::SetMessageBoxAnswer(platform::MessageBoxResult::Continue);
    MakeModel("fig", {{"idle", 41}, {"walk", 41}, {"death", 21}, {"attack", 21}, {"damage", 21}}, true);
  }
  ~TwoFiguresTables() override {
    GetKernel()->m_manObject = nullptr;
    platform::ClearMessageBoxAnswer();
  }

  static uint64_t PlayAlone(int32_t shift) {
    FiguresRun run(shift);
    while (!run.Done()) run.Frame();
    return run.HashOf();
  }

  cManObject objects;
};

TEST_F(TwoFiguresTables, SteppedInTurnEachEndsAsItDoesAlone) {
  const uint64_t aloneFirst = PlayAlone(0);
  ASSERT_EQ(PlayAlone(0), aloneFirst) << "a second table in the process plays as the first";
  const uint64_t aloneSecond = PlayAlone(kTablesLateFrames);
  ASSERT_NE(aloneFirst, aloneSecond) << "the late commands end elsewhere";

  FiguresRun first(0);
  FiguresRun second(kTablesLateFrames);
  while (!first.Done() || !second.Done()) {
    if (!first.Done()) first.Frame();
    if (!second.Done()) second.Frame();
  }
  EXPECT_GT(first.manager->explosionSteps.explosionSerial, 198234915) << "the rockets burst";
  EXPECT_EQ(first.HashOf(), aloneFirst);
  EXPECT_EQ(second.HashOf(), aloneSecond);
}

}  // namespace
