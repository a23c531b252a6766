// A ball slot's fire effect as the table holds it.
#pragma once

#include <memory>

#include "table/table_links.h"

namespace zqv {

class cFireEffect;

class cTableFireEffect : public iTableFireEffect {
 public:
  // Loads the effect's texture and shader: main thread.
  cTableFireEffect();
  ~cTableFireEffect() override;

  cFireEffect* GetEffect() const { return m_effect.get(); }
  void Draw(int32_t zOrder) override;

 private:
  std::unique_ptr<cFireEffect> m_effect;
};

}  // namespace zqv
