// The table's render pass without a device: what the collecting phase
// queues, in which order and behind which switches, and the drawing phase's
// list, hooks and object manager left as they were.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "dressing_test_support.h"
#include "effects/draw_query_list.h"
#include "model/mesh.h"
#include "model/mesh_draw_seams.h"
#include "model/object_entry.h"
#include "model/object_manager.h"
#include "model/object_optimization.h"
#include "table/setup_passes.h"

using namespace zqv;
using namespace zqv::tabletest;

namespace {

// Names what reaches the list: a batch's generated mesh by its batch, an
// object's mesh by the object.
class RecordingList : public iMeshDrawList {
 public:
  void AddMesh(cMesh* mesh) override {
    auto found = owners.find(mesh->Parent);
    queued.push_back(found != owners.end() ? found->second : "?");
  }
  std::map<const cObjectEntry*, std::string> owners;
  std::vector<std::string> queued;
};

class FiguresThatDraw : public iTableFigures {
 public:
  explicit FiguresThatDraw(RecordingList& list) : m_list(list) {}
  void ReleaseResources() override {}
  void Stop() override {}
  void Render() override { m_list.queued.push_back("figures"); }

 private:
  RecordingList& m_list;
};

class TableRender : public DressingFixture {
 protected:
  TableRender() {
    table->settings.backgroundMode = 1;
    for (int32_t k = 0; k < 7; ++k) {
      cObjectEntry* member = Box("member" + std::to_string(k));
      auto* batcher = new cObjectOptimization(-1);
      batcher->addObject(member);
      batcher->generate();
      table->content.batchers[static_cast<size_t>(k)] = batcher;
      if (batcher->getGeneratedObject() != nullptr) {
        list.owners[batcher->getGeneratedObject()] = "batch" + std::to_string(k);
      }
    }
    for (const char* name : {"first", "ball", "ballshadow", "ballglow", "reflection", "second"}) {
      table->content.batchObjects.push_back(Box(name));
    }
    table->content.ballModel = table->content.batchObjects[1];
    table->content.ballShadowModel = table->content.batchObjects[2];
    table->content.ballGlowModel = table->content.batchObjects[3];
    table->content.reflectionModel = table->content.batchObjects[4];
  }
  ~TableRender() override {
    for (auto*& batcher : table->content.batchers) {
      delete batcher;
      batcher = nullptr;
    }
  }
  cObjectEntry* Box(const std::string& name) {
    cObjectEntry* entry = MakeObject(name, {});
    AddBoxMesh(entry, name, 0, 0, VECTOR3{0, 0, 0}, VECTOR3{1, 1, 1});
    entry->RebuildMeshIndex();
    list.owners[entry] = name;
    return entry;
  }
  std::vector<std::string> Collect() {
    list.queued.clear();
    cCaptureInto capture(kernel, &list);
    table->collectScene();
    return list.queued;
  }
  RecordingList list;
};

TEST_F(TableRender, CollectionOrderAndItsSwitches) {
  ASSERT_EQ(list.owners.size(), 20u) << "a batch generated nothing";  // 7 members, 7 batches, 6 objects
  using Names = std::vector<std::string>;
  struct Case {
    int32_t room, reflection, prism;
    Names expected;
  };
  const Case cases[] = {
      {1, 0, 0, {"batch0", "batch1", "batch2", "batch4", "batch6", "first", "second"}},
      {0, 0, 0, {"batch0", "batch1", "batch2", "first", "second"}},
      {1, 2, 0, {"batch0", "batch1", "batch2", "batch4", "batch6", "batch3", "first", "second"}},
      {1, 2, 1, {"batch0", "batch1", "batch2", "batch4", "batch6", "first", "second"}},
  };
  for (const Case& c : cases) {
    table->settings.backgroundMode = c.room;
    table->settings.reflectionMode = c.reflection;
    table->settings.prismLamps = c.prism;
    EXPECT_EQ(Collect(), c.expected) << c.room << " " << c.reflection << " " << c.prism;
  }

  // The figures come right after batch 0.
  table->settings.backgroundMode = 0;
  table->settings.reflectionMode = 0;
  table->settings.prismLamps = 0;
  table->soldierManager = new FiguresThatDraw(list);
  EXPECT_EQ(Collect(), (Names{"batch0", "figures", "batch1", "batch2", "first", "second"}));
}

TEST_F(TableRender, BothPhasesRunWithHooksAndLeaveNothingBehind) {
  std::vector<std::string> calls;
  table->hooks.preRenderHook = [&](double) {
    calls.push_back("pre");
    EXPECT_EQ(kernel->m_manObject->GetDrawQueryList(), table->setupPasses.SceneDrawList());
  };
  table->hooks.postRenderHook = [&](double) {
    calls.push_back("post");
    EXPECT_EQ(kernel->m_manObject->GetDrawQueryList(), nullptr);
    EXPECT_TRUE(table->setupPasses.SceneDrawList()->GetQueued().empty());
  };
  table->render(0);
  EXPECT_EQ(calls, (std::vector<std::string>{"pre", "post"}));

  // Off-screen without a device has no target: nothing drawn, the list
  // emptied all the same; unbound hooks are skipped.
  table->settings.cabinetViewFlag = 1;
  table->settings.debugViewB = 1;
  table->hooks.preRenderHook = nullptr;
  table->hooks.postRenderHook = nullptr;
  table->render(0);
  EXPECT_EQ(table->sceneTarget, nullptr);
  EXPECT_TRUE(table->setupPasses.SceneDrawList()->GetQueued().empty());

  // An empty table runs both phases too.
  cRivovidTable empty(kernel);
  empty.render(0);
  EXPECT_EQ(kernel->m_manObject->GetDrawQueryList(), nullptr);
}

TEST_F(TableRender, TheCabinetBirdsFlyInTheSceneAndHoldStillInTheWindow) {
  using Names = std::vector<std::string>;
  Box("sas");
  Box("siraly");
  table->settings.backgroundMode = 0;
  kernel->m_clock->SetFrameTime(0.5);
  Var("cabinet_mode")->SetInt(0);
  Var("options_background")->SetInt(1);
  EXPECT_EQ(Collect(), (Names{"batch0", "batch1", "batch2", "sas", "first", "second"}));
  EXPECT_FLOAT_EQ(table->getRoom().Birds().x, 500.0f - 200.0f * 0.5f) << "the scene moves them on by the frame time";

  // The weather window shows them where they are.
  list.queued.clear();
  {
    cCaptureInto capture(kernel, &list);
    table->drawRain();
  }
  EXPECT_EQ(list.queued, (Names{"sas"}));
  EXPECT_FLOAT_EQ(table->getRoom().Birds().x, 400.0f);

  // Cabinet mode shows no birds and leaves them where they were.
  Var("cabinet_mode")->SetInt(1);
  EXPECT_EQ(Collect(), (Names{"batch0", "batch1", "batch2", "first", "second"}));
  EXPECT_FLOAT_EQ(table->getRoom().Birds().x, 400.0f);
}

TEST_F(TableRender, TheSetUpPassesRefreshOnlyDynamicBatchesZeroTwoAndSix) {
  for (size_t k = 0; k < 7; ++k) table->content.batchers[k]->dynamics = k == 2 ? 0 : 1;
  table->renderEffect();
  for (size_t k = 0; k < 7; ++k) {
    const bool refreshed = !table->content.batchers[k]->meshInstances.empty();
    EXPECT_EQ(refreshed, k == 0 || k == 6) << "batch " << k;
  }
  EXPECT_EQ(kernel->m_variableTable->Get("isReflectionRender")->GetInt(), 0);
}

}  // namespace
