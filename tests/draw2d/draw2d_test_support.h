// What the 2D drawing tests share: images made in memory as TGA files,
// memory files that go with the test, and a kernel with a texture manager
// and a render device of a chosen view size (never started: no GL).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fs/mem_file.h"
#include "gfx/render_device.h"
#include "gfx/texture_manager.h"
#include "kernel/kernel.h"
#include "support/source_file.h"

namespace zqv::test2d {

// A 32-bit TGA file, rows from the top; pixels are RGBA.
inline std::vector<uint8_t> MakeTGA(int32_t width, int32_t height, const std::vector<uint8_t>& rgba = {}) {
  std::vector<uint8_t> file(18, 0);
  file[2] = 2;
  file[12] = static_cast<uint8_t>(width & 0xFF);
  file[13] = static_cast<uint8_t>(width >> 8);
  file[14] = static_cast<uint8_t>(height & 0xFF);
  file[15] = static_cast<uint8_t>(height >> 8);
  file[16] = 32;
  file[17] = 0x20;
  for (int32_t i = 0; i < width * height; ++i) {
    const size_t at = static_cast<size_t>(i) * 4;
    const bool given = at + 3 < rgba.size();
    file.push_back(given ? rgba[at + 2] : 255);
    file.push_back(given ? rgba[at + 1] : 255);
    file.push_back(given ? rgba[at + 0] : 255);
    file.push_back(given ? rgba[at + 3] : 255);
  }
  return file;
}

// Memory files that are unregistered when the test ends.
class MemoryFiles {
 public:
  ~MemoryFiles() {
    for (const std::string& name : m_names) cFileMan_MemData::Unregister(name);
  }
  void Add(const std::string& name, const std::string& text) {
    cFileMan_MemData::RegisterCopy(name, text);
    m_names.push_back(name);
  }
  void Add(const std::string& name, const std::vector<uint8_t>& bytes) {
    cFileMan_MemData::RegisterCopy(name, bytes);
    m_names.push_back(name);
  }

 private:
  std::vector<std::string> m_names;
};

using testsupport::ReadSourceFile;

// The process kernel with a texture manager and an unstarted render device
// whose view is width x height pixels.
class KernelScope {
 public:
  explicit KernelScope(int32_t width = 1280, int32_t height = 720) : kernel(GetKernel()) {
    kernel->m_manTexture = new cManTexture();
    kernel->m_d3d = new cXD3D(kernel);
    kernel->m_d3d->OnTargetBound(width, height);
  }
  ~KernelScope() {
    delete kernel->m_d3d;
    kernel->m_d3d = nullptr;
    delete kernel->m_manTexture;
    kernel->m_manTexture = nullptr;
  }
  KernelScope(const KernelScope&) = delete;
  KernelScope& operator=(const KernelScope&) = delete;

  cXKernel* kernel;
};

}  // namespace zqv::test2d
