#include "minigame/render/terrain_shaper.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "minigame/render/height_map_tool.h"
#include "minigame/render/noise_hash.h"

namespace zqv {

namespace {

constexpr float kPi = 3.1415927f;

int32_t sizeOf(const std::vector<float>& out) { return static_cast<int32_t>(out.size()); }

}  // namespace

float evaluateEnvelope(const Envelope& envelope, float x) {
  if (envelope.empty()) return 0.0f;
  for (size_t i = 0; i + 1 < envelope.size(); ++i) {
    const EnvelopePoint& a = envelope[i];
    const EnvelopePoint& b = envelope[i + 1];
    if (x < b.x) return a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x);
  }
  return envelope.back().y;
}

void TerrainShaper::generate(std::vector<float>& out) {
  const int32_t length = segmentLength;
  if (source == nullptr || length <= 0 || segmentCount <= 0) return;
  const auto sourceSegments = static_cast<uint32_t>(source->size() / static_cast<size_t>(length));
  if (sourceSegments == 0) return;

  // 1. The segment choice: distinct while the attempts last, then repeats.
  sequence.clear();
  uint32_t s = seed;
  int32_t attempts = 0;
  while (static_cast<int32_t>(sequence.size()) < segmentCount && attempts < 1000) {
    s = noiseHash(s);
    const auto k = static_cast<int32_t>(s % sourceSegments);
    if (std::find(sequence.begin(), sequence.end(), k) != sequence.end()) {
      ++attempts;
    } else {
      sequence.push_back(k);
      attempts = 1;
    }
  }
  while (static_cast<int32_t>(sequence.size()) < segmentCount) {
    s = noiseHash(s);
    sequence.push_back(static_cast<int32_t>(s % sourceSegments));
  }

  // 2. Each source segment's mean and end slopes.
  const std::vector<float>& src = *source;
  segmentMeans.assign(sourceSegments, 0.0f);
  segmentSlopes.assign(sourceSegments, {0.0f, 0.0f});
  for (uint32_t r = 0; r < sourceSegments; ++r) {
    const size_t base = size_t{r} * static_cast<size_t>(length);
    float sum = 0.0f;
    for (int32_t c = 0; c < length; ++c) sum += src[base + static_cast<size_t>(c)];
    segmentMeans[r] = sum / static_cast<float>(length);
    if (length >= 2) {
      const size_t end = base + static_cast<size_t>(length) - 1;
      segmentSlopes[r] = {src[base + 1] - src[base], src[end] - src[end - 1]};
    }
  }

  // 3. A segment's centred value at any column, extended along its end slopes.
  auto value = [&](int32_t r, int32_t c) {
    const size_t base = static_cast<size_t>(r) * static_cast<size_t>(length);
    if (c < 0) return src[base] + static_cast<float>(c) * segmentSlopes[r].first - segmentMeans[r];
    if (c >= length)
      return src[base + static_cast<size_t>(length) - 1] +
             static_cast<float>(c - length + 1) * segmentSlopes[r].second - segmentMeans[r];
    return src[base + static_cast<size_t>(c)] - segmentMeans[r];
  };

  // 4. The seams blend each segment with its neighbour's extension.
  out.resize(static_cast<size_t>(length) * static_cast<size_t>(segmentCount));
  const int32_t b = blendWidth;
  for (size_t i = 0; i < out.size(); ++i) {
    const auto j = static_cast<int32_t>(i / static_cast<size_t>(length));
    const auto c = static_cast<int32_t>(i % static_cast<size_t>(length));
    const int32_t r = sequence[j];
    if (c < b && j > 0) {
      out[i] =
          (value(sequence[j - 1], length + c) * static_cast<float>(b - c) + value(r, c) * static_cast<float>(c + b)) /
          static_cast<float>(2 * b);
    } else if (c > length - b && j < segmentCount - 1) {
      out[i] = (value(sequence[j + 1], c - length) * static_cast<float>(c + b - length) +
                value(r, c) * static_cast<float>(b + length - c)) /
               static_cast<float>(2 * b);
    } else {
      out[i] = value(r, c);
    }
  }

  // 5. Flat ends.
  fadeEnds(out, 40.0f);
}

void TerrainShaper::fadeIn(std::vector<float>& out, int32_t start, int32_t n) const {
  const int32_t size = sizeOf(out);
  n = std::min(n, size);
  if (n <= 0 || start < 0 || start >= size) return;
  const bool easing = boundaryEasing;
  const float s0 = out[start];
  for (int32_t j = 0; j < n && start + j < size; ++j) {
    const float t = static_cast<float>(j) / static_cast<float>(n);
    float& v = out[start + j];
    if (easing) {
      v = s0 + (v - s0) * (0.5f - 0.5f * std::cos(t * kPi));
    } else {
      v *= t * t;
    }
  }
}

void TerrainShaper::fadeOut(std::vector<float>& out, int32_t start, int32_t n) const {
  const int32_t size = sizeOf(out);
  n = std::min(n, size);
  if (n <= 0 || start < 0 || start >= size) return;
  const bool easing = boundaryEasing;
  const float s0 = out[size - start - 1];
  for (int32_t i = 0; i < n; ++i) {
    const int32_t index = size - n - start + i;
    if (index < 0) continue;
    const float t = static_cast<float>(n - i) / static_cast<float>(n);
    float& v = out[index];
    if (easing) {
      v = s0 + (v - s0) * (0.5f - 0.5f * std::cos(t * kPi));
    } else {
      v *= t * t;
    }
  }
}

void TerrainShaper::fillFlat(std::vector<float>& out, int32_t start, int32_t n, float value) const {
  const int32_t size = sizeOf(out);
  if (start < 0 || start >= size) return;
  const int32_t count = std::min(n, size - start);
  const float fill = boundaryEasing ? out[start] : value;
  for (int32_t i = 0; i < count; ++i) out[start + i] = fill;
}

void TerrainShaper::fadeEnds(std::vector<float>& out, float a) const {
  const int32_t size = sizeOf(out);
  fadeIn(out, 0, 100);
  fadeOut(out, 0, 100);
  const auto b = static_cast<int32_t>(a + 5.0f);
  fillFlat(out, 0, b, 0.0f);
  fillFlat(out, static_cast<int32_t>(static_cast<float>(size) - a - 5.0f), b, 0.0f);
  fadeIn(out, b, b);
  fadeOut(out, b, b);
}

void TerrainShaper::normaliseOnto(std::vector<float>& out, const std::vector<float>& base, float amplitude) const {
  const auto [m, big] = profileMinMax(out);
  const float mid = (m + big) / 2.0f;
  const float factor = amplitude / std::max(0.001f, big - m);
  for (float& v : out) v = (v - mid) * factor;
  fadeEnds(out, 40.0f);
  const size_t n = std::min(out.size(), base.size());
  for (size_t i = 0; i < n; ++i) out[i] += base[i];
}

float TerrainShaper::maxRise(const std::vector<float>& out) const {
  if (out.size() < 2) return 0.0f;
  float rise = out[1] - out[0];
  for (size_t i = 2; i < out.size(); ++i) rise = std::max(rise, out[i] - out[i - 1]);
  return rise / sampleSpacing;
}

void TerrainShaper::limitSlope(std::vector<float>& out, float s) const {
  const float rise = maxRise(out);
  if (s >= 0.0f && s < rise) scaleAll(out, s / rise);
}

void TerrainShaper::setSlope(std::vector<float>& out, float s) const {
  const float rise = maxRise(out);
  if (s >= 0.0f && rise >= 0.01f) scaleAll(out, s / rise);
}

void TerrainShaper::setSlopeWithClimb(std::vector<float>& out, float s, float climb) const {
  const float rise = maxRise(out);
  if (s >= 0.0f && rise >= 0.01f) scaleWithClimb(out, s / rise, climb);
}

void TerrainShaper::blendTowardBase(std::vector<float>& out, const std::vector<float>& base, float x, float r,
                                    float f) const {
  const auto [first, last] = brushSampleRange(out.size(), sampleSpacing, x, r);
  if (last - first < 1) return;
  for (int32_t i = first; i <= last && static_cast<size_t>(i) < base.size(); ++i) {
    const float wf = brushWeight(i, sampleSpacing, x, r) * f;
    out[i] = base[i] * wf + (1.0f - wf) * out[i];
  }
}

void TerrainShaper::scaleAll(std::vector<float>& out, float f) const {
  for (float& v : out) v *= f;
}

void smoothProfile(std::vector<float>& out, int32_t halfWindow) {
  const int32_t n = sizeOf(out);
  const int32_t h = halfWindow;
  if (h <= 0 || n < 2 * h + 1) return;
  std::vector<float> copy(out.size());
  for (int32_t i = h; i <= n - h - 1; ++i) {
    float sum = 0.0f;
    for (int32_t k = i - h; k <= i + h; ++k) sum += out[k];
    copy[i] = sum / static_cast<float>(2 * h + 1);
  }
  for (int32_t i = 0; i < h; ++i) {
    copy[i] = copy[h];
    copy[n - 1 - i] = copy[n - h - 1];
  }
  out = std::move(copy);
}

void rampGain(std::vector<float>& out, float a, float b) {
  const size_t n = out.size();
  for (size_t i = 0; i < n; ++i) {
    const float t = n > 1 ? static_cast<float>(i) / static_cast<float>(n - 1) : 0.0f;
    out[i] *= (1.0f - t) * a + t * b;
  }
}

void cosineGain(std::vector<float>& out, float a, float b) {
  const size_t n = out.size();
  for (size_t i = 0; i < n; ++i) {
    const float t = n > 1 ? static_cast<float>(i) / static_cast<float>(n - 1) : 0.5f;
    const float k = std::cos((t - 0.5f) * kPi);
    out[i] *= (1.0f - k) * a + k * b;
  }
}

void scaleWithClimb(std::vector<float>& out, float f, float climb) {
  float sum = 0.0f;
  for (size_t i = 0; i < out.size(); ++i) {
    out[i] *= f;
    if (i >= 41) {
      out[i] += sum;
      sum += climb;
    }
  }
}

void offsetAll(std::vector<float>& out, float v) {
  for (float& s : out) s += v;
}

std::pair<float, float> profileMinMax(const std::vector<float>& out) {
  if (out.empty()) return {0.0f, 0.0f};
  const auto [lo, hi] = std::minmax_element(out.begin(), out.end());
  return {*lo, *hi};
}

void TerrainNoiseGenerator::reseed() {
  // The fraction keeps to 0..1 whatever the C library's RAND_MAX is.
  noiseSeed = (static_cast<double>(std::rand() % 32768) / 32767.0 - 0.5) * 1000000.0;
}

float TerrainNoiseGenerator::latticeValue(int32_t k) {
  const auto u = static_cast<uint32_t>(k);
  const uint32_t a = u ^ (u << 13);
  const uint32_t bits = (a * (a * a * 15731u + 789221u) - 771171059u) & 0x7fffffffu;
  return static_cast<float>(1.0 - static_cast<double>(bits) * 9.313225746154785e-10);
}

float TerrainNoiseGenerator::noise(float x) const {
  // Floor, not truncation: below 0 a truncated cell would run backward and
  // jump at every integer.
  const auto i = static_cast<int32_t>(std::clamp(std::floor(x), -2.0e9f, 2.0e9f));
  const float t = x - static_cast<float>(i);
  const auto n =
      static_cast<int32_t>(static_cast<uint32_t>(static_cast<int32_t>(noiseSeed)) + static_cast<uint32_t>(i));
  const float w = (1.0f - std::cos(t * kPi)) * 0.5f;
  const auto next = static_cast<int32_t>(static_cast<uint32_t>(n) + 1u);
  return latticeValue(n) * (1.0f - w) + latticeValue(next) * w;
}

void TerrainNoiseGenerator::placeKnots() {
  reseed();
  knotHeights.clear();
  if (knotCount <= 0) {
    knots.clear();
    return;
  }
  knots.resize(static_cast<size_t>(knotCount));
  const int32_t step = length / knotCount;
  const int32_t q = step / 4;
  for (int32_t i = 0; i < knotCount; ++i) {
    auto jitter = static_cast<int32_t>(std::floor((noise(static_cast<float>(i)) + 1.0f) * 0.5f * q + 0.5f));
    if (jitter < 1) jitter = 0;
    knots[i] = std::clamp(i * step + std::max(q, jitter), 0, std::max(length - 1, 0));
  }
  for (int32_t i = 0; i < knotCount; ++i) {
    const float p = knotCount > 1 ? static_cast<float>(i) / static_cast<float>(knotCount - 1) : 0.0f;
    const float e = evaluateEnvelope(mixEnvelope, p);
    const float k = static_cast<float>(knots[i]) * sampleSpacing;
    knotHeights.push_back((1.0f - e) * 20.0f * (noise(k * 0.05f) + 1.0f) + e * 10.0f * (noise(k * 0.5f) + 1.0f));
  }
}

float TerrainNoiseGenerator::catmullRom(float u) const {
  const auto n = static_cast<int32_t>(knotHeights.size());
  if (n == 0) return 0.0f;
  const int32_t k = std::clamp(static_cast<int32_t>(std::floor(u)), 0, n - 1);
  const std::vector<float>& p = knotHeights;
  const float p0 = p[std::max(k - 1, 0)];
  const float p1 = p[k];
  const float p2 = p[std::min(k + 1, n - 1)];
  const int32_t k3 = std::min(k + 2, n - 1);
  const float p3 = p[k3];
  const float f = u - static_cast<float>(k);
  const float m2 = k3 == k ? p3 - p0 : p3 - p1;
  const float f2 = f * f;
  const float f3 = f2 * f;
  return (2 * f3 - 3 * f2 + 1) * p1 + (f3 - 2 * f2 + f) * (p2 - p0) / 2 + (3 * f2 - 2 * f3) * p2 + (f3 - f2) * m2 / 2;
}

void TerrainNoiseGenerator::addProfile(std::vector<float>& out, float scale) const {
  size_t o = 0;
  for (size_t i = 0; i + 1 < knots.size(); ++i) {
    const int32_t d = knots[i + 1] - knots[i];
    for (int32_t j = 0; j < d; ++j) {
      if (o >= out.size()) return;
      const float frac = static_cast<float>(j) / static_cast<float>(d);
      const float u = static_cast<float>(i) + frac;
      const float x =
          sampleSpacing * (static_cast<float>(knots[i]) * (1.0f - frac) + static_cast<float>(knots[i + 1]) * frac);
      out[o] += catmullRom(u) * scale - 1.0f;
      out[o] +=
          noise(x * 0.25f) * 0.5f + noise(x * 0.1f) + noise(x * 0.5f) * 0.25f - noise(x * 0.75f) * 0.30000001192092896f;
      ++o;
    }
  }
}

}  // namespace zqv
