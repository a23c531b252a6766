#include "kernel/platform_helpers.h"

#include <algorithm>
#include <atomic>

#include "kernel/debug.h"
#include "kernel/event_control.h"
#include "kernel/kernel.h"
#include "platform/desktop.h"
#include "platform/platform.h"
#include "platform/store_client.h"

namespace zqv {

namespace {

std::atomic<void (*)()> g_releasePointers{nullptr};

const char* const kSocialPagePrefix = "https://www.facebook.com/";
const size_t kSocialPageLimit = 256;  // the address with its terminating zero

void ReleaseDialogPointers() {
  if (auto release = g_releasePointers.load()) release();
}

void Broadcast(const std::string& text) {
  cXEventControl* screens = GetKernel()->m_eventControl;
  if (screens != nullptr) screens->Broadcast(text.c_str());
}

}  // namespace

void SetDialogPointerRelease(void (*release)()) { g_releasePointers = release; }

int RequestTextInput(const char*, const char*, const char*, int32_t, const char*, const char* replyPrefix) {
  ReleaseDialogPointers();
  Broadcast(std::string(replyPrefix != nullptr ? replyPrefix : "") + "tolvin");
  return 1;
}

int ShowMessageBox(const char* text, const char* caption, const char*, const char* cancelLabel, const char* okMessage,
                   const char* cancelMessage) {
  ReleaseDialogPointers();
  const auto buttons = cancelLabel != nullptr ? platform::MessageBoxButtons::OkCancel : platform::MessageBoxButtons::Ok;
  const platform::MessageBoxResult answer = platform::ShowMessageBox(
      text != nullptr ? text : "", caption != nullptr ? caption : "", buttons, platform::MessageBoxResult::Ok);
  const bool ok = answer == platform::MessageBoxResult::Ok;
  const char* message = ok ? okMessage : cancelMessage;
  if (message != nullptr) {
    Broadcast(message);
    return 1;
  }
  return ok ? 1 : 2;
}

void OpenURL(const char* address) {
  if (address == nullptr) return;
  if (platform::store::IsOverlayEnabled()) {
    platform::store::ActivateOverlayWebPage(address);
    return;
  }
  if (!platform::OpenWithDesktop(address)) XLog(LOG_WARNING, "OpenURL", "Not opened [%s]", address);
}

void OpenSocialPage(const char* name) {
  if (name == nullptr) return;
  const std::string address = kSocialPagePrefix + PercentEncode(name);
  if (address.size() + 1 > kSocialPageLimit) {
    XLog(LOG_WARNING, "OpenSocialPage", "Address too long [%s]", name);
    return;
  }
  OpenURL(address.c_str());
}

void OpenMailClient(const char* recipient, const char* subject, const char* body) {
  OpenURL(BuildMailLink(recipient, subject, body).c_str());
}

std::string PercentEncode(const std::string& text) {
  static const char* const hex = "0123456789ABCDEF";
  std::string encoded;
  for (unsigned char c : text) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                       c == '.' || c == '_' || c == '~' || c == '@';
    if (plain) {
      encoded += static_cast<char>(c);
    } else {
      encoded += '%';
      encoded += hex[c >> 4];
      encoded += hex[c & 0xF];
    }
  }
  return encoded;
}

// Each part is encoded, so a subject or body holding '&', '?', '#' or a line
// break cannot add fields of its own to the link.
std::string BuildMailLink(const char* recipient, const char* subject, const char* body) {
  return "mailto:?to=" + PercentEncode(recipient != nullptr ? recipient : "") +
         "&subject=" + PercentEncode(subject != nullptr ? subject : "") +
         "&body=" + PercentEncode(body != nullptr ? body : "");
}

std::string ShowFileDialog(const std::vector<std::pair<std::string, std::string>>& types, bool open,
                           uint32_t defaultIndex) {
  if (types.empty()) return {};
  const size_t index = std::min<size_t>(defaultIndex, types.size() - 1);
  const std::string path = platform::ChooseFile(types, open, types[index].second);
  if (path.empty()) return {};
  return "#" + path;
}

}  // namespace zqv
