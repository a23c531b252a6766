// The option codes of the in-game option pages that reach the table: each
// code reads its option variables and turns them into table actions and the
// table's direct calls, always in the same order. The refresher runs them
// on the main thread.
#pragma once

#include <cstdint>

namespace zqv {

class cVariableTable;
class cRivovidTable;
class cDMD;
class c7Segment;
class cTexture;

// Where the option codes land. The play screen's own target forwards to its
// table, display, segment items and cube map; tests record the calls.
class iOptionTarget {
 public:
  virtual ~iOptionTarget() = default;
  virtual void Action(int32_t code, int32_t value) = 0;
  virtual void ApplyPlayfieldReflection() = 0;
  virtual void ApplyUsedMaterial() = 0;
  virtual void ApplyDynamicShaders() = 0;
  virtual void ApplyGlowLampVisibility() = 0;
  virtual void RefreshLightmaps(int32_t size) = 0;
  virtual void SetTextureQuality(int32_t level) = 0;
  virtual void SetPhysicsTimeScale(double scale) = 0;
  // The display's hue (angle in degrees, length), its shader updated and the
  // segment items redrawn.
  virtual void SetDisplayHue(float angle, float length) = 0;
  // The room's cube map "cubes" shows the image of that name.
  virtual void ReloadRoomCubes(const char* image) = 0;
};

// Applies one option code from the variables; false for a code that is not
// an option code of the table (nothing is called then).
bool ApplyOptionCode(int32_t code, cVariableTable& variables, iOptionTarget& target);

// A colour of that hue (degrees, wrapped) and saturation (0..1, clamped) at
// full value, each component 0..255.
void HueSaturationToRgb(float hue, float saturation, int32_t rgb[3]);

// The target of the play screen: every call is skipped when what it needs is
// missing (no table, no physics world, no display, no cube map).
class cTableOptionTarget : public iOptionTarget {
 public:
  cTableOptionTarget(cRivovidTable* table, cDMD* display, c7Segment* const* segments, int32_t segmentCount,
                     cTexture* cubes)
      : m_table(table), m_display(display), m_segments(segments), m_segmentCount(segmentCount), m_cubes(cubes) {}

  void Action(int32_t code, int32_t value) override;
  void ApplyPlayfieldReflection() override;
  void ApplyUsedMaterial() override;
  void ApplyDynamicShaders() override;
  void ApplyGlowLampVisibility() override;
  void RefreshLightmaps(int32_t size) override;
  void SetTextureQuality(int32_t level) override;
  void SetPhysicsTimeScale(double scale) override;
  void SetDisplayHue(float angle, float length) override;
  void ReloadRoomCubes(const char* image) override;

 private:
  cRivovidTable* m_table;
  cDMD* m_display;
  c7Segment* const* m_segments;
  int32_t m_segmentCount;
  cTexture* m_cubes;
};

}  // namespace zqv
