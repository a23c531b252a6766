// The file system's start-up: folders, the content packages (or the archive
// index that stands in for them) and the mounts of "engine_config.xml".
#pragma once

#include <string>

namespace zqv {

// Runs once, from the kernel's start-up, after the log exists and before any
// other component.
void InitFileSystem();
// Enters the archive's entries into the archive index, each under the mount
// point followed directly by its name ("" mounts at the root). False when
// the archive could not be mounted whole (see cFileMan_Zip::ScanArchive).
bool MountArchive(const std::string& archivePath, const std::string& mountPoint);
// Why the last InitFileSystem left the game without its content: a content
// package that is missing, empty or damaged, or an "engine_config.xml" that
// does not read. Empty when the start-up found both. Logged at FATAL too.
const std::string& GetFileSystemStartFailure();

}  // namespace zqv
