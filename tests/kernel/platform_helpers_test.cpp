#include "kernel/platform_helpers.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "kernel/event_control.h"
#include "kernel/kernel.h"
#include "platform/desktop.h"
#include "platform/platform.h"
#include "support/recording_screen.h"

using namespace zqv;

namespace {

using Events = std::vector<std::string>;

// The kernel's screen controller with one screen that records broadcasts.
struct Screens {
  Events log;
  Screens() {
    GetKernel()->m_eventControl = new cXEventControl(GetKernel());
    GetKernel()->m_eventControl->AddEntry(new RecordingScreen("menu", &log));
  }
  ~Screens() {
    delete GetKernel()->m_eventControl;
    GetKernel()->m_eventControl = nullptr;
    platform::ClearMessageBoxAnswer();
    SetDialogPointerRelease(nullptr);
  }
};

int g_released = 0;

TEST(PlatformHelpers, TextInputAnswersTheDefaultName) {
  Screens screens;
  g_released = 0;
  SetDialogPointerRelease([] { ++g_released; });
  EXPECT_EQ(RequestTextInput("Name?", "name", "", 0, "OK", nullptr), 1);
  EXPECT_EQ(RequestTextInput("Name?", "name", "", 0, "OK", "cxScoreBoard::requestSubmit_"), 1);
  EXPECT_EQ(screens.log, (Events{"menu.msg:tolvin", "menu.msg:cxScoreBoard::requestSubmit_tolvin"}));
  EXPECT_EQ(g_released, 2) << "captured pointers are released first";
}

TEST(PlatformHelpers, MessageBoxAnswersAndMessages) {
  struct Case {
    platform::MessageBoxResult answer;
    const char* cancelLabel;
    const char* okMessage;
    const char* cancelMessage;
    int result;
    Events broadcast;
  };
  using R = platform::MessageBoxResult;
  const Case cases[] = {
      {R::Ok, nullptr, nullptr, nullptr, 1, {}},
      {R::Ok, "Cancel", nullptr, "CANCEL_MESSAGE", 1, {}},
      {R::Cancel, "Cancel", nullptr, "CANCEL_MESSAGE", 1, {"menu.msg:CANCEL_MESSAGE"}},
      {R::Cancel, "Cancel", "OK_MESSAGE", nullptr, 2, {}},
      {R::Ok, "Cancel", "OK_MESSAGE", "CANCEL_MESSAGE", 1, {"menu.msg:OK_MESSAGE"}},
      {R::Cancel, nullptr, "OK_MESSAGE", nullptr, 1, {"menu.msg:OK_MESSAGE"}},  // OK is the only button
  };
  for (const Case& c : cases) {
    Screens screens;
    platform::SetMessageBoxAnswer(c.answer);
    testing::internal::CaptureStderr();
    const int result = ShowMessageBox("Text", "Caption", "OK", c.cancelLabel, c.okMessage, c.cancelMessage);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(result, c.result) << (c.okMessage ? c.okMessage : "-") << "/"
                                << (c.cancelMessage ? c.cancelMessage : "-");
    EXPECT_EQ(screens.log, c.broadcast);
  }
}

TEST(PlatformHelpers, MailLinkPartsAreEncoded) {
  EXPECT_EQ(BuildMailLink("support@example.org", "Score & more", "Line 1\nLine 2?x=1#top"),
            "mailto:?to=support@example.org&subject=Score%20%26%20more&body=Line%201%0ALine%202%3Fx%3D1%23top");
  EXPECT_EQ(BuildMailLink("a@b.c&cc=evil@d.e", nullptr, nullptr), "mailto:?to=a@b.c%26cc%3Devil@d.e&subject=&body=");
  EXPECT_EQ(PercentEncode("\xC3\xA9-._~"), "%C3%A9-._~");
}

// A fresh folder with an opener script that writes its arguments, one a line.
struct FakeOpener {
  std::filesystem::path folder;
  std::filesystem::path out;
  FakeOpener() {
    char pattern[] = "/tmp/zqv_opener_XXXXXX";
    folder = mkdtemp(pattern);
    out = folder / "args.txt";
    const std::filesystem::path script = folder / "opener.sh";
    std::ofstream(script) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \""
                          << (folder / "tmp").string() << "\"\nmv \"" << (folder / "tmp").string() << "\" \""
                          << out.string() << "\"\n";
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    setenv("ZQV_URL_OPENER", script.c_str(), 1);
  }
  ~FakeOpener() {
    unsetenv("ZQV_URL_OPENER");
    std::filesystem::remove_all(folder);
  }
  std::string Arguments() {
    for (int i = 0; i < 500 && !std::filesystem::exists(out); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::ifstream in(out);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
};

TEST(PlatformHelpers, LinksReachTheOpenerAsOneArgumentWithoutAShell) {
  {
    FakeOpener opener;
    OpenURL("https://example.org/a b;$(touch pwned)`id`");
    EXPECT_EQ(opener.Arguments(), "https://example.org/a b;$(touch pwned)`id`\n");
    EXPECT_FALSE(std::filesystem::exists("pwned"));
  }
  {
    FakeOpener opener;
    OpenMailClient("me@example.org", "Hi & bye", "x\ny");
    EXPECT_EQ(opener.Arguments(), "mailto:?to=me@example.org&subject=Hi%20%26%20bye&body=x%0Ay\n");
  }
  {
    FakeOpener opener;
    OpenSocialPage("Brivanta Games");
    EXPECT_EQ(opener.Arguments(), "https://www.facebook.com/Brivanta%20Games\n");
  }
  FakeOpener opener;
  EXPECT_FALSE(platform::OpenWithDesktop("--help")) << "an option is not a link";
  EXPECT_FALSE(platform::OpenWithDesktop(""));
}

TEST(PlatformHelpers, FileDialogAnswers) {
  const std::vector<std::pair<std::string, std::string>> types = {{"Images", "png"}, {"Tables", "xml"}};
  EXPECT_EQ(ShowFileDialog({}, true, 0), "") << "no types: nothing shown";
  platform::SetFileDialogAnswer("/tmp/table.xml");
  EXPECT_EQ(ShowFileDialog(types, true, 7), "#/tmp/table.xml");
  platform::SetFileDialogAnswer("");
  EXPECT_EQ(ShowFileDialog(types, false, 0), "") << "cancelled";
  platform::ClearFileDialogAnswer();
}

}  // namespace
