// The level object pass's loose boxes, which take turns among three box
// meshes, and the cargo trailer with its turning rear wheels.
#include <box2d/b2_body.h>

#include <cstdio>

#include "minigame/components/vehicle_components.h"
#include "minigame/framework/ecs/entity.h"
#include "minigame/state/scene.h"
#include "minigame/world/jzvrender.h"
#include "minigame/world/level_objects.h"
#include "model/mesh.h"
#include "model/object_entry.h"

namespace zqv {

void drawBox(ObjectPass& pass, const PassEntity& item) {
  b2Body* body = item.body;
  if (body == nullptr) return;
  const b2Vec2 p = body->GetPosition();
  const float z = bodyLayerDepth(pass, body);
  const auto s = static_cast<float>(static_cast<double>(pass.scene.cars().trailerScale) * 0.7 / 100.0);
  const MATRIX4 m = scaleMatrix(s) * rotateZ(body->GetAngle()) * translateMatrix(p.x, p.y, z);
  static constexpr const char* kMeshes[3] = {"Box002", "Box004", "Box005"};
  const int32_t c = pass.boxCounter;
  if (cObjectEntry* model = findModel(pass, "dobozok"); model == nullptr) {
    std::printf("DOBOZ kint maradt\n");
  } else {
    for (cMesh* mesh = model->GetFirstMesh(); mesh != nullptr; mesh = mesh->Next) {
      if (mesh->Name == kMeshes[c]) drawMesh(mesh, m);
    }
  }
  // Neighbouring boxes look different even when one of them is not drawn.
  pass.boxCounter = (c + 1) % 3;
}

void drawTrailer(ObjectPass& pass, const PassEntity& item) {
  b2Body* body = item.body;
  const DualWheels* wheels = item.entity->getComponent<DualWheels>();
  if (body == nullptr || wheels == nullptr) return;
  const b2Body* wheel = wheels->sets[0].bodies[0];
  if (wheel == nullptr) return;
  const b2Vec2 p = body->GetPosition();
  const b2Vec2 w = wheel->GetPosition();
  const float z = bodyLayerDepth(pass, body);
  const auto scale = static_cast<float>(static_cast<double>(pass.scene.cars().trailerScale) / 100.0);
  // Scaled, then moved 0.6 down before the trailer's own turn.
  MATRIX4 base = scaleMatrix(scale);
  base.m[13] = -0.6f;
  const MATRIX4 bodyMatrix = base * rotateZ(body->GetAngle()) * translateMatrix(p.x, p.y, z);
  // The rear wheels turn about the pivot the previous draw recorded.
  VECTOR3& pivot = pass.kept.trailerPivot;
  const MATRIX4 wheelMatrix = translateMatrix(-pivot.x, -pivot.y, 0.0f) * rotateZ(wheel->GetAngle()) *
                              scaleMatrix(scale) * translateMatrix(w.x, w.y, z);
  cObjectEntry* model = findModel(pass, "utanfuto");
  if (model == nullptr) return;
  for (cMesh* mesh = model->GetFirstMesh(); mesh != nullptr; mesh = mesh->Next) {
    if (mesh->Name == "kerek_jobbhatso" || mesh->Name == "kerek_balhatso") {
      pivot = mesh->GetCenter();
      drawMesh(mesh, wheelMatrix);
    } else {
      drawMesh(mesh, bodyMatrix);
    }
  }
}

}  // namespace zqv
