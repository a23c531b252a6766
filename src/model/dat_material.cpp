#include "model/dat_material.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "gfx/texture.h"
#include "gfx/texture_manager.h"
#include "gfx/vertex_buffer.h"
#include "kernel/debug.h"
#include "model/atlas_item.h"
#include "model/atlas_lookup.h"
#include "model/buffer_lock.h"
#include "model/dat_bytes.h"
#include "model/dat_object.h"
#include "model/mesh.h"
#include "model/object_entry.h"

namespace zqv {

namespace {

constexpr char kMaterialMagic[] = "AHMF0001";
constexpr size_t kMaterialMagicSize = 8;

}  // namespace

cDatMaterial::cDatMaterial() { XLog(LOG_TRACE, "cDatMaterial", "Init cDatMaterial"); }

cDatMaterial::~cDatMaterial() {
  std::unique_ptr<cDatMaterial> rest = std::move(next);
  while (rest != nullptr) rest = std::move(rest->next);
}

cDatMaterial* cDatMaterial::Find(const char* text) {
  if (text == nullptr) return nullptr;
  for (cDatMaterial* record = this; record != nullptr; record = record->next.get()) {
    if (record->name != nullptr && std::strcmp(record->name.get(), text) == 0) return record;
  }
  return nullptr;
}

void cDatMaterial::SetName(const std::string& text) {
  name = std::make_unique<char[]>(text.size() + 1);
  std::memcpy(name.get(), text.data(), text.size());
  name[text.size()] = '\0';
}

std::string CutExtension(const std::string& text) {
  const size_t dot = text.rfind('.');
  return dot == std::string::npos ? text : text.substr(0, dot);
}

void DeriveTextureNames(const std::string& fileName, std::string* diffuse, std::string* normal) {
  *diffuse = fileName;
  normal->clear();
  if (diffuse->empty()) return;
  *diffuse = CutExtension(*diffuse);
  const size_t marker = diffuse->rfind("_diffuse");
  if (marker != std::string::npos) *normal = diffuse->substr(0, marker) + "_normal";
}

int32_t cDATObject::ReadMaterials(const std::string& folder, const std::string& name, int32_t /*dynamic*/) {
  const std::string path = folder + name + ".mat";
  cFileCursor file(path);
  if (!file.IsOpen()) return 1;  // the model simply has no materials
  std::string magic;
  file.Text(std::min(file.Left(), kMaterialMagicSize), &magic);
  if (magic.size() < kMaterialMagicSize || std::memcmp(magic.data(), kMaterialMagic, kMaterialMagicSize) != 0) {
    XLog(LOG_ERROR, "gfxDatObject", "Invalid Material File [%s]",
         TextUpToZero(reinterpret_cast<const uint8_t*>(magic.data()), magic.size()).c_str());
    return 0;
  }

  cDatMaterial* last = m_materials.get();
  while (last != nullptr && last->next != nullptr) last = last->next.get();
  auto cutShort = [&path]() {
    XLog(LOG_ERROR, "gfxDatObject", "Material file cut short [%s]", path.c_str());
    return 0;
  };
  std::string text;
  // Up to four bytes after the last record are ignored.
  while (file.Left() > 4) {
    uint32_t nameLength = 0;
    uint32_t textureLength = 0;
    file.UInt(&nameLength);
    auto record = std::make_unique<cDatMaterial>();
    cDatMaterial* added = record.get();
    if (last != nullptr) {
      last->next = std::move(record);
    } else {
      m_materials = std::move(record);
    }
    last = added;

    if (nameLength != 0) {
      if (!file.Text(nameLength, &text)) return cutShort();
      added->name = std::make_unique<char[]>(text.size() + 1);
      std::memcpy(added->name.get(), text.data(), text.size());
      added->name[text.size()] = '\0';
    }
    if (!file.UInt(&textureLength)) return cutShort();
    if (textureLength != 0) {
      if (!file.Text(textureLength, &text)) return cutShort();
      DeriveTextureNames(TextUpToZero(reinterpret_cast<const uint8_t*>(text.data()), text.size()),
                         &added->textureNames[0], &added->textureNames[1]);
    }
    // Named records lose one more suffix (so "brick.old.tga" gives "brick").
    if (nameLength != 0) {
      for (std::string& texture : added->textureNames) {
        if (!texture.empty()) texture = CutExtension(texture);
      }
    }
  }
  if (file.Failed()) return cutShort();
  return 1;
}

int32_t cDATObject::WriteMaterials(const std::string& folder, const std::string& name, int32_t /*unused*/) {
  m_materials = std::make_unique<cDatMaterial>();
  cDatMaterial* last = m_materials.get();
  bool headFilled = false;
  for (cMesh* mesh = m_target->GetFirstMesh(); mesh != nullptr; mesh = mesh->Next) {
    cTexture* texture = mesh->GetTexture(0);
    if (texture == nullptr) continue;
    const std::string& textureName = texture->GetName();
    if (m_materials->Find(textureName.c_str()) != nullptr) continue;
    cDatMaterial* record = last;
    if (headFilled) {
      last->next = std::make_unique<cDatMaterial>();
      last = record = last->next.get();
    }
    headFilled = true;
    record->SetName(textureName);
    for (int32_t slot = 0; slot < cDatMaterial::kSlots; ++slot) {
      record->textureNames[slot] = textureName + ".tga";
      record->cachedTextures[slot] = texture;
    }
  }

  cByteWriter out;
  out.Text(kMaterialMagic);
  for (cDatMaterial* record = m_materials.get(); record != nullptr; record = record->next.get()) {
    out.SizedText(record->GetName());
    out.SizedText(record->textureNames[0].empty() ? nullptr : record->textureNames[0].c_str());
  }
  const std::string path = folder + name + ".mat";
  bool opened = false;
  if (!WriteWholeFile(path, out.Bytes(), &opened)) {
    XLog(LOG_ERROR, "cDATObject", opened ? "Write failed [%s]" : "Cannot open [%s] for writing", path.c_str());
    return 0;
  }
  return 1;
}

void cDATObject::BindMaterial(cMesh* mesh, bool hasMaterial, const std::string& materialName, int32_t vertexCount,
                              int32_t texCoordCount, const std::string& folder) {
  for (uint32_t slot = 0; slot < sMeshRenderState::kTextureSlots; ++slot) mesh->SetTexture(slot, nullptr);
  if (!hasMaterial || m_materials == nullptr) return;
  cDatMaterial* material = m_materials->Find(materialName.c_str());
  if (material == nullptr) return;

  for (int32_t slot = 0; slot < cDatMaterial::kSlots; ++slot) {
    const std::string& textureName = material->textureNames[slot];
    if (material->cachedTextures[slot] != nullptr) {
      mesh->SetTexture(slot, material->cachedTextures[slot]);
      continue;
    }
    if (textureName.empty()) {
      mesh->SetTexture(slot, nullptr);
      continue;
    }
    // Atlas items are looked up (and the coordinates moved) for every mesh:
    // each mesh has its own coordinates.
    if (slot == 0) {
      if (const sAtlasItem* item = FindAtlasItem(textureName)) {
        if (texCoordCount == vertexCount && vertexCount > 0) {
          cLockedElements<GFXVertexBuffer> vertices(mesh->VertexBuffer, BUFFER_LOCK_WRITE);
          if (vertices) {
            const float width = item->uRight - item->uLeft;
            const float height = item->vBottom - item->vTop;
            for (int32_t i = 0; i < vertexCount; ++i) {
              vertices[i].u = item->uLeft + vertices[i].u * width;
              vertices[i].v = item->vTop + vertices[i].v * height;
            }
          }
        }
        mesh->SetTexture(0, item->texture);
        continue;
      }
    }
    cTexture* texture = m_textureManager != nullptr ? m_textureManager->Get(folder, textureName, 0, 0, false) : nullptr;
    material->cachedTextures[slot] = texture;
    if (texture == nullptr) {
      XLog(LOG_ERROR, "cDATObject", "Assign failed [%s][%s][%s]", mesh->Name.c_str(), material->GetName(),
           textureName.c_str());
    }
    mesh->SetTexture(slot, texture);
  }
}

}  // namespace zqv
