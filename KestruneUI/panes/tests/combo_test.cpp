// The picture-template combo over a theme that counts its renders and draws
// each template in a colour of its own.
#include <QPainter>
#include <QtTest/QTest>

#include "KestruneRecordType.h"
#include "QuorPublished.h"
#include "panes/LendingStore.h"
#include "panes/PaneDialog.h"
#include "panes/VSGroupComboPaint.h"
#include "fakes.h"
#include "pane_support.h"

namespace kestruneui::panes::test {
namespace {

// Checks that the combo finds its current entry by name, renders previews only when it is opened,
// and keeps each preview with its own entry. A fake theme is published first, then the painter is
// built and the combo on top of it. Fill loads the names and selects one; DropDown opens the list,
// which makes the painter load previews for item_. Tests then read the theme's render count or the
// pixel returned by Drawn.
class GroupComboTest : public PaneTest {
protected:
  void SetUp() override {
    PaneTest::SetUp();
    theme_.names = {u"Plain", u"Frame", u"Shadow"};
    quor::Publish<IKestruneTheme>(&theme_);
    painter_ = std::make_unique<CVSGroupComboPaint>();
    combo_ = std::make_unique<CGroupCombo>(*painter_, nullptr);
    // The same size as the image in Drawn, so a preview covers the whole entry there.
    painter_->SetPreviewSize(60, 20);
    item_ = NewRecord(RECORD_TYPE_ITEM);
    item_->SetString(KFIELD_TITLE, u"Alpha");
    combo_->onDropDown = [this] { painter_->LoadPreviews(item_.get()); };
    combo_->show();
  }
  void TearDown() override {
    // The combo was built on *painter_, so it goes first; the theme is unpublished after both.
    combo_.reset();
    painter_.reset();
    quor::Unpublish<IKestruneTheme>();
    PaneTest::TearDown();
  }
  void DropDown() {
    combo_->showPopup();
    combo_->hidePopup();
  }
  // The colour at the top of entry i as the list draws it, above the name's box.
  QColor Drawn(int index, bool selected) {
    QImage image(60, 20, QImage::Format_RGB32);
    // Black differs from the white background, so a pixel the painter left alone would show.
    image.fill(Qt::black);
    QPainter painter(&image);
    painter_->DrawItem(&painter, image.rect(), index, selected);
    painter.end();
    return image.pixelColor(30, 0);
  }

  FakeTheme theme_;
  std::unique_ptr<CVSGroupComboPaint> painter_;
  std::unique_ptr<CGroupCombo> combo_;
  quor::RootPtr<IKestruneRecord> item_;
};

TEST_F(GroupComboTest, PreviewsRenderOncePerFill) {
  painter_->Fill(u"frame");
  EXPECT_EQ(combo_->count(), 3);
  EXPECT_EQ(combo_->currentIndex(), 1);  // names compare ignoring case
  EXPECT_EQ(theme_.renders, 0);          // nothing for a closed combo
  DropDown();
  DropDown();
  // Two openings cost three renders, one per name, because the second uses the stored previews.
  // Fill drops them, so the next opening brings the count to 6.
  EXPECT_EQ(theme_.renders, 3);
  painter_->Fill(u"Plain");
  DropDown();
  EXPECT_EQ(theme_.renders, 6);
  EXPECT_EQ(painter_->FieldText(), FormatResString(IDS_GROUPCOMBOFIELD, std::u16string(u"Plain")));
}

TEST_F(GroupComboTest, UnknownNamesAndEmptyThemesSelectNothing) {
  const QString none = FormatResString(IDS_GROUPCOMBOFIELD, std::u16string(u"(N/A)"));
  painter_->Fill(u"Gone");
  EXPECT_EQ(combo_->count(), 3);
  // An unknown name still lists all three entries but selects none, not the first.
  EXPECT_EQ(combo_->currentIndex(), -1);
  EXPECT_EQ(painter_->FieldText(), none);
  theme_.names.clear();
  painter_->Fill(u"Plain");
  EXPECT_EQ(combo_->count(), 0);
  EXPECT_EQ(painter_->FieldText(), none);
  DropDown();
  EXPECT_EQ(theme_.renders, 0);
}

TEST_F(GroupComboTest, AFailedRenderKeepsEachPreviewWithItsName) {
  theme_.failing = {u"Frame"};
  painter_->Fill(u"Plain");
  DropDown();
  // The failed render counts too. If its slot were left out, Shadow's picture would move up to
  // Frame's entry.
  EXPECT_EQ(theme_.renders, 3);
  EXPECT_EQ(Drawn(0, false).rgb(), FakeTheme::Colour(0).rgb());
  EXPECT_EQ(Drawn(1, false).rgb(), QColor(Qt::white).rgb());  // no preview: the background
  EXPECT_EQ(Drawn(2, false).rgb(), FakeTheme::Colour(2).rgb());
  // Selected: the preview at 192/255 over the highlight colour.
  const QColor highlight = combo_->palette().color(QPalette::Highlight);
  const QColor selected = Drawn(2, true);
  const QColor preview = FakeTheme::Colour(2).toRgb();
  // The weights add up to 255: 200 over 100 gives (38400 + 6300) / 255 = 175. The tolerance of 2
  // allows for rounding.
  const auto blend = [](int over, int under) { return (over * 192 + under * 63) / 255; };
  EXPECT_NEAR(selected.red(), blend(preview.red(), highlight.red()), 2);
  EXPECT_NEAR(selected.blue(), blend(preview.blue(), highlight.blue()), 2);
}

}  // namespace
}  // namespace kestruneui::panes::test
