// Texture atlases: one texture holding many named images, described by an
// XML file (the format the atlas generator writes), and the manager that
// loads each atlas once by name and finds items across all of them.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

#include "gfx/resource_manager.h"
#include "model/atlas_item.h"

namespace tinyxml2 {
class XMLElement;
}  // namespace tinyxml2

namespace zqv {

class cTexture;
class cManTexture;
enum TEXTURE_MEM_TYPE : int32_t;

class cAtlasMap : public cManagerEx<TEXTURE_MEM_TYPE, cAtlasMap> {
 public:
  explicit cAtlasMap(int32_t kind);
  // Hands the texture to the texture manager's clean-up.
  ~cAtlasMap() override;

  // Reads folder + name + ".xml"; the caller judges success by the item
  // count. An item without "x" or "y" ends the reading, one without
  // "width", "height" or "name" is skipped.
  void Load(const std::string& folder, const std::string& name);
  // Null for a null or unknown name. Items stay put while the atlas lives.
  sAtlasItem* FindItem(const char* name);
  int32_t GetItemCount() const { return static_cast<int32_t>(m_items.size()); }

  cTexture* GetTexture() const { return m_texture; }
  // The pixel space the item coordinates are given in.
  float GetTexWidth() const { return m_texWidth; }
  float GetTexHeight() const { return m_texHeight; }
  // The texture element's "width" and "height" (1024 x 768 by default).
  float GetWidth() const { return m_width; }
  float GetHeight() const { return m_height; }

 private:
  // Load's steps: the texture element, and one item (false when its
  // position is broken and the reading ends).
  void ReadTexture(const tinyxml2::XMLElement* child, const std::string& folder, cManTexture* textures);
  bool ReadItem(const tinyxml2::XMLElement* entry, int32_t version, bool linearFilterFix);

  float m_texWidth = 0.0f;
  float m_texHeight = 0.0f;
  float m_width = 0.0f;
  float m_height = 0.0f;
  cTexture* m_texture = nullptr;
  std::unordered_map<std::string, sAtlasItem> m_items;
};

class cManAtlasMap : public cManagerThreadSafe<cAtlasMap> {
 public:
  cManAtlasMap();
  ~cManAtlasMap() override;

  // The registered atlas of that name (whatever its folder), or one loaded
  // from folder + name + ".xml" and registered as a static entry; null (and
  // "Failed %s") when the description yields no item.
  cAtlasMap* Load(const std::string& folder, const std::string& name, int32_t value);
  // The first item of that name in any registered atlas.
  sAtlasItem* FindItem(const std::string& name);
};

}  // namespace zqv
