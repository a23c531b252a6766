// Loads a table on a worker while the calling thread plays the main thread
// (its queue) and the loading screen (the fade hand-over).
#pragma once

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "fs/archive.h"
#include "fs/file_man.h"
#include "gfx/render_target_manager.h"
#include "gfx/texture_manager.h"
#include "kernel/clock.h"
#include "kernel/kernel.h"
#include "kernel/named_signal.h"
#include "kernel/thread_task.h"
#include "kernel/variable_table.h"
#include "model/dat_object.h"
#include "model/model_reader.h"
#include "model/object_manager.h"
#include "table/table.h"
#include "table/table_load.h"
#include "tablephy/mesh_link.h"

namespace zqv::benchsupport {

// Returns once the load has returned and the queue is empty. Yields rather
// than sleeps so the timed load is not rounded up to a sleep's granularity.
inline void LoadTableOnWorker(cRivovidTable& table, const char* id) {
  std::atomic<bool> done{false};
  std::thread worker([&] {
    table.load(id);
    done = true;
  });
  cNamedSignal* fade = GetNamedSignal(kScreenToBlackSignal);
  while (!done) {
    XThreadTask::RunQueued(true);
    if (fade->Get() == "start") fade->Set("end");
    std::this_thread::yield();
  }
  worker.join();
  XThreadTask::RunQueued(true);
}

// Mounts the package the build makes from content/ (the demo table's
// files); false, with a line, when it is missing.
inline bool MountContentPackage(const char* path) {
  const std::filesystem::path package(path);
  if (!std::filesystem::exists(package)) {
    std::fprintf(stderr, "no package at %s\n", package.c_str());
    return false;
  }
  GetBaseFolder() = package.parent_path().string() + "/";
  SetArchiveOpener(&cFileMan_Zip::Open);
  cFileMan_Zip::ScanArchive("~" + package.filename().string(), "");
  return true;
}

// What a table load needs of the kernel without a render device: this
// thread as the main one, table physics, the model reader, variables, a
// clock and the texture, render-target and object managers.
inline void MakeTableKernel(cXKernel* kernel) {
  XThreadTask::IsMainThread();
  RegisterTablePhysics();
  SetModelReader(GetDATModelReader());
  kernel->m_variableTable = new cVariableTable();
  kernel->m_clock = new cXClock();
  kernel->m_manTexture = new cManTexture();
  kernel->m_manRenderTarget = new cManRenderTarget(kernel->m_manTexture);
  kernel->m_manObject = new cManObject();
}

}  // namespace zqv::benchsupport
