// What the render device's context reports (cDeviceInfo), and the device's
// forwards to it.
#include <GL/glew.h>

#include <cstdio>

#include "gfx/gl_calls.h"
#include "gfx/internal/device_info.h"
#include "gfx/render_device.h"
#include "kernel/debug.h"

namespace zqv {

void cDeviceInfo::LogGLInfo() {
  cGLCalls& gl = m_device.GL();
  const char* vendor = gl.GetString(GL_VENDOR);
  const char* renderer = gl.GetString(GL_RENDERER);
  const char* version = gl.GetString(GL_VERSION);
  if (vendor != nullptr) {
    m_vendor = vendor;
    m_renderer = renderer != nullptr ? renderer : "";
    m_version = version != nullptr ? version : "";
    XLog(LOG_INFO, "cXD3D", "Vendor: %s", m_vendor.c_str());
    XLog(LOG_INFO, "cXD3D", "Renderer: %s", m_renderer.c_str());
    XLog(LOG_INFO, "cXD3D", "Version: %s", m_version.c_str());
    int32_t major = 0;
    int32_t minor = 0;
    gl.GetIntegerv(GL_MAJOR_VERSION, &major);
    gl.GetIntegerv(GL_MINOR_VERSION, &minor);
    m_glVersion = major * 100 + (minor >= 10 ? minor : minor * 10);
    int esMajor = 0;
    int esMinor = 0;
    m_apiLevel = std::sscanf(m_version.c_str(), "OpenGL ES %d.%d", &esMajor, &esMinor) == 2 ? esMajor : 2;
  }

  int32_t count = 0;
  gl.GetIntegerv(GL_NUM_EXTENSIONS, &count);
  for (int32_t i = 0; i < count; ++i) {
    const char* name = gl.GetStringi(GL_EXTENSIONS, static_cast<uint32_t>(i));
    if (name == nullptr) continue;
    m_extensions.insert(name);
    XLog(LOG_FATAL, "cXD3D", "%s", name);
  }

  int32_t* states = m_device.m_states;
  gl.GetIntegerv(GL_MAX_TEXTURE_IMAGE_UNITS, &states[CXD3D_RS_MAXTEXTUREUNITS]);
  gl.GetIntegerv(GL_MAX_VERTEX_UNIFORM_VECTORS, &states[CXD3D_RS_MAXVERTEXUNIFORMS]);

  auto setCap = [this, states](uint32_t bit, int32_t value) {
    states[51] |= static_cast<int32_t>(bit);
    m_capValues[bit] = value;
  };
  setCap(CXD3D_CAPS_CORE, 1);
  if (HasExtension("GL_ARB_texture_multisample")) setCap(CXD3D_CAPS_MULTISAMPLE, 1);
  if (HasExtension("GL_EXT_texture_filter_anisotropic")) setCap(CXD3D_CAPS_ANISOTROPIC, 4);
  if (HasExtension("GL_ARB_bindless_texture")) {
    setCap(CXD3D_CAPS_BINDLESS, 1);
  } else if (HasExtension("GL_NV_bindless_texture") && HasExtension("GL_NV_gpu_shader5")) {
    setCap(CXD3D_CAPS_BINDLESS, 3);
  }
}

int32_t cDeviceInfo::GetCapValue(uint32_t bit) const {
  if ((m_device.GetCaps() & bit) == 0) return 0;
  auto it = m_capValues.find(bit);
  return it != m_capValues.end() ? it->second : 0;
}

// The device forwards its context queries.
void cXD3D::LogGLInfo() { m_info->LogGLInfo(); }
bool cXD3D::HasExtension(const std::string& name) const { return m_info->HasExtension(name); }
int32_t cXD3D::GetCapValue(uint32_t bit) const { return m_info->GetCapValue(bit); }
int32_t cXD3D::GetGLVersion() const { return m_info->GetGLVersion(); }
int32_t cXD3D::GetApiLevel() const { return m_info->GetApiLevel(); }
const std::string& cXD3D::GetVendor() const { return m_info->GetVendor(); }
const std::string& cXD3D::GetRenderer() const { return m_info->GetRenderer(); }
const std::string& cXD3D::GetVersion() const { return m_info->GetVersion(); }

}  // namespace zqv
