#include "gfx/image/image_record.h"

#include <new>

#include "fs/file_interface.h"
#include "gfx/image/image_formats.h"
#include "kernel/debug.h"

namespace zqv {

cTexture_Plugin_Base::cTexture_Plugin_Base(int32_t allowDisk) : m_allowDisk(allowDisk) {}

cTexture_Plugin_Base::~cTexture_Plugin_Base() { FreeLevels(); }

long cTexture_Plugin_Base::Open(const std::string& name) {
  m_fileName = name;
  return 0;
}

long cTexture_Plugin_Base::Save(const std::string& name) {
  const bool tga = name.find(".tga") != std::string::npos;
  if (!tga && name.find(".png") == std::string::npos) return 0;
  // The writer borrows level 0 and hands it back before it goes.
  auto write = [this](cTexture_Plugin_Base& temp, auto&& run) {
    const bool hasLevel = m_levelCount > 0;
    temp.m_levelCount = hasLevel ? 1 : 0;
    temp.m_pixels[0] = hasLevel ? m_pixels[0] : nullptr;
    temp.m_widths[0] = hasLevel ? m_widths[0] : 0;
    temp.m_heights[0] = hasLevel ? m_heights[0] : 0;
    temp.m_sizes[0] = hasLevel ? m_sizes[0] : 0;
    temp.m_channels = m_channels;
    temp.m_compressed = m_compressed;
    run();
    temp.m_levelCount = 0;
    temp.m_pixels[0] = nullptr;
  };
  if (tga) {
    cTexture_TGA temp;
    write(temp, [&] { temp.Write(name, -1, true); });
  } else {
    cTexture_PNG temp;
    write(temp, [&] { temp.Save(name); });
  }
  return 0;
}

int32_t cTexture_Plugin_Base::GetWidth(int32_t level) const { return ValidLevel(level) ? m_widths[level] : 0; }

int32_t cTexture_Plugin_Base::GetHeight(int32_t level) const { return ValidLevel(level) ? m_heights[level] : 0; }

namespace {

int32_t RecordLevelBytes(int32_t width, int32_t height, int32_t channels) {
  int64_t bytes = static_cast<int64_t>(width) * height * channels;
  return cTexture_Plugin_Base::FitsLevelSize(bytes) ? static_cast<int32_t>(bytes) : 0;
}

}  // namespace

void cTexture_Plugin_Base::SetWidth(int32_t level, int32_t value) {
  if (!ValidLevel(level)) return;
  m_widths[level] = value;
  if (m_compressed == 0) m_sizes[level] = RecordLevelBytes(m_widths[level], m_heights[level], m_channels);
}

void cTexture_Plugin_Base::SetHeight(int32_t level, int32_t value) {
  if (!ValidLevel(level)) return;
  m_heights[level] = value;
  if (m_compressed == 0) m_sizes[level] = RecordLevelBytes(m_widths[level], m_heights[level], m_channels);
}

int32_t cTexture_Plugin_Base::GetLevelSize(int32_t level) const { return ValidLevel(level) ? m_sizes[level] : 0; }

uint8_t* cTexture_Plugin_Base::GetPixels(int32_t level) const { return ValidLevel(level) ? m_pixels[level] : nullptr; }

void cTexture_Plugin_Base::SetPixels(uint8_t* pixels, int32_t level) {
  if (ValidLevel(level)) m_pixels[level] = pixels;
}

void cTexture_Plugin_Base::AllocLevel(int32_t level) {
  if (!ValidLevel(level) || m_pixels[level] != nullptr || m_sizes[level] < 0) return;
  m_pixels[level] = new (std::nothrow) uint8_t[static_cast<size_t>(m_sizes[level])]();
}

void cTexture_Plugin_Base::FreeLevels() {
  for (int32_t level = 0; level < m_levelCount && level < kMaxLevels; ++level) {
    delete[] m_pixels[level];
    m_pixels[level] = nullptr;
  }
}

uint32_t cTexture_Plugin_Base::ReadFlags() const {
  return FILEMAN_READ | FILEMAN_BINARY | (m_allowDisk != 0 ? FILEMAN_SAVEFOLDER : 0u);
}

bool cTexture_Plugin_Base::CheckImageSize(int64_t width, int64_t height, int64_t bytesPerPixel) const {
  // Each factor is bounded before the product, so it cannot wrap.
  const bool fits = width >= 0 && height >= 0 && width <= kMaxImageSide && height <= kMaxImageSide &&
                    bytesPerPixel >= 0 && bytesPerPixel <= 16 && width * height * bytesPerPixel <= kMaxImageBytes;
  if (!fits) LogImageTooLarge();
  return fits;
}

void cTexture_Plugin_Base::LogImageTooLarge() const {
  XLog(LOG_ERROR, "cTexture", "image too large [%s]", m_fileName.c_str());
}

void cTexture_Plugin_Base::Discard() {
  FreeLevels();
  m_levelCount = 0;
}

}  // namespace zqv
