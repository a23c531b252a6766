#include "fs/file_system.h"

#include <sys/stat.h>
#include <tinyxml2.h>

#include <memory>
#include <vector>

#include "fs/archive.h"
#include "fs/file_man.h"
#include "fs/xml_helpers.h"
#include "kernel/debug.h"
#include "kernel/kernel.h"

namespace zqv {

namespace filesystem_detail {

constexpr const char* kIndexFileName = "disk.ask";

bool EndsWith(const std::string& text, const std::string& ending) {
  return text.size() >= ending.size() && text.compare(text.size() - ending.size(), ending.size(), ending) == 0;
}

const char* AttributeOrEmpty(const tinyxml2::XMLElement* element, const char* name) {
  const char* value = element->Attribute(name);
  return value != nullptr ? value : "";
}

std::string& StartFailure() {
  // process-wide, as the folders: the file layer's one start-up.
  static std::string failure;
  return failure;
}

// The first reason is kept; every one is logged where the default log
// shows it.
void NoteStartFailure(const std::string& reason) {
  XLog(LOG_FATAL, "cFileMan", "%s", reason.c_str());
  if (StartFailure().empty()) StartFailure() = reason;
}

// Mounts every child of every "mounts" element of the first "filesystem".
void MountConfiguredArchives() {
  std::unique_ptr<tinyxml2::XMLDocument> config(loadXMLDoc("engine_config.xml", nullptr, false));
  if (!config) {
    NoteStartFailure("Cannot read engine_config.xml from the content packages");
    return;
  }
  const tinyxml2::XMLElement* root = config->RootElement();
  const tinyxml2::XMLElement* filesystem = root != nullptr ? root->FirstChildElement("filesystem") : nullptr;
  if (filesystem == nullptr) return;
  for (const tinyxml2::XMLElement* mounts = filesystem->FirstChildElement("mounts"); mounts != nullptr;
       mounts = mounts->NextSiblingElement("mounts")) {
    for (const tinyxml2::XMLElement* mount = mounts->FirstChildElement(); mount != nullptr;
         mount = mount->NextSiblingElement()) {
      // Without an "id" there is nothing to mount.
      if (mount->Attribute("id") == nullptr) continue;
      MountArchive(mount->Attribute("id"), AttributeOrEmpty(mount, "mount"));
    }
  }
}

}  // namespace filesystem_detail

bool MountArchive(const std::string& archivePath, const std::string& mountPoint) {
  bool found = false;
  {
    cFileMan test(archivePath, FILEMAN_QUIET | FILEMAN_BINARY | FILEMAN_READ);
    found = test.IsOpen();
  }
  if (!found && GetKernel()->GetDebug() != nullptr) {
    XLog(LOG_TRACE, "cFileMan", "Not found[%s]", archivePath.c_str());
  }
  return cFileMan_Zip::ScanArchive(archivePath, mountPoint);
}

const std::string& GetFileSystemStartFailure() { return filesystem_detail::StartFailure(); }

void InitFileSystem() {
  // Disk paths without "@" or "#" are taken from the working folder.
  GetBaseFolder().clear();
  GetSaveFolder() = DefaultSaveFolder();
  // Only the last level is made; an existing folder is left as it is.
  mkdir(GetSaveFolder().c_str(), 0755);
  SetArchiveOpener(&cFileMan_Zip::Open);
  filesystem_detail::StartFailure().clear();

  std::vector<std::string> folders;
  std::vector<std::string> files;
  cFileMan::ListFolder("Content/", folders, files);
  // The index file lies in "Content/" itself: it is not a package, and it
  // must not count as one, or it could never be read.
  std::erase(files, std::string(filesystem_detail::kIndexFileName));
  if (!files.empty()) {
    bool mounted = false;
    for (const std::string& file : files) {
      std::string path = "Content/" + file;
      if (!filesystem_detail::EndsWith(path, ".ask")) continue;
      if (MountArchive(path, "")) {
        mounted = true;
      } else {
        filesystem_detail::NoteStartFailure("Content package " + path + " is empty, cut short or damaged");
      }
    }
    if (!mounted) filesystem_detail::NoteStartFailure("No content package in Content/");
  } else if (!ReadArchiveIndex(std::string("~Content/") + filesystem_detail::kIndexFileName)) {
    filesystem_detail::NoteStartFailure("No content package in Content/ and no archive index");
  }

  filesystem_detail::MountConfiguredArchives();

  if (GetKernel()->GetDebug() != nullptr) {
    XLog(LOG_INFO, "cFileMan", "mediadir: %s", GetMediaDir().c_str());
    XLog(LOG_INFO, "cFileMan", "media_directory: %s", GetBaseFolder().c_str());
    XLog(LOG_INFO, "cFileMan", "save_directory: %s", GetSaveFolder().c_str());
  }
}

}  // namespace zqv
