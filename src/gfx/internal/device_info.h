// What the render device's context reports: vendor, renderer and version
// texts, the GL version and API level, the extensions and the capability
// values (the capability bits themselves are render device state 51).
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace zqv {

class cXD3D;

class cDeviceInfo {
 public:
  explicit cDeviceInfo(cXD3D& device) : m_device(device) {}

  // Reads and logs the context's texts, version, extensions and limits and
  // sets the capability bits.
  void LogGLInfo();
  bool HasExtension(const std::string& name) const { return m_extensions.count(name) != 0; }
  int32_t GetCapValue(uint32_t bit) const;
  int32_t GetGLVersion() const { return m_glVersion; }
  int32_t GetApiLevel() const { return m_apiLevel; }
  void SetApiLevel(int32_t level) { m_apiLevel = level; }
  const std::string& GetVendor() const { return m_vendor; }
  const std::string& GetRenderer() const { return m_renderer; }
  const std::string& GetVersion() const { return m_version; }

 private:
  cXD3D& m_device;
  std::string m_vendor;
  std::string m_renderer;
  std::string m_version;
  int32_t m_glVersion = 0;
  int32_t m_apiLevel = 0;
  std::unordered_map<uint32_t, int32_t> m_capValues;
  std::unordered_set<std::string> m_extensions;
};

}  // namespace zqv
