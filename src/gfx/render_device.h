// The render device: the one object through which the engine talks to
// OpenGL. It caches the pipeline state as 48 numbered render states that are
// applied in one pass before the next draw, clear or target switch, brackets
// every frame, keeps the one-deep render-target stack and the eight texture
// stages, and records what the context can do.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "kernel/locks.h"

struct GLFWwindow;

namespace zqv {

class cXKernel;
class cXWindow;
class cGLCalls;
class cManCamera;
class iRenderTarget;
class iDeviceTexture;
class iResidentTexture;
class iDrawDevice;
struct sDrawnMesh;
class cShader;
class iVRDevice;
class cDeviceInfo;
class cDeviceTargets;
class cDeviceTextureStages;
class cDeviceVR;

enum CXD3D_DEVICEID : int32_t {
  CXD3D_DEVICEID_UNKNOW = 0,
  CXD3D_DEVICEID_PC = 1,
  CXD3D_DEVICEID_X360 = 2,
  CXD3D_DEVICEID_XO = 3,
  CXD3D_DEVICEID_WII = 4,
  CXD3D_DEVICEID_PSP = 5,
  CXD3D_DEVICEID_PS3 = 6,
  CXD3D_DEVICEID_PS4 = 7,
  CXD3D_DEVICEID_SWITCH = 8,
  CXD3D_DEVICEID_IPAD = 9,
  CXD3D_DEVICEID_IPAD2 = 10,
  CXD3D_DEVICEID_IPAD3 = 11,
  CXD3D_DEVICEID_IPAD4 = 12,
  CXD3D_DEVICEID_IPHONE = 13,
  CXD3D_DEVICEID_IPHONE3GS = 14,
  CXD3D_DEVICEID_IPHONE4 = 15,
  CXD3D_DEVICEID_IPHONE4S = 16,
  CXD3D_DEVICEID_IPHONE5 = 17,
  CXD3D_DEVICEID_IPOD3 = 18,
  CXD3D_DEVICEID_IPOD4 = 19,
  CXD3D_DEVICEID_IPOD5 = 20,
  CXD3D_DEVICEID_ANDROID = 21,
  CXD3D_DEVICEID_END = 22,
};

enum CXD3D_RENDERSTATE : int32_t {
  CXD3D_RS_VIEWPORT = 1,
  CXD3D_RS_TEXTURE0 = 2,  // to CXD3D_RS_TEXTURE7 = 9
  CXD3D_RS_TEXTURE7 = 9,
  CXD3D_RS_BLEND = 10,
  CXD3D_RS_CULLNONE = 11,
  CXD3D_RS_CULLCW = 12,
  CXD3D_RS_CULLCCW = 13,
  CXD3D_RS_CULLINVERT = 14,
  CXD3D_RS_CULLOVERRIDE = 15,
  CXD3D_RS_ZWRITE = 16,
  CXD3D_RS_COLORMASKR = 17,
  CXD3D_RS_COLORMASKG = 18,
  CXD3D_RS_COLORMASKB = 19,
  CXD3D_RS_COLORMASKA = 20,
  CXD3D_RS_COLORWRITE = 21,
  CXD3D_RS_VERTEXATTRIB = 23,
  CXD3D_RS_ZENABLE = 24,
  CXD3D_RS_WIREFRAME = 25,
  CXD3D_RS_ZFUNC = 26,
  CXD3D_RS_VSYNC = 27,
  CXD3D_RS_CUSTOMVIEWPORT = 28,
  CXD3D_RS_STEREOEYE = 29,
  CXD3D_RS_EYEMATRICES = 30,
  CXD3D_RS_ANISOTROPY = 31,
  CXD3D_RS_MAXSAMPLES = 32,
  CXD3D_RS_MAXANISOTROPY = 33,
  CXD3D_RS_LINESMOOTH = 35,
  CXD3D_RS_ARRAYBUFFER = 36,
  CXD3D_RS_ELEMENTBUFFER = 37,
  CXD3D_RS_VERTEXARRAY = 38,
  CXD3D_RS_STENCILENABLE = 39,
  CXD3D_RS_STENCILMASK = 40,
  CXD3D_RS_STENCILREF = 41,
  CXD3D_RS_STENCILFAIL = 42,
  CXD3D_RS_STENCILZFAIL = 43,
  CXD3D_RS_STENCILPASS = 44,
  CXD3D_RS_STENCILFUNC = 45,
  CXD3D_RS_STENCILOP = 46,
  CXD3D_RS_MAXVERTEXUNIFORMS = 47,
  CXD3D_RS_MAXTEXTUREUNITS = 48,
};

// Capability bits; each set bit has a value in the capability map.
enum CXD3D_CAPS : uint32_t {
  CXD3D_CAPS_DEFAULT = 0x1,       // set from construction
  CXD3D_CAPS_CORE = 0x2,          // set on every context
  CXD3D_CAPS_BINDLESS = 0x4,      // value 1 ARB, 3 NV entry points
  CXD3D_CAPS_MULTISAMPLE = 0x8,   // multisample textures
  CXD3D_CAPS_ANISOTROPIC = 0x10,  // anisotropic filtering
};

// Calls into areas built on top of this one; each entry may stay null.
struct sD3DHooks {
  void (*drawDebugOverlay)(cXKernel*) = nullptr;
  // Unbinds the current shader after the full state re-application; the
  // device fills it with the shader manager's Bind(nullptr).
  void (*unbindShader)(cXKernel*) = nullptr;
  // After a resize: marks the top-level dialogs for redraw; with refocus
  // the keyboard focus is taken away and given back as well.
  void (*refreshDialogs)(cXKernel*, bool refocus) = nullptr;
  // End of start-up: the texture-debug display keeps "texture/xerror" loaded.
  void (*loadTextureDebug)(cXKernel*) = nullptr;
  // The mesh the object manager records as being drawn (the debug
  // inspection of a draw call); false when none.
  bool (*drawnMesh)(cXKernel*, sDrawnMesh* out) = nullptr;
  // The shader preparation, before the owner's callbacks: the bone palette
  // of the mesh being drawn, when its model has a skeleton.
  void (*skinningUniforms)(cXKernel*, cShader* shader) = nullptr;
};

class cXD3D {
 public:
  static constexpr int32_t kStateCount = 48;
  static constexpr int32_t kStages = 8;
  static constexpr int32_t kVertexAttributes = 6;
  static constexpr int32_t kResidentFrames = 10;
  // Top bit of a state-23 value: enable the attribute array.
  static constexpr int32_t kAttribEnable = static_cast<int32_t>(0x80000000u);

  explicit cXD3D(cXKernel* kernel);
  ~cXD3D();
  cXD3D(const cXD3D&) = delete;
  cXD3D& operator=(const cXD3D&) = delete;

  // The process-wide render-device lock; everything that issues GL calls
  // takes it. It is the outermost engine lock of the graphics core: taken
  // before a resource manager's registry lock (a manager deletes entries
  // only after releasing its own), before the buffer list and a buffer's
  // lock, never while holding one of them.
  static cXCriticalSection& GetLock();

  // --- start-up and capabilities ---
  // Starts the device on the current window's context; false without a
  // window component or when GLEW fails.
  bool Init();
  // True once Init has succeeded: GL entry points are loaded.
  bool IsStarted() const { return m_started; }
  int32_t InitGLEW(cXWindow* window);
  void LogGLInfo();
  bool HasExtension(const std::string& name) const;
  int32_t UsesShaders() const { return m_states[49]; }
  CXD3D_DEVICEID GetDeviceId() const { return static_cast<CXD3D_DEVICEID>(m_states[50]); }
  void SetDeviceId(CXD3D_DEVICEID id) { m_states[50] = id; }
  uint32_t GetCaps() const { return static_cast<uint32_t>(m_states[51]); }
  // The value of a capability bit, 0 when it is not set.
  int32_t GetCapValue(uint32_t bit) const;
  int32_t GetGLVersion() const;
  int32_t GetApiLevel() const;
  const std::string& GetVendor() const;
  const std::string& GetRenderer() const;
  const std::string& GetVersion() const;
  // The device id a "-platform" value names; unknown texts give the PC.
  static CXD3D_DEVICEID DeviceIdFromPlatform(const std::string& name);
  // Worker threads never get a context of their own.
  int32_t RequestRenderSlot() { return -1; }
  void BindRenderSlot(int32_t) {}
  void ReleaseRenderSlot(int32_t) {}
  // True without a GL error; else the text names it.
  bool GetGLErrorName(std::string* text);
  bool CheckGLError(const char* function, const char* file, int32_t line);

  // --- render states ---
  void SetRenderState(int32_t index, int32_t value);
  void UnsetRenderState(int32_t index, int32_t value);
  int32_t GetRenderState(int32_t index);
  void QueueRenderState(int32_t index, int32_t value);
  void FlushRenderStates();
  void ApplyRenderState(int32_t index, int32_t value);
  void ApplyAllRenderStates();
  // The pending (index, value) pairs, oldest first.
  std::vector<std::pair<int32_t, int32_t>> GetPendingStates();
  bool IsVertexAttribEnabled(int32_t index) const;

  // --- frame ---
  int32_t BeginScene(int32_t unused = 0);
  int32_t EndScene();
  int32_t ForceDraw();
  void RequestResize() { m_resizeRequested = true; }
  bool IsResizeRequested() const { return m_resizeRequested; }
  int32_t GetSceneDepth() const { return m_sceneDepth; }
  double GetFrameStartTime() const { return m_frameStart; }

  // --- render targets ---
  int32_t SetRenderTarget(iRenderTarget* target);
  int32_t RestoreOriginalRenderTarget();
  int32_t RestorePreviousRenderTarget();
  int32_t RebindRenderTarget();
  iRenderTarget* GetOriginalRenderTarget() const;
  iRenderTarget* GetRenderTarget() const;
  iRenderTarget* GetPreviousRenderTarget() const;
  // A target's Bind reports its size: a new size becomes the device's and,
  // while state 1 is 1, queues the viewport reset.
  void OnTargetBound(int32_t width, int32_t height);

  // --- texture stages ---
  void SetTexture(int32_t stage, iDeviceTexture* texture);
  void SetTextureStage(int32_t stage, iDeviceTexture* texture);
  iDeviceTexture* GetTexture(int32_t stage) const;
  iDeviceTexture* UnbindTexture(iDeviceTexture* texture);
  void RebindAllTextures();

  // --- clearing, viewport, sizes ---
  int32_t Clear(uint32_t flags, float r, float g, float b, float a);
  int32_t SetViewport(int32_t x, int32_t y, int32_t width, int32_t height);
  // x, y, width, height, minimum and maximum depth.
  const float* GetViewport() const { return m_viewport; }
  int32_t GetWidth() const { return m_width; }
  int32_t GetHeight() const { return m_height; }
  void GetScreenSizeF(float* width, float* height) const;
  int32_t GetViewWidth() const;
  int32_t GetViewHeight() const;
  float GetFitScale(float w, float h) const;
  float GetFillScale(float w, float h) const;
  float GetScaleX(float w, float h) const;
  float GetScaleY(float w, float h) const;
  void Finish();

  // --- bindless residency ---
  void KeepResident(iResidentTexture* texture);
  void ForgetResident(iResidentTexture* texture);
  bool IsResident(iResidentTexture* texture) const;

  // --- VR ---
  // Makes the VR device the registered factory gives (a never-ready one
  // without a factory) when there is none and render state 28 is 1.
  void CreateVRDevice();
  iVRDevice* GetVRDevice() const;
  // Puts another device in (tests bring a recording one); null removes it.
  void SetVRDevice(std::unique_ptr<iVRDevice> device);
  using VRDeviceFactory = std::unique_ptr<iVRDevice> (*)(cXKernel* kernel);
  // The application registers the VR area's device here.
  void SetVRDeviceFactory(VRDeviceFactory factory);

  void SetDensityFactor(float factor) { m_densityFactor = factor; }
  float GetDensityFactor() const { return m_densityFactor; }
  cXKernel* GetKernel() const { return m_kernel; }
  sD3DHooks& Hooks() { return m_hooks; }
  // Process-wide GPU resources of higher areas, released first thing in the
  // destructor while the context and the draw device still exist (a static
  // destructor would run after them).
  void AddShutdownRelease(void (*release)()) { m_shutdownReleases.push_back(release); }
  // The GL calls go through this; tests put a recording one in.
  void SetGLCalls(cGLCalls* calls);
  cGLCalls& GL() { return *m_gl; }

 private:
  friend class cDeviceInfo;
  friend class cDeviceTargets;
  friend class cDeviceTextureStages;
  friend class cDeviceVR;

  // Init's steps: the shader limits read and logged, the draw device
  // installed, the window's own target set up, the start-up render states.
  void QueryShaderLimits();
  void InstallDrawDevice();
  void SetStartStates();
  cManCamera* Camera() const;
  bool CameraFlipped() const;
  void ApplyCulling(int32_t index);
  void ApplyCullOverride(int32_t override);
  void RequeueCulling();
  void DropPending(int32_t index);
  bool IsMainWindowCurrent() const;
  GLFWwindow* CurrentWindowHandle() const;
  // True when the current window was destroyed by another client; its
  // context is then unbound.
  bool LeaveGoneWindow(bool askServer);
  void StartTimer(const char* name);
  void StopTimer(const char* name);
  double ReadCounter() const;

  cXKernel* m_kernel = nullptr;
  cGLCalls* m_gl = nullptr;
  sD3DHooks m_hooks;
  std::vector<void (*)()> m_shutdownReleases;
  // What the buffers draw through; registered by Init.
  std::unique_ptr<iDrawDevice> m_drawDevice;
  // The parts: the context's reports, the targets, the texture stages and
  // residency, the VR device.
  std::unique_ptr<cDeviceInfo> m_info;
  std::unique_ptr<cDeviceTargets> m_targets;
  std::unique_ptr<cDeviceTextureStages> m_textures;
  std::unique_ptr<cDeviceVR> m_vrDevice;

  double m_frameStart = 0.0;
  float m_viewport[6] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f};
  bool m_viewportValid = false;
  std::vector<std::pair<int32_t, int32_t>> m_pending;
  bool m_resizeRequested = false;
  bool m_started = false;
  // 1 to 48 the render states, 49 the shader pipeline, 50 the device id,
  // 51 the capability bits.
  int32_t m_states[52] = {};
  float m_densityFactor = 1.0f;
  int32_t m_width = 0;
  int32_t m_height = 0;
  int32_t m_sceneDepth = 0;
  std::vector<GLFWwindow*> m_contexts;
  std::vector<int32_t> m_contextValues;
  int32_t m_vertexAttribs[kVertexAttributes] = {};
  uint32_t m_defaultVertexArray = 0;

  // Frame bookkeeping.
  GLFWwindow* m_lastWindow = nullptr;
  bool m_haveLastWindow = false;
  int32_t m_dialogRefresh = 0;
  float m_clearColour[4] = {-1.0f, -1.0f, -1.0f, -1.0f};
};

}  // namespace zqv
