// The link from the physics world's ball contacts to the script. The
// contact tables, the tick and the hit sounds come later; the script
// already makes one per linked world and hands it to the world.
#pragma once

#include "kernel/locks.h"

namespace zqv {

class XMLEventBase;

class c_XMLPhy_detector_callback {
 public:
  explicit c_XMLPhy_detector_callback(XMLEventBase* script) : m_script(script) {}
  c_XMLPhy_detector_callback(const c_XMLPhy_detector_callback&) = delete;
  c_XMLPhy_detector_callback& operator=(const c_XMLPhy_detector_callback&) = delete;

  XMLEventBase* getScript() const { return m_script; }

 private:
  XMLEventBase* m_script;
  cXCriticalSection m_lock;
};

}  // namespace zqv
