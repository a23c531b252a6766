#include "platform/vr_device.h"

namespace zqv::platform::vr {

namespace {

class cNoRuntime : public cXBaseVR {
 public:
  const char* GetRuntimeName() const override { return "none"; }
  bool IsReady() const override { return false; }
  void BeginFrame(int32_t) override {}
  void Submit() override {}
  void Recenter() override {}
};

}  // namespace

std::unique_ptr<cXBaseVR> CreateDevice() { return std::make_unique<cNoRuntime>(); }

}  // namespace zqv::platform::vr
