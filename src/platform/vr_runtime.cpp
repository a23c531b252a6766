#include "platform/vr_runtime.h"

#include <cstdlib>
#include <cstring>

#include "platform/services.h"
#include "platform/vr_simulated.h"

namespace zqv::platform::vr {

namespace {

struct sRuntimeState {
  bool chosen = false;
  bool simulated = false;
};

struct sInterfaceCache {
  IVRSystem* system = nullptr;
  IVRCompositor* compositor = nullptr;
  IVRRenderModels* models = nullptr;
  uint32_t token = 0;
};

// The runtime is one per machine, like the vendor's: its back end and the
// interface cache are a part of the services object.
struct sRuntime : iServicePart {
  sRuntimeState state;
  sInterfaceCache cache;
};

sRuntimeState& State() { return Service<sRuntime>().state; }

bool IsSimulated() {
  sRuntimeState& state = State();
  if (!state.chosen) {
    const char* value = std::getenv("ZQV_VR_RUNTIME");
    state.simulated = value != nullptr && std::strcmp(value, "simulated") == 0;
    state.chosen = true;
  }
  return state.simulated;
}

sInterfaceCache& Cache() { return Service<sRuntime>().cache; }

// The cache as of the runtime's current token.
sInterfaceCache& CheckedCache() {
  sInterfaceCache& cache = Cache();
  const uint32_t token = VR_GetInitToken();
  if (token != cache.token) {
    cache = sInterfaceCache();
    cache.token = token;
  }
  return cache;
}

template <class T>
T* Fetch(T*& slot, const char* version) {
  if (slot == nullptr) {
    int32_t error = 0;
    slot = static_cast<T*>(VR_GetGenericInterface(version, &error));
  }
  return slot;
}

struct sErrorText {
  int32_t code;
  const char* text;
};
const sErrorText kErrorTexts[] = {
    {kInitNone, "No error"},
    {kInitNoRuntime, "No VR runtime is installed"},
    {kInitInterfaceNotFound, "The VR runtime does not offer the interface asked for"},
    {kInitNoHeadset, "No headset was found"},
};

}  // namespace

bool VR_IsRuntimeInstalled() { return IsSimulated() && Simulated().IsRuntimeInstalled(); }

bool VR_IsHmdPresent() { return IsSimulated() && Simulated().IsHmdPresent(); }

uint32_t VR_InitInternal2(int32_t* error, int32_t applicationType, const char*) {
  int32_t code = kInitNoRuntime;
  uint32_t token = 0;
  if (IsSimulated() && applicationType == kApplicationScene) token = Simulated().Init(&code);
  if (error != nullptr) *error = code;
  return token;
}

bool VR_IsInterfaceVersionValid(const char* version) {
  return version != nullptr && IsSimulated() && Simulated().IsInterfaceVersionValid(version);
}

void* VR_GetGenericInterface(const char* version, int32_t* error) {
  int32_t code = kInitInterfaceNotFound;
  void* found = nullptr;
  if (version != nullptr && IsSimulated()) found = Simulated().GetGenericInterface(version, &code);
  if (error != nullptr) *error = found != nullptr ? kInitNone : code;
  return found;
}

uint32_t VR_GetInitToken() { return IsSimulated() ? Simulated().token : 0; }

const char* VR_GetVRInitErrorAsEnglishDescription(int32_t error) {
  for (const sErrorText& entry : kErrorTexts) {
    if (entry.code == error) return entry.text;
  }
  return "The VR runtime failed to start";
}

void VR_ShutdownInternal() {
  if (IsSimulated()) Simulated().Shutdown();
}

IVRSystem* VRSystem() { return Fetch(CheckedCache().system, kSystemVersion); }
IVRCompositor* VRCompositor() { return Fetch(CheckedCache().compositor, kCompositorVersion); }
IVRRenderModels* VRRenderModels() { return Fetch(CheckedCache().models, kRenderModelsVersion); }

void ClearInterfaceCache() {
  sInterfaceCache& cache = Cache();
  const uint32_t token = cache.token;
  cache = sInterfaceCache();
  cache.token = token;
}

const char* GetRuntimeBackend() { return IsSimulated() ? "simulated" : "none"; }

void SetRuntimeBackend(const std::string& name) {
  sRuntimeState& state = State();
  state.chosen = true;
  state.simulated = name == "simulated";
  Cache() = sInterfaceCache();
}

}  // namespace zqv::platform::vr
