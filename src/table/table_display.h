// The table's display as the table sees it: the display area's cDMD behind
// iTableDisplay. The table deletes it at unload.
#pragma once

#include <memory>
#include <string>

#include "table/table_links.h"

namespace zqv {

class cDMD;

class cTableDisplay : public iTableDisplay {
 public:
  explicit cTableDisplay(std::unique_ptr<cDMD> display);
  ~cTableDisplay() override;

  void Release() override;
  void ResetBallScores() override;
  void ResetAnimations() override;
  void Update(float time) override;
  std::string GetCurrentAnimationName() override;
  void PlayAnimation(const std::string& name) override;
  cTexture* GetDotTexture() override;
  cTexture* GetTargetTexture() override;
  // The colour screen's shader on an LCD, the round dots' otherwise.
  cShader* GetShader() override;
  iScriptDisplay* GetScriptDisplay() override;

  cDMD* GetDisplay() const { return m_display.get(); }

 private:
  std::unique_ptr<cDMD> m_display;
};

}  // namespace zqv
