// The particle field with the engine's random generator seeded by the test.
#include "ui/controls/dialog_particle.h"

#include <gtest/gtest.h>

#include <cmath>

#include "kernel/random.h"
#include "ui/controls/dialog_image.h"
#include "widget_fixture.h"

namespace zqv {
namespace {

class DialogParticle : public WidgetFixture {
 protected:
  void SetUp() override {
    WidgetFixture::SetUp();
    SetRandomSeed(7);
    m_field = AddTo<cDialogParticle>(m_root, "stars");
  }
  cDialogParticle* m_field = nullptr;
};

TEST_F(DialogParticle, AHundredVisibleBlendedImages) {
  ASSERT_EQ(m_field->GetChildCount(), 100);
  ASSERT_EQ(m_field->GetParticles().size(), 100u);
  for (int32_t i = 0; i < 100; ++i) {
    auto* image = dynamic_cast<cDialogImage*>(m_field->GetChild(i));
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(image->IsVisible());
    EXPECT_EQ(image->blend, 1);
    EXPECT_STREQ(image->GetName(), "normal");
    EXPECT_EQ(image, m_field->GetParticles()[static_cast<size_t>(i)].image);
  }
  EXPECT_EQ(DialogRegistry().count("normal"), 0u);
  EXPECT_TRUE(m_field->IsEnabledInTree(false));
}

TEST_F(DialogParticle, SpawnedValuesStayInTheirRanges) {
  for (int round = 0; round < 5; ++round) {
    for (const sDialogParticle& constParticle : m_field->GetParticles()) {
      sDialogParticle& particle = const_cast<sDialogParticle&>(constParticle);
      m_field->Spawn(particle);
      const sDialogRect& at = particle.image->GetDimensionRect();
      EXPECT_GE(at.left, 0.0f);
      EXPECT_LT(at.left, 1.0f);
      EXPECT_GE(at.top, 0.6f);
      EXPECT_LT(at.top, 0.65f);
      for (float v : {particle.velocityX, particle.velocityY}) {
        EXPECT_GE(v, -0.02f);
        EXPECT_LT(v, 0.02f);
      }
      for (float s : {particle.scaleEnd, particle.scaleStart}) {
        EXPECT_GE(s, 0.005f);
        EXPECT_LT(s, 0.505f);
      }
      EXPECT_GE(particle.alphaFactor, 0.3f);
      EXPECT_LT(particle.alphaFactor, 0.6f);
      EXPECT_GE(particle.lifeTotal, 2.5f);
      EXPECT_LT(particle.lifeTotal, 12.5f);
      EXPECT_EQ(particle.lifeLeft, particle.lifeTotal);
      EXPECT_FLOAT_EQ(particle.colorEnd.g, 255.0f);
      EXPECT_FLOAT_EQ(particle.colorStart.b, 155.0f);
    }
  }
}

TEST_F(DialogParticle, AStepFollowsTheLifeAndALongOneRespawns) {
  const sDialogParticle& first = m_field->GetParticles()[0];
  // Half way through its life: half-way colour and scale, full alpha.
  sDialogParticle& particle = const_cast<sDialogParticle&>(first);
  particle.lifeLeft = particle.lifeTotal / 2.0f;
  const sDialogRect before = particle.image->GetDimensionRect();
  m_field->Step(0.5f);
  EXPECT_NEAR(particle.image->GetDimensionRect().left, before.left + particle.velocityX * 0.5f, 1e-6f);
  EXPECT_NEAR(particle.image->GetScale(), (particle.scaleEnd + particle.scaleStart) / 2.0f, 1e-5f);
  EXPECT_NEAR(particle.image->GetColor().r, (233.0f + 104.0f) / 2.0f, 1e-3f);
  EXPECT_NEAR(particle.image->GetColor().a, particle.alphaFactor * 255.0f, 1e-3f);

  const float left = particle.lifeLeft;
  m_field->Step(left + 0.1f);
  EXPECT_EQ(particle.lifeLeft, particle.lifeTotal) << "born again in that step";
}

TEST_F(DialogParticle, TheSameTextureTwiceRaisesItsEventsOnce) {
  NoteEvents(m_field, {"changed", "onChangedTexture"});
  MakeTexture("spark", 8, 8);
  m_field->SetTexture("spark");
  m_field->SetTexture("spark");
  Frame();
  EXPECT_EQ(TakeNotes(), (Lines{"stars.changed", "stars.onChangedTexture"}));
  EXPECT_EQ(m_field->GetParticles()[99].image->GetTexture(), "spark");
}

TEST_F(DialogParticle, ADisabledFieldFreezes) {
  Frame();
  std::vector<sDialogRect> before;
  for (const sDialogParticle& particle : m_field->GetParticles()) before.push_back(particle.image->GetDimensionRect());
  m_field->SetEnable(false);
  for (int frame = 0; frame < 3; ++frame) Frame();
  for (size_t i = 0; i < before.size(); ++i) {
    ExpectRect(m_field->GetParticles()[i].image->GetDimensionRect(), before[i], "frozen");
  }
  m_field->SetEnable(true);
  Frame();
  int moved = 0;
  for (size_t i = 0; i < before.size(); ++i) {
    moved += m_field->GetParticles()[i].image->GetDimensionRect().left != before[i].left ? 1 : 0;
  }
  EXPECT_GT(moved, 90);
}

}  // namespace
}  // namespace zqv
