// Reading the table's animation file into a display: its settings, the
// animations with their frames (an atlas, else a 3D model of the display
// models' folder) and the idle page.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace tinyxml2 {
class XMLElement;
}

namespace zqv {

class cDMD;
class cDMDAnimation;
class cManTexture;
class cObjectEntry;

class cDMDAnimationFile {
 public:
  // Reads folder + table + "_animation.xml"; false when the file is missing
  // or does not parse.
  static bool Load(cDMD& display, const std::string& folder, const std::string& table);
  // One setting, an "animations" part, the "strings" part (the idle page).
  static void ReadSetting(cDMD& display, const tinyxml2::XMLElement* setting, cManTexture* textures);
  static void ReadAnimationPart(cDMD& display, const tinyxml2::XMLElement* part, cManTexture* textures);
  static void ReadStringsPart(cDMD& display, const tinyxml2::XMLElement* part);
  // One "animation" element with what it inherits; nested ones go to parent.
  // 0 when an attribute had a value of the wrong type (nothing is made).
  static int32_t XMLHandle(cDMD& display, const tinyxml2::XMLElement* element, int32_t nframe, int32_t fps,
                           const char* path, const char* stringFont, const char* stringColor, const char* scaleFont,
                           cDMDAnimation* parent);
  // A new animation with its frames: the atlas file from path, else the
  // model file (already loaded, else from the display models' folder, with
  // its batcher). nframe -1: as many as there are.
  static std::unique_ptr<cDMDAnimation> CreateAnimation(cDMD& display, const std::string& id, const std::string& path,
                                                        const std::string& file, int32_t nframe, int32_t fps);
  // A display model loaded for an animation: its property file, each mesh
  // drawn by the batcher in depth order, the batcher stored.
  static void PrepareModel(cDMD& display, cObjectEntry* model);
};

}  // namespace zqv
