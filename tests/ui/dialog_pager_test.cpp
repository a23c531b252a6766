// The pager over a paged container of three pages (or more): the dots'
// pictures, the arrows' fades and flashing, arrow presses turned into
// requests to the container, and swipes of the container stepping it.
#include "ui/controls/dialog_pager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/controls/dialog_container.h"
#include "ui/controls/dialog_image.h"
#include "ui/dialog_effects.h"
#include "ui/dialog_property.h"
#include "widget_fixture.h"

namespace zqv {
namespace {

// A container that notes the page requests it is given.
class cNotingContainer : public cDialogContainer {
 public:
  explicit cNotingContainer(const char* controlName) : cDialogContainer(controlName) {}
  bool SetProperty(const std::string& property, const void* value, int32_t kind) override {
    if (kind == DIALOG_PROPERTY_TEXT) asked.push_back(property + ":" + PropertyText(value));
    return cDialogContainer::SetProperty(property, value, kind);
  }
  std::vector<std::string> asked;
};

class DialogPager : public WidgetFixture {
 protected:
  void SetUp() override {
    WidgetFixture::SetUp();
    MakeTexture("arrow", 16, 16);
    MakeTexture("dot", 8, 8);
    MakeTexture("dot_on", 8, 8);
  }

  // A container of the pages and a pager whose dots show "dot" and name
  // "dot_on" as their selected picture.
  void Make(int32_t pages, const std::string& normal = "dot", const std::string& selected = "dot_on") {
    m_pages = AddTo<cNotingContainer>(m_root, "pages");
    m_pages->SetDimension(0.0f, 0.0f, 1.0f, 1.0f);
    cDialog* holder = AddTo<cDialog>(m_pages, "holder");
    for (int32_t i = 0; i < pages; ++i) AddTo<cDialog>(holder, nullptr, false);
    m_pager = AddTo<cDialogPager>(m_root, "dots");
    m_pager->SetTarget("pages");
    m_pager->SetPageCount(pages);
    m_prev = AddTo<cDialogImage>(m_pager, "prev");
    m_prev->SetTexture("arrow");
    for (int32_t i = 0; i < pages; ++i) {
      auto* dot = AddTo<cDialogImage>(m_pager, nullptr, false);
      dot->SetTexture(normal.c_str());
      dot->SetTag(selected.c_str());
    }
    m_next = AddTo<cDialogImage>(m_pager, "next");
    m_next->SetTexture("arrow");
  }
  const std::string& Dot(int32_t page) { return static_cast<cDialogImage*>(m_pager->GetChild(page + 1))->GetTexture(); }

  cNotingContainer* m_pages = nullptr;
  cDialogPager* m_pager = nullptr;
  cDialogImage* m_prev = nullptr;
  cDialogImage* m_next = nullptr;
};

TEST_F(DialogPager, OnTheFirstPageThePreviousArrowFadesAndTheNextFlashes) {
  Make(3);
  EXPECT_EQ(m_pager->GetPage(), -1);
  m_pages->GoTo(0);
  Frame();
  EXPECT_EQ(m_pager->GetPage(), 0);
  EXPECT_EQ(Dot(0), "dot_on");
  EXPECT_EQ(Dot(1), "dot");
  EXPECT_EQ(Dot(2), "dot");
  EXPECT_TRUE(DialogEffects().Has(m_prev, "visible")) << "the previous arrow fades out";
  EXPECT_FALSE(m_prev->flashing);
  EXPECT_TRUE(m_next->flashing);
  for (int32_t i = 0; i < 120; ++i) Frame();
  EXPECT_FALSE(m_prev->IsVisible());
  EXPECT_TRUE(m_next->IsVisible());

  // The next arrow asks the container for the next page; the dots follow
  // once the container has arrived.
  m_pager->OnChildEvent(m_next, "down", 0);
  EXPECT_EQ(m_pages->asked, (std::vector<std::string>{"gotoAnimate:next"}));
  EXPECT_TRUE(m_pages->IsAnimating());
  Frame();
  EXPECT_EQ(m_pager->GetPage(), 0) << "not while the container moves";
  for (int32_t i = 0; i < 120 && m_pages->IsAnimating(); ++i) Frame();
  Frame();
  EXPECT_EQ(m_pager->GetPage(), 1);
  EXPECT_EQ(Dot(0), "dot");
  EXPECT_EQ(Dot(1), "dot_on");
  EXPECT_TRUE(m_prev->flashing);
  EXPECT_TRUE(m_next->flashing);
}

TEST_F(DialogPager, PressesWaitForTheContainerAndStopAtTheEnds) {
  Make(3);
  m_pages->GoTo(1);
  Frame();
  m_pages->SetProperty("gotoAnimate", "next", DIALOG_PROPERTY_TEXT);
  m_pages->asked.clear();
  ASSERT_TRUE(m_pages->IsAnimating());
  m_pager->OnChildEvent(m_prev, "down", 0);
  m_pager->OnChildEvent(m_next, "down", 0);
  m_pager->Prev();
  EXPECT_TRUE(m_pages->asked.empty()) << "ignored while the container animates";

  for (int32_t i = 0; i < 120 && m_pages->IsAnimating(); ++i) Frame();
  Frame();
  ASSERT_EQ(m_pager->GetPage(), 2);
  m_pager->OnChildEvent(m_next, "down", 0);
  m_pager->Next();
  EXPECT_TRUE(m_pages->asked.empty()) << "no next page after the last";
  m_pager->OnChildEvent(m_next, "up", 0);
  m_pager->OnChildEvent(m_pager->GetChild(1), "down", 0);
  EXPECT_TRUE(m_pages->asked.empty()) << "only \"down\" from an arrow counts";
  m_pager->OnChildEvent(m_prev, "down", 0);
  EXPECT_EQ(m_pages->asked, (std::vector<std::string>{"gotoAnimate:prev"}));

  const float any = 1.0f;
  EXPECT_TRUE(m_pager->SetProperty("whatever", &any, DIALOG_PROPERTY_NUMBER));
  EXPECT_EQ(m_pager->GetPage(), 2) << "and nothing changes";
}

TEST_F(DialogPager, ASwipeOfTheContainerStepsItsPager) {
  Make(3);
  m_pages->touchable = true;
  m_pages->SetTarget("dots");
  m_pages->GoTo(0);
  Frame();
  EXPECT_EQ(FindPager("dots"), m_pager);
  Touch(0, 0.8f, 0.5f);
  Frame();
  Touch(0, 0.6f, 0.5f);
  Frame();
  EXPECT_EQ(m_pages->asked, (std::vector<std::string>{"gotoAnimate:next"})) << "through the pager";
  EXPECT_EQ(m_pages->arriving, 1) << "one page, not two";
}

// The dots' names are kept whole, for any number of pages.
TEST_F(DialogPager, SixtyPagesWithLongPictureNames) {
  const std::string normal = "n" + std::string(149, 'd');
  const std::string selected = "s" + std::string(149, 'd');
  MakeTexture(normal, 4, 4);
  MakeTexture(selected, 4, 4);
  Make(60, normal, selected);
  m_pager->SetPage(59);
  ASSERT_EQ(m_pager->dotTextures.size(), 60u);
  EXPECT_EQ(m_pager->dotTextures[59].selected, selected);
  EXPECT_EQ(Dot(59), selected);
  EXPECT_EQ(Dot(0), normal);
  m_pager->SetPage(3);
  EXPECT_EQ(Dot(3), selected);
  EXPECT_EQ(Dot(59), normal);
}

}  // namespace
}  // namespace zqv
