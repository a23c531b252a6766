// Small helpers the mode's steps and drawing share.
#pragma once

#include <cstdint>
#include <string>

#include "kernel/kernel.h"
#include "kernel/random.h"
#include "math/vector.h"
#include "model/bounding_box.h"
#include "model/object_manager.h"

namespace zqv::figuresmode {

// A box the mesh has really measured (the reset box has min above max).
inline bool IsValidBox(const sBoundingBox& box) {
  return box.Min.x <= box.Max.x && box.Min.y <= box.Max.y && box.Min.z <= box.Max.z;
}

inline VECTOR3 BoxCentre(const sBoundingBox& box) { return box.Min.Add(box.Max).Scale(0.5f); }

// A fresh draw of the engine's random numbers, mod n, as a float.
inline float DrawMod(int32_t n) { return static_cast<float>(NextRandom() % n); }

// The object manager's search (a miss is logged once).
inline cObjectEntry* SearchObject(const std::string& name) {
  cManObject* objects = GetKernel()->m_manObject;
  return objects != nullptr ? objects->Search(name) : nullptr;
}

}  // namespace zqv::figuresmode
