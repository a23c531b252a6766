#include "gfx/render_device.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "gfx/camera_feed.h"
#include "gfx/camera_manager.h"
#include "gfx/device_resources.h"
#include "gfx/gl_calls.h"
#include "gfx/internal/device_info.h"
#include "gfx/internal/device_vr.h"
#include "gfx/internal/render_targets.h"
#include "gfx/internal/texture_stages.h"
#include "gfx/manager_collect.h"
#include "gfx/render_device_draw.h"
#include "gfx/render_target_manager.h"
#include "gfx/shader_manager.h"
#include "gfx/vr_device.h"
#include "kernel/clock.h"
#include "kernel/debug.h"
#include "kernel/kernel.h"
#include "kernel/thread_task.h"
#include "kernel/variable.h"
#include "kernel/variable_table.h"
#include "kernel/window.h"
#include "platform/platform.h"
#include "platform/store_client.h"
#include "shaderc/complex_xml_shader.h"

namespace zqv {

namespace {

const uint32_t kStencilOps[8] = {GL_KEEP, GL_ZERO, GL_REPLACE, GL_INCR, GL_INCR_WRAP, GL_DECR, GL_DECR_WRAP, GL_INVERT};

uint32_t StencilOpOf(int32_t index) { return index >= 0 && index < 8 ? kStencilOps[index] : GL_KEEP; }

struct sBlend {
  bool on;
  uint32_t source;
  uint32_t destination;
};
const sBlend kBlendModes[9] = {
    {false, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
    {true, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
    {true, GL_ONE_MINUS_DST_COLOR, GL_ONE},
    {true, GL_ZERO, GL_SRC_COLOR},
    {true, GL_ONE, GL_ONE},
    {true, GL_ONE, GL_ONE_MINUS_SRC_ALPHA},
    {true, GL_ZERO, GL_SRC_COLOR},
    {true, GL_ONE, GL_SRC_ALPHA},
    {true, GL_ONE, GL_ONE_MINUS_SRC_COLOR},
};

bool ValidState(int32_t index) { return index >= 1 && index <= cXD3D::kStateCount; }

// The attribute index of a state-23 value, -1 outside the table.
int32_t AttribIndex(int32_t value) {
  int32_t index = value & 0x7FFFFFFF;
  return index < cXD3D::kVertexAttributes ? index : -1;
}

void SetCapability(cGLCalls& gl, uint32_t capability, bool on) {
  if (on) {
    gl.Enable(capability);
  } else {
    gl.Disable(capability);
  }
}

// One of the nine blend modes, under the device lock.
void ApplyBlendMode(cGLCalls& gl, int32_t value) {
  if (value < 0 || value > 8) return;
  cXScopedLock guard(cXD3D::GetLock());
  const sBlend& blend = kBlendModes[value];
  SetCapability(gl, GL_BLEND, blend.on);
  gl.BlendFunc(blend.source, blend.destination);
}

// The colour mask from the per-channel states, or all channels off.
void ApplyColorWrite(cGLCalls& gl, const int32_t* states, bool on) {
  if (on) {
    gl.ColorMask(
        static_cast<uint8_t>(states[CXD3D_RS_COLORMASKR]) != 0, static_cast<uint8_t>(states[CXD3D_RS_COLORMASKG]) != 0,
        static_cast<uint8_t>(states[CXD3D_RS_COLORMASKB]) != 0, static_cast<uint8_t>(states[CXD3D_RS_COLORMASKA]) != 0);
  } else {
    gl.ColorMask(false, false, false, false);
  }
}

// A vertex attribute array on or off (the top bit), kept in the table.
void SwitchVertexAttrib(cGLCalls& gl, int32_t value, int32_t* attribs) {
  uint32_t attrib = static_cast<uint32_t>(value & 0x7FFFFFFF);
  int32_t entry = AttribIndex(value);
  if ((value & cXD3D::kAttribEnable) != 0) {
    if (entry >= 0) attribs[entry] = 1;
    gl.EnableVertexAttribArray(attrib);
  } else {
    if (entry >= 0) attribs[entry] = 0;
    gl.DisableVertexAttribArray(attrib);
  }
}

// The vertex array, or the default one with no buffers bound; the buffer
// states are forgotten either way.
void BindVertexArrayState(cGLCalls& gl, int32_t value, uint32_t defaultArray, int32_t* states) {
  if (value != 0) {
    gl.BindVertexArray(static_cast<uint32_t>(value));
  } else {
    gl.BindVertexArray(defaultArray);
    if (states[CXD3D_RS_ARRAYBUFFER] != 0) gl.BindBuffer(GL_ARRAY_BUFFER, 0);
    if (states[CXD3D_RS_ELEMENTBUFFER] != 0) gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
  }
  states[CXD3D_RS_ARRAYBUFFER] = 0;
  states[CXD3D_RS_ELEMENTBUFFER] = 0;
}

void ApplyStencilOp(cGLCalls& gl, const int32_t* states) {
  gl.StencilOp(StencilOpOf(states[CXD3D_RS_STENCILFAIL]), StencilOpOf(states[CXD3D_RS_STENCILZFAIL]),
               StencilOpOf(states[CXD3D_RS_STENCILPASS]));
  gl.StencilFunc(GL_NEVER + static_cast<uint32_t>(states[CXD3D_RS_STENCILFUNC]), states[CXD3D_RS_STENCILREF], 0xFF);
}

}  // namespace

cXCriticalSection& cXD3D::GetLock() {
  // Kept for the life of the process: buffers and targets may still take it
  // while the device goes away.
  static cXCriticalSection* lock = new cXCriticalSection(LOCK_RANK_DEVICE, "render device");
  return *lock;
}

cXD3D::cXD3D(cXKernel* kernel)
    : m_kernel(kernel),
      m_gl(&cGLCalls::Real()),
      m_info(std::make_unique<cDeviceInfo>(*this)),
      m_targets(std::make_unique<cDeviceTargets>(*this)),
      m_textures(std::make_unique<cDeviceTextureStages>(*this)),
      m_vrDevice(std::make_unique<cDeviceVR>(*this)) {
  GetLock();
  for (int32_t i = CXD3D_RS_COLORMASKR; i <= CXD3D_RS_COLORMASKA; ++i) m_states[i] = 1;
  m_states[49] = 0;
  m_states[50] = CXD3D_DEVICEID_UNKNOW;
  m_states[51] = CXD3D_CAPS_DEFAULT;
  // A full re-application leaves no program assumed current.
  m_hooks.unbindShader = [](cXKernel* k) {
    if (k != nullptr && k->m_manShader != nullptr) k->m_manShader->Bind(nullptr);
  };
}

cXD3D::~cXD3D() {
  for (void (*release)() : m_shutdownReleases) release();
  // The VR device goes first: it hands its targets and objects back.
  m_vrDevice->SetVRDevice(nullptr);
  if (m_drawDevice != nullptr && &GetDrawDevice() == m_drawDevice.get()) SetDrawDevice(nullptr);
}

void cXD3D::SetGLCalls(cGLCalls* calls) { m_gl = calls != nullptr ? calls : &cGLCalls::Real(); }

cManCamera* cXD3D::Camera() const { return m_kernel != nullptr ? m_kernel->m_manCamera : nullptr; }

bool cXD3D::CameraFlipped() const {
  cManCamera* camera = Camera();
  return camera != nullptr && camera->GetLevel() >= 0 && camera->IsFlipped();
}

double cXD3D::ReadCounter() const {
  cXClock* clock = m_kernel != nullptr ? m_kernel->m_clock : nullptr;
  return clock != nullptr ? clock->ReadCounter() : platform::MonotonicSeconds();
}

void cXD3D::StartTimer(const char* name) {
  if (m_kernel != nullptr && m_kernel->m_clock != nullptr) m_kernel->m_clock->GetTimer(name)->Start();
}

void cXD3D::StopTimer(const char* name) {
  if (m_kernel != nullptr && m_kernel->m_clock != nullptr) m_kernel->m_clock->GetTimer(name)->Stop();
}

GLFWwindow* cXD3D::CurrentWindowHandle() const {
  if (m_kernel == nullptr || m_kernel->m_window == nullptr) return nullptr;
  cWindow* window = m_kernel->m_window->GetCurrentWindow();
  return window != nullptr ? window->GetHandle() : nullptr;
}

// Mesa's software driver reads the window's size on the first draw after a
// swap and on a bind; for a window another client destroyed that read fails
// and leaves the size unset. So no context stays bound to such a window.
bool cXD3D::LeaveGoneWindow(bool askServer) {
  if (m_kernel == nullptr || m_kernel->m_window == nullptr) return false;
  if (!m_kernel->m_window->IsCurrentWindowGone(askServer)) return false;
  if (m_gl->GetCurrentContext() != nullptr) m_gl->MakeContextCurrent(nullptr);
  return true;
}

bool cXD3D::IsMainWindowCurrent() const {
  if (m_kernel == nullptr || m_kernel->m_window == nullptr) return false;
  cWindow* current = m_kernel->m_window->GetCurrentWindow();
  return current != nullptr && current == m_kernel->m_window->GetWindow(0);
}

// --- start-up --------------------------------------------------------------

bool cXD3D::Init() {
  if (m_kernel == nullptr || m_kernel->m_window == nullptr) {
    XLog(LOG_ERROR, "cXD3D", "Init without a window");
    return false;
  }
  cXWindow* window = m_kernel->m_window;
  int32_t backWidth = 0;
  int32_t backHeight = 0;
  if (sWindowSettings* settings = window->GetWindowSettings()) {
    backWidth = settings->width;
    backHeight = settings->height;
  }

  // Without GLEW's entry points every later GL call would crash, so the
  // start-up stops here.
  if (InitGLEW(window) < 0) {
    XLog(LOG_ERROR, "cXD3D", "GLEW failed, the render device does not start");
    return false;
  }
  LogGLInfo();
  QueryShaderLimits();
  SetDeviceId(CXD3D_DEVICEID_PC);
  InstallDrawDevice();
  m_targets->SetUpOriginalTarget(backWidth, backHeight);

  if (m_kernel->m_cameraFeed != nullptr) m_kernel->m_cameraFeed->Init();

  if (cManCamera* camera = Camera()) camera->Push(cManCamera::PUSH_2D, 1);
  SetRenderTarget(GetOriginalRenderTarget());

  if (GetApiLevel() == 1) m_gl->Enable(GL_TEXTURE_2D);
  m_gl->Disable(GL_BLEND);
  SetStartStates();
  ApplyAllRenderStates();

  // A first black frame while the game starts.
  m_resizeRequested = false;
  BeginScene(0);
  Clear(3, 0.0f, 0.0f, 0.0f, 0.0f);
  EndScene();

  SetRenderState(CXD3D_RS_VIEWPORT, 1);

  std::string platformName = m_kernel->GetSwitchValue("platform");
  if (!platformName.empty()) SetDeviceId(DeviceIdFromPlatform(platformName));

  if (m_hooks.loadTextureDebug != nullptr) m_hooks.loadTextureDebug(m_kernel);
  m_started = true;
  return true;
}

void cXD3D::QueryShaderLimits() {
  {
    cXScopedLock guard(GetLock());
    if (m_states[CXD3D_RS_MAXVERTEXUNIFORMS] == 0) {
      m_gl->GetIntegerv(GL_MAX_VERTEX_UNIFORM_VECTORS, &m_states[CXD3D_RS_MAXVERTEXUNIFORMS]);
    }
  }
  XLog(LOG_FATAL, "cComplexXMLShader", "maxVertUniformsVect: %d", m_states[CXD3D_RS_MAXVERTEXUNIFORMS]);
  XLog(LOG_FATAL, "cComplexXMLShader", "maxTextureImageUnits: %d", m_states[CXD3D_RS_MAXTEXTUREUNITS]);
}

void cXD3D::InstallDrawDevice() {
  // The buffers draw through this device from now on.
  m_drawDevice = std::make_unique<cXD3DDrawDevice>(this);
  SetDrawDevice(m_drawDevice.get());
  cComplexXMLShader::SetBindlessKindQuery([]() -> int32_t {
    cXD3D* device = zqv::GetKernel() != nullptr ? zqv::GetKernel()->m_d3d : nullptr;
    return device != nullptr ? device->GetCapValue(CXD3D_CAPS_BINDLESS) : 0;
  });
  m_targets->ForgetBound();
}

void cXD3D::SetStartStates() {
  {
    cXScopedLock guard(GetLock());
    m_states[CXD3D_RS_ANISOTROPY] = 1;
    ApplyRenderState(CXD3D_RS_ANISOTROPY, 1);
    QueueRenderState(CXD3D_RS_ZFUNC, 3);
    if (m_states[CXD3D_RS_ZENABLE] != 1) QueueRenderState(CXD3D_RS_ZENABLE, 1);
    if (m_states[CXD3D_RS_ZWRITE] != 1) QueueRenderState(CXD3D_RS_ZWRITE, 1);
  }
  SetRenderState(CXD3D_RS_COLORWRITE, 1);
  SetRenderState(CXD3D_RS_CULLCCW, 1);
  UnsetRenderState(CXD3D_RS_WIREFRAME, 0);
  // The first request changes nothing; the swap interval ends up 1.
  UnsetRenderState(CXD3D_RS_VSYNC, 0);
  SetRenderState(CXD3D_RS_VSYNC, 1);
  UnsetRenderState(CXD3D_RS_VSYNC, 0);
  SetRenderState(CXD3D_RS_VSYNC, 1);
  UnsetRenderState(CXD3D_RS_CUSTOMVIEWPORT, 0);
  SetRenderState(CXD3D_RS_EYEMATRICES, 1);
  SetRenderState(CXD3D_RS_STEREOEYE, 2);
  UnsetRenderState(CXD3D_RS_VIEWPORT, 0);
  SetRenderState(34, 1);
}

CXD3D_DEVICEID cXD3D::DeviceIdFromPlatform(const std::string& name) {
  static const std::pair<const char*, CXD3D_DEVICEID> kPlatforms[] = {
      {"android", CXD3D_DEVICEID_ANDROID}, {"ios", CXD3D_DEVICEID_IPHONE},    {"iphone", CXD3D_DEVICEID_IPHONE},
      {"ipad", CXD3D_DEVICEID_IPAD},       {"pc", CXD3D_DEVICEID_PC},         {"x360", CXD3D_DEVICEID_X360},
      {"xo", CXD3D_DEVICEID_XO},           {"ps3", CXD3D_DEVICEID_PS3},       {"psp", CXD3D_DEVICEID_PSP},
      {"wii", CXD3D_DEVICEID_WII},         {"switch", CXD3D_DEVICEID_SWITCH}, {"ps4", CXD3D_DEVICEID_PS4},
  };
  for (const auto& [text, id] : kPlatforms) {
    if (name == text) return id;
  }
  return CXD3D_DEVICEID_PC;
}

int32_t cXD3D::InitGLEW(cXWindow* window) {
  cWindow* current = window != nullptr ? window->GetCurrentWindow() : nullptr;
  GLFWwindow* handle = current != nullptr ? current->GetHandle() : nullptr;
  m_gl->MakeContextCurrent(handle);
  if (!m_gl->InitExtensions()) {
    std::printf("Failed to initialize GLEW\n");
    std::fflush(stdout);
    return -1;
  }
  int32_t shaders = 0;
  if (m_kernel != nullptr && m_kernel->m_variableTable != nullptr) {
    shaders = m_kernel->m_variableTable->Get("graphics.core.d3d.shader")->GetInt();
  }
  m_states[49] = shaders != 0 ? 1 : 0;
  m_info->SetApiLevel(shaders != 0 ? 2 : 1);
  m_contexts.push_back(handle);
  m_contextValues.push_back(0);
  return 1;
}

bool cXD3D::GetGLErrorName(std::string* text) {
  uint32_t error = m_gl->GetError();
  if (error == GL_NO_ERROR) return true;
  const char* name = "UNKNOWN";
  switch (error) {
    case 0x0500: name = "GL_INVALID_ENUM"; break;
    case 0x0501: name = "GL_INVALID_VALUE"; break;
    case 0x0502: name = "GL_INVALID_OPERATION"; break;
    case 0x0503: name = "GL_STACK_OVERFLOW"; break;
    case 0x0504: name = "GL_STACK_UNDERFLOW"; break;
    case 0x0505: name = "GL_OUT_OF_MEMORY"; break;
    case 0x0506: name = "GL_INVALID_FRAMEBUFFER_OPERATION_EXT"; break;
    default: break;
  }
  if (text != nullptr) *text = StringFormat("Value:\n%s 0x%x", name, error);
  return false;
}

bool cXD3D::CheckGLError(const char* function, const char* file, int32_t line) {
  std::string text;
  if (GetGLErrorName(&text)) return true;
  XLog(LOG_FATAL, "gfxD3D", "\nFunction:\n%s\n\nFile:\n%s:%d\n\n%s", function != nullptr ? function : "",
       file != nullptr ? file : "", line, text.c_str());
  return false;
}

// --- render states ---------------------------------------------------------

void cXD3D::SetRenderState(int32_t index, int32_t value) {
  if (!ValidState(index)) return;
  cXScopedLock guard(GetLock());
  if (index == CXD3D_RS_VERTEXATTRIB) {
    int32_t attrib = AttribIndex(value);
    if (attrib >= 0 && m_vertexAttribs[attrib] == 1) return;
    value |= kAttribEnable;
  }
  if (value != m_states[index]) QueueRenderState(index, value);
}

void cXD3D::UnsetRenderState(int32_t index, int32_t value) {
  if (!ValidState(index)) return;
  cXScopedLock guard(GetLock());
  if (index == CXD3D_RS_VERTEXATTRIB) {
    if (value == -1) {
      // Forget the table without touching GL (the context's arrays are gone).
      for (int32_t& entry : m_vertexAttribs) entry = 0;
      return;
    }
    int32_t attrib = AttribIndex(value);
    if (attrib >= 0 && m_vertexAttribs[attrib] == 0) return;
  }
  if (value != m_states[index]) QueueRenderState(index, value);
}

int32_t cXD3D::GetRenderState(int32_t index) {
  if (!ValidState(index)) return 0;
  cXScopedLock guard(GetLock());
  int32_t& state = m_states[index];
  switch (index) {
    case 22: state = -1; break;
    case CXD3D_RS_MAXSAMPLES:
      if (state == 0) {
        int32_t samples = 1;
        if (m_gl->GlewSupports("GL_EXT_framebuffer_multisample") && m_gl->GlewSupports("GL_ARB_texture_multisample")) {
          m_gl->GetIntegerv(GL_MAX_SAMPLES, &samples);
        }
        state = std::max(samples, 1);
      }
      break;
    case CXD3D_RS_MAXANISOTROPY:
      if (state == 0) {
        // Only asked where the extension exists, so the query is no GL error.
        int32_t maximum = 1;
        if (HasExtension("GL_EXT_texture_filter_anisotropic"))
          m_gl->GetIntegerv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &maximum);
        state = std::max(maximum, 1);
      }
      break;
    case CXD3D_RS_MAXVERTEXUNIFORMS:
      if (state == 0) m_gl->GetIntegerv(GL_MAX_VERTEX_UNIFORM_VECTORS, &state);
      break;
    default: break;
  }
  return state;
}

void cXD3D::DropPending(int32_t index) {
  m_pending.erase(std::remove_if(m_pending.begin(), m_pending.end(),
                                 [index](const std::pair<int32_t, int32_t>& entry) { return entry.first == index; }),
                  m_pending.end());
}

void cXD3D::QueueRenderState(int32_t index, int32_t value) {
  cXScopedLock guard(GetLock());
  m_states[index] = value;
  switch (index) {
    case CXD3D_RS_CULLNONE:
    case CXD3D_RS_CULLCW:
    case CXD3D_RS_CULLCCW:
      // At most one culling choice is pending; the last one wins.
      for (auto& entry : m_pending) {
        if (entry.first >= CXD3D_RS_CULLNONE && entry.first <= CXD3D_RS_CULLCCW) {
          entry = {index, value};
          return;
        }
      }
      m_pending.emplace_back(index, value);
      return;
    case CXD3D_RS_VERTEXATTRIB:
      m_pending.emplace_back(index, value);
      FlushRenderStates();
      return;
    case CXD3D_RS_VSYNC:
    case CXD3D_RS_ANISOTROPY: ApplyRenderState(index, value); return;
    case CXD3D_RS_VERTEXARRAY:
      DropPending(CXD3D_RS_ARRAYBUFFER);
      DropPending(CXD3D_RS_ELEMENTBUFFER);
      DropPending(CXD3D_RS_VERTEXARRAY);
      m_pending.emplace_back(index, value);
      if (value == 0) {
        m_states[CXD3D_RS_ARRAYBUFFER] = 0;
        m_states[CXD3D_RS_ELEMENTBUFFER] = 0;
        m_pending.emplace_back(CXD3D_RS_ARRAYBUFFER, 0);
        m_pending.emplace_back(CXD3D_RS_ELEMENTBUFFER, 0);
      }
      return;
    default:
      for (auto& entry : m_pending) {
        if (entry.first == index) {
          entry.second = value;
          return;
        }
      }
      m_pending.emplace_back(index, value);
      return;
  }
}

void cXD3D::FlushRenderStates() {
  cXScopedLock guard(GetLock());
  // Entries queued while this pass applies wait for the next flush.
  std::vector<std::pair<int32_t, int32_t>> pass;
  pass.swap(m_pending);
  for (const auto& [index, value] : pass) ApplyRenderState(index, value);
}

std::vector<std::pair<int32_t, int32_t>> cXD3D::GetPendingStates() {
  cXScopedLock guard(GetLock());
  return m_pending;
}

bool cXD3D::IsVertexAttribEnabled(int32_t index) const {
  return index >= 0 && index < kVertexAttributes && m_vertexAttribs[index] == 1;
}

void cXD3D::ApplyCullOverride(int32_t override) {
  switch (override) {
    case CXD3D_RS_CULLNONE: m_gl->Disable(GL_CULL_FACE); break;
    case CXD3D_RS_CULLCW:
      m_gl->Enable(GL_CULL_FACE);
      m_gl->FrontFace(GL_CCW);
      break;
    case CXD3D_RS_CULLCCW:
      m_gl->Enable(GL_CULL_FACE);
      m_gl->FrontFace(GL_CW);
      break;
    default: break;
  }
}

void cXD3D::ApplyCulling(int32_t index) {
  if (m_states[CXD3D_RS_CULLOVERRIDE] != 0) {
    ApplyCullOverride(m_states[CXD3D_RS_CULLOVERRIDE]);
  } else if (index == CXD3D_RS_CULLNONE) {
    m_gl->Disable(GL_CULL_FACE);
  } else {
    bool swap = (!CameraFlipped()) != (m_states[CXD3D_RS_CULLINVERT] != 0);
    bool firstWinding = index == CXD3D_RS_CULLCW;
    m_gl->Enable(GL_CULL_FACE);
    m_gl->FrontFace(swap == firstWinding ? GL_CCW : GL_CW);
  }
  for (int32_t other = CXD3D_RS_CULLNONE; other <= CXD3D_RS_CULLCCW; ++other) {
    if (other != index) m_states[other] = 0;
  }
}

void cXD3D::RequeueCulling() {
  if (m_states[CXD3D_RS_CULLCCW] != 0) {
    QueueRenderState(CXD3D_RS_CULLCCW, 1);
  } else if (m_states[CXD3D_RS_CULLCW] != 0) {
    QueueRenderState(CXD3D_RS_CULLCW, 1);
  } else {
    QueueRenderState(CXD3D_RS_CULLNONE, 1);
  }
}

void cXD3D::ApplyRenderState(int32_t index, int32_t value) {
  if (!ValidState(index)) return;
  GetRenderState(index);
  m_states[index] = value;
  switch (index) {
    case CXD3D_RS_VIEWPORT: SetViewport(0, 0, m_width, m_height); break;
    case CXD3D_RS_BLEND: ApplyBlendMode(*m_gl, value); break;
    case CXD3D_RS_CULLNONE:
    case CXD3D_RS_CULLCW:
    case CXD3D_RS_CULLCCW: ApplyCulling(index); break;
    case CXD3D_RS_CULLINVERT:
    case CXD3D_RS_CULLOVERRIDE: RequeueCulling(); break;
    case CXD3D_RS_ZWRITE: m_gl->DepthMask(value != 0); break;
    case CXD3D_RS_COLORWRITE: ApplyColorWrite(*m_gl, m_states, value != 0); break;
    case CXD3D_RS_VERTEXATTRIB: SwitchVertexAttrib(*m_gl, value, m_vertexAttribs); break;
    case CXD3D_RS_ZENABLE: SetCapability(*m_gl, GL_DEPTH_TEST, value != 0); break;
    case CXD3D_RS_WIREFRAME: m_gl->PolygonMode(GL_FRONT_AND_BACK, value != 0 ? GL_LINE : GL_FILL); break;
    case CXD3D_RS_ZFUNC: m_gl->DepthFunc(GL_NEVER + static_cast<uint32_t>(value)); break;
    case CXD3D_RS_VSYNC: m_gl->SwapInterval(value != 0 ? 1 : 0); break;
    case CXD3D_RS_CUSTOMVIEWPORT:
      if (value == 0) SetViewport(0, 0, m_width, m_height);
      break;
    case CXD3D_RS_ANISOTROPY: {
      int32_t level = std::min(value, GetRenderState(CXD3D_RS_MAXANISOTROPY));
      m_states[index] = level < 1 ? 0 : level;
      break;
    }
    case CXD3D_RS_LINESMOOTH: SetCapability(*m_gl, GL_LINE_SMOOTH, value != 0); break;
    case CXD3D_RS_ARRAYBUFFER: m_gl->BindBuffer(GL_ARRAY_BUFFER, static_cast<uint32_t>(value)); break;
    case CXD3D_RS_ELEMENTBUFFER: m_gl->BindBuffer(GL_ELEMENT_ARRAY_BUFFER, static_cast<uint32_t>(value)); break;
    case CXD3D_RS_VERTEXARRAY: BindVertexArrayState(*m_gl, value, m_defaultVertexArray, m_states); break;
    case CXD3D_RS_STENCILENABLE: SetCapability(*m_gl, GL_STENCIL_TEST, value != 0); break;
    case CXD3D_RS_STENCILMASK: m_gl->StencilMask(static_cast<uint32_t>(value)); break;
    case CXD3D_RS_STENCILREF:
      m_gl->StencilFunc(GL_NEVER + static_cast<uint32_t>(m_states[CXD3D_RS_STENCILFUNC]), value, 0xFF);
      break;
    case CXD3D_RS_STENCILOP:
      ApplyStencilOp(*m_gl, m_states);
      // The next request for 1 counts as a change again.
      m_states[index] = 2;
      break;
    default: break;
  }
}

void cXD3D::ApplyAllRenderStates() {
  cXScopedLock guard(GetLock());
  m_textures->ForgetActiveUnit();
  FlushRenderStates();
  for (int32_t index = 1; index <= kStateCount; ++index) {
    if (index == CXD3D_RS_VERTEXATTRIB) {
      for (int32_t j = 0; j < kVertexAttributes; ++j) {
        ApplyRenderState(index, m_vertexAttribs[j] == 1 ? (j | kAttribEnable) : j);
      }
    } else {
      ApplyRenderState(index, m_states[index]);
    }
  }
  float viewport[6];
  std::copy(std::begin(m_viewport), std::end(m_viewport), viewport);
  m_viewportValid = false;
  SetViewport(static_cast<int32_t>(viewport[0]), static_cast<int32_t>(viewport[1]), static_cast<int32_t>(viewport[2]),
              static_cast<int32_t>(viewport[3]));
  RebindAllTextures();
  if (m_hooks.unbindShader != nullptr) m_hooks.unbindShader(m_kernel);
}

// --- frame -----------------------------------------------------------------

int32_t cXD3D::BeginScene(int32_t) {
  cXScopedLock guard(GetLock());
  if (m_sceneDepth == 0) LeaveGoneWindow(true);
  m_frameStart = ReadCounter();
  XThreadTask::SetFrameStart(m_frameStart);
  StartTimer("Scene");
  StartTimer("BeginScene");
  SetRenderTarget(GetOriginalRenderTarget());

  ++m_sceneDepth;
  if (m_sceneDepth == 1) {
    if (m_resizeRequested) m_dialogRefresh = 2;

    GLFWwindow* current = CurrentWindowHandle();
    if (!m_haveLastWindow) {
      m_lastWindow = current;
      m_haveLastWindow = true;
    }
    if (current != m_lastWindow) {
      // Another context: its buffer bindings and texture units are unknown.
      m_lastWindow = current;
      m_states[CXD3D_RS_VERTEXARRAY] = 0;
      QueueRenderState(CXD3D_RS_VERTEXARRAY, 0);
      for (int32_t stage = 0; stage < kStages; ++stage) SetTextureStage(stage, nullptr);
      ApplyAllRenderStates();
      m_resizeRequested = true;
    }

    if (m_resizeRequested) {
      m_resizeRequested = false;
      if (m_kernel != nullptr && m_kernel->m_window != nullptr) {
        if (sWindowSettings* settings = m_kernel->m_window->GetWindowSettings()) {
          m_width = settings->width;
          m_height = settings->height;
          if (iRenderTarget* original = GetOriginalRenderTarget()) {
            original->SetFramebuffer(0, 0, m_width, m_height, 0, 0);
          }
          SetViewport(0, 0, m_width, m_height);
        }
      }
    }
  }

  if (GetVRDevice() == nullptr && m_states[CXD3D_RS_CUSTOMVIEWPORT] == 1) CreateVRDevice();
  iVRDevice* vr = GetVRDevice();
  if (vr != nullptr && IsMainWindowCurrent() && vr->IsReady()) vr->BeginEye();

  if (m_sceneDepth == 1 && m_dialogRefresh > 0) {
    if (m_hooks.refreshDialogs != nullptr) m_hooks.refreshDialogs(m_kernel, m_dialogRefresh == 1);
    --m_dialogRefresh;
  }

  StopTimer("BeginScene");
  return 1;
}

int32_t cXD3D::EndScene() {
  cXCriticalSection& lock = GetLock();
  lock.Lock();
  StartTimer("EndScene");
  --m_sceneDepth;
  if (m_sceneDepth < 0) {
    // An end without a begin would leave every later frame nested.
    XLog(LOG_WARNING, "cXD3D", "EndScene without BeginScene");
    m_sceneDepth = 0;
  }

  const bool mainWindow = IsMainWindowCurrent();
  if (mainWindow) {
    // The managers take their own locks and may take this one inside them.
    lock.Unlock();
    CollectManagers();
    lock.Lock();
    platform::store::RunCallbacks();
    XThreadTask::RunQueued(false);
    StartTimer("openVR");
    if (iVRDevice* vr = GetVRDevice(); vr != nullptr && vr->IsReady()) vr->Submit();
    StopTimer("openVR");
  }

  StartTimer("SetOriginalRenderTarget");
  SetRenderTarget(GetOriginalRenderTarget());
  StopTimer("SetOriginalRenderTarget");

  if (mainWindow) {
    StartTimer("Debug");
    if (m_hooks.drawDebugOverlay != nullptr) m_hooks.drawDebugOverlay(m_kernel);
    StopTimer("Debug");
  }

  StartTimer("flush");
  m_textures->ExpireResident();
  StopTimer("flush");

  int32_t result = ForceDraw();
  StopTimer("EndScene");
  StopTimer("Scene");
  lock.Unlock();
  return result;
}

int32_t cXD3D::ForceDraw() {
  StartTimer("ForceDraw");
  if (m_kernel != nullptr && m_kernel->m_window != nullptr) {
    StartTimer("cXD3D::ForceDraw[swap]");
    GLFWwindow* window = CurrentWindowHandle();
    if (window != nullptr && !LeaveGoneWindow(false)) m_gl->SwapBuffers(window);
    StopTimer("cXD3D::ForceDraw[swap]");
  }
  StopTimer("ForceDraw");
  return 1;
}

// --- render targets --------------------------------------------------------

void cXD3D::OnTargetBound(int32_t width, int32_t height) {
  cXScopedLock guard(GetLock());
  if (width == m_width && height == m_height) return;
  m_width = width;
  m_height = height;
  if (m_states[CXD3D_RS_VIEWPORT] == 1) QueueRenderState(CXD3D_RS_VIEWPORT, 1);
}

// --- clearing, viewport, sizes ---------------------------------------------

int32_t cXD3D::Clear(uint32_t flags, float r, float g, float b, float a) {
  FlushRenderStates();
  uint32_t bits = 0;
  if ((flags & 0x1) != 0) {
    const float colour[4] = {r, g, b, a};
    if (!std::equal(std::begin(colour), std::end(colour), std::begin(m_clearColour))) {
      std::copy(std::begin(colour), std::end(colour), std::begin(m_clearColour));
      m_gl->ClearColor(r, g, b, a);
    }
    bits |= GL_COLOR_BUFFER_BIT;
  }
  if ((flags & 0x2) != 0) {
    {
      cXScopedLock guard(GetLock());
      if (m_states[CXD3D_RS_ZWRITE] != 1) QueueRenderState(CXD3D_RS_ZWRITE, 1);
    }
    FlushRenderStates();
    bits |= GL_DEPTH_BUFFER_BIT;
  }
  if ((flags & 0x4) != 0) {
    m_gl->ClearStencil(0);
    bits |= GL_STENCIL_BUFFER_BIT;
  }
  if (bits != 0) m_gl->Clear(bits);
  return 1;
}

int32_t cXD3D::SetViewport(int32_t x, int32_t y, int32_t width, int32_t height) {
  cXScopedLock guard(GetLock());
  const float record[6] = {
      static_cast<float>(x), static_cast<float>(y), static_cast<float>(width), static_cast<float>(height), 0.0f, 1.0f};
  if (m_viewportValid && std::equal(std::begin(record), std::end(record), std::begin(m_viewport))) return 1;
  std::copy(std::begin(record), std::end(record), std::begin(m_viewport));
  m_viewportValid = true;
  m_gl->Viewport(static_cast<int32_t>(std::floor(record[0])), static_cast<int32_t>(std::floor(record[1])),
                 static_cast<int32_t>(std::floor(record[2])), static_cast<int32_t>(std::floor(record[3])));
  return 1;
}

void cXD3D::GetScreenSizeF(float* width, float* height) const {
  if (width != nullptr) *width = static_cast<float>(m_width);
  if (height != nullptr) *height = static_cast<float>(m_height);
}

int32_t cXD3D::GetViewWidth() const {
  float s = 0.0f;
  float c = 1.0f;
  if (cManCamera* camera = Camera()) camera->GetLevelRotation(&s, &c);
  return static_cast<int32_t>(std::fabs(s) * static_cast<float>(m_height) + std::fabs(c) * static_cast<float>(m_width));
}

int32_t cXD3D::GetViewHeight() const {
  float s = 0.0f;
  float c = 1.0f;
  if (cManCamera* camera = Camera()) camera->GetLevelRotation(&s, &c);
  return static_cast<int32_t>(std::fabs(s) * static_cast<float>(m_width) + std::fabs(c) * static_cast<float>(m_height));
}

float cXD3D::GetFitScale(float w, float h) const { return std::min(GetScaleX(w, h), GetScaleY(w, h)); }
float cXD3D::GetFillScale(float w, float h) const { return std::max(GetScaleX(w, h), GetScaleY(w, h)); }
float cXD3D::GetScaleX(float w, float) const { return static_cast<float>(GetViewWidth()) / w; }
float cXD3D::GetScaleY(float, float h) const { return static_cast<float>(GetViewHeight()) / h; }

void cXD3D::Finish() {
  cXScopedLock guard(GetLock());
  m_gl->Finish();
}

}  // namespace zqv
