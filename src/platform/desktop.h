// The desktop's own services: opening links with the user's programs and
// choosing a file. Programs are started with an argument vector, never
// through a shell, and nothing waits for a person on a headless machine.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace zqv::platform {

// True when a graphical session is reachable (DISPLAY or WAYLAND_DISPLAY).
bool HasDisplay();

// Starts the opener with the target as its one argument: the program named
// by ZQV_URL_OPENER, else "xdg-open" (only with a display). Refuses an empty
// target and one beginning with '-', which the opener would read as an
// option. True when the program was started; it is not waited for.
bool OpenWithDesktop(const std::string& target);

// A file type of a file dialog: description and extension without the dot.
using FileType = std::pair<std::string, std::string>;

// Asks for a file to open or save. The answer set below (or the environment
// variable ZQV_FILEDIALOG_ANSWER) comes first; otherwise zenity when there
// is a display; otherwise nothing is chosen. Empty when nothing was chosen.
std::string ChooseFile(const std::vector<FileType>& types, bool open, const std::string& defaultExtension);
void SetFileDialogAnswer(const std::string& path);
void ClearFileDialogAnswer();

// The user's home: HOME, else the password database's entry of the user
// (never the current folder). Empty only when both are missing.
std::string HomeFolder();

// The user's Documents folder as the desktop names it: XDG_DOCUMENTS_DIR in
// the environment, else its line in "user-dirs.dirs" under XDG_CONFIG_HOME
// (default ~/.config), else ~/Documents when it exists, else the home.
// Without a trailing '/'.
std::string DocumentsFolder();

}  // namespace zqv::platform
