#include "kernel/kernel.h"

#include <atomic>
#include <bit>
#include <cstdio>
#include <memory>
#include <mutex>

#include "kernel/debug.h"
#include "kernel/kernel_slot.h"
#include "kernel/locks.h"
#include "kernel/thread_pool.h"
#include "kernel/variable_table.h"
#include "platform/platform.h"
#include "platform/type_parts.h"

namespace zqv {

namespace {

std::mutex g_kernelCreate;

size_t FlagIndex(uint32_t flag) { return static_cast<size_t>(std::countr_zero(flag)); }

// The variable table lives in this library, so the kernel knows its factory
// from the start; an application may still replace it.
void CreateVariableTable(cXKernel* kernel) { kernel->m_variableTable = new cVariableTable(); }
void DestroyVariableTable(cXKernel* kernel) {
  if (kernel->m_variableTable == nullptr) return;
  kernel->m_variableTable->Clear();
  delete kernel->m_variableTable;
  kernel->m_variableTable = nullptr;
}

const double kAchievementsPeriod = 1.0;
const double kSoundPeriod = static_cast<double>(1.0f / 60.0f);

}  // namespace

// The kernel's two periodic jobs (achievements once a second, sound at 60 Hz)
// and the pool that runs them, made by the first frame; the destructor waits
// for them before any component goes.
struct cXKernel::sPeriodicJobs {
  struct sJob {
    cXCriticalSection lock;
    int32_t running = 0;
    double accumulated = 0.0;
  };
  sJob achievements;
  sJob sound;
  cThreadPool pool{2, -1};

  void Step(cXKernel* kernel, sJob& job, double elapsed, double period, CXKERNEL_FLAG flag);
};

void cXKernel::sPeriodicJobs::Step(cXKernel* kernel, sJob& job, double elapsed, double period, CXKERNEL_FLAG flag) {
  job.accumulated += elapsed;
  if (job.accumulated < period) return;
  {
    cXScopedLock guard(job.lock);
    if (job.running != 0) return;  // still busy: posted on the first frame after it ends
    job.running = 1;
  }
  job.accumulated = 0.0;
  const sKernelComponentFactory* factory = kernel->GetComponentFactory(flag);
  auto step = factory != nullptr ? factory->periodic : nullptr;
  pool.Post([kernel, &job, step] {
    if (step != nullptr) step(kernel);
    cXScopedLock guard(job.lock);
    job.running = 0;
  });
}

// One part per type, in order of first use. Locked: a pool worker may ask.
struct cXKernel::sApplicationParts : platform::cTypeParts<iKernelApplicationPart> {};

std::atomic<cXKernel*> g_kernelSlot{nullptr};

// Asked many times a frame: the lock is taken only to make one.
cXKernel* GetKernel() {
  cXKernel* kernel = g_kernelSlot.load(std::memory_order_acquire);
  if (kernel != nullptr) return kernel;
  std::lock_guard<std::mutex> lock(g_kernelCreate);
  kernel = g_kernelSlot.load(std::memory_order_relaxed);
  if (kernel == nullptr) {
    kernel = new cXKernel();
    g_kernelSlot.store(kernel, std::memory_order_release);
  }
  return kernel;
}

namespace {

struct sMediaDir : iKernelApplicationPart {
  std::string folder;
};

}  // namespace

std::string& GetMediaDir() { return GetKernel()->GetApplicationPart<sMediaDir>().folder; }

cXKernel::cXKernel() : m_factories(32), m_parts(std::make_unique<sApplicationParts>()) {
  SetComponentFactory(CXKERNEL_FLAG_VARIABLE, {CreateVariableTable, DestroyVariableTable, nullptr});
}

void cXKernel::SetConfig(uint32_t flags, KernelCallback onStart, KernelCallback onFrame, KernelCallback onExit) {
  m_flags = flags;
  m_onStart = onStart;
  m_onFrame = onFrame;
  m_onExit = onExit;
}

void cXKernel::RegisterSwitch(const std::string& name) { m_switches.push_back(name); }
void cXKernel::AddArgument(const std::string& text) { m_arguments.push_back(text); }
int32_t cXKernel::GetArgumentCount() const { return static_cast<int32_t>(m_arguments.size()); }

std::string cXKernel::GetArgument(uint32_t index) const {
  return index < m_arguments.size() ? m_arguments[index] : std::string();
}

bool cXKernel::HasSwitch(const char* name) const {
  if (name == nullptr) return false;
  for (const std::string& argument : m_arguments) {
    if (argument.size() > 0 && argument[0] == '-' && argument.compare(1, std::string::npos, name) == 0) return true;
  }
  return false;
}

std::string cXKernel::GetSwitchValue(const char* name) const {
  std::string value;
  if (name == nullptr) return value;
  for (size_t i = 0; i < m_arguments.size(); ++i) {
    const std::string& argument = m_arguments[i];
    if (argument.empty() || argument[0] != '-' || argument.compare(1, std::string::npos, name) != 0) continue;
    if (i + 1 < m_arguments.size() && !m_arguments[i + 1].empty() && m_arguments[i + 1][0] != '-') {
      value = m_arguments[i + 1];
    }
  }
  return value;
}

void cXKernel::SetComponentFactory(CXKERNEL_FLAG flag, const sKernelComponentFactory& factory) {
  m_factories[FlagIndex(flag)] = factory;
}

const sKernelComponentFactory* cXKernel::GetComponentFactory(CXKERNEL_FLAG flag) const {
  const sKernelComponentFactory& factory = m_factories[FlagIndex(flag)];
  if (factory.create == nullptr && factory.destroy == nullptr && factory.periodic == nullptr) return nullptr;
  return &factory;
}

const std::vector<CXKERNEL_FLAG>& cXKernel::CreationOrder() {
  static const std::vector<CXKERNEL_FLAG> order = {
      CXKERNEL_FLAG_ADVERTISING,  CXKERNEL_FLAG_WINDOW,       CXKERNEL_FLAG_D3D,        CXKERNEL_FLAG_TEXTURE,
      CXKERNEL_FLAG_ATLAS,        CXKERNEL_FLAG_SPRITE,       CXKERNEL_FLAG_CAMERA,     CXKERNEL_FLAG_CLOCK,
      CXKERNEL_FLAG_FONT,         CXKERNEL_FLAG_OBJECT,       CXKERNEL_FLAG_CONTROLL,   CXKERNEL_FLAG_EVENTCONTROL,
      CXKERNEL_FLAG_SHADER,       CXKERNEL_FLAG_VARIABLE,     CXKERNEL_FLAG_SOUND,      CXKERNEL_FLAG_SCOREBOARD,
      CXKERNEL_FLAG_RENDERTARGET, CXKERNEL_FLAG_ACHIEVEMENTS, CXKERNEL_FLAG_CAMERAFEED,
  };
  return order;
}

const std::vector<uint32_t>& cXKernel::DeletionOrder() {
  static const std::vector<uint32_t> order = {
      CXKERNEL_FLAG_CAMERAFEED,   CXKERNEL_FLAG_ADVERTISING, CXKERNEL_FLAG_CLOCK,   CXKERNEL_FLAG_CONTROLL,
      CXKERNEL_FLAG_EVENTCONTROL, 0 /* top-level dialogs */, CXKERNEL_FLAG_SOUND,   CXKERNEL_FLAG_SCOREBOARD,
      CXKERNEL_FLAG_ACHIEVEMENTS, CXKERNEL_FLAG_FONT,        CXKERNEL_FLAG_OBJECT,  CXKERNEL_FLAG_SPRITE,
      CXKERNEL_FLAG_RENDERTARGET, CXKERNEL_FLAG_ATLAS,       CXKERNEL_FLAG_TEXTURE, CXKERNEL_FLAG_SHADER,
      CXKERNEL_FLAG_CAMERA,       CXKERNEL_FLAG_D3D,         CXKERNEL_FLAG_WINDOW,  CXKERNEL_FLAG_VARIABLE,
  };
  return order;
}

// Keeps every argument that is not a switch, and the switches that were
// registered; a value beginning with '-' counts as a switch.
void cXKernel::FilterCommandLine(int argc, const char* const* argv) {
  for (int i = 0; i < argc; ++i) {
    if (argv == nullptr || argv[i] == nullptr) continue;
    std::string argument = argv[i];
    if (!argument.empty() && argument[0] == '-') {
      bool registered = false;
      for (const std::string& name : m_switches) {
        if (argument.compare(1, std::string::npos, name) == 0) {
          registered = true;
          break;
        }
      }
      if (!registered) continue;
    }
    m_arguments.push_back(argument);
  }
}

void cXKernel::SetupMediaDir() {
  std::string media = HasSwitch("mediadir") ? GetSwitchValue("mediadir") : std::string(ZQV_DEFAULT_MEDIA_DIR);
  // A relative folder is taken from the executable's folder (not under a
  // debugger, which starts the program in its source folder).
  bool absolute = media.find(':') != std::string::npos || (!media.empty() && media[0] == '/');
  if (!platform::IsDebuggerAttached() && !absolute) {
    std::string exe = platform::GetExecutablePath();
    size_t slash = exe.find_last_of("/\\");
    std::string prefix = (slash == std::string::npos ? exe : exe.substr(0, slash)) + "/";
    media = prefix + media;
    std::printf("%s\n", prefix.c_str());
  }
  GetMediaDir() = media;
}

void cXKernel::Init(int argc, const char* const* argv) {
  FilterCommandLine(argc, argv);

  if (m_flags & CXKERNEL_FLAG_DEBUG) {
    m_debug = new cXDebug(this);
    if (HasSwitch("nolog")) m_debug->SetLogLevel(LOG_NONE);
    if (HasSwitch("v")) m_debug->SetLogLevel(LOG_ERROR);
    if (HasSwitch("vv")) m_debug->SetLogLevel(LOG_WARNING);
    if (HasSwitch("vvv") || HasSwitch("d")) m_debug->SetLogLevel(LOG_INFO);
    m_debug->Log(LOG_INFO, "cXKernel", StringFormat("GIT ID     : %s", GetBuildId().c_str()).c_str());
    m_debug->Log(LOG_INFO, "cXKernel", StringFormat("GIT DATE   : %s", GetBuildDate().c_str()).c_str());
    m_debug->Log(LOG_INFO, "cXKernel", StringFormat("GIT STATUS : %s", GetBuildStatus().c_str()).c_str());
  }

  SetupMediaDir();

  if (m_hooks.initFileSystem != nullptr) m_hooks.initFileSystem(this);

  if (HasSwitch("emu") && m_hooks.loadLinkList != nullptr) m_hooks.loadLinkList(GetSwitchValue("emu"));

  for (CXKERNEL_FLAG flag : CreationOrder()) {
    if ((m_flags & flag) == 0) continue;
    const sKernelComponentFactory* factory = GetComponentFactory(flag);
    if (factory != nullptr && factory->create != nullptr) factory->create(this);
  }
}

int cXKernel::Run(int argc, const char* const* argv) {
  Init(argc, argv);
  if (m_onStart != nullptr) m_onStart(this);
  if (m_hooks.runMainLoop != nullptr && m_window != nullptr) m_hooks.runMainLoop(this);
  if (m_onExit != nullptr) m_onExit(this);
  // The slot empties at the end of the destructor: what the components'
  // destructors ask GetKernel for is this kernel, not a new empty one.
  delete this;
  return 1;
}

bool cXKernel::Update() {
  if (m_hooks.updateClock != nullptr) m_hooks.updateClock(this);
  if (m_jobs == nullptr) m_jobs = std::make_unique<sPeriodicJobs>();
  sPeriodicJobs& jobs = *m_jobs;
  double elapsed = m_hooks.frameTime != nullptr ? m_hooks.frameTime(this) : 0.0;
  jobs.Step(this, jobs.achievements, elapsed, kAchievementsPeriod, CXKERNEL_FLAG_ACHIEVEMENTS);
  jobs.Step(this, jobs.sound, elapsed, kSoundPeriod, CXKERNEL_FLAG_SOUND);
  return m_onFrame != nullptr ? m_onFrame(this) : false;
}

void cXKernel::SetApplication(std::unique_ptr<iKernelApplication> application) {
  m_application = std::move(application);
}

iKernelApplicationPart& cXKernel::ApplicationPart(const std::type_info& type,
                                                  std::unique_ptr<iKernelApplicationPart> (*make)()) {
  return m_parts->Get(type, make);
}

bool cXKernel::InitRenderDevice() { return m_renderDeviceInit != nullptr ? m_renderDeviceInit(this) : false; }

// A job posted in the last frame may still run on a pool worker and use the
// sound manager or the achievements: let it finish before anything goes.
void cXKernel::WaitForPeriodicJobs() {
  if (m_jobs != nullptr) m_jobs->pool.WaitIdle();
}

cXKernel::~cXKernel() {
  WaitForPeriodicJobs();
  for (uint32_t flag : DeletionOrder()) {
    if (flag == 0) {
      if (m_hooks.deleteTopDialogs != nullptr) m_hooks.deleteTopDialogs();
      continue;
    }
    const sKernelComponentFactory* factory = GetComponentFactory(static_cast<CXKERNEL_FLAG>(flag));
    if (factory != nullptr && factory->destroy != nullptr) factory->destroy(this);
  }
  delete m_debug;
  m_debug = nullptr;
  // Last: the screens' scripts, deleted above, still reached its services.
  m_application.reset();
  // Then the parts.
  m_uiPart = nullptr;
  m_parts->Clear();
  if (m_hooks.unregisterMemoryFiles != nullptr) m_hooks.unregisterMemoryFiles();
  m_switches.clear();
  m_arguments.clear();
  m_name.clear();
  std::lock_guard<std::mutex> lock(g_kernelCreate);
  if (g_kernelSlot.load(std::memory_order_relaxed) == this) g_kernelSlot.store(nullptr, std::memory_order_release);
}

}  // namespace zqv
