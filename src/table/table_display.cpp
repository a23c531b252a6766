#include "table/table_display.h"

#include "dmd/dmd.h"

namespace zqv {

cTableDisplay::cTableDisplay(std::unique_ptr<cDMD> display) : m_display(std::move(display)) {}

cTableDisplay::~cTableDisplay() = default;

// The display gives its targets, shaders and textures back when it is deleted.
void cTableDisplay::Release() { m_display->StopAnimations(); }

void cTableDisplay::ResetBallScores() { m_display->ResetBallScores(); }

void cTableDisplay::ResetAnimations() { m_display->ResetToIdle(); }

void cTableDisplay::Update(float time) { m_display->Update(time); }

std::string cTableDisplay::GetCurrentAnimationName() {
  std::string name;
  int32_t fps = 0;
  float elapsed = 0.0f;
  return m_display->GetCurrentAnimationInfo(&name, &fps, &elapsed) ? name : std::string();
}

void cTableDisplay::PlayAnimation(const std::string& name) { m_display->PlayAnimation(name); }

cTexture* cTableDisplay::GetDotTexture() { return m_display->GetDotTexture(); }

cTexture* cTableDisplay::GetTargetTexture() { return m_display->GetDisplayTexture(); }

iScriptDisplay* cTableDisplay::GetScriptDisplay() { return m_display.get(); }

cShader* cTableDisplay::GetShader() {
  return m_display->GetDisplayMode() == DMD_MODE_LCD ? m_display->GetDMDLCDShader() : m_display->GetDMDBigShader();
}

}  // namespace zqv
