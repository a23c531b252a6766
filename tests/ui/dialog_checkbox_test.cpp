// Checkboxes and radio panels: clicks fed through the mouse, their state
// messages and events, non-checkable boxes, links by name, the index
// rules and the start index of the dialog files.
#include "ui/controls/dialog_checkbox.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "ui/controls/dialog_image.h"
#include "ui/controls/dialog_radio_panel.h"
#include "ui/dialog_message.h"
#include "widget_fixture.h"

namespace zqv {
namespace {

const std::vector<std::string> kBoxEvents = {"onClick", "onValueChanged", "onUp", "onClickUp", "onLostFocus"};

// Notes the child events that reach it.
class cListeningWindow : public cDialog {
 public:
  cListeningWindow(const char* controlName, std::vector<std::string>* seen) : cDialog(controlName), m_seen(seen) {}
  void OnChildEvent(cDialogBase* child, const std::string& event, int32_t value) override {
    m_seen->push_back(std::string(GetName()) + " got " + (child != nullptr ? child->GetName() : "?") + "^" + event);
    cDialog::OnChildEvent(child, event, value);
  }

 private:
  std::vector<std::string>* m_seen;
};

class DialogCheckbox : public WidgetFixture {
 protected:
  void SetUp() override {
    WidgetFixture::SetUp();
    MakeTexture("on", 64, 64);
    MakeTexture("off", 64, 64);
  }
  // A box showing "on"/"off" at (x, y), 64 pixels square.
  cDialogCheckbox* AddBox(cDialogBase* parent, const char* name, float x, float y) {
    auto* box = AddTo<cDialogCheckbox>(parent, name);
    box->SetDimension(x, y, 1.0f, 1.0f);
    box->GetCheckImage()->SetTexture("on");
    box->GetNotCheckImage()->SetTexture("off");
    box->SetChecked(false, false, false);
    NoteEvents(box, kBoxEvents);
    return box;
  }
  void Settle() {
    Frame();
    TakeNotes();
    TakeMessages();
  }
};

TEST_F(DialogCheckbox, AClickTogglesAndReports) {
  cDialogCheckbox* box = AddBox(m_root, "box", 0.2f, 0.2f);
  EXPECT_EQ(box->GetChild(0), box->GetImage()) << "image, notCheck, check, label";
  EXPECT_EQ(box->GetChild(1), box->GetNotCheckImage());
  EXPECT_EQ(box->GetChild(3), box->GetLabel());
  Settle();
  Click(0.21f, 0.21f);
  EXPECT_TRUE(box->IsChecked());
  EXPECT_EQ(box->GetCurrentImage(), box->GetCheckImage());
  EXPECT_FALSE(box->GetNotCheckImage()->IsVisible());
  EXPECT_EQ(TakeNotes(), (Lines{"box.onClick", "box.onValueChanged", "box.onUp", "box.onClickUp"}));
  Lines messages = TakeMessages();
  ASSERT_EQ(messages, (Lines{"DIALOG 2 root box 1 2"}));
  cDialogMessage parsed(messages[0].c_str());
  EXPECT_EQ(parsed.typeId, 2);
  EXPECT_EQ(parsed.extra, 1);
  EXPECT_EQ(parsed.value, 2);

  box->SetOverlay(true);
  box->SetChecked(true, false, false);
  EXPECT_TRUE(box->GetNotCheckImage()->IsVisible()) << "overlay keeps the unchecked picture under it";
  Click(0.21f, 0.21f);
  EXPECT_FALSE(box->IsChecked());
  EXPECT_EQ(TakeMessages(), (Lines{"DIALOG 2 root box 0 2"}));
}

TEST_F(DialogCheckbox, UpWithoutDownAndForcedUnchangedStates) {
  cDialogCheckbox* box = AddBox(m_root, "box", 0.2f, 0.2f);
  Settle();
  EXPECT_TRUE(box->SetProperty("up", nullptr, DIALOG_PROPERTY_NONE));
  Frame();
  EXPECT_FALSE(box->IsChecked()) << "no down before: nothing toggles";
  EXPECT_EQ(TakeNotes(), (Lines{"box.onUp", "box.onClickUp"}));

  box->SetChecked(false, true, true);
  Frame();
  EXPECT_EQ(TakeNotes(), (Lines{"box.onValueChanged"})) << "forced";
  EXPECT_TRUE(TakeMessages().empty()) << "but no change to report";

  box->SetChecked(true, false, false);
  Frame();
  EXPECT_TRUE(TakeNotes().empty()) << "a quiet change";
  float one = 0.0f;
  EXPECT_TRUE(box->SetProperty("checked", &one, DIALOG_PROPERTY_NUMBER));
  EXPECT_FALSE(box->IsChecked());
  float colour[4] = {1, 2, 3, 4};
  EXPECT_TRUE(box->SetProperty("labelColor", colour, DIALOG_PROPERTY_VECTOR));
  EXPECT_TRUE(box->SetProperty("labelColor", "#102030", DIALOG_PROPERTY_TEXT));
  EXPECT_EQ(box->GetLabel()->GetColor().g, 32.0f);
  EXPECT_FALSE(box->SetProperty("checked", "1", DIALOG_PROPERTY_TEXT));
}

TEST_F(DialogCheckbox, NotCheckableIgnoresThePointerButPassesEventsOn) {
  Lines seen;
  auto* window = new cListeningWindow("window", &seen);
  m_root->AddChild(window, true);
  auto* panel = AddTo<cDialogRadioPanel>(m_root, "panel");
  cDialogCheckbox* box = AddBox(window, "box", 0.2f, 0.2f);
  box->SetLink(panel);
  panel->AddLinkedEntry(box);
  box->SetCheckable(false);
  EXPECT_TRUE(box->IsDisabled());
  Settle();
  seen.clear();
  Click(0.21f, 0.21f);
  EXPECT_FALSE(box->IsChecked());
  EXPECT_TRUE(TakeNotes().empty());
  EXPECT_TRUE(seen.empty()) << "its pictures take no pointer";
  ASSERT_FALSE(Quads().empty());
  EXPECT_EQ(Quads().front().colour, 0xFF7F7F7Fu) << "drawn like a disabled control";

  box->SetProperty("down", nullptr, DIALOG_PROPERTY_NONE);
  box->SetProperty("up", nullptr, DIALOG_PROPERTY_NONE);
  EXPECT_EQ(seen, (Lines{"window got box^down", "window got box^up"}));
  Frame();
  EXPECT_EQ(TakeNotes(), Lines{}) << "no events of its own";
  EXPECT_EQ(panel->GetIndex(), 0) << "the panel heard it and kept its index";

  panel->SetDisabled(true);
  box->SetCheckable(true);
  EXPECT_TRUE(box->IsDisabled()) << "a disabled panel disables its linked box";
}

TEST_F(DialogCheckbox, RadioPanelIndexRules) {
  auto* panel = AddTo<cDialogRadioPanel>(m_root, "panel");
  panel->SetIndex(5, false, false);
  EXPECT_EQ(panel->GetIndex(), 0) << "no entries";
  std::vector<cDialogCheckbox*> boxes;
  for (int32_t i = 0; i < 4; ++i) boxes.push_back(AddBox(panel, ("b" + std::to_string(i)).c_str(), 0.1f * i, 0.5f));
  struct Case {
    int32_t asked;
    int32_t selected;
  };
  for (const Case& c : {Case{-3, 0}, Case{99, 3}, Case{2, 2}}) {
    panel->SetIndex(c.asked, false, false);
    EXPECT_EQ(panel->GetIndex(), c.selected) << c.asked;
    for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(boxes[i]->IsChecked(), i == c.selected) << c.asked << " entry " << i;
  }
  EXPECT_EQ(panel->GetValue(), 2.0f);
  EXPECT_EQ(panel->GetEntry(4), nullptr);
  EXPECT_EQ(panel->GetEntry(-1), nullptr);

  // Content that is no checkbox is passed over, not used as one.
  AddTo<cDialog>(panel, "plain");
  panel->SetIndex(4, false, false);
  EXPECT_EQ(panel->GetIndex(), 4);
  for (cDialogCheckbox* box : boxes) EXPECT_FALSE(box->IsChecked());

  float index = 1.0f;
  EXPECT_TRUE(panel->SetProperty("index", &index, DIALOG_PROPERTY_NUMBER));
  EXPECT_EQ(TakeMessages(), Lines{}) << "messages go out with the frame";
  Frame();
  EXPECT_EQ(TakeMessages(), (Lines{"DIALOG 2 panel b1 1 2", "DIALOG 5 root panel 1 1"}));
  float off = 0.0f;
  EXPECT_TRUE(panel->SetProperty("checkable", &off, DIALOG_PROPERTY_NUMBER));
  for (cDialogCheckbox* box : boxes) EXPECT_FALSE(box->IsCheckable());
  EXPECT_FALSE(panel->SetProperty("index", "1", DIALOG_PROPERTY_TEXT));
}

TEST_F(DialogCheckbox, ClickingTheSelectedEntryKeepsItUnlessAlwaysClick) {
  auto* panel = AddTo<cDialogRadioPanel>(m_root, "panel");
  NoteEvents(panel, {"onValueChanged"});
  cDialogCheckbox* b0 = AddBox(panel, "b0", 0.1f, 0.5f);
  cDialogCheckbox* b1 = AddBox(panel, "b1", 0.3f, 0.5f);
  panel->SetIndex(1, false, true);
  Settle();

  Click(0.31f, 0.51f);
  EXPECT_TRUE(b1->IsChecked());
  EXPECT_FALSE(b0->IsChecked());
  EXPECT_EQ(TakeMessages(), (Lines{"DIALOG 2 panel b1 0 2", "DIALOG 2 panel b1 1 2"}))
      << "the box unchecks itself and the panel checks it again";
  Lines notes = TakeNotes();
  EXPECT_EQ(std::count(notes.begin(), notes.end(), "panel.onValueChanged"), 0);

  panel->SetAlwaysClick(true);
  Click(0.31f, 0.51f);
  EXPECT_EQ(TakeMessages(), (Lines{"DIALOG 2 panel b1 0 2", "DIALOG 2 panel b1 1 2", "DIALOG 5 root panel 1 1"}));
  notes = TakeNotes();
  EXPECT_EQ(std::count(notes.begin(), notes.end(), "panel.onValueChanged"), 1);

  Click(0.11f, 0.51f);
  EXPECT_EQ(panel->GetIndex(), 0);
  EXPECT_TRUE(b0->IsChecked());
  EXPECT_FALSE(b1->IsChecked());
}

TEST_F(DialogCheckbox, LinksComeFirstInLinkOrderAndUnlinkOnEitherSidesEnd) {
  auto* panel = AddTo<cDialogRadioPanel>(m_root, "panel");
  cDialogCheckbox* own = AddBox(panel, "own", 0.1f, 0.1f);
  cDialogCheckbox* later = AddBox(m_root, "later", 0.3f, 0.1f);
  cDialogCheckbox* first = AddBox(m_root, "first", 0.5f, 0.1f);
  first->SetLinkName("panel");
  Frame();
  later->SetLinkName("panel");
  Frame();
  EXPECT_EQ(panel->GetEntryCount(), 3);
  EXPECT_EQ(panel->GetEntry(0), first);
  EXPECT_EQ(panel->GetEntry(1), later);
  EXPECT_EQ(panel->GetEntry(2), own);
  EXPECT_FALSE(first->IsChecked()) << "the panel had entries when it joined";

  m_root->RemoveChild(later);
  delete later;
  EXPECT_EQ(panel->GetEntryCount(), 2) << "a destroyed box leaves the panel";
  m_root->RemoveChild(panel);
  delete panel;
  EXPECT_EQ(first->GetLinkTarget(), nullptr) << "a destroyed panel leaves its boxes";
  Frame();
  EXPECT_EQ(first->GetLinkTarget(), nullptr);
}

TEST_F(DialogCheckbox, StartIndexFromTheDialogFile) {
  // "index" 7 on three children: entry 2, the start index kept as written.
  auto* panel = AddTo<cDialogRadioPanel>(m_root, "panel");
  for (int32_t i = 0; i < 3; ++i) AddBox(panel, ("c" + std::to_string(i)).c_str(), 0.1f * i, 0.1f);
  panel->SetStartIndex(7);
  panel->SetIndex(7, false, true);
  EXPECT_EQ(panel->GetIndex(), 2);
  EXPECT_EQ(panel->GetStartIndex(), 7);

  // A panel before its linked boxes, "index" 2: its own task clamps to the
  // empty list, each linking box selects the start index again.
  auto* early = AddTo<cDialogRadioPanel>(m_root, "early");
  early->SetStartIndex(2);
  early->SetIndex(2, false, true);
  EXPECT_EQ(early->GetIndex(), 0);
  std::vector<cDialogCheckbox*> boxes;
  for (int32_t i = 0; i < 3; ++i) {
    cDialogCheckbox* box = AddBox(m_root, ("l" + std::to_string(i)).c_str(), 0.1f * i, 0.5f);
    box->SetChecked(early->GetEntryCount() == 0, true, true);
    early->AddLinkedEntry(box);
    box->SetLink(early);
    early->SetIndex(early->GetStartIndex(), true, false);
    boxes.push_back(box);
  }
  EXPECT_EQ(early->GetIndex(), 2);
  EXPECT_FALSE(boxes[0]->IsChecked());
  EXPECT_TRUE(boxes[2]->IsChecked());
  EXPECT_EQ(boxes[1]->GetLinkName(), "early");
}

}  // namespace
}  // namespace zqv
