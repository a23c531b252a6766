#include "ui/dialog_message.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "dialog_fixture.h"
#include "fs/language.h"
#include "kernel/event_control.h"
#include "kernel/variable.h"
#include "support/log_capture.h"
#include "support/recording_screen.h"
#include "ui/controls/dialog_text.h"
#include "ui/dialog_events.h"
#include "ui/dialog_frame.h"
#include "ui/dialog_registry.h"

namespace zqv {
namespace {

class cMessageButton : public cDialogProxy<cMessageButton, DIALOG_TYPE_BUTTON> {
 public:
  using cDialogProxy::cDialogProxy;
};

struct sParseCase {
  const char* text;
  int32_t typeId;
  const char* parent;
  const char* control;
  int32_t extra;
  int32_t value;
  float fValue;
  const char* item;
};

TEST(DialogMessageParse, EveryVariant) {
  const sParseCase cases[] = {
      {"DIALOG 2 options sound 1 2", 2, "options", "sound", 1, 2, -1.0f, ""},
      {"DIALOG 3 options volume 0.500000 2", 3, "options", "volume", -1, 2, 0.5f, ""},
      {"DIALOG 14 menu list 3 2", 14, "menu", "list", -1, 0, -1.0f, ""},
      {"DIALOG 1 menu label 2", 1, "menu", "label", -1, 2, -1.0f, ""},
      {"DIALOG 4 menu play 5", 4, "menu", "play", -1, 5, -1.0f, ""},
      {"DIALOG 5 menu panel 3 1", 5, "menu", "panel", 3, 1, -1.0f, ""},
      {"DIALOG 7 menu roller 4 1||Item four", 7, "menu", "roller", 4, 1, -1.0f, "Item four"},
      {"DIALOG 9 menu hits 2 1", 9, "menu", "hits", 2, 1, -1.0f, ""},
      {"DIALOG 21 form name", 21, "form", "name", -1, 0, -1.0f, ""},
      {"DIALOG 2 form box x 2", 2, "form", "box", -1, 2, -1.0f, ""},
      {"DIALOGX 2 menu play 1", 0, "", "", -1, 0, -1.0f, ""},
      {"DIALOG5 menu play 1", 5, "", "", -1, 0, -1.0f, ""},
      {"hello", 0, "", "", -1, 0, -1.0f, ""},
      {nullptr, 0, "", "", -1, 0, -1.0f, ""},
  };
  for (const sParseCase& c : cases) {
    cDialogMessage message(c.text);
    const char* what = c.text != nullptr ? c.text : "(null)";
    EXPECT_EQ(message.typeId, c.typeId) << what;
    EXPECT_EQ(message.parentName, c.parent) << what;
    EXPECT_EQ(message.GetControlName(), c.control) << what;
    EXPECT_EQ(message.extra, c.extra) << what;
    EXPECT_EQ(message.value, c.value) << what;
    EXPECT_FLOAT_EQ(message.fValue, c.fValue) << what;
    EXPECT_EQ(message.itemText, c.item) << what;
  }
}

class DialogMessages : public DialogFixture {
 protected:
  void SetUp() override {
    DialogFixture::SetUp();
    m_kernel->m_eventControl = new cXEventControl(m_kernel);
    auto* screen = new RecordingScreen("menu", &m_log);
    m_kernel->m_eventControl->AddEntry(screen);
    m_kernel->m_eventControl->SetNextEntry(screen);
    for (int i = 0; i < 3; ++i) m_kernel->m_eventControl->Update();
    m_log.clear();
  }
  void TearDown() override {
    delete m_kernel->m_eventControl;
    m_kernel->m_eventControl = nullptr;
    DialogFixture::TearDown();
  }
  std::vector<std::string> m_log;
};

TEST_F(DialogMessages, WritersByTypeAndKind) {
  cDialog* root = MakeRoot("menu");
  cDialogBase* label = AddTo<cDialogText>(root, "label");
  cDialogBase* button = AddTo<cMessageButton>(root, "play");
  cDialogBase* window = AddTo(root, "window");
  label->messageHook(label, 2);
  for (int32_t kind : {0, 2, 3, 4}) button->messageHook(button, kind);
  button->messageHook(button, 1);
  window->messageHook(window, 1);
  EXPECT_EQ(DialogMessageQueue(), (std::deque<std::string>{"DIALOG 1 menu label 2", "DIALOG 4 menu play 1"}));
}

// A text control that reports from its per-frame step.
class cReportingText : public cDialogText {
 public:
  cReportingText(const char* controlName, std::vector<std::string>* log) : cDialogText(controlName), m_log(log) {}
  int32_t Update(float) override {
    m_log->push_back("core pass");
    messageHook(this, 3);
    return 0;
  }

 private:
  std::vector<std::string>* m_log;
};

TEST_F(DialogMessages, QueuedMessagesReachTheScreensInOrderBeforeAndAfterTheInput) {
  cDialog* root = MakeRoot("menu");
  cDialogBase* label = AddTo<cDialogText>(root, "label");
  cDialogBase* button = AddTo<cMessageButton>(root, "play");
  root->AddChild(new cReportingText("reporter", &m_log), true);
  label->messageHook(label, 2);
  button->messageHook(button, 5);
  root->UpdateFrame(0.016f);
  EXPECT_EQ(m_log, (std::vector<std::string>{"menu.msg:DIALOG 1 menu label 2", "menu.msg:DIALOG 4 menu play 5",
                                             "core pass", "menu.msg:DIALOG 1 menu reporter 3"}));
  EXPECT_TRUE(DialogMessageQueue().empty());
}

// A screen whose handler asks another thread for the dialog lock and waits
// for the answer, as a handler that takes the device lock meets the frame.
class cLockAskingScreen : public RecordingScreen {
 public:
  using RecordingScreen::RecordingScreen;
  int OnMessage(const char* text) override {
    auto asked = std::make_shared<std::promise<void>>();
    std::future<void> answer = asked->get_future();
    askers.emplace_back([asked] {
      cXScopedLock guard(GetDialogLock());
      asked->set_value();
    });
    // A lock held by the flush keeps the answer until the flush has ended;
    // after one answer stayed away the rest are not waited for.
    if (answered == static_cast<int>(askers.size()) - 1 &&
        answer.wait_for(std::chrono::seconds(30)) == std::future_status::ready)
      ++answered;
    return RecordingScreen::OnMessage(text);
  }
  std::vector<std::thread> askers;
  int answered = 0;
};

TEST_F(DialogMessages, ScreensHearTheQueuedMessagesWithoutTheDialogLockHeld) {
  auto* screen = new cLockAskingScreen("asking", &m_log);
  m_kernel->m_eventControl->AddEntry(screen);
  cDialog* root = MakeRoot("menu");
  cDialogBase* button = AddTo<cMessageButton>(root, "play");
  button->messageHook(button, 1);
  button->messageHook(button, 5);
  FlushControlMessages();
  for (std::thread& asker : screen->askers) asker.join();
  EXPECT_EQ(screen->answered, 2);
  EXPECT_TRUE(DialogMessageQueue().empty());
}

TEST_F(DialogMessages, SeparatedRootsAreOnlyFlushed) {
  cDialog* shared = MakeRoot("shared");
  cDialog* separated = MakeRoot("separated");
  separated->SetSeparated(true);
  cDialogBase* sharedChild = AddTo(shared, "a");
  cDialogBase* separatedChild = AddTo(separated, "b");
  int flushes = 0;
  separated->flushHook = [&] { ++flushes; };
  UpdateAllDialogs(0.016f);
  EXPECT_EQ(sharedChild->flags, 0u);
  EXPECT_NE(separatedChild->flags, 0u) << "no layout for a separated root";
  EXPECT_EQ(flushes, 2);
}

TEST_F(DialogMessages, AMessageTooLongIsRefused) {
  LogCapture log;
  cDialog* root = MakeRoot("menu");
  std::string longName(240, 'n');
  cDialogBase* label = AddTo<cDialogText>(root, longName.c_str());
  label->messageHook(label, 1);  // 10 + 4 + 1 + 240 + 2 = 257 characters
  EXPECT_TRUE(DialogMessageQueue().empty());
  EXPECT_EQ(LogCapture::Count(log.Take(), "Control message too long, not sent [" + longName + "]"), 1u);
  std::string fits(237, 'n');
  cDialogBase* other = AddTo<cDialogText>(root, fits.c_str());
  other->messageHook(other, 1);
  EXPECT_EQ(DialogMessageQueue().size(), 1u) << "255 characters fit";
}

using DialogTextControl = DialogFixture;

TEST_F(DialogTextControl, TextIdLiteralTextAndExpansion) {
  GetCurrentLanguage()->SetText("TXT_PLAY", "Play ${level}");
  m_kernel->m_variableTable->Get("level")->SetInt(3);
  cDialogText label("label");
  label.SetText(u"literal");
  label.SetTextID("TXT_PLAY");
  EXPECT_TRUE(label.GetControlCommand()) << "text commands are on in a new label";
  label.SetControlCommand(false);
  EXPECT_EQ(label.GetDisplayText(), u"Play ${level}") << "the id wins";
  label.SetControlCommand(true);
  EXPECT_EQ(label.GetText(), u"Play 3");
  label.SetText(u"^!${level} stays");
  EXPECT_TRUE(label.GetTextID().empty());
  EXPECT_EQ(label.GetDisplayText(), u"^!${level} stays");
  label.SetTextID("TXT_MISSING");
  EXPECT_EQ(label.GetDisplayText(), u"");
  label.SetTextUtf8("Gr\xC3\xBC\xC3\x9F${level}");
  EXPECT_EQ(label.GetDisplayText(), u"Gr\u00FC\u00DF3");

  cDialog window("window");
  window.SetTextUtf8("ignored");  // not a text control: nothing happens
}

}  // namespace
}  // namespace zqv
