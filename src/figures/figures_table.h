// What the figures mode uses of the table that owns it: its id, its objects,
// its playfield box, balls, physics world, script lamps and events, and the
// texture names it gives back. The game's view forwards to cRivovidTable
// (table_view.h); tests give a small fake.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "math/matrix.h"
#include "math/vector.h"

namespace zqv {

class cObjectEntry;
class XPhysis;
class XPhysis_Ball;

class iFiguresTable {
 public:
  virtual ~iFiguresTable() = default;

  // --- load and assembly ---
  virtual std::string GetTableId() const = 0;
  // The loaded object of that name, else loaded from the file in the
  // folder; null when it cannot be loaded.
  virtual cObjectEntry* GetOrLoadObject(const std::string& path, const std::string& file, const std::string& name) = 0;
  // Removes the object from the table and releases it.
  virtual void UnloadObject(const std::string& name) = 0;
  // Out of the table's draw list; the object stays loaded.
  virtual void DetachObject(const std::string& name) = 0;
  virtual void AddLampLightmapMeshes(cObjectEntry* object, int32_t index) = 0;
  // The "playfield" mesh's box, set at load.
  virtual void GetPlayfieldBox(VECTOR3* minimum, VECTOR3* maximum) const = 0;
  // The texture manager's release by name (nothing when it is not loaded).
  virtual void ReleaseTexture(const std::string& name) = 0;

  // --- frame and rules ---
  virtual XPhysis* GetWorld() const = 0;
  virtual int32_t GetBallCount() const = 0;
  // The ball of the slot; null when the slot has none.
  virtual XPhysis_Ball* GetBall(int32_t slot) const = 0;
  // 0 while play runs.
  virtual int32_t GetPauseState() const = 0;
  // The table's state value of that number.
  virtual int32_t GetInfo(int32_t id) const = 0;
  virtual float GetTimeFactor() const = 0;
  virtual MATRIX4 GetPlacement() const = 0;
  // The named light spheres of the table's dynamic-light renderer (colour
  // channels 0 to 255); nothing happens when the table has none.
  virtual bool HasLights() const = 0;
  virtual void SetLight(const std::string& name, const VECTOR3& position, const VECTOR3& colour, float size) = 0;
  virtual void RemoveLight(const std::string& name) = 0;
  // The script's detector reports the two objects in contact.
  virtual bool IsTouching(XPhysis_Ball* body, XPhysis_Ball* ball) const = 0;
  // Runs a change of a physics body where no physics step runs beside it:
  // the game's table queues it for the step's safe point; a table without a
  // stepping thread runs it at once.
  virtual void RunAtSafePoint(const std::function<void()>& job) { job(); }

  // --- the table's script ---
  // The lamp's status word; 0 for a number that is not a lamp of the list.
  virtual int32_t GetLampStatus(int32_t lamp) const = 0;
  // Fires the named event of the script (no physics objects).
  virtual void CallEvent(const std::string& name) = 0;
};

}  // namespace zqv
