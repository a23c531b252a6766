// How the model reader finds a texture atlas item by name. The 2D area's
// atlas manager answers (`cManAtlasMap::FindItem`, under its own lock) once
// it is registered here; until then nothing is found and model textures come
// from the texture manager alone.
#pragma once

#include <string>

namespace zqv {

struct sAtlasItem;

// The item of that name in any loaded atlas, or null.
using AtlasItemFinder = const sAtlasItem* (*)(const std::string& name);

AtlasItemFinder GetAtlasItemFinder();
void SetAtlasItemFinder(AtlasItemFinder finder);
// Through the registered finder; null without one.
const sAtlasItem* FindAtlasItem(const std::string& name);

}  // namespace zqv
