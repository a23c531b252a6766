// The model manager component; models come with the mesh and model code.
#pragma once

namespace zqv {

class cManObject {
 public:
  cManObject() = default;
  virtual ~cManObject() = default;
  cManObject(const cManObject&) = delete;
  cManObject& operator=(const cManObject&) = delete;
};

}  // namespace zqv
