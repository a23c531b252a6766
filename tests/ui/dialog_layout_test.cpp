#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "dialog_fixture.h"
#include "support/log_capture.h"
#include "ui/dialog_script.h"
#include "ui/dialog_values.h"

namespace zqv {
namespace {

using DialogLayout = DialogFixture;

// Counts the layout calls each control receives, in order.
class cLoggingDialog : public cDialog {
 public:
  cLoggingDialog(const char* controlName, std::vector<std::string>* record) : cDialog(controlName), m_record(record) {}
  void UpdateLayout() override { m_record->push_back(GetName()); }

 private:
  std::vector<std::string>* m_record;
};

TEST_F(DialogLayout, ARootTakesItsDimensionAtOnce) {
  cDialog* root = MakeRoot();
  root->SetDimension(0.1f, 0.1f, 0.9f, 0.9f);
  ExpectRect(root->GetBaseRect(), {0.1f, 0.1f, 0.9f, 0.9f}, "root");
}

// One control under a root of (0.5, 0.5, 1, 1) or the full screen, on a view
// of the given size.
struct sPlacementCase {
  const char* what;
  int32_t viewWidth, viewHeight;
  sDialogRect parentDimension;
  sDialogRect dimension;
  const char* picture;  // texture name, "screenSize" or null
  float scale;
  uint32_t align;
  sDialogRect expected;
};

TEST_F(DialogLayout, PlacementOfOneControl) {
  m_kernel->m_manTexture->Create("picture", 1, 256, 128, MANAGER_STATIC);
  const float sixth = 1.0f / 6.0f;
  const sPlacementCase cases[] = {
      {"relative rectangle",
       1024,
       768,
       {0.5f, 0.5f, 1, 1},
       {0.1f, 0.2f, 0.3f, 0.4f},
       nullptr,
       1,
       5,
       {0.6f, 0.7f, 0.8f, 0.9f}},
      {"picture, left top",
       1024,
       768,
       {0, 0, 1, 1},
       {0.1f, 0.2f, 1, 1},
       "picture",
       1,
       5,
       {0.1f, 0.2f, 0.35f, 0.2f + sixth}},
      {"picture, right bottom",
       1024,
       768,
       {0, 0, 1, 1},
       {0.5f, 0.5f, 1, 1},
       "picture",
       1,
       0xA,
       {0.25f, 0.5f - sixth, 0.5f, 0.5f}},
      {"picture, centred",
       1024,
       768,
       {0, 0, 1, 1},
       {0.5f, 0.5f, 1, 1},
       "picture",
       2,
       0x30,
       {0.25f, 0.5f - sixth, 0.75f, 0.5f + sixth}},
      {"picture under an offset parent",
       1024,
       768,
       {0.5f, 0.5f, 1, 1},
       {0, 0, 1, 1},
       "picture",
       1,
       5,
       {0.5f, 0.5f, 0.75f, 0.5f + sixth}},
      {"portrait view, ratio 1",
       768,
       1024,
       {0, 0, 1, 1},
       {0, 0, 1, 1},
       "picture",
       1,
       5,
       {0.0f, 0.0f, 256.0f / 768.0f, 0.125f}},
      {"wide view, ratio 1", 2048, 768, {0, 0, 1, 1}, {0, 0, 1, 1}, "picture", 1, 5, {0.0f, 0.0f, 0.125f, sixth}},
      {"double view, ratio 2", 2048, 1536, {0, 0, 1, 1}, {0, 0, 1, 1}, "picture", 1, 5, {0.0f, 0.0f, 0.25f, sixth}},
      {"ratio from the width",
       2048,
       768,
       {0, 0, 1, 1},
       {0, 0, 1, 1},
       "picture",
       1,
       0x85,
       {0.0f, 0.0f, 0.25f, 2.0f * sixth}},
      {"ratio from the height",
       2048,
       1536,
       {0, 0, 1, 1},
       {0, 0, 1, 1},
       "picture",
       1,
       0x105,
       {0.0f, 0.0f, 0.25f, sixth}},
      {"screen size", 1024, 768, {0, 0, 1, 1}, {0.1f, 0.1f, 1, 1}, "screenSize", 0.5f, 5, {0.1f, 0.1f, 0.6f, 0.6f}},
      {"screen size on a wide view", 2048, 768, {0, 0, 1, 1}, {0, 0, 1, 1}, "screenSize", 1, 5, {0, 0, 1, 1}},
      {"unknown picture", 1024, 768, {0, 0, 1, 1}, {0.1f, 0.2f, 0.3f, 0.4f}, "missing", 1, 5, {0.1f, 0.2f, 0.3f, 0.4f}},
      {"no alignment keeps the placement",
       1024,
       768,
       {0, 0, 1, 1},
       {0.1f, 0.2f, 1, 1},
       "picture",
       1,
       0,
       {0.0f, 0.0f, 0.0f, 0.0f}},
  };
  for (const sPlacementCase& c : cases) {
    SetViewSize(c.viewWidth, c.viewHeight);
    cDialog* root = MakeRoot();
    root->SetDimension(c.parentDimension);
    cDialogBase* control = AddTo(root, "control");
    control->SetAlign(c.align);
    control->SetScale(c.scale);
    control->SetDimension(c.dimension);
    if (c.picture != nullptr) control->SetTextureDimension(c.picture, 1.0f);
    if (c.align == 0) control->baseRect = sDialogRect{};
    RunDialogLayoutPass(root);
    ExpectRect(control->GetBaseRect(), c.expected, c.what);
    EXPECT_EQ(control->flags, 0u) << c.what;
    delete root;
  }
}

TEST_F(DialogLayout, RatioScale) {
  cDialog control("control");
  const sDialogPoint reference{1024.0f, 768.0f};
  struct sCase {
    int32_t width, height;
    uint32_t align;
    float expected;
  };
  const sCase cases[] = {
      {1024, 768, 5, 1.0f},           {768, 1024, 5, 1.0f},    {2048, 768, 5, 1.0f},     {2048, 1536, 5, 2.0f},
      {512, 768, 5, 512.0f / 768.0f}, {2048, 768, 0x80, 2.0f}, {2048, 768, 0x100, 1.0f}, {1024, 1024, 5, 1.0f},
  };
  for (const sCase& c : cases) {
    SetViewSize(c.width, c.height);
    control.align = c.align;
    EXPECT_FLOAT_EQ(control.GetRatioScale(reference), c.expected) << c.width << "x" << c.height << " " << c.align;
  }
}

TEST_F(DialogLayout, PixelSizedAncestorsMeasureTheirChildren) {
  m_kernel->m_manTexture->Create("panel", 1, 512, 384, MANAGER_STATIC);
  cDialog* root = MakeRoot();
  cDialogBase* panel = AddTo(root, "panel");
  panel->SetTextureDimension("panel", 1.0f);
  cDialogBase* half = AddTo(panel, "half");
  half->SetDimension(0.5f, 0.5f, 1.0f, 1.0f);
  cDialogBase* sized = AddTo(panel, "sized");
  sized->SetPixelSize(256.0f, 96.0f);
  cDialogBase* screen = AddTo(panel, "screen");
  screen->SetTextureDimension("screenSize", 1.0f);
  cDialogBase* inner = AddTo(half, "inner");
  inner->SetDimension(0.5f, 0.0f, 1.0f, 0.5f);

  EXPECT_EQ(half->FindSizedAncestor(), panel);
  EXPECT_EQ(panel->FindSizedAncestor(), nullptr);
  EXPECT_EQ(inner->FindSizedAncestor(), panel);
  RunDialogLayoutPass(root);
  ExpectRect(panel->GetBaseRect(), {0.0f, 0.0f, 0.5f, 0.5f}, "panel");
  ExpectRect(half->GetBaseRect(), {0.25f, 0.25f, 0.5f, 0.5f}, "fractions of the panel");
  ExpectRect(sized->GetBaseRect(), {0.0f, 0.0f, 0.25f, 0.125f}, "pixels of the panel");
  ExpectRect(screen->GetBaseRect(), {0.0f, 0.0f, 0.5f, 0.5f}, "screen size inside a panel is the panel");
  ExpectRect(inner->GetBaseRect(), {0.5f, 0.25f, 0.75f, 0.5f}, "measured by the panel, from its own parent");
  sPixelDimension resolved = screen->GetPixelDimension();
  EXPECT_FLOAT_EQ(resolved.width, 512.0f);
  EXPECT_FLOAT_EQ(resolved.height, 384.0f);
  sPixelDimension stored = screen->GetPixelSettings();
  EXPECT_FLOAT_EQ(stored.width, -1.0f);
}

TEST_F(DialogLayout, AnAnchorLaterInTheTreeIsWaitedFor) {
  std::vector<std::string> record;
  cDialog* root = MakeRoot();
  auto* follower = new cLoggingDialog("follower", &record);
  root->AddChild(follower, true);
  follower->SetAnchor("target", 1.0f, 0.0f);
  auto* target = new cLoggingDialog("target", &record);
  target->SetLayer(1);
  root->AddChild(target, true);
  target->SetDimension(0.2f, 0.3f, 0.6f, 0.7f);

  RunDialogLayoutPass(root);
  EXPECT_EQ(record, (std::vector<std::string>{"target", "target", "follower", "follower"}))
      << "the follower is laid out only after its anchor";
  ExpectRect(follower->GetBaseRect(), {0.6f, 0.3f, 1.0f, 1.0f}, "placed at the anchor's top right");
  EXPECT_EQ(follower->GetAnchors().Anchor(), target);
  EXPECT_EQ(target->GetAnchors().AnchoredDependents(), (std::vector<cDialogBase*>{follower}));
  EXPECT_TRUE(DeferredLayoutQueue().empty());

  // Moving the anchor moves the follower in the same pass.
  record.clear();
  target->SetDimension(0.1f, 0.1f, 0.2f, 0.2f);
  RunDialogLayoutPass(root);
  ExpectRect(follower->GetBaseRect(), {0.2f, 0.1f, 1.0f, 1.0f}, "follows its anchor");

  // A hidden anchor is passed by the side the follower is aligned to.
  target->SetVisible(false, false);
  target->SetDimension(0.4f, 0.5f, 0.6f, 0.7f);
  RunDialogLayoutPass(root);
  ExpectRect(follower->GetBaseRect(), {0.4f, 0.5f, 1.0f, 1.0f}, "left and top of a hidden anchor");

  follower->SetAnchor("", 0.0f, 0.0f);
  RunDialogLayoutPass(root);
  EXPECT_EQ(follower->GetAnchors().Anchor(), nullptr);
  EXPECT_TRUE(target->GetAnchors().AnchoredDependents().empty());
}

TEST_F(DialogLayout, AnAnchorSizeStretchesTheControlToAPointOfAnother) {
  cDialog* root = MakeRoot();
  cDialogBase* box = AddTo(root, "box");
  box->SetDimension(0.2f, 0.3f, 0.6f, 0.7f);
  cDialogBase* cover = AddTo(root, "cover");
  cover->SetAnchor("box", 0.0f, 0.0f);
  cover->SetAnchorSize("box", 1.0f, 1.0f);
  RunDialogLayoutPass(root);
  EXPECT_NEAR(cover->GetPixelSettings().width, 0.4f * 1024.0f, 1e-3f);
  EXPECT_NEAR(cover->GetPixelSettings().height, 0.4f * 768.0f, 1e-3f);
  ExpectRect(cover->GetBaseRect(), {0.2f, 0.3f, 0.6f, 0.7f}, "covers the box");
  EXPECT_EQ(box->GetAnchors().SizeDependents(), (std::vector<cDialogBase*>{cover}));
}

TEST_F(DialogLayout, AnUnknownAnchorIsReportedAtEveryLayout) {
  LogCapture log;
  cDialog* root = MakeRoot();
  cDialogBase* lost = AddTo(root, "lost");
  lost->SetDimension(0.1f, 0.1f, 0.2f, 0.2f);
  lost->SetAnchor("nowhere", 0.5f, 0.5f);
  RunDialogLayoutPass(root);
  lost->MarkDirty();
  RunDialogLayoutPass(root);
  ExpectRect(lost->GetBaseRect(), {0.1f, 0.1f, 0.2f, 0.2f}, "placed without its anchor");
  EXPECT_EQ(LogCapture::Count(log.Take(), "Search failed [nowhere]"), 2u);
}

TEST_F(DialogLayout, AnchorsWaitingOnEachOtherDoNotHangTheFrame) {
  LogCapture log;
  cDialog* root = MakeRoot();
  cDialogBase* a = AddTo(root, "a");
  cDialogBase* b = AddTo(root, "b");
  a->SetAnchor("b", 0.0f, 0.0f);
  b->SetAnchor("a", 0.0f, 0.0f);
  RunDialogLayoutPass(root);
  EXPECT_TRUE(DeferredLayoutQueue().empty());
  EXPECT_EQ(LogCapture::Count(log.Take(), "Anchors wait on each other"), 1u);
  RunDialogLayoutPass(root);  // nothing left waiting
}

TEST_F(DialogLayout, ClipRectangles) {
  cDialog* root = MakeRoot();
  root->SetClip(sDialogRect{0.0f, 0.0f, 0.5f, 1.0f});
  cDialogBase* outside = AddTo(root, "outside");
  outside->SetClip(sDialogRect{0.6f, 0.2f, 0.9f, 0.8f});
  sDialogRect collapsed = outside->GetClipRect();
  EXPECT_FLOAT_EQ(collapsed.left, 0.5f);
  EXPECT_FLOAT_EQ(collapsed.right, 0.5f) << "zero width at the parent's right clip edge";
  EXPECT_FLOAT_EQ(collapsed.top, collapsed.bottom);

  root->SetDimension(0.5f, 0.5f, 1.0f, 1.0f);
  root->SetClip(sDialogRect{0.0f, 0.0f, 1.0f, 1.0f});
  cDialogBase* relative = AddTo(root, "relative");
  relative->SetClipMode(1);
  relative->SetClip(sDialogRect{0.0f, 0.5f, 0.5f, 2.0f});
  ExpectRect(relative->GetClipRect(), {0.5f, 0.75f, 0.75f, 1.0f}, "relative to the parent's base rectangle");
  ExpectRect(root->GetClipRect(), {0.0f, 0.0f, 1.0f, 1.0f}, "a root's clip is its own");
}

TEST_F(DialogLayout, TheExtentGrowsWithVisibleChildren) {
  cDialog* root = MakeRoot();
  cDialogBase* panel = AddTo(root, "panel");
  panel->SetDimension(0.4f, 0.4f, 0.6f, 0.6f);
  cDialogBase* wide = AddTo(panel, "wide");
  wide->SetDimension(-0.2f, 0.0f, 0.4f, 0.1f);
  cDialogBase* hidden = AddTo(panel, "hidden");
  hidden->SetDimension(0.0f, 0.5f, 0.1f, 0.6f);
  hidden->SetVisible(false, false);
  cDialogBase* marker = AddTo(panel, "selectKey");
  marker->SetDimension(-0.4f, -0.4f, 0.6f, 0.6f);
  panel->selectKey.SetHighlight(marker);
  RunDialogLayoutPass(root);
  ExpectRect(panel->GetRect(false), {0.2f, 0.4f, 0.8f, 0.6f}, "grown by the wide child only");
  root->SetClip(sDialogRect{0.3f, 0.0f, 0.7f, 1.0f});
  ExpectRect(panel->GetRect(true), {0.3f, 0.4f, 0.7f, 0.6f}, "clipped");
}

TEST_F(DialogLayout, TinyChangesMarkNothingAndCleanSubtreesAreNotVisited) {
  std::vector<std::string> record;
  cDialog* root = MakeRoot();
  auto add = [&](cDialogBase* parent, const char* name) {
    auto* control = new cLoggingDialog(name, &record);
    parent->AddChild(control, true);
    return control;
  };
  cDialogBase* a = add(root, "a");
  add(a, "a1");
  add(a, "a2");
  cDialogBase* b = add(root, "b");
  cDialogBase* b1 = add(b, "b1");
  RunDialogLayoutPass(root);
  EXPECT_EQ(record.size(), 10u);

  record.clear();
  b1->SetDimension(1e-8f, 0.0f, 1.0f, 1.0f);
  EXPECT_EQ(b1->flags, 0u);
  EXPECT_EQ(root->flags, 0u);
  RunDialogLayoutPass(root);
  EXPECT_TRUE(record.empty());

  b1->SetDimension(0.1f, 0.0f, 1.0f, 1.0f);
  RunDialogLayoutPass(root);
  EXPECT_EQ(record, (std::vector<std::string>{"b", "b1", "b1", "b"}));
}

TEST_F(DialogLayout, TheUpdateEventRunsWhenTheRectangleIsRecomputed) {
  cDialog* root = MakeRoot();
  cDialogBase* control = AddTo(root, "control");
  auto* script = new cDialogScript();
  script->AddStatement(new cDialogScriptCommand(new ArithmeticExpression("updates=updates+1")));
  control->AddEvent("onUpdate", script);
  RunDialogLayoutPass(root);
  RunDialogLayoutPass(root);
  EXPECT_EQ(m_kernel->m_variableTable->Get("updates")->GetInt(), 1);
  control->SetScale(2.0f);
  RunDialogLayoutPass(root);
  EXPECT_EQ(m_kernel->m_variableTable->Get("updates")->GetInt(), 2);
}

TEST_F(DialogLayout, OverrideDimensionAndPosition) {
  cDialog* root = MakeRoot();
  root->SetDimension(0.5f, 0.5f, 1.0f, 1.0f);
  cDialogBase* control = AddTo(root, "control");
  control->SetOverrideDimension(0.75f, 0.75f, 1.0f, 1.0f);
  ExpectRect(control->GetDimensionRect(), {0.25f, 0.25f, 0.5f, 0.5f}, "in the parent's terms");

  cDialog loose("loose");
  loose.SetOverrideDimension(0.2f, 0.2f, 0.4f, 0.4f);
  ExpectRect(loose.GetDimensionRect(), {0.0f, 0.0f, 1.0f, 1.0f}, "no parent: nothing");

  control->SetAlign(DIALOG_ALIGN_RIGHT);
  control->SetPosition(0.3f, 0.4f);
  ExpectRect(control->GetDimensionRect(), {-0.3f, 0.4f, 1.0f, 1.0f}, "right-aligned x is negated");
  EXPECT_FLOAT_EQ(root->GetPosition().x, 0.5f);
}

TEST_F(DialogLayout, ResizingMarksEveryRootForLayout) {
  cDialog* first = MakeRoot("first");
  cDialogBase* child = AddTo(first, "child");
  cDialog* second = MakeRoot("second");
  RunDialogLayoutPass(first);
  RunDialogLayoutPass(second);
  RefreshDialogsAfterResize(m_kernel, true);
  EXPECT_EQ(child->flags, DIALOG_FLAG_LAYOUT | DIALOG_FLAG_RECT);
  EXPECT_EQ(second->flags, DIALOG_FLAG_LAYOUT | DIALOG_FLAG_RECT);
}

}  // namespace
}  // namespace zqv
