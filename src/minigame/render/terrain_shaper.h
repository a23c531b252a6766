// Track profiles: height arrays sampled at a fixed spacing along x. The
// shaper recombines segments of a base profile with blended seams; the noise
// generator lays smooth value noise through knots; the free operations
// finish a profile (gain ramps, smoothing, offsets).
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace zqv {

struct EnvelopePoint {
  float x;
  float y;
};
using Envelope = std::vector<EnvelopePoint>;

// Piecewise linear through ascending x; the first piece extends below the
// first point, the last y holds past the last one; an empty envelope is 0.
float evaluateEnvelope(const Envelope& envelope, float x);

class TerrainShaper {
 public:
  void begin() {}
  // Replaces out by segmentCount segments of segmentLength samples chosen
  // from the source. A source shorter than one segment leaves out as it is.
  void generate(std::vector<float>& out);

  void fadeIn(std::vector<float>& out, int32_t start, int32_t n) const;
  void fadeOut(std::vector<float>& out, int32_t start, int32_t n) const;
  void fillFlat(std::vector<float>& out, int32_t start, int32_t n, float value) const;
  void fadeEnds(std::vector<float>& out, float a) const;
  void normaliseOnto(std::vector<float>& out, const std::vector<float>& base, float amplitude) const;
  float maxRise(const std::vector<float>& out) const;
  // Only lowers a profile steeper than s.
  void limitSlope(std::vector<float>& out, float s) const;
  // Scales any profile rising at least 0.01 to rise exactly s.
  void setSlope(std::vector<float>& out, float s) const;
  void setSlopeWithClimb(std::vector<float>& out, float s, float climb) const;
  void blendTowardBase(std::vector<float>& out, const std::vector<float>& base, float x, float r, float f) const;
  void scaleAll(std::vector<float>& out, float f) const;

  float sampleSpacing = 0.5f;
  // The fades and fills blend toward the span's boundary sample instead of
  // toward 0: set by the maker while the mode's smooth joins and the
  // editor's chunk flag are both on.
  bool boundaryEasing = false;
  const std::vector<float>* source = nullptr;  // the base profile, not owned
  int32_t segmentCount = 1;
  int32_t segmentLength = 300;
  int32_t blendWidth = 35;
  uint32_t seed = 0;
  std::vector<float> segmentMeans;
  std::vector<std::pair<float, float>> segmentSlopes;  // start, end
  std::vector<int32_t> sequence;
};

void smoothProfile(std::vector<float>& out, int32_t halfWindow);
void rampGain(std::vector<float>& out, float a, float b);
void cosineGain(std::vector<float>& out, float a, float b);
// From sample 41 on a running climb is added after the scaling.
void scaleWithClimb(std::vector<float>& out, float f, float climb);
void offsetAll(std::vector<float>& out, float v);
std::pair<float, float> profileMinMax(const std::vector<float>& out);

class TerrainNoiseGenerator {
 public:
  void reseed();
  // Cosine-interpolated lattice noise in [-1, 1].
  float noise(float x) const;
  static float latticeValue(int32_t k);
  void placeKnots();
  void addProfile(std::vector<float>& out, float scale) const;
  float catmullRom(float u) const;

  double noiseSeed = 0;
  float sampleSpacing = 0.5f;
  int32_t length = 1000;
  int32_t knotCount = 50;
  Envelope gainEnvelope{{0.0f, 0.1f}, {0.3f, 0.1f}, {0.5f, 0.6f}, {1.0f, 0.7f}};
  Envelope mixEnvelope{{0.0f, 0.9f}, {0.3f, 0.9f}, {0.5f, 0.5f}, {1.0f, 0.1f}};
  std::vector<float> knotHeights;
  std::vector<int32_t> knots;
};

}  // namespace zqv
