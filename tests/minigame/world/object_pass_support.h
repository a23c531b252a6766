// The level object pass's test kit: the world renderer's fixture with a
// scene of up to three ground layers (each ground's body in its own Box2D
// world), a camera at a chosen x, entities placed by kind, quad models by
// name and a draw list that keeps each drawn mesh with its matrix and its
// model's matrix.
#pragma once

#include <box2d/box2d.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "minigame/components/object_components.h"
#include "minigame/components/physics_components.h"
#include "minigame/components/spatial_components.h"
#include "minigame/framework/ecs/component_manager.h"
#include "minigame/framework/ecs/entity_manager.h"
#include "minigame/framework/ecs/query.h"
#include "minigame/framework/ecs/world.h"
#include "minigame/state/scene.h"
#include "minigame/world/level_objects.h"
#include "world_test_support.h"

namespace zqv::worldtest {

inline MATRIX4 S(float s) { return scaleMatrix(s); }
inline MATRIX4 T(float x, float y, float z) { return translateMatrix(x, y, z); }

struct MatrixDraw {
  std::string mesh;
  MATRIX4 matrix;
  MATRIX4 model;
  int32_t culling;
};

struct MatrixDrawList : iMeshDrawList {
  void AddMesh(cMesh* mesh) override {
    MATRIX4 model{};
    if (mesh->GetParent() != nullptr) model = *mesh->GetParent()->GetMatrixPtr();
    draws.push_back({mesh->Name, *mesh->GetMatrixPtr(), model, sMeshRenderState::Read(mesh->RenderState->Culling)});
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const MatrixDraw& d : draws) names.push_back(d.mesh);
    return names;
  }
  const MatrixDraw* Find(const std::string& name) const {
    for (const MatrixDraw& d : draws) {
      if (d.mesh == name) return &d;
    }
    return nullptr;
  }
  std::vector<MatrixDraw> draws;
};

inline void ExpectMatrixNear(const MATRIX4& got, const MATRIX4& want, float tolerance = 1e-5f) {
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(got.m[i], want.m[i], tolerance) << "element " << i;
}

struct ObjectPassFixture : WorldFixture {
  void SetUp() override {
    WorldFixture::SetUp();
    renderer->values.levelItemListPending = 0;
    entityWorld = new ecs::World();
    scene = std::make_unique<Scene>();
    scene->world = entityWorld.get();
    for (int i = 0; i < 3; ++i) {
      layers[i] = std::make_unique<b2World>(b2Vec2(0.0f, 0.0f));
      EntityHandle ground = entityWorld->entities->createEntity();
      b2BodyDef def;
      ground.get()->addComponent<RigidBody>(layers[i]->CreateBody(&def));
      HeightMap2d* heights = ground.get()->addComponent<HeightMap2d>();
      heights->spacing = 1.0f;
      heights->heights.assign(400, 0.0f);
      scene->grounds.push_back(ground);
    }
    SetGrounds(3);
    scene->groundsPart().currentGround = 0;
    scope.state->scene = scene.get();
    SetCamera(0.0f);
    Objects()->SetDrawQueryList(&drawn);
    renderer->frameTime = 0.1f;
  }
  void TearDown() override {
    Objects()->SetDrawQueryList(nullptr);
    scope.state->scene = nullptr;
    entityWorld->releaseManagers();
    scene.reset();
    entityWorld = nullptr;
    for (auto& layer : layers) layer.reset();
    WorldFixture::TearDown();
  }
  using EntityHandle = util::Handle<ecs::Entity>;

  void SetGrounds(int count) {
    scene->groundsPart().playableGroundIndices.clear();
    for (int i = 0; i < count; ++i) scene->groundsPart().playableGroundIndices.push_back(i);
  }
  void SetCamera(float x) {
    kernel->m_manCamera->SetTarget(VECTOR3{x, 0, 0});
    kernel->m_manCamera->SetEye(VECTOR3{x, 0, -10});
  }
  HeightMap2d& Heights() { return *scene->grounds[0].get()->getComponent<HeightMap2d>(); }
  // A quad model with the named meshes.
  cObjectEntry* Model(const std::string& name, const std::vector<std::string>& meshes = {"m"}) {
    std::vector<QuadSpec> specs;
    for (const std::string& mesh : meshes) specs.push_back({mesh, 0, 1, 0});
    reader.Add("pass/", name, specs);
    return Objects()->Load("pass/", name, name, 0, 0);
  }
  // An entity of the kind with a Position and, for layer 0 to 2 (or -2 for a
  // world of its own), a body there.
  ecs::Entity* Place(const std::string& kind, float x, float y, int layer = 0, float angle = 0.0f,
                     b2BodyType type = b2_staticBody) {
    EntityHandle handle = entityWorld->entities->createEntity();
    ecs::Entity* entity = handle.get();
    entity->addComponent<Position>(x, y);
    entity->addComponent<EntityInfo>(kind);
    if (layer != -1) {
      b2World* world = layer >= 0 ? layers[layer].get() : Stray();
      b2BodyDef def;
      def.type = type;
      def.position.Set(x, y);
      def.angle = angle;
      b2Body* body = world->CreateBody(&def);
      b2CircleShape circle;
      circle.m_radius = 0.4f;
      body->CreateFixture(&circle, 1.0f);
      entity->addComponent<RigidBody>(body);
    }
    return entity;
  }
  // Destroys the placed entities; the grounds stay.
  void ClearPlaced() {
    std::vector<ecs::Entity*> placed;
    for (ecs::Entity* entity : ecs::ComponentRange(entityWorld->entities, ecs::componentTypeId<EntityInfo>())) {
      placed.push_back(entity);
    }
    for (ecs::Entity* entity : placed) entity->destroy();
  }
  static b2Body* BodyOf(ecs::Entity* entity) { return entity->getComponent<RigidBody>()->bodies.front(); }
  b2World* Stray() {
    if (!stray) stray = std::make_unique<b2World>(b2Vec2(0.0f, 0.0f));
    return stray.get();
  }
  std::string Pass(int pass) {
    drawn.draws.clear();
    testing::internal::CaptureStdout();
    renderer->drawLevelObjects(pass);
    return testing::internal::GetCapturedStdout();
  }

  util::smartPtr<ecs::World> entityWorld;
  std::unique_ptr<Scene> scene;
  std::unique_ptr<b2World> layers[3];
  std::unique_ptr<b2World> stray;
  MatrixDrawList drawn;
};

}  // namespace zqv::worldtest
