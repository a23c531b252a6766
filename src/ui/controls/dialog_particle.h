// A field of 100 drifting sprites for menu backgrounds: each particle is an
// image that drifts, grows or shrinks, changes colour and fades in and out
// over its life, and is born again at a random place when its life ends.
#pragma once

#include <cstdint>
#include <vector>

#include "ui/dialog_proxy.h"

namespace zqv {

class cDialogImage;

struct sDialogParticle {
  cDialogImage* image = nullptr;  // child "normal"
  float velocityX = 0.0f;         // dialog units per second
  float velocityY = 0.0f;
  float scaleEnd = 0.0f;
  float scaleStart = 0.0f;
  sDialogColor colorEnd;
  sDialogColor colorStart;
  float alphaFactor = 0.0f;  // peak opacity as a fraction
  float lifeLeft = 0.0f;     // seconds
  float lifeTotal = 0.0f;
};

class cDialogParticle : public cDialogProxy<cDialogParticle, DIALOG_TYPE_PARTICLE> {
 public:
  static constexpr int32_t kParticleCount = 100;

  // The particles are made, spawned and advanced by 1000 steps of 2.5 s so
  // that the field starts settled.
  cDialogParticle();
  explicit cDialogParticle(const char* controlName);

  // Steps the field while enabled in the tree; a disabled one freezes.
  int32_t Update(float frameTime) override;

  // A new life at a random place in a band at 60 % of the height.
  void Spawn(sDialogParticle& particle);
  // Moves, scales, colours and fades every particle by dt seconds.
  void Step(float dt);
  // A new name goes to every particle and queues "changed" and
  // "onChangedTexture".
  void SetTexture(const char* pictureName);
  const char* GetTexture() const { return textureName.Get(); }
  const std::vector<sDialogParticle>& GetParticles() const { return particles; }

  cOwnedText textureName;
  std::vector<sDialogParticle> particles;

 private:
  void Construct();
};

}  // namespace zqv
