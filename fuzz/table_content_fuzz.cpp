// The table's content readers: the first byte chooses, the rest is the file.
// Even: a start-up description "_startup.xml", read through the loader's
// three passes into a table (the jobs it posts are dropped, so no model,
// texture or physics loads); odd: a camera file "_camera.xml" read into a
// table camera, whose zones are then stepped once.
#include <tinyxml2.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "fs/mem_file.h"
#include "fs/xml_helpers.h"
#include "gfx/render_target_manager.h"
#include "gfx/texture_manager.h"
#include "kernel/kernel.h"
#include "kernel/variable_table.h"
#include "model/object_manager.h"
#include "table/table.h"
#include "table/table_camera.h"
#include "table/table_load.h"

using namespace zqv;

namespace {

class DroppingPool : public iTableLoadPool {
 public:
  void Post(std::function<void()>, const std::string&, const std::string&) override {}
  void WaitIdle() override {}
};

// The managers the readers look names up in, made once.
void MakeManagers() {
  cXKernel* kernel = GetKernel();
  if (kernel->m_variableTable != nullptr) return;
  kernel->m_variableTable = new cVariableTable();
  kernel->m_manTexture = new cManTexture();
  kernel->m_manRenderTarget = new cManRenderTarget(kernel->m_manTexture);
  kernel->m_manObject = new cManObject();
}

void ReadStartUp(const uint8_t* data, size_t size) {
  cFileMan_MemData::Register("script/fuzz_startup.xml", data, static_cast<uint32_t>(size));
  std::unique_ptr<tinyxml2::XMLDocument> document{loadXMLDoc("script/fuzz_startup.xml", nullptr, false)};
  if (document != nullptr) {
    cRivovidTable table(GetKernel());
    DroppingPool pool;
    cTableLoader loader(&table, sTableLoadJobs{}, &pool);
    loader.readPass1(document->RootElement());
    loader.readPass2(document->RootElement());
    loader.readPass3(document->RootElement());
  }
  cFileMan_MemData::Unregister("script/fuzz_startup.xml");
}

void ReadCamera(const uint8_t* data, size_t size) {
  cFileMan_MemData::Register("script/fuzz_camera.xml", data, static_cast<uint32_t>(size));
  cTableCamera camera;
  camera.ReadCameraFile("script/", "fuzz");
  VECTOR3 eye{0, 0, 0};
  VECTOR3 look{0, 0, 0};
  for (int32_t n = -1; n <= camera.GetCameraCount(); ++n) {
    camera.Update(n, VECTOR3{1, 2, 3}, VECTOR3{-10, 0, -20}, VECTOR3{10, 5, 20}, 512, 908, &eye, &look);
  }
  cFileMan_MemData::Unregister("script/fuzz_camera.xml");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  MakeManagers();
  if ((data[0] & 1) == 0) {
    ReadStartUp(data + 1, size - 1);
  } else {
    ReadCamera(data + 1, size - 1);
  }
  return 0;
}
