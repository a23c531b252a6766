// The model manager component; models come with the mesh and model code.
#pragma once

class cManObject {
 public:
  cManObject() = default;
  virtual ~cManObject() = default;
  cManObject(const cManObject&) = delete;
  cManObject& operator=(const cManObject&) = delete;
};
