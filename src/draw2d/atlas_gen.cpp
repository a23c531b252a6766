#include "draw2d/atlas_gen.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>

#include "draw2d/sprite.h"
#include "draw2d/sprite_manager.h"
#include "fs/file_interface.h"
#include "fs/file_man.h"
#include "fs/xml_helpers.h"
#include "gfx/render_device.h"
#include "gfx/render_target.h"
#include "gfx/render_target_manager.h"
#include "gfx/shader.h"
#include "gfx/shader_manager.h"
#include "gfx/texture.h"
#include "gfx/texture_manager.h"
#include "kernel/kernel.h"

namespace zqv {

namespace {

constexpr int32_t kLockRead = 1;  // texture lock mode: read

int32_t PowerOfTwoSide(int32_t side) {
  int32_t out = 2;
  while (out < side && out < cAtlasMapGen::kMaxSide) out *= 2;
  return out;
}

}  // namespace

cAtlasMapGen::cAtlasMapGen(int32_t border) : m_border(border) {}

cAtlasMapGen::~cAtlasMapGen() = default;

void cAtlasMapGen::Clear() {
  for (sPackBin& bin : m_bins) bin.rects.clear();
  m_rects.clear();
  m_names.clear();
}

void cAtlasMapGen::AddRect(const std::string& name, float width, float height) {
  m_names.push_back(name);
  sPackRect rect;
  rect.w = static_cast<int32_t>(width + 2.0f * static_cast<float>(m_border));
  rect.h = static_cast<int32_t>(height + 2.0f * static_cast<float>(m_border));
  rect.name = &m_names.back();
  m_rects.push_back(rect);
}

bool cAtlasMapGen::AddTexture(cTexture* texture, bool trim) {
  if (texture == nullptr) return false;
  const std::string& name = texture->GetName();
  const int32_t width = texture->GetWidth();
  const int32_t height = texture->GetHeight();
  const uint8_t* pixels = texture->Lock(kLockRead);
  if (pixels == nullptr) {
    AddRect(name, static_cast<float>(width), static_cast<float>(height));
    return false;
  }
  const int32_t bytes = texture->GetBitsPerPixel() / 8;
  std::array<float, 4> box = {0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height)};
  if (trim && bytes == 4) {
    int32_t minX = width, minY = height, maxX = -1, maxY = -1;
    for (int32_t y = 0; y < height; ++y) {
      for (int32_t x = 0; x < width; ++x) {
        if (pixels[(static_cast<size_t>(y) * width + x) * 4 + 3] == 0) continue;
        minX = std::min(minX, x);
        minY = std::min(minY, y);
        maxX = std::max(maxX, x);
        maxY = std::max(maxY, y);
      }
    }
    // An image without a visible pixel keeps nothing: (width, height, 0, 0).
    box = {static_cast<float>(minX), static_cast<float>(minY), static_cast<float>(maxX + 1),
           static_cast<float>(maxY + 1)};
    if (maxX < 0) box = {static_cast<float>(width), static_cast<float>(height), 0.0f, 0.0f};
  }
  const uint32_t checksum = static_cast<uint32_t>(
      crc32(0L, pixels, static_cast<uInt>(static_cast<size_t>(width) * height * static_cast<size_t>(bytes))));
  if (m_imagesByChecksum.find(checksum) == m_imagesByChecksum.end()) {
    m_trimBoxes[name] = box;
    m_checksumByName[name] = checksum;
    AddRect(name, std::max(0.0f, box[2] - box[0]), std::max(0.0f, box[3] - box[1]));
  }
  m_imagesByChecksum.emplace(checksum, name);
  return texture->Unlock() != 0;
}

void cAtlasMapGen::RemoveTexture(cTexture* texture) {
  if (texture == nullptr) return;
  for (auto it = m_rects.begin(); it != m_rects.end(); ++it) {
    if (*it->name != texture->GetName()) continue;
    DropFromBins(&*it);
    m_rects.erase(it);
    return;
  }
}

// A bin never keeps a rectangle that is gone.
void cAtlasMapGen::DropFromBins(const sPackRect* rect) {
  for (sPackBin& bin : m_bins) bin.rects.erase(std::remove(bin.rects.begin(), bin.rects.end(), rect), bin.rects.end());
}

bool cAtlasMapGen::Pack(bool allowTurning) {
  m_bins.clear();
  std::vector<sPackRect*> rects;
  rects.reserve(m_rects.size());
  for (sPackRect& rect : m_rects) rects.push_back(&rect);
  return PackRectangles(rects, kMaxSide, m_bins, allowTurning);
}

bool cAtlasMapGen::PackAndBuild(bool allowTurning, bool powerOfTwo, bool square, bool fixedSize, float fixedWidth,
                                float fixedHeight) {
  if (!Pack(allowTurning)) return false;
  Build(powerOfTwo, square, fixedSize, fixedWidth, fixedHeight);
  return true;
}

std::array<float, 2> cAtlasMapGen::GetBinSize(int32_t bin) const {
  if (bin < 0 || bin >= static_cast<int32_t>(m_bins.size())) return {0.0f, 0.0f};
  return {static_cast<float>(m_bins[bin].w), static_cast<float>(m_bins[bin].h)};
}

const sPackRect* cAtlasMapGen::FindPlaced(const std::string& name, int32_t* bin) const {
  for (size_t b = 0; b < m_bins.size(); ++b) {
    for (const sPackRect* rect : m_bins[b].rects) {
      if (*rect->name == name) {
        if (bin != nullptr) *bin = static_cast<int32_t>(b);
        return rect;
      }
    }
  }
  if (bin != nullptr) *bin = -1;
  return nullptr;
}

std::array<float, 4> cAtlasMapGen::GetPixelRect(const std::string& name, int32_t* bin) const {
  const sPackRect* rect = FindPlaced(name, bin);
  if (rect == nullptr) return {0.0f, 0.0f, 0.0f, 0.0f};
  // The last two come from the size alone, as the lightmap shaders take them.
  return {static_cast<float>(rect->x + m_border), static_cast<float>(rect->y + m_border),
          static_cast<float>(rect->w - m_border), static_cast<float>(rect->h - m_border)};
}

std::array<float, 4> cAtlasMapGen::GetUVRect(const std::string& name, int32_t* bin) const {
  int32_t index = -1;
  std::array<float, 4> rect = GetPixelRect(name, &index);
  if (bin != nullptr) *bin = index;
  if (index < 0) return rect;
  const std::array<float, 2> size = GetBinSize(index);
  const float w = size[0] > 0.0f ? size[0] : 1.0f;
  const float h = size[1] > 0.0f ? size[1] : 1.0f;
  rect[0] = std::clamp(rect[0] / w, 0.0f, 1.0f);
  rect[1] = std::clamp(rect[1] / h, 0.0f, 1.0f);
  rect[2] = std::clamp(rect[2] / w, 0.0f, 1.0f);
  rect[3] = std::clamp(rect[3] / h, 0.0f, 1.0f);
  return rect;
}

bool cAtlasMapGen::GetTrimBox(const std::string& name, std::array<float, 4>* box) const {
  auto found = m_trimBoxes.find(name);
  if (found == m_trimBoxes.end()) return false;
  *box = found->second;
  return true;
}

void cAtlasMapGen::Build(bool powerOfTwo, bool square, bool fixedSize, float fixedWidth, float fixedHeight) {
  cXKernel* kernel = GetKernel();
  cXD3D* device = kernel->m_d3d;
  cManRenderTarget* targets = kernel->m_manRenderTarget;
  cManSprite* sprites = kernel->m_manSprite;
  cManTexture* textures = kernel->m_manTexture;
  if (device == nullptr || targets == nullptr || sprites == nullptr || textures == nullptr) return;

  for (cRenderTarget* output : m_outputs) targets->ClearUp(output);
  m_outputs.clear();
  m_outputsByIndex.clear();
  cShader* bicubic = nullptr;
  if (fixedSize && kernel->m_manShader != nullptr) {
    bicubic = kernel->m_manShader->Search("bicubic");
    if (bicubic == nullptr) bicubic = kernel->m_manShader->GetShader("shader/", "bicubic", 1);
  }

  sprites->RaiseLayer();
  for (size_t b = 0; b < m_bins.size(); ++b) {
    sPackBin& bin = m_bins[b];
    int32_t outWidth = static_cast<int32_t>(fixedWidth);
    int32_t outHeight = static_cast<int32_t>(fixedHeight);
    if (!fixedSize) {
      outWidth = bin.w;
      outHeight = bin.h;
      if (powerOfTwo) {
        outWidth = PowerOfTwoSide(outWidth);
        outHeight = PowerOfTwoSide(outHeight);
      }
      if (square) outWidth = outHeight = std::max(outWidth, outHeight);
      bin.w = outWidth;
      bin.h = outHeight;
    }
    const std::string name = "cAtlasMapGen" + std::to_string(reinterpret_cast<uintptr_t>(this)) + std::to_string(b);
    cRenderTarget* target = targets->Add(name, outWidth, outHeight, TYPE_RT_COLOR_TEXTURE);
    m_outputsByIndex[static_cast<int32_t>(b)] = m_outputs.size();
    m_outputs.push_back(target);
    if (target == nullptr) continue;
    device->SetRenderTarget(target);
    device->Clear(3, 0.0f, 0.0f, 0.0f, 0.0f);

    const float bw = bin.w > 0 ? static_cast<float>(bin.w) : 1.0f;
    const float bh = bin.h > 0 ? static_cast<float>(bin.h) : 1.0f;
    for (const sPackRect* rect : bin.rects) {
      cTexture* texture = textures->Search(*rect->name);
      if (texture == nullptr) continue;
      float uv[4] = {0.0f, 0.0f, 1.0f, 1.0f};
      std::array<float, 4> box;
      if (GetTrimBox(*rect->name, &box) && texture->GetWidth() > 0 && texture->GetHeight() > 0) {
        uv[0] = box[0] / static_cast<float>(texture->GetWidth());
        uv[1] = box[1] / static_cast<float>(texture->GetHeight());
        uv[2] = box[2] / static_cast<float>(texture->GetWidth());
        uv[3] = box[3] / static_cast<float>(texture->GetHeight());
      }
      cSprite* sprite = sprites->AddQuadUV(
          static_cast<float>(rect->x + m_border) / bw, static_cast<float>(rect->y + m_border) / bh,
          static_cast<float>(rect->x + rect->w - m_border) / bw, static_cast<float>(rect->y + rect->h - m_border) / bh,
          uv[0], uv[1], uv[2], uv[3], 0xFFFFFFFFu, texture, 0, nullptr);
      if (sprite == nullptr) continue;
      if (fixedSize && bicubic != nullptr) {
        sprite->SetShader(bicubic);
        const float size[2] = {static_cast<float>(texture->GetWidth()), static_cast<float>(texture->GetHeight())};
        const float resize[2] = {static_cast<float>(outWidth) / bw, static_cast<float>(outHeight) / bh};
        if (cShaderVariable* variable = bicubic->findVariable("textureSize")) variable->setFloat2(size, 1);
        if (cShaderVariable* variable = bicubic->findVariable("textureResize")) variable->setFloat2(resize, 1);
      }
      if (rect->rotated) sprite->RotateLastQuadUV();
      sprite->SetBlendMode(5);
      if (fixedSize) sprites->Render(true, false);
    }
    if (!fixedSize) sprites->Render(true, false);
    device->RestorePreviousRenderTarget();
  }
  sprites->LowerLayer();
}

void cAtlasMapGen::Save(const std::string& baseName, float width, float height) {
  for (size_t i = 0; i < m_outputs.size(); ++i) {
    std::string name = baseName;
    if (i > 0) {
      char suffix[16];
      std::snprintf(suffix, sizeof(suffix), "_%02d", static_cast<int>(i));
      name += suffix;
    }
    {
      cFileMan file(name + ".xml", FILEMAN_SAVEFOLDER | FILEMAN_BINARY | FILEMAN_WRITE);
      if (file.IsOpen()) {
        std::string text;
        WriteXml(text, name, width, height, static_cast<int32_t>(i));
        file.Write(text.data(), static_cast<uint32_t>(text.size()));
      }
    }
    cTexture* texture = m_outputs[i] != nullptr ? m_outputs[i]->GetColorTexture() : nullptr;
    if (texture == nullptr) continue;
    if (texture->Lock(kLockRead) != nullptr) texture->Unlock();
    texture->Save("@", (name + ".tga").c_str());
  }
}

std::string cAtlasMapGen::WriteXml(std::string& out, const std::string& textureId, float width, float height,
                                   int32_t bin) const {
  cXMLWriter writer;
  if (bin >= 0 && bin < static_cast<int32_t>(m_bins.size())) {
    writer.SetAttributeInt("version", 4);
    writer.AddElement("texture");
    writer.SetAttribute("id", textureId);
    writer.SetAttributeInt("texWidth", m_bins[bin].w);
    writer.SetAttributeInt("texHeight", m_bins[bin].h);
    writer.SetAttributeFloat("width", width);
    writer.SetAttributeFloat("height", height);
    writer.AddElement("items");
    writer.Push();
    for (const sPackRect* rect : m_bins[bin].rects) {
      auto checksum = m_checksumByName.find(*rect->name);
      if (checksum == m_checksumByName.end()) {
        WriteItem(writer, *rect, *rect->name, *rect->name);
        continue;
      }
      auto [first, last] = m_imagesByChecksum.equal_range(checksum->second);
      for (auto it = first; it != last; ++it) WriteItem(writer, *rect, it->second, *rect->name);
    }
    writer.Pop();
  }
  out = writer.ToString();
  return out;
}

void cAtlasMapGen::WriteItem(cXMLWriter& writer, const sPackRect& rect, const std::string& itemName,
                             const std::string& sourceName) const {
  writer.AddElement("item");
  writer.SetAttribute("name", itemName);
  const int32_t width = rect.w - 2 * m_border;
  const int32_t height = rect.h - 2 * m_border;
  writer.SetAttributeInt("x", m_border + rect.x);
  writer.SetAttributeInt("y", m_border + rect.y);
  writer.SetAttributeInt("width", width);
  writer.SetAttributeInt("height", height);
  if (rect.rotated) writer.SetAttribute("rotate", "true");
  std::array<float, 4> box;
  cManTexture* textures = GetKernel()->m_manTexture;
  if (GetTrimBox(sourceName, &box) && textures != nullptr) {
    // A source without a registered texture is written without its trim.
    cTexture* source = textures->Search(sourceName);
    if (source != nullptr && (source->GetWidth() != width || source->GetHeight() != height)) {
      writer.SetAttributeFloat("deltaX", box[0]);
      writer.SetAttributeFloat("deltaY", box[1]);
      writer.SetAttributeInt("realWidth", source->GetWidth());
      writer.SetAttributeInt("realHeight", source->GetHeight());
    }
  }
  if (itemName != sourceName) writer.SetAttribute("parent", sourceName);
}

cTexture* cAtlasMapGen::GetOutputTexture(int32_t index) const {
  auto found = m_outputsByIndex.find(index);
  if (found == m_outputsByIndex.end() || m_outputs[found->second] == nullptr) return nullptr;
  return m_outputs[found->second]->GetColorTexture();
}

}  // namespace zqv
