// cRivovidTable::load of the demo table from the built package (its pool,
// waits, main-thread uploads and the fade hand-over answered at once) beside
// a plain serial read and parse of the same files: the start-up description,
// the event script and point file, the three models and their property
// files. Runs interleave; the medians and their ratio are printed.
#include <tinyxml2.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "fs/archive.h"
#include "fs/file_man.h"
#include "fs/xml_helpers.h"
#include "gfx/render_target_manager.h"
#include "gfx/texture_manager.h"
#include "kernel/clock.h"
#include "kernel/kernel.h"
#include "kernel/named_signal.h"
#include "kernel/thread_task.h"
#include "kernel/variable_table.h"
#include "model/dat_object.h"
#include "model/model_reader.h"
#include "model/object_entry.h"
#include "model/object_manager.h"
#include "model/object_properties.h"
#include "table/table.h"
#include "table_bench_support.h"
#include "tablephy/mesh_link.h"

using namespace zqv;

namespace {

constexpr int kRuns = 7;
using Clock = std::chrono::steady_clock;

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// One load on a worker while this thread is the main thread and the loading screen.
double TimeLoad(cXKernel* kernel) {
  auto table = std::make_unique<cRivovidTable>(kernel);
  const auto start = Clock::now();
  benchsupport::LoadTableOnWorker(*table, "demo");
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  table.reset();
  kernel->m_manObject->GC();
  kernel->m_manTexture->GC();
  return seconds;
}

// The same files, one after another, without pool or assembly.
double TimeSerial(cXKernel* kernel) {
  const auto start = Clock::now();
  for (const char* file : {"script/demo_startup.xml", "script/demo/demo_events.xml", "script/demo/demo_point.xml"}) {
    std::unique_ptr<tinyxml2::XMLDocument> document(loadXMLDoc(file, nullptr, false));
    if (document == nullptr) std::fprintf(stderr, "missing %s\n", file);
  }
  for (const char* model : {"demo", "flipper", "metal"}) {
    auto entry = std::make_unique<cObjectEntry>();
    cDATObject reader(kernel, entry.get());
    if (reader.Load("object/demo/", model, 0) != 1) std::fprintf(stderr, "missing model %s\n", model);
    LoadObjectXML("script/demo/", model, entry.get(), nullptr);
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  kernel->m_manTexture->GC();
  return seconds;
}

}  // namespace

int main() {
  if (!benchsupport::MountContentPackage(ZQV_CONTENT_PACKAGE)) return 1;
  cXKernel* kernel = GetKernel();
  benchsupport::MakeTableKernel(kernel);

  std::vector<double> loads;
  std::vector<double> serial;
  for (int run = 0; run < kRuns; ++run) {
    loads.push_back(TimeLoad(kernel));
    serial.push_back(TimeSerial(kernel));
  }
  const double load = Median(loads);
  const double plain = Median(serial);
  std::printf("demo table load:        %8.2f ms (median of %d)\n", load * 1000.0, kRuns);
  std::printf("serial read and parse:  %8.2f ms\n", plain * 1000.0);
  std::printf("ratio load / serial:    %8.2f\n", load / plain);
  std::printf("goal: load within 1 s on 2 cores: %s\n", load < 1.0 ? "met" : "NOT met");
  return 0;
}
