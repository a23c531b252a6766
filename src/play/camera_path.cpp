// Camera paths: the converter of the text export and the reader of the
// binary file. They need only the file layer and the camera, so the fuzz
// harness builds them alone.
#include "play/camera_path.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

#include "fs/file_interface.h"
#include "fs/file_man.h"
#include "gfx/camera_manager.h"
#include "kernel/debug.h"

namespace zqv {

namespace {

constexpr uint32_t kPathReadFlags = FILEMAN_READ | FILEMAN_BINARY;
constexpr uint32_t kPathWriteFlags = FILEMAN_WRITE | FILEMAN_BINARY;

// Track keys count 60 to one unit of the file's time. False for a time
// that is not finite or whose track time would not fit an int (the cast
// would be undefined).
constexpr float kMaxPathTime = static_cast<float>(INT32_MAX / 60);
bool PathTrackTime(float time, int32_t* key) {
  if (!(std::fabs(time) <= kMaxPathTime)) return false;
  *key = static_cast<int32_t>(time * 60.0f);
  return true;
}

void LogSkippedKeys(int32_t skipped, const std::string& file) {
  if (skipped > 0) {
    XLog(LOG_WARNING, "CameraPath", "Skipped %d keys whose times are out of range [%s]", skipped, file.c_str());
  }
}

bool IsPathNumberByte(uint8_t c) { return (c >= '0' && c <= '9') || c == '.' || c == ',' || c == '-'; }

// The export as a stream of words and numbers.
class cPathText {
 public:
  explicit cPathText(cFileMan& file) : m_file(file) {}

  bool AtEnd() const { return m_end; }

  // The bytes up to the next space or line feed (consumed), or the end.
  std::string Word() {
    std::string word;
    uint8_t c = 0;
    while (Next(&c)) {
      if (c == ' ' || c == '\n') break;
      word.push_back(static_cast<char>(c));
    }
    return word;
  }

  // Skips to the first digit, '.', ',' or '-', takes up to 20 of them (the
  // byte that ends them is consumed) and scans them as "%f"; 0 at the end.
  float Number() {
    uint8_t c = 0;
    bool found = false;
    while (Next(&c)) {
      if (IsPathNumberByte(c)) {
        found = true;
        break;
      }
    }
    if (!found) return 0.0f;
    char digits[21] = {};
    size_t length = 0;
    digits[length++] = static_cast<char>(c);
    while (length < 20 && Next(&c)) {
      if (!IsPathNumberByte(c)) break;
      digits[length++] = static_cast<char>(c);
    }
    float value = 0.0f;
    if (std::sscanf(digits, "%f", &value) != 1) value = 0.0f;
    return value;
  }

 private:
  bool Next(uint8_t* c) {
    if (m_end) return false;
    if (m_file.Read(c, 1) != 1) {
      m_end = true;
      return false;
    }
    return true;
  }

  cFileMan& m_file;
  bool m_end = false;
};

// The unwrapping of the export's rotation angles across turns, kept over
// one file.
struct sAngleUnwrap {
  bool started = false;
  bool flipped = false;
  float previous = 0.0f;
  float offset = 0.0f;

  void Apply(float sample, const VECTOR3& axis, VECTOR3* outAxis, float* outAngle) {
    const float before = started ? previous : sample;
    started = true;
    bool useFlipped = flipped;
    if (std::fabs(before - sample) > 1.0f) {
      flipped = !flipped;
      if (flipped) offset -= sample - before;
      useFlipped = flipped;
    }
    if (useFlipped) {
      *outAngle = offset + sample;
      *outAxis = {-axis.x, -axis.y, -axis.z};
    } else {
      *outAngle = sample;
      *outAxis = axis;
      offset = sample - before;
    }
    previous = sample;
  }
};

void WritePathKey(cFileMan& out, uint8_t kind, int32_t time, const float* values, int count) {
  out.Write(&kind, 1);
  out.WriteInt(&time);
  for (int i = 0; i < count; ++i) out.WriteFloat(&values[i]);
}

}  // namespace

QUATERNION AxisAngleQuaternion(const VECTOR3& axis, float angle) {
  float length = std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z);
  if (length <= 0.0f) length = 1.0f;
  const float s = std::sin(angle * 0.5f) / length;
  return {axis.x * s, axis.y * s, axis.z * s, std::cos(angle * 0.5f)};
}

bool ConvertCameraPathText(const std::string& textFile, cManCamera* camera) {
  cFileMan in(textFile, kPathReadFlags);
  if (!in.IsOpen()) {
    // The output is not opened at all: a path converted before keeps its file.
    XLog(LOG_WARNING, "CameraPath", "Cannot read %s", textFile.c_str());
    return false;
  }
  cFileMan out(textFile + ".dat", kPathWriteFlags);
  if (!out.IsOpen()) {
    XLog(LOG_WARNING, "CameraPath", "Cannot write %s.dat", textFile.c_str());
    return false;
  }
  cPathText text(in);
  sAngleUnwrap unwrap;
  int32_t skipped = 0;
  while (!text.AtEnd()) {
    const std::string word = text.Word();
    if (word == "*CONTROL_POS_SAMPLE" || word == "*CONTROL_POS_KEY") {
      const float t = text.Number();
      const float a = text.Number();
      const float b = text.Number();
      const float c = text.Number();
      int32_t key = 0;
      if (!PathTrackTime(t, &key)) {
        ++skipped;
        continue;
      }
      // The export's up axis is its third.
      const float position[3] = {a, c, b};
      if (camera != nullptr) camera->AddTrackPosition(key, {a, c, b});
      WritePathKey(out, 0, static_cast<int32_t>(t), position, 3);
    } else if (word == "*CONTROL_ROT_SAMPLE" || word == "*CONTROL_ROT_KEY") {
      const float t = text.Number();
      const float a = text.Number();
      const float b = text.Number();
      const float c = text.Number();
      const float sample = text.Number();
      int32_t key = 0;
      if (!PathTrackTime(t, &key)) {
        ++skipped;
        continue;
      }
      VECTOR3 axis{};
      float angle = 0.0f;
      unwrap.Apply(sample, {a, c, b}, &axis, &angle);
      const QUATERNION q = AxisAngleQuaternion(axis, angle);
      if (camera != nullptr) camera->AddTrackRotation(key, q);
      const float rotation[4] = {q.x, q.y, q.z, q.w};
      WritePathKey(out, 1, static_cast<int32_t>(t), rotation, 4);
    }
  }
  LogSkippedKeys(skipped, textFile);
  return true;
}

void ReadCameraPath(const std::string& file, cManCamera* camera) {
  cFileMan in(file, kPathReadFlags);
  if (!in.IsOpen()) return;
  uint8_t kind = 0;
  int32_t skipped = 0;
  while (in.ReadByte(&kind) == 1) {
    int32_t time = 0;
    float values[4] = {};
    in.ReadInt(&time);
    const int count = kind == 0 ? 3 : 4;
    int32_t read = 0;
    for (int i = 0; i < count; ++i) read += in.ReadFloat(&values[i]);
    // A record cut short adds no key.
    if (read != count * 4) break;
    int32_t key = 0;
    if (!PathTrackTime(static_cast<float>(time), &key)) {
      ++skipped;
      continue;
    }
    if (camera == nullptr) continue;
    if (kind == 0) {
      camera->AddTrackPosition(key, {values[0], values[1], values[2]});
    } else {
      camera->AddTrackRotation(key, {values[0], values[1], values[2], values[3]});
    }
  }
  LogSkippedKeys(skipped, file);
}

}  // namespace zqv
