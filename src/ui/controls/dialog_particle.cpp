#include "ui/controls/dialog_particle.h"

#include <cmath>

#include "kernel/random.h"
#include "ui/controls/dialog_image.h"

namespace zqv {

namespace {

constexpr int32_t kSettlingSteps = 1000;
constexpr float kSettlingStep = 2.5f;
// The sine over a life: 0 at birth and end, 1 half way.
constexpr float kLifeArc = 3.1415927f;

// A fresh random number modulo n, as a float.
float RandomModulo(int32_t n) { return static_cast<float>(NextRandom() % n); }

sDialogColor Blend(const sDialogColor& end, const sDialogColor& start, float t) {
  return sDialogColor{end.r + (start.r - end.r) * t, end.g + (start.g - end.g) * t, end.b + (start.b - end.b) * t,
                      end.a + (start.a - end.a) * t};
}

}  // namespace

cDialogParticle::cDialogParticle() { Construct(); }

cDialogParticle::cDialogParticle(const char* controlName) : cDialogProxy(controlName) { Construct(); }

void cDialogParticle::Construct() {
  particles.resize(kParticleCount);
  for (sDialogParticle& particle : particles) {
    particle.image = new cDialogImage("normal");
    particle.image->SetVisible(true, false);
    particle.image->SetBlend(1);
    AddChild(particle.image, false);
    Spawn(particle);
  }
  for (int32_t i = 0; i < kSettlingSteps; ++i) Step(kSettlingStep);
  SetEnable(true);
}

void cDialogParticle::Spawn(sDialogParticle& particle) {
  const float x = RandomModulo(1000) / 1000.0f;
  const float y = RandomModulo(50) / 1000.0f + 0.6f;
  particle.image->SetDimension(x, y, 0.0f, 0.0f);
  particle.velocityX = (RandomModulo(2000) / 1000.0f - 1.0f) * 0.02f;
  particle.velocityY = (RandomModulo(2000) / 1000.0f - 1.0f) * 0.02f;
  particle.scaleEnd = RandomModulo(500) / 1000.0f + 0.005f;
  particle.scaleStart = RandomModulo(500) / 1000.0f + 0.005f;
  particle.colorEnd = sDialogColor{233.0f, 255.0f, 164.0f, 255.0f};
  particle.colorStart = sDialogColor{104.0f, 112.0f, 155.0f, 255.0f};
  particle.alphaFactor = RandomModulo(300) / 1000.0f + 0.3f;
  particle.lifeTotal = (RandomModulo(2000) / 1000.0f + 0.5f) * 5.0f;
  particle.lifeLeft = particle.lifeTotal;
}

void cDialogParticle::Step(float dt) {
  for (sDialogParticle& particle : particles) {
    cDialogImage* image = particle.image;
    const float t = particle.lifeTotal != 0.0f ? particle.lifeLeft / particle.lifeTotal : 0.0f;
    const sDialogRect& d = image->GetDimensionRect();
    image->SetDimension(d.left + particle.velocityX * dt, d.top + particle.velocityY * dt, d.right, d.bottom);
    image->SetScale(particle.scaleEnd + (particle.scaleStart - particle.scaleEnd) * t);
    image->SetColor(Blend(particle.colorEnd, particle.colorStart, t));
    image->SetAlpha(std::sin(t * kLifeArc) * particle.alphaFactor * 255.0f);
    particle.lifeLeft -= dt;
    if (particle.lifeLeft < 0.0f) Spawn(particle);
  }
}

int32_t cDialogParticle::Update(float frameTime) {
  if (IsEnabledInTree(false)) Step(frameTime);
  return 0;
}

void cDialogParticle::SetTexture(const char* pictureName) {
  if (textureName.Equals(pictureName)) return;
  for (sDialogParticle& particle : particles) particle.image->SetTexture(pictureName);
  QueueEvent("changed");
  QueueEvent("onChangedTexture");
  textureName.Set(pictureName);
}

}  // namespace zqv
