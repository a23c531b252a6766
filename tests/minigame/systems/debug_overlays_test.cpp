// The level's debug overlays: the HUD system's labels and column through a
// recording font, the rendering system's outlines through a recording debug
// draw and its shape lines through a recording line sink.
#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../factory_support.h"
#include "minigame/components/object_components.h"
#include "minigame/components/physics_components.h"
#include "minigame/components/spatial_components.h"
#include "minigame/components/vehicle_components.h"
#include "minigame/components/view_components.h"
#include "minigame/factory/entity_factory.h"
#include "minigame/render/debug_draw.h"
#include "minigame/state/kocsi3d.h"
#include "minigame/state/scene.h"
#include "minigame/systems/editor_control_system.h"
#include "minigame/systems/hud_system.h"
#include "minigame/systems/rendering_system.h"

namespace debug_overlays_test {

using namespace zqv;

struct RecordingText : OverlayText {
  struct Call {
    std::string font;
    float x, y;
    float clip[4];
    uint32_t flags, colour;
    int32_t layer;
    std::string text;
    float scale;  // the font's scale when it was drawn
  };
  void setScale(const std::string& font, float value) override { scales[font] = value; }
  void drawText(const std::string& font, float x, float y, const float clip[4], uint32_t flags, uint32_t colour,
                int32_t layer, const std::string& text) override {
    calls.push_back({font, x, y, {clip[0], clip[1], clip[2], clip[3]}, flags, colour, layer, text, scales[font]});
  }
  const Call* find(const std::string& prefix) const {
    for (const Call& call : calls) {
      if (call.text.rfind(prefix, 0) == 0) return &call;
    }
    return nullptr;
  }
  std::map<std::string, float> scales;
  std::vector<Call> calls;
};

// What reached the debug draw: the call, its colour and its first point.
struct RecordingDraw : DebugDraw {
  struct Call {
    char kind;  // 'p' polygon, 'c' circle, 's' segment
    b2Color colour;
    b2Vec2 first;
    int32 count = 0;
    b2Vec2 axis{0, 0};
    float radius = 0;
  };
  void DrawSolidPolygon(const b2Vec2* vertices, int32 count, const b2Color& colour) override {
    calls.push_back({'p', colour, vertices[0], count});
    DebugDraw::DrawSolidPolygon(vertices, count, colour);
  }
  void DrawSolidCircle(const b2Vec2& centre, float radius, const b2Vec2& axis, const b2Color& colour) override {
    calls.push_back({'c', colour, centre, 0, axis, radius});
    DebugDraw::DrawSolidCircle(centre, radius, axis, colour);
  }
  void DrawSegment(const b2Vec2& p1, const b2Vec2& p2, const b2Color& colour) override {
    calls.push_back({'s', colour, p1, 2});
    DebugDraw::DrawSegment(p1, p2, colour);
  }
  std::vector<Call> calls;
};

struct RecordingRendering : RenderingSystem {
  void drawLines(const std::vector<DebugLine>& lines) override { batches.push_back(lines); }
  std::vector<std::vector<DebugLine>> batches;
};

bool sameColour(const b2Color& a, const b2Color& b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

// Five physical worlds, each with a ground whose one edge lies at y = its
// index (so a drawn segment names its ground) and a recording debug draw.
struct OverlayLevel {
  OverlayLevel() : world(new ecs::World()), scene(new Scene()), factory(scene.get(), world.get()) {
    scene->world = world.get();
    for (int i = 0; i < 5; ++i) {
      EntityHandle dynamics;
      factory.createPhysicalWorld(dynamics);
      auto* draw = new RecordingDraw();
      dynamics.get()->addComponent<DebugDraw2d>(draw);
      physics(dynamics)->SetDebugDraw(draw);
      draws.push_back(draw);
      scene->worlds.push_back(dynamics);
      EntityHandle ground = world->entities->createEntity();
      auto& map = *ground.get()->addComponent<HeightMap2d>();
      map.spacing = 1.0f;
      map.heights.assign(10, static_cast<float>(i));
      b2EdgeShape edge;
      edge.SetTwoSided(b2Vec2(0, static_cast<float>(i)), b2Vec2(1, static_cast<float>(i)));
      addBody(ground, i, b2_staticBody, b2Vec2(0, 0), edge);
      scene->grounds.push_back(ground);
    }
  }
  ~OverlayLevel() { world->releaseManagers(); }
  OverlayLevel(const OverlayLevel&) = delete;
  OverlayLevel& operator=(const OverlayLevel&) = delete;

  static b2World* physics(const EntityHandle& dynamics) { return dynamics.get()->getComponent<PhysicalWorld>()->world; }
  b2Body* addBody(const EntityHandle& entity, int worldIndex, b2BodyType type, b2Vec2 at, const b2Shape& shape) {
    b2BodyDef def;
    def.type = type;
    def.position = at;
    b2Body* body = physics(scene->worlds[static_cast<size_t>(worldIndex)])->CreateBody(&def);
    body->CreateFixture(&shape, 1.0f);
    ecs::Entity* alive = entity.get();
    if (RigidBody* rigid = alive->getComponent<RigidBody>()) {
      rigid->bodies.push_back(body);
    } else {
      alive->addComponent<RigidBody>(body);
    }
    return body;
  }
  // A unit box centred at (x, y) in the world.
  EntityHandle boxEntity(int worldIndex, float x, float y) {
    EntityHandle entity = world->entities->createEntity();
    entity.get()->addComponent<Position>(x, y);
    b2PolygonShape box;
    box.SetAsBox(0.5f, 0.5f);
    addBody(entity, worldIndex, b2_dynamicBody, b2Vec2(x, y), box);
    return entity;
  }
  EntityHandle pickup(int worldIndex, float x) {
    EntityHandle entity = boxEntity(worldIndex, x, 50.0f);
    entity.get()->addComponent<Collectable>(uint8_t{1});
    return entity;
  }
  // The colours drawn into world 0 per ground, by the edge's y.
  std::map<int, std::vector<b2Color>> groundColours(int worldIndex) const {
    std::map<int, std::vector<b2Color>> out;
    for (const RecordingDraw::Call& call : draws[static_cast<size_t>(worldIndex)]->calls) {
      if (call.kind == 's') out[static_cast<int>(call.first.y)].push_back(call.colour);
    }
    return out;
  }
  // The colours of polygon outlines centred near x.
  std::vector<b2Color> boxColours(int worldIndex, float x) const {
    std::vector<b2Color> out;
    for (const RecordingDraw::Call& call : draws[static_cast<size_t>(worldIndex)]->calls) {
      if (call.kind == 'p' && std::abs(call.first.x + 0.5f - x) < 0.01f) out.push_back(call.colour);
    }
    return out;
  }

  util::smartPtr<ecs::World> world;
  util::smartPtr<Scene> scene;
  EntityFactory factory;
  std::vector<RecordingDraw*> draws;  // owned by the worlds' components
};

// The game object only to carry the editor's selection.
struct EditorGame {
  EditorGame(int32_t selected, bool all) : game("minigame") {
    game.editorControl = util::smartPtr<EditorControlSystem>(new EditorControlSystem());
    game.editorControl->selectedGround = selected;
    game.editorControl->allGrounds = all;
  }
  Kocsi3D game;
};

const b2Color kBlue(0.1f, 0.5f, 1.0f), kRed(1, 0, 0), kYellow(1, 1, 0), kGrey(0.5f, 0.5f, 0.5f);
const b2Color kCyan(0, 1, 1), kMagenta(1, 0, 1), kWhite(1, 1, 1);

TEST(HudLabels, SayWhatEachPickupGivesInWhiteAtThreeQuarterScale) {
  OverlayLevel level;
  EntityHandle exit = level.pickup(0, 10);
  exit.get()->addComponent<Exit>();
  exit.get()->addComponent<Bonus>(3, 0, 0.0);
  exit.get()->addComponent<Fuel>()->capacity = 20;
  level.pickup(0, 20).get()->addComponent<Bonus>(0, 5, 2.5);
  level.pickup(0, 30).get()->addComponent<Fuel>()->capacity = 0;
  level.pickup(0, 40).get()->addComponent<Bonus>(0, 0, 0.0);  // nothing to say

  HUDSystem hud;
  hud.setScene(level.world.get(), level.scene);
  RecordingText text;
  hud.drawLabels(level.world.get(), text);
  ASSERT_EQ(text.calls.size(), 3u);
  EXPECT_EQ(text.calls[0].text, "exit_stars:3_fuel:20");
  EXPECT_EQ(text.calls[1].text, "coins:5_time:2.5");
  EXPECT_EQ(text.calls[2].text, "fuel:0");
  const VECTOR2 screen = level.scene->worldToScreen(10, 50);
  EXPECT_FLOAT_EQ(text.calls[0].x, screen.x);
  EXPECT_FLOAT_EQ(text.calls[0].y, screen.y);
  for (const RecordingText::Call& call : text.calls) {
    EXPECT_EQ(call.font, "font");
    EXPECT_FLOAT_EQ(call.scale, 0.75f);
    EXPECT_EQ(call.colour, 0xFFFFFFFFu);
    EXPECT_EQ(call.flags, 5u);
    EXPECT_EQ(call.layer, 0);
    EXPECT_EQ(std::vector<float>(call.clip, call.clip + 4), (std::vector<float>{-2, -2, 2, 2}));
  }
  EXPECT_FLOAT_EQ(text.scales["font"], 1.0f);
}

TEST(HudLabels, ASelectedGroundLimitsThemToItsWorld) {
  OverlayLevel level;
  for (int w = 1; w <= 3; ++w) level.pickup(w, 10.0f * w).get()->addComponent<Fuel>()->capacity = w;
  HUDSystem hud;
  hud.setScene(level.world.get(), level.scene);
  auto labels = [&] {
    RecordingText text;
    hud.drawLabels(level.world.get(), text);
    std::vector<std::string> out;
    for (const RecordingText::Call& call : text.calls) out.push_back(call.text);
    return out;
  };
  {
    EditorGame editor(2, false);
    EXPECT_EQ(labels(), std::vector<std::string>{"fuel:2"});
  }
  {
    EditorGame editor(2, true);
    EXPECT_EQ(labels().size(), 3u) << "the all-grounds flag labels every pick-up";
  }
  {
    EditorGame editor(-1, false);
    EXPECT_EQ(labels().size(), 3u);
  }
  {
    EditorGame editor(2, false);
    level.scene->grounds[2] = level.world->entities->createEntity();  // a ground without a body
    EXPECT_TRUE(labels().empty());
  }
}

TEST(HudColumn, ReadsTheSceneAndThePlayerInGreen) {
  OverlayLevel level;
  Scene& scene = *level.scene;
  scene.camera = level.world->entities->createEntity();
  scene.camera.get()->addComponent<Position>(4.0f, 0.0f);
  auto& map = *scene.grounds[0].get()->getComponent<HeightMap2d>();
  map.heights = {0, 1, 3};
  scene.groundsPart().currentGround = 0;
  scene.ruleValues().timeLimit = 60;
  scene.run.raceTime = 12.5;
  scene.cardDecks().hasAiDeck = true;
  scene.player = level.boxEntity(1, 0, 0);
  ecs::Entity* car = scene.player.get();
  car->getComponent<RigidBody>()->bodies.front()->SetLinearVelocity(b2Vec2(6, 8));
  car->addComponent<Fuel>()->amount = 4.5;
  car->addComponent<Nitro>()->amount = 1.25;
  car->addComponent<CarInfo>()->condition = 0.5f;
  car->addComponent<GroundInfo>(scene.grounds[1]);

  HUDSystem hud;
  hud.setScene(level.world.get(), level.scene);
  RecordingText text;
  hud.drawColumn(text);
  struct Expected {
    const char* text;
    float x, y;
  };
  const Expected expected[] = {
      {"position(m) : 4.00", 0.5f, 0.0f},   {"height(m) : 7.00", 0.5f, 0.05f},  // past the last sample
      {"speed(km/h) : 36.00", 0.75f, 0.0f}, {"time(s): 60.00/12.50", 0.75f, 0.1f}, {"fuel(l) : 4.500", 0.75f, 0.25f},
      {"nitro(l) : 1.250", 0.75f, 0.3f},    {"ground : 1", 0.75f, 0.4f},           {"FairAI : 1", 0.75f, 0.45f},
      {"hp : 50.0", 0.75f, 0.5f},
  };
  ASSERT_EQ(text.calls.size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(text.calls[i].text, expected[i].text);
    EXPECT_FLOAT_EQ(text.calls[i].x, expected[i].x) << expected[i].text;
    EXPECT_NEAR(text.calls[i].y, expected[i].y, 1e-6) << expected[i].text;
    EXPECT_EQ(text.calls[i].colour, 0xFF00FF00u);
    EXPECT_FLOAT_EQ(text.calls[i].scale, 1.0f);
  }
}

TEST(HudColumn, ADeadPlayerKeepsTheTimeAndGameOverShowsTheResult) {
  OverlayLevel level;
  level.scene->groundsPart().currentGround = 99;  // no current ground: no height line
  level.scene->run.finished = true;
  HUDSystem hud;
  hud.setScene(level.world.get(), level.scene);
  RecordingText text;
  hud.drawColumn(text);
  std::vector<std::string> lines;
  for (const RecordingText::Call& call : text.calls) lines.push_back(call.text);
  EXPECT_EQ(lines, (std::vector<std::string>{"position(m) : 0.00", "Game Over", "You Loose!", "time(s): 0.00/0.00"}));
  EXPECT_FLOAT_EQ(text.calls[1].x, 0.5f);
  EXPECT_FLOAT_EQ(text.calls[1].y, 0.1f);
  EXPECT_FLOAT_EQ(text.calls[2].x, 0.5f);
  EXPECT_FLOAT_EQ(text.calls[2].y, 0.15f);
}

TEST(HudSystem, AnUpdateDrawsThroughItsTextAndLeavesTheScaleAtOne) {
  OverlayLevel level;
  level.pickup(0, 10).get()->addComponent<Fuel>();
  HUDSystem hud;
  hud.setScene(level.world.get(), level.scene);
  auto recording = std::make_unique<RecordingText>();
  RecordingText* text = recording.get();
  hud.text = std::move(recording);
  hud.runUpdate(level.world.get(), 0.0);
  ASSERT_NE(text->find("fuel:10"), nullptr);
  ASSERT_NE(text->find("time(s)"), nullptr);
  EXPECT_FLOAT_EQ(text->scales["font"], 1.0f);
}

TEST(RenderingOutlines, GroundsShowTheEditorsSelection) {
  OverlayLevel level;
  RenderingSystem rendering;
  rendering.setScene(level.world.get(), level.scene);
  {
    EditorGame editor(2, false);
    rendering.drawWorldBodies(level.world.get(), level.scene->worlds[0]);
  }
  std::map<int, std::vector<b2Color>> colours = level.groundColours(0);
  const std::vector<b2Color> expected[5] = {{kGrey}, {kYellow}, {kBlue, kRed}, {kYellow}, {kGrey}};
  for (int g = 0; g < 5; ++g) {
    ASSERT_EQ(colours[g].size(), expected[g].size()) << "ground " << g;
    for (size_t i = 0; i < expected[g].size(); ++i) EXPECT_TRUE(sameColour(colours[g][i], expected[g][i])) << g;
  }
  level.draws[0]->calls.clear();
  rendering.drawWorldBodies(level.world.get(), level.scene->worlds[0]);  // no game object: no selection
  colours = level.groundColours(0);
  for (int g = 0; g < 5; ++g) {
    ASSERT_EQ(colours[g].size(), 2u);
    EXPECT_TRUE(sameColour(colours[g][0], kBlue));
    EXPECT_TRUE(sameColour(colours[g][1], kRed));
  }
}

TEST(RenderingOutlines, PickupsAndPropsTakeTheirColoursInEveryEnabledWorld) {
  OverlayLevel level;
  level.pickup(0, 10).get()->addComponent<Fuel>();
  level.pickup(0, 20).get()->addComponent<Nitro>();
  EntityHandle box = level.boxEntity(0, 30, 50);
  box.get()->addComponent<EntityInfo>("box");
  box.get()->addComponent<Fuel>();
  level.boxEntity(0, 40, 50).get()->addComponent<EntityInfo>("ball");
  level.boxEntity(0, 50, 50).get()->addComponent<Fuel>();  // fuel alone is not drawn
  level.boxEntity(0, 60, 50).get()->addComponent<Exit>();
  for (size_t w = 2; w < level.draws.size(); ++w) level.draws[w]->enabled = 0;

  RecordingRendering rendering;
  rendering.setScene(level.world.get(), level.scene);
  rendering.runUpdate(level.world.get(), 0.0);
  const std::pair<float, b2Color> expected[] = {{10, kCyan}, {20, kMagenta}, {30, kCyan}, {40, kWhite}, {60, kWhite}};
  for (int w = 0; w < 2; ++w) {
    for (const auto& [x, colour] : expected) {
      const std::vector<b2Color> drawn = level.boxColours(w, x);
      ASSERT_EQ(drawn.size(), 1u) << "world " << w << " x " << x;
      EXPECT_TRUE(sameColour(drawn[0], colour)) << "x " << x;
    }
    EXPECT_TRUE(level.boxColours(w, 50).empty());
    EXPECT_EQ(level.groundColours(w).size(), 5u);
    EXPECT_TRUE(level.draws[static_cast<size_t>(w)]->lines.empty()) << "flushed";
  }
  for (size_t w = 2; w < level.draws.size(); ++w) EXPECT_TRUE(level.draws[w]->calls.empty());
}

TEST(RenderingOutlines, FixturesAreDrawnAsBox2DDrawsThem) {
  OverlayLevel level;
  EntityHandle entity = level.world->entities->createEntity();
  b2CircleShape circle;
  circle.m_p.Set(1, 0);
  circle.m_radius = 0.5f;
  b2Body* body = level.addBody(entity, 0, b2_staticBody, b2Vec2(1, 2), circle);
  body->SetTransform(b2Vec2(1, 2), b2_pi / 2);
  const b2Vec2 points[3] = {{0, 0}, {1, 0}, {2, 1}};
  b2ChainShape chain;
  chain.CreateChain(points, 3, points[0], points[2]);
  b2Fixture* chainFixture = body->CreateFixture(&chain, 0.0f);
  RecordingDraw draw;
  RenderingSystem::drawFixture(draw, body->GetTransform(), chainFixture, kRed);
  ASSERT_EQ(draw.calls.size(), 2u) << "one segment per pair";
  EXPECT_NEAR(draw.calls[1].first.x, 1.0f, 1e-5f);
  EXPECT_NEAR(draw.calls[1].first.y, 3.0f, 1e-5f);
  draw.calls.clear();
  RenderingSystem::drawFixture(draw, body->GetTransform(), body->GetFixtureList()->GetNext(), kRed);
  ASSERT_EQ(draw.calls.size(), 1u);
  EXPECT_EQ(draw.calls[0].kind, 'c');
  EXPECT_NEAR(draw.calls[0].first.x, 1.0f, 1e-5f);
  EXPECT_NEAR(draw.calls[0].first.y, 3.0f, 1e-5f);
  EXPECT_NEAR(draw.calls[0].axis.y, 1.0f, 1e-5f);
  EXPECT_FLOAT_EQ(draw.calls[0].radius, 0.5f);
}

TEST(RenderingOutlines, VehiclesDrawTheirWheelsAndParts) {
  OverlayLevel level;
  EntityHandle car = level.boxEntity(0, 70, 50);
  auto* wheels = car.get()->addComponent<DualWheels>();
  // Bodies of the wheel sets alone: the wheels' component destroys them.
  auto bodyAt = [&](float x) {
    b2BodyDef def;
    def.position.Set(x, 60);
    b2Body* body = OverlayLevel::physics(level.scene->worlds[0])->CreateBody(&def);
    b2PolygonShape box;
    box.SetAsBox(0.5f, 0.5f);
    body->CreateFixture(&box, 1.0f);
    return body;
  };
  wheels->sets[0].bodies[0] = bodyAt(80);
  wheels->sets[0].bodies[1] = bodyAt(90);
  wheels->sets[1].partBodies = {nullptr, bodyAt(100)};
  RenderingSystem rendering;
  rendering.setScene(level.world.get(), level.scene);
  rendering.drawWorldBodies(level.world.get(), level.scene->worlds[0]);
  auto coloursAt = [&](float x) {
    std::vector<b2Color> out;
    for (const RecordingDraw::Call& call : level.draws[0]->calls) {
      if (call.kind == 'p' && std::abs(call.first.x + 0.5f - x) < 0.01f && call.first.y > 40)
        out.push_back(call.colour);
    }
    return out;
  };
  ASSERT_EQ(coloursAt(70).size(), 1u);
  EXPECT_TRUE(sameColour(coloursAt(70)[0], kYellow));
  ASSERT_EQ(coloursAt(80).size(), 1u);
  EXPECT_TRUE(sameColour(coloursAt(80)[0], kYellow));
  ASSERT_EQ(coloursAt(100).size(), 1u);
  EXPECT_TRUE(sameColour(coloursAt(100)[0], b2Color(1, 0, 0.5f)));
  EXPECT_EQ(coloursAt(90).size(), 1u);

  // A part count past the four slots reads the first slot instead.
  level.draws[0]->calls.clear();
  wheels->wheelsPerSet = 5;
  testing::internal::CaptureStdout();
  rendering.drawWorldBodies(level.world.get(), level.scene->worlds[0]);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("ERROR fixarray[index] \n"), std::string::npos);
  EXPECT_EQ(coloursAt(80).size(), 2u);
}

TEST(RenderingShapes, FollowTheCameraAndItsGround) {
  OverlayLevel level;
  Scene& scene = *level.scene;
  EntityHandle car = level.world->entities->createEntity();
  car.get()->addComponent<Position>(2.5f, 7.0f);
  car.get()->addComponent<GroundInfo>(scene.grounds[3]);  // height 3 everywhere
  scene.camera = level.world->entities->createEntity();
  scene.camera.get()->addComponent<Camera>()->target = car;
  scene.camera.get()->addComponent<DrawShape2d>()->lines.push_back({0, 0, 1, 0});
  EntityHandle other = level.world->entities->createEntity();
  other.get()->addComponent<DrawShape2d>()->lines.push_back({0, 0, 1, 0});

  RecordingRendering rendering;
  rendering.setScene(level.world.get(), level.scene);
  rendering.drawShapeLines(level.world.get());
  ASSERT_EQ(rendering.batches.size(), 2u) << "entity by entity";
  ASSERT_EQ(rendering.batches[0].size(), 1u);
  const DebugLine& line = rendering.batches[0][0];
  EXPECT_EQ(std::vector<float>({line.x1, line.y1, line.x2, line.y2}), std::vector<float>({2.5f, 3, 3.5f, 3}));
  EXPECT_EQ(line.colour, 0xFF0000FFu);
  ASSERT_EQ(rendering.batches[1].size(), 1u);
  EXPECT_EQ(rendering.batches[1][0].y1, 7.0f) << "other entities stay at the focus";

  // Without a followed entity the camera's shape repeats over every ground
  // at that ground's height, a dead ground skipped.
  car.get()->destroy();
  scene.camera.get()->addComponent<Position>(2.5f, 7.0f);
  scene.grounds[1].get()->destroy();
  rendering.batches.clear();
  rendering.drawShapeLines(level.world.get());
  std::vector<float> heights;
  for (const DebugLine& each : rendering.batches.at(0)) heights.push_back(each.y1);
  EXPECT_EQ(heights, (std::vector<float>{0, 2, 3, 4}));
  {
    EditorGame editor(4, false);
    rendering.batches.clear();
    rendering.drawShapeLines(level.world.get());
    ASSERT_EQ(rendering.batches.at(0).size(), 1u);
    EXPECT_EQ(rendering.batches[0][0].y1, 4.0f);
  }
}

}  // namespace debug_overlays_test
