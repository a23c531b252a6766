// The dynamic light of the table: every flipper, every ball in play and the
// lit lower LEDs of the LED ball handed to the table's lamp lightmap
// renderer, the three renderers updated (the two secondary ones on
// alternate passes), and the resulting light array given to the flipper
// shaders. Thinned out by the refresh rate; a request forces a full pass.
#include <algorithm>
#include <cmath>
#include <string>

#include "gfx/shader.h"
#include "kernel/clock.h"
#include "kernel/kernel.h"
#include "kernel/variable.h"
#include "kernel/variable_table.h"
#include "model/bounding_box.h"
#include "model/mesh.h"
#include "model/object_entry.h"
#include "table/dressing_helpers.h"
#include "table/setup_passes.h"
#include "table/table.h"
#include "table/table_links.h"
#include "tablephy/physics_joint.h"
#include "tablephy/physics_object.h"
#include "tablephy/physics_registry.h"
#include "tablephy/xphysics_world.h"

namespace zqv {

namespace {

constexpr int32_t kLightInputs = 40;  // entries of each input array of a renderer
constexpr int32_t kLedColourEntries = 55;
constexpr float kLedReach = 8.0f;
constexpr double kPreviewBallLift = 1.7;
constexpr float kPreviewBallZ = -35.0f;
constexpr float kQuarterPi = 0.785398163f;

struct sLedRow {
  const char* mesh;
  float red, green, blue;
};
// The LED ball's lights; their alpha is not used.
constexpr sLedRow kLeds[6] = {{"led_ball_led00", 255, 255, 0}, {"led_ball_led01", 0, 255, 0},
                              {"led_ball_led02", 0, 183, 255}, {"led_ball_led03", 255, 0, 255},
                              {"led_ball_led04", 0, 255, 209}, {"led_ball_led05", 255, 0, 0}};

const char* const kFlipperShaders[4] = {"kar_dynamics", "kar_static", "dynamicsstruct_kar_dynamics",
                                        "dynamicsstruct_kar_static"};

std::string SlotKey(int32_t slot) { return "ball_usage[" + std::to_string(slot) + "]"; }

VECTOR3 MatrixTranslationOf(const MATRIX4& m) { return {m.m[12], m.m[13], m.m[14]}; }

MATRIX4 RotationAboutX(float t) {
  const float c = std::cos(t), s = std::sin(t);
  return MATRIX4{{1, 0, 0, 0, 0, c, s, 0, 0, -s, c, 0, 0, 0, 0, 1}};
}
MATRIX4 RotationAboutZ(float t) {
  const float c = std::cos(t), s = std::sin(t);
  return MATRIX4{{c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
}

// Flipper records of one registry list, appended while there is room.
template <typename List>
void AddFlippers(const List& list, bool left, const VECTOR3& anchor, int32_t* count, VECTOR4* positions,
                 VECTOR4* rotations, VECTOR4* sizes) {
  for (const auto& record : list) {
    if (*count >= kLightInputs) return;
    BPhysis_Object* object = record != nullptr ? record->flipper : nullptr;
    cMesh* mesh = object != nullptr ? object->getMesh() : nullptr;
    if (mesh == nullptr) continue;
    sBoundingBox box = mesh->GetBoundingBox(true);
    const VECTOR3 centre = box.Min.Add(box.Max).Scale(0.5f);
    const VECTOR3 size = box.Max.Sub(box.Min);
    // A flipper without a joint stands at angle 0; the angle the last step
    // stored, as the physics thread may be turning the flipper now.
    float angle = object->getStoredJointPosition();
    if (left) angle = -angle;
    const int32_t n = (*count)++;
    positions[n] = {centre.x - anchor.x, centre.y - anchor.y, centre.z - anchor.z, 0.0f};
    rotations[n] = {std::sin(angle), 0.0f, std::cos(angle), 0.0f};
    sizes[n] = {size.x * 0.5f, size.y * 0.8f, 0.0f, 0.0f};
  }
}

// The light sphere of one lower LED of a ball placed by x; an LED on the
// upper half, or missing from the model, adds none.
void AddLedLight(iTableLampLightmap* renderer, cObjectEntry* ballModel, const sLedRow& led, const MATRIX4& x,
                 const std::string& key, const VECTOR3& anchor) {
  cMesh* mesh = ballModel != nullptr ? ballModel->GetMesh(led.mesh) : nullptr;
  if (mesh == nullptr) return;
  const sBoundingBox local = mesh->GetBoundingBox(false);
  const VECTOR3 t = MatrixTranslationOf(x);
  const float low[3] = {local.Min.x, local.Min.y, local.Min.z};
  const float high[3] = {local.Max.x, local.Max.y, local.Max.z};
  float outLow[3] = {t.x, t.y, t.z};
  float outHigh[3] = {t.x, t.y, t.z};
  for (int j = 0; j < 3; ++j) {
    for (int k = 0; k < 3; ++k) {
      const float e = x.m[k * 4 + j];
      outLow[j] += std::min(e * low[k], e * high[k]);
      outHigh[j] += std::max(e * low[k], e * high[k]);
    }
  }
  const VECTOR3 c{(outLow[0] + outHigh[0]) * 0.5f, (outLow[1] + outHigh[1]) * 0.5f, (outLow[2] + outHigh[2]) * 0.5f};
  const float d = c.y - t.y;
  if (d >= 0.0f) return;
  const float k = static_cast<float>(1.0 - std::fabs(static_cast<double>(d)));
  const VECTOR3 position{t.x + kLedReach * k * (c.x - t.x) - anchor.x, t.y + kLedReach * k * d - anchor.y,
                         t.z + kLedReach * k * (c.z - t.z) - anchor.z};
  const float squared = d * d;
  const float size = (1.0f - std::min(squared, 0.4f)) * 0.06f;
  const float w = std::min(2.0f * squared, 1.0f);
  renderer->SetLightSphere(key, position, {w * led.red, w * led.green, w * led.blue}, size);
}

void RemoveLedLights(iTableLampLightmap* renderer, int32_t slot) {
  const std::string key = SlotKey(slot);
  for (const sLedRow& led : kLeds) renderer->RemoveLightSphere(key + led.mesh);
}

// The flippers' places, turns and sizes for the main lightmap.
void FeedFlippers(const cRivovidTable& table, iTableLampLightmap* main, const VECTOR3& anchor) {
  VECTOR4 positions[kLightInputs];
  VECTOR4 rotations[kLightInputs];
  VECTOR4 sizes[kLightInputs];
  int32_t flippers = 0;
  if (const BPhysis_Registry* registry = table.world != nullptr ? table.world->getRegistry() : nullptr) {
    AddFlippers(registry->getLeftFlippers(), true, anchor, &flippers, positions, rotations, sizes);
    AddFlippers(registry->getRightFlippers(), false, anchor, &flippers, positions, rotations, sizes);
  }
  main->SetFlipperInputs(flippers, positions, rotations, sizes);
}

// The options page's preview ball: only its LED lights, no ball in play.
void LightPreviewBall(const cRivovidTable& table, iTableLampLightmap* main, const VECTOR3& anchor) {
  MATRIX4 place;
  if (table.settings.ingameOptionsPage == 1) {
    MatrixTranslation(&place, static_cast<float>(FlipperMidX()),
                      static_cast<float>(table.measures.playfieldHeight + kPreviewBallLift), kPreviewBallZ);
  } else {
    MatrixTranslation(&place, table.settings.previewBallPosition.x,
                      static_cast<float>(table.measures.playfieldHeight + kPreviewBallLift),
                      table.settings.previewBallPosition.z);
  }
  for (int32_t slot = 0; slot < table.ballCount; ++slot) RemoveLedLights(main, slot);
  if (table.settings.ballKind[3] != 0) {
    place = RotationAboutX(-kQuarterPi) * place;
    place = RotationAboutZ(kQuarterPi) * place;
    for (const sLedRow& led : kLeds)
      AddLedLight(main, table.content.ballModel, led, place, SlotKey(0) + led.mesh, anchor);
  }
}

// The balls in play (a slot whose variable is set is not) and their LED
// lights; answers how many went into positions.
int32_t LightBallsInPlay(const cRivovidTable& table, cXKernel* k, iTableLampLightmap* main, const VECTOR3& anchor,
                         VECTOR4* positions) {
  int32_t ballsInPlay = 0;
  cVariableTable* variables = k->m_variableTable;
  for (int32_t slot = 0; slot < table.ballCount; ++slot) {
    MATRIX4 ball;
    table.getBallMatrix(&ball, slot);
    RemoveLedLights(main, slot);
    const std::string key = SlotKey(slot);
    if (variables != nullptr && variables->Get(key)->GetInt() != 0) continue;
    if (ballsInPlay < kLightInputs) {
      const VECTOR3 at = MatrixTranslationOf(ball).Sub(anchor);
      positions[ballsInPlay++] = {at.x, at.y, at.z, 0.0f};
    }
    if (table.settings.ballKind[3] != 0) {
      for (const sLedRow& led : kLeds) AddLedLight(main, table.content.ballModel, led, ball, key + led.mesh, anchor);
    }
  }
  return ballsInPlay;
}

// The table renderer every pass; "env" and "blackGlass" in turn.
void RenderLightmaps(cRivovidTable& table) {
  sSetupPassState& state = table.setupPasses;
  state.rendererBit ^= 1;
  for (int32_t r = 0; r < cRivovidTable::kLampLightmaps; ++r) {
    iTableLampLightmap* renderer = table.lampLightmaps[static_cast<size_t>(r)];
    if (renderer == nullptr || (r == state.rendererBit + 1 && table.settings.lightmapRequest == 0)) continue;
    VECTOR3 colour{0.5f, 0.5f, 0.5f};
    if (table.settings.ledMode == 3) {
      colour = {static_cast<float>(table.settings.ledColor[0]) / 255.0f,
                static_cast<float>(table.settings.ledColor[1]) / 255.0f,
                static_cast<float>(table.settings.ledColor[2]) / 255.0f};
    }
    for (int32_t n = 0; n < kLedColourEntries; ++n) renderer->SetColourMode(n, table.settings.ledMode, colour);
    renderer->SetColourMode(kLedColourEntries, 0, {0.5f, 0.5f, 0.5f});
    const uint8_t caustics = table.settings.ballKind[3] != 0 || table.settings.ballKind[2] != 0 ? 1 : 0;
    if (r == 0) {
      renderer->SetRenderFlags(table.settings.raytraceMode, table.settings.ballKind[0] != 0 ? 1 : 0, caustics);
    } else {
      renderer->SetRenderFlags(0, 0, caustics);
    }
    renderer->Render();
  }
}

// The main lightmap's light array into the flipper shaders.
void ShareLightArray(iTableLampLightmap* main, cXKernel* k) {
  const VECTOR4* lights = nullptr;
  const int32_t count = main->GetLightArray(&lights);
  for (const char* name : kFlipperShaders) {
    cShader* shader = dressing::SearchShader(k, name);
    if (shader == nullptr) continue;
    if (cShaderVariable* number = shader->findVariable("lightArrayNum")) number->setInt(&count, 1);
    cShaderVariable* array = shader->findVariable("lightArray");
    if (array != nullptr && lights != nullptr && count > 0) array->setFloat4(lights, count);
  }
}

}  // namespace

void cRivovidTable::generateLightMap() {
  cXKernel* k = kernel != nullptr ? kernel : GetKernel();
  cXTimer* timer = k->m_clock != nullptr ? k->m_clock->GetTimer("generateLightMap") : nullptr;
  if (timer != nullptr) timer->Start();

  sSetupPassState& state = setupPasses;
  state.lightmapCounter = (state.lightmapCounter + 1) % std::max(settings.lightmapRefreshRate, 1);
  if (state.lightmapCounter != 0 && settings.lightmapRequest == 0) {
    if (timer != nullptr) timer->Stop();
    return;
  }

  const VECTOR3 anchor = MatrixTranslationOf(tableMatrix);
  if (iTableLampLightmap* main = lampLightmaps[0]) {
    FeedFlippers(*this, main, anchor);
    VECTOR4 ballPositions[kLightInputs];
    int32_t ballsInPlay = 0;
    if (settings.ingameOptionsPage != 0) {
      LightPreviewBall(*this, main, anchor);
    } else {
      ballsInPlay = LightBallsInPlay(*this, k, main, anchor, ballPositions);
    }
    main->SetBallInputs(ballsInPlay, ballPositions);
  }
  RenderLightmaps(*this);
  settings.lightmapRequest = 0;
  if (iTableLampLightmap* main = lampLightmaps[0]) ShareLightArray(main, k);
  if (timer != nullptr) timer->Stop();
}

}  // namespace zqv
