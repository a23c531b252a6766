// The game's few platform services: a text reply, message boxes, web, social
// and mail links, and file dialogs. Answers come back as return values or as
// text messages broadcast to every screen.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace zqv {

// The UI's release of every pointer a control has captured; the UI sets it.
void SetDialogPointerRelease(void (*release)());

// No input is shown here: broadcasts the reply prefix followed by the default
// name "tolvin" ("tolvin" alone without a prefix).
int RequestTextInput(const char* prompt, const char* fieldName, const char* initialText, int32_t number,
                     const char* confirmLabel, const char* replyPrefix);

// Shows a box (OK, or OK and Cancel when a Cancel label is given) and
// broadcasts the OK or the Cancel message by the answer. Returns 1 when a
// message was broadcast, else the button (1 OK, 2 Cancel).
int ShowMessageBox(const char* text, const char* caption, const char* okLabel, const char* cancelLabel,
                   const char* okMessage, const char* cancelMessage);

void OpenURL(const char* address);
void OpenSocialPage(const char* name);
void OpenMailClient(const char* recipient, const char* subject, const char* body);

// "#" followed by the chosen path, or empty when nothing was chosen.
std::string ShowFileDialog(const std::vector<std::pair<std::string, std::string>>& types, bool open,
                           uint32_t defaultIndex);

// Building blocks of the links, open to tests.
// "mailto:?to=...&subject=...&body=..." with each part percent-encoded.
std::string BuildMailLink(const char* recipient, const char* subject, const char* body);
// Percent-encodes every byte but letters, digits, "-._~" and "@".
std::string PercentEncode(const std::string& text);

}  // namespace zqv
