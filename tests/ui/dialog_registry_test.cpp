#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialog_fixture.h"
#include "support/log_capture.h"

namespace zqv {
namespace {

using DialogTree = DialogFixture;

class cTestCheckbox : public cDialogProxy<cTestCheckbox, DIALOG_TYPE_CHECKBOX> {
 public:
  using cDialogProxy::cDialogProxy;
};

std::vector<std::string> ChildNames(const cDialogBase* control) {
  std::vector<std::string> names;
  for (const cDialogBase* child : control->GetChildren()) names.push_back(child->GetName());
  return names;
}

TEST_F(DialogTree, ChildrenSortedByLayerKeepTheirOrderOfAddition) {
  cDialog* root = MakeRoot();
  const std::pair<const char*, int> added[] = {{"a2", 2}, {"b0", 0}, {"c1", 1}, {"d0", 0}, {"e2", 2}};
  for (const auto& [name, layer] : added) {
    cDialog* child = new cDialog(name);
    child->SetLayer(layer);
    root->AddChild(child, true);
  }
  EXPECT_EQ(ChildNames(root), (std::vector<std::string>{"b0", "d0", "c1", "a2", "e2"}));

  root->FindChild("c1")->SetLayer(0);
  EXPECT_EQ(ChildNames(root), (std::vector<std::string>{"b0", "d0", "c1", "a2", "e2"})) << "SetLayer does not sort";
  root->SortChildren();
  EXPECT_EQ(ChildNames(root), (std::vector<std::string>{"b0", "d0", "c1", "a2", "e2"}));
  root->FindChild("b0")->SetLayer(2);
  root->SortChildren();
  EXPECT_EQ(ChildNames(root), (std::vector<std::string>{"d0", "c1", "b0", "a2", "e2"})) << "stable: b0 stays before a2";

  EXPECT_EQ(root->GetChild(-1), nullptr);
  EXPECT_EQ(root->GetChild(5), nullptr);
  EXPECT_EQ(root->GetFirstChild()->GetName(), std::string("d0"));
  EXPECT_EQ(root->GetLastChild()->GetName(), std::string("e2"));
  EXPECT_EQ(root->FindChild("nope"), nullptr);
}

TEST_F(DialogTree, DuplicateNameMovesTheEntryToTheNewerControlAndKeepsItWhenTheOlderGoes) {
  LogCapture log;
  cDialog* first = MakeRoot("first");
  cDialog* second = MakeRoot("second");
  cDialogBase* older = AddTo(first, "dup");
  AddTo(older, "olderChild");
  cDialogBase* newer = AddTo(second, "dup");
  EXPECT_EQ(DialogRegistry().at("dup"), newer);

  delete first;
  EXPECT_EQ(FindDialog("dup"), newer) << "the older parent's destructor must not erase the newer entry";
  EXPECT_EQ(DialogRegistry().count("olderChild"), 0u);
  EXPECT_EQ(DialogRegistry().count("first"), 0u) << "roots are never registered";

  // The same when the older control is taken out of its tree.
  cDialogBase* third = AddTo(second, "dup");
  second->RemoveChild(newer);
  EXPECT_EQ(FindDialog("dup"), third);
  EXPECT_EQ(newer->GetParent(), nullptr);
  delete newer;

  std::string text = log.Take();
  EXPECT_EQ(LogCapture::Count(text, cXDebug::BuildLine(LOG_FATAL, "cDialogBase", "FIX ME! [dup]")), 2u);
}

TEST_F(DialogTree, FindDialogPaths) {
  cDialog* root = MakeRoot();
  cDialogBase* panel = AddTo(root, "panel");
  cDialogBase* group = AddTo(panel, "group", false);
  cDialogBase* leaf = AddTo(group, "leaf", false);
  AddTo(root, "other");

  LogCapture log(LOG_TRACE);
  struct sCase {
    const char* path;
    cDialogBase* expected;
  };
  const sCase cases[] = {
      {"panel", panel},         {"panel|leaf", leaf},    {"panel|group|leaf", panel},
      {"|panel|", panel},       {"||panel||leaf", leaf}, {"panel|nosuch", nullptr},
      {"panel|panel", panel},   {"|", nullptr},          {"", nullptr},
      {"||", nullptr},          {nullptr, nullptr},      {"leaf", nullptr},
      {"nosuch|leaf", nullptr},
  };
  for (const sCase& c : cases) EXPECT_EQ(FindDialog(c.path), c.expected) << (c.path ? c.path : "(null)");

  std::string text = log.Take();
  EXPECT_EQ(LogCapture::Count(text, "Search failed ["), 2u) << text;
  EXPECT_EQ(LogCapture::Count(text, cXDebug::BuildLine(LOG_WARNING, "cDialogBase", "Search failed [leaf]")), 1u);
  EXPECT_EQ(LogCapture::Count(text, cXDebug::BuildLine(LOG_WARNING, "cDialogBase", "Search failed [nosuch|leaf]")), 1u);
}

TEST_F(DialogTree, TypedFindersAnswerOnlyForTheirType) {
  cDialog* root = MakeRoot();
  AddTo<cTestCheckbox>(root, "box");
  AddTo(root, "window");
  EXPECT_NE(FindDialogCheckbox("box"), nullptr);
  EXPECT_EQ(FindDialogButton("box"), nullptr);
  EXPECT_EQ(FindDialogSlider("box"), nullptr);
  EXPECT_NE(FindDialogWindow("window"), nullptr);
  EXPECT_EQ(FindDialogText("window"), nullptr);
  EXPECT_EQ(FindDialogImage("missing"), nullptr);
  EXPECT_EQ(FindDialogOfType("box", DIALOG_TYPE_CHECKBOX), FindDialog("box"));
}

TEST_F(DialogTree, AnUnsearchableSubtreeIsNotSearched) {
  cDialog* root = MakeRoot();
  cDialogBase* panel = AddTo(root, "panel");
  cDialogBase* hidden = AddTo(panel, "hidden", false);
  AddTo(hidden, "inner", false);
  hidden->SetSearchable(false);
  EXPECT_EQ(hidden->FindByName("hidden"), nullptr);
  EXPECT_EQ(panel->FindByName("inner"), nullptr);
  EXPECT_EQ(FindDialog("panel|inner"), nullptr);
  EXPECT_EQ(panel->FindByName(nullptr), nullptr);
  hidden->SetSearchable(true);
  EXPECT_NE(FindDialog("panel|inner"), nullptr);
}

TEST_F(DialogTree, DeletingARootErasesEveryDescendantNameAndLeavesTheTopLevelList) {
  cDialog* root = MakeRoot();
  cDialogBase* a = AddTo(root, "a");
  AddTo(AddTo(a, "b"), "c");
  AddTo(root, "d");
  EXPECT_EQ(DialogRegistry().size(), 4u);
  delete root;
  EXPECT_TRUE(DialogRegistry().empty());
  EXPECT_TRUE(TopLevelDialogs().empty());
}

TEST_F(DialogTree, RenamingMovesTheRegistryEntry) {
  cDialog* root = MakeRoot();
  cDialogBase* child = AddTo(root, "before");
  child->SetName("after");
  EXPECT_EQ(DialogRegistry().count("before"), 0u);
  EXPECT_EQ(FindDialog("after"), child);
  child->SetName(nullptr);
  EXPECT_TRUE(DialogRegistry().empty());
  EXPECT_EQ(child->GetName(), nullptr);

  cDialog loose("loose");
  loose.SetName("renamed");
  EXPECT_TRUE(DialogRegistry().empty()) << "a control without a parent changes only its text";

  root->RemoveChild(nullptr);
  root->RemoveChild(&loose);
  EXPECT_EQ(root->GetChildCount(), 1);
}

class cCountingDialog : public cDialog {
 public:
  using cDialog::cDialog;
  bool LoadResources() override {
    ++loads;
    return false;
  }
  int loads = 0;
};

TEST_F(DialogTree, ReloadingResourcesVisitsEveryControlAndRenewsPixelSizes) {
  cDialog* first = MakeRoot("first");
  MakeRoot("second");
  cCountingDialog* child = AddTo<cCountingDialog>(first, "child");
  cCountingDialog* grandchild = AddTo<cCountingDialog>(child, "grandchild");
  child->SetTextureDimension("picture", 1.0f);
  EXPECT_FALSE(child->HasPixelSize()) << "no picture loaded yet";

  m_kernel->m_manTexture->Create("picture", 1, 64, 32, MANAGER_STATIC);
  EXPECT_EQ(ReloadAllDialogResources(), 2);
  EXPECT_EQ(child->loads, 1);
  EXPECT_EQ(grandchild->loads, 1);
  EXPECT_FLOAT_EQ(child->GetPixelSettings().width, 64.0f);
  EXPECT_FLOAT_EQ(child->GetPixelSettings().height, 32.0f);
}

TEST_F(DialogTree, TheKernelShutdownDeletesTheRemainingRoots) {
  MakeRoot("a");
  AddTo(MakeRoot("b"), "child");
  sKernelHooks saved = m_kernel->Hooks();
  InstallDialogKernelHooks(m_kernel);
  ASSERT_NE(m_kernel->Hooks().deleteTopDialogs, nullptr);
  m_kernel->Hooks().deleteTopDialogs();
  EXPECT_TRUE(TopLevelDialogs().empty());
  EXPECT_TRUE(DialogRegistry().empty());
  m_kernel->Hooks() = saved;
}

}  // namespace
}  // namespace zqv
