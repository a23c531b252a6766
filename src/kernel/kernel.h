// The process-wide main object: application name, creation flags, the three
// application callbacks, the kept command line and one pointer per engine
// component. Components of higher areas are created and deleted through
// factories that the application registers, so this area links none of them.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

namespace zqv {

class cXKernel;
class cXWindow;
class cXD3D;
class cXClock;
class cManTexture;
class cManAtlasMap;
class cManRenderTarget;
class cManSprite;
class cManCamera;
class cManObject;
class cManFont;
class cManShader;
class cXControll;
class cXEventControl;
class cVariableTable;
class cManSound;
class cxScoreBoard;
class cManAchievement;
class cXDebug;
class cXCameraFeed;
class cAdService;

enum CXKERNEL_FLAG : uint32_t {
  CXKERNEL_FLAG_NONE = 0x1,
  CXKERNEL_FLAG_WINDOW = 0x2,
  CXKERNEL_FLAG_D3D = 0x4,
  CXKERNEL_FLAG_TEXTURE = 0x8,
  CXKERNEL_FLAG_SPRITE = 0x10,
  CXKERNEL_FLAG_CAMERA = 0x20,
  CXKERNEL_FLAG_CLOCK = 0x40,
  CXKERNEL_FLAG_FONT = 0x80,
  CXKERNEL_FLAG_OBJECT = 0x100,
  CXKERNEL_FLAG_CONTROLL = 0x200,
  CXKERNEL_FLAG_EVENTCONTROL = 0x400,
  CXKERNEL_FLAG_SHADER = 0x800,
  CXKERNEL_FLAG_VARIABLE = 0x1000,
  CXKERNEL_FLAG_SOUND = 0x2000,
  CXKERNEL_FLAG_SCOREBOARD = 0x4000,
  CXKERNEL_FLAG_RENDERTARGET = 0x8000,
  CXKERNEL_FLAG_ACHIEVEMENTS = 0x10000,
  CXKERNEL_FLAG_DEBUG = 0x40000,
  CXKERNEL_FLAG_CAMERAFEED = 0x80000,
  CXKERNEL_FLAG_ATLAS = 0x100000,
  CXKERNEL_FLAG_ADVERTISING = 0x200000,
};

using KernelCallback = bool (*)(cXKernel*);

// What the application keeps beside the kernel for its callbacks (its own
// services); the kernel deletes it after its last component.
class iKernelApplication {
 public:
  virtual ~iKernelApplication() = default;
};

// What an area above keeps for as long as the kernel, whatever the
// application (the minigame's last selected mode); made on first use and
// deleted with the application's object.
class iKernelApplicationPart {
 public:
  virtual ~iKernelApplicationPart() = default;
};

// How the kernel makes, deletes and steps a component it does not link.
struct sKernelComponentFactory {
  void (*create)(cXKernel*) = nullptr;    // stores the new component in its kernel field
  void (*destroy)(cXKernel*) = nullptr;   // deletes it and clears the field
  void (*periodic)(cXKernel*) = nullptr;  // sound and achievements: the kernel's periodic step
};

// Hooks into the areas above the kernel that its start-up and shutdown call.
struct sKernelHooks {
  void (*initFileSystem)(cXKernel*) = nullptr;                          // file-system start-up
  void (*loadLinkList)(const std::string&) = nullptr;                   // "emu": memory files from an address
  void (*deleteTopDialogs)() = nullptr;                                 // the UI's remaining top-level dialogs
  void (*unregisterMemoryFiles)() = nullptr;                            // empties the memory-file table
  void (*runMainLoop)(cXKernel*) = nullptr;                             // the window's main loop
  double (*frameTime)(cXKernel*) = nullptr;                             // the clock's smoothed frame time
  void (*updateClock)(cXKernel*) = nullptr;                             // the clock's per-frame step
  bool (*loadTextFile)(const char* name, std::string* text) = nullptr;  // a file through the file layer
};

class cXKernel {
 public:
  cXKernel();
  ~cXKernel();
  cXKernel(const cXKernel&) = delete;
  cXKernel& operator=(const cXKernel&) = delete;

  void SetConfig(uint32_t flags, KernelCallback onStart, KernelCallback onFrame, KernelCallback onExit);
  void RegisterSwitch(const std::string& name);
  void AddArgument(const std::string& text);
  int32_t GetArgumentCount() const;
  std::string GetArgument(uint32_t index) const;
  bool HasSwitch(const char* name) const;
  std::string GetSwitchValue(const char* name) const;

  void Init(int argc, const char* const* argv);
  int Run(int argc, const char* const* argv);
  bool Update();
  bool InitRenderDevice();

  void SetName(const std::string& name) { m_name = name; }
  const std::string& GetName() const { return m_name; }
  uint32_t GetFlags() const { return m_flags; }

  // Factories and hooks of the areas above; the application registers them
  // before Run.
  void SetComponentFactory(CXKERNEL_FLAG flag, const sKernelComponentFactory& factory);
  const sKernelComponentFactory* GetComponentFactory(CXKERNEL_FLAG flag) const;
  sKernelHooks& Hooks() { return m_hooks; }
  // Render-device start, called by InitRenderDevice.
  void SetRenderDeviceInit(bool (*init)(cXKernel*)) { m_renderDeviceInit = init; }
  // The application's object; a new one replaces (and deletes) the old.
  void SetApplication(std::unique_ptr<iKernelApplication> application);
  iKernelApplication* GetApplication() const { return m_application.get(); }
  // The kernel's one part of type T, made on the first call.
  template <class T>
  T& GetApplicationPart() {
    return static_cast<T&>(ApplicationPart(typeid(T), [] { return std::unique_ptr<iKernelApplicationPart>(new T()); }));
  }

  cXDebug* GetDebug() const { return m_debug; }

  // Component pointers: null when the component was not created.
  cXWindow* m_window = nullptr;
  cXD3D* m_d3d = nullptr;
  cXClock* m_clock = nullptr;
  cManTexture* m_manTexture = nullptr;
  cManAtlasMap* m_manAtlasMap = nullptr;
  cManRenderTarget* m_manRenderTarget = nullptr;
  cManSprite* m_manSprite = nullptr;
  cManCamera* m_manCamera = nullptr;
  cManObject* m_manObject = nullptr;
  cManFont* m_manFont = nullptr;
  cManShader* m_manShader = nullptr;
  cXControll* m_controll = nullptr;
  cXEventControl* m_eventControl = nullptr;
  cVariableTable* m_variableTable = nullptr;
  cManSound* m_manSound = nullptr;
  cxScoreBoard* m_scoreBoard = nullptr;
  cManAchievement* m_achievements = nullptr;
  cXDebug* m_debug = nullptr;
  cXCameraFeed* m_cameraFeed = nullptr;
  cAdService* m_advertising = nullptr;
  // The UI's application part, cached by the UI: it reads it many times a
  // frame. Emptied before the parts go.
  std::atomic<iKernelApplicationPart*> m_uiPart{nullptr};

  // Creation order of the components after cXDebug.
  static const std::vector<CXKERNEL_FLAG>& CreationOrder();
  // Deletion order of the shutdown; 0 marks the UI's top-level dialogs.
  static const std::vector<uint32_t>& DeletionOrder();

 private:
  void FilterCommandLine(int argc, const char* const* argv);
  void SetupMediaDir();
  void WaitForPeriodicJobs();
  iKernelApplicationPart& ApplicationPart(const std::type_info& type,
                                          std::unique_ptr<iKernelApplicationPart> (*make)());

  std::string m_name;
  uint32_t m_flags = 0;
  KernelCallback m_onFrame = nullptr;
  KernelCallback m_onStart = nullptr;
  KernelCallback m_onExit = nullptr;
  std::vector<std::string> m_arguments;
  std::vector<std::string> m_switches;
  std::vector<sKernelComponentFactory> m_factories;  // indexed by flag bit
  sKernelHooks m_hooks;
  bool (*m_renderDeviceInit)(cXKernel*) = nullptr;
  std::unique_ptr<iKernelApplication> m_application;
  struct sApplicationParts;
  std::unique_ptr<sApplicationParts> m_parts;
  struct sPeriodicJobs;
  std::unique_ptr<sPeriodicJobs> m_jobs;
};

// The process-wide kernel, created on first use. After cXKernel::Run has
// deleted it, the next call creates a fresh, empty one.
cXKernel* GetKernel();

// The media folder, empty until cXKernel::Init sets it.
std::string& GetMediaDir();

// Build texts fixed when the program is built.
const std::string& GetBuildId();
const std::string& GetBuildDate();
const std::string& GetBuildTime();
const std::string& GetBuildStatus();

}  // namespace zqv
