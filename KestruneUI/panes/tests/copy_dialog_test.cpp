// The copy dialog on the throwaway server: the number it proposes, what it
// shows of a copy, what OK stores and which numbers it refuses.
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QtTest/QTest>

#include "QuorPublished.h"
#include "panes/DlgAddChangeCopy.h"
#include "lending_support.h"

namespace kestruneui::panes::test {
namespace {

// Drives the add and change copy dialog against a real database and checks both what it shows and
// what it leaves in the table. The fixture sets up one item without copies and one with copies 1,
// 2 and 5. Each test opens the dialog through Open, works widgets looked up by control id, and
// compares the rows that Copies reads back. The mode and the item and number pair decide whether a
// copy is added or changed. The picture test needs no database: it paints the control inside a
// parent widget and reads single pixels.
class CopyDialogTest : public LendingTest {
protected:
  void SetUp() override {
    LendingTest::SetUp();
    // A skip inside the base SetUp returns only from that function, so without this check the
    // inserts below would run with no server.
    if (IsSkipped()) return;
    bare_ = InsertItem(u"Bare item");
    item_ = InsertItem(u"Lent item");
    // The store gives every new item its copy 1.
    Exec("DELETE FROM KESTRUNE_COPYINFO WHERE RECORDID = " + std::to_string(bare_) + ";");
    // With copy 1 from the store the item has 1, 2 and 5. The gap shows that the dialog proposes
    // 6, one past the highest, and not the free 3.
    for (int number : {2, 5}) AddCopy(item_, number);
    // The odd spelling has to be matched without regard to case: the change test expects the
    // status box at index 1 and "Reserved" written back.
    Exec("UPDATE KESTRUNE_COPYINFO SET STATUS = 'reSERVed', DESCRIPTION = 'blue', NOTES = 'torn' WHERE COPYINDEX = 2;");
  }
  // Calls OnInitDialog directly because no modal loop runs here. The pair lives only in this
  // function, so the dialog must have finished reading it when Open returns. Adding passes -1 as
  // the number.
  std::unique_ptr<CDlgAddChangeCopy> Open(CDlgAddChangeCopy::Mode mode, std::int64_t item, std::int64_t number) {
    const std::int64_t copy[] = {item, number};
    auto dialog = std::make_unique<CDlgAddChangeCopy>(nullptr, mode, copy);
    dialog->OnInitDialog();
    Show(*dialog);
    return dialog;
  }
  template <class T>
  static T* At(QDialog& dialog, int id) {
    return dialog.findChild<T*>(QString::number(id));
  }
  // Types into the spin box's inner line edit instead of calling setValue, so the text takes the
  // same path as a user's keys. selectAll makes the digits replace the old number.
  static void SetNumber(QDialog& dialog, const QString& text) {
    QLineEdit* edit = At<QSpinBox>(dialog, IDC_COPY_NUMBER)->findChild<QLineEdit*>();
    edit->selectAll();
    QTest::keyClicks(edit, text);
  }
  // In SQL a NULL joined with || makes the whole text NULL, and string_agg leaves NULLs out, so
  // without COALESCE a copy lacking a description would vanish. It also tells NULL ("null") from
  // an emptied text ("").
  std::string Copies() {
    return Scalar("SELECT string_agg(COPYINDEX || ':' || COALESCE(DESCRIPTION, 'null') || ':' || "
                  "COALESCE(NOTES, 'null') || ':' || STATUS, ',' ORDER BY COPYINDEX) FROM KESTRUNE_COPYINFO WHERE "
                  "RECORDID = " + std::to_string(item_) + ";");
  }
  std::int64_t bare_ = 0;
  std::int64_t item_ = 0;
};

TEST_F(CopyDialogTest, ProposesTheNextNumberAndTitle) {
  struct Case {
    std::int64_t* item;
    const char* title;
    int number;
  } cases[] = {{&bare_, "Bare item", 1}, {&item_, "Lent item", 6}};
  for (const Case& c : cases) {
    auto dialog = Open(CDlgAddChangeCopy::MODE_ADD, *c.item, -1);
    EXPECT_EQ(At<QLabel>(*dialog, IDC_COPY_TITLE)->text(), QString::fromUtf8(c.title));
    EXPECT_EQ(At<QSpinBox>(*dialog, IDC_COPY_NUMBER)->value(), c.number);
    EXPECT_TRUE(At<QSpinBox>(*dialog, IDC_COPY_NUMBER)->isEnabled());
    EXPECT_EQ(dialog->windowTitle(), ResString(IDS_COPYDIALOGCAPTIONS).split(u'|')[0]);
  }
}

TEST_F(CopyDialogTest, AddStoresTheCopyAndRefusesTakenNumbers) {
  auto dialog = Open(CDlgAddChangeCopy::MODE_ADD, item_, -1);
  QPushButton* ok = dialog->Button(IDOK);
  // 1 and 5 belong to existing copies and 0 to none, yet OK must be off for all three.
  for (const char* taken : {"0", "1", "5"}) {
    SetNumber(*dialog, QString::fromUtf8(taken));
    EXPECT_FALSE(ok->isEnabled()) << taken;
  }
  SetNumber(*dialog, QStringLiteral("7"));
  ASSERT_TRUE(ok->isEnabled());
  Click(ok);
  EXPECT_EQ(dialog->result(), IDOK);
  // Untouched texts of an added copy are stored empty, hence "7:::Available", while the copies
  // made by the store keep NULL.
  EXPECT_EQ(Copies(), "1:null:null:Available,2:blue:torn:reSERVed,5:null:null:Available,7:::Available");
}

TEST_F(CopyDialogTest, ChangeShowsTheCopyAndStoresEmptiedTexts) {
  auto dialog = Open(CDlgAddChangeCopy::MODE_CHANGE, item_, 2);
  EXPECT_EQ(dialog->windowTitle(), ResString(IDS_COPYDIALOGCAPTIONS).split(u'|')[1]);
  EXPECT_EQ(At<QLabel>(*dialog, IDC_COPY_TITLE)->text(), QStringLiteral("Lent item"));
  EXPECT_EQ(At<QSpinBox>(*dialog, IDC_COPY_NUMBER)->value(), 2);
  EXPECT_FALSE(At<QSpinBox>(*dialog, IDC_COPY_NUMBER)->isEnabled());
  EXPECT_EQ(At<QLineEdit>(*dialog, IDC_COPY_DESCRIPTION)->text(), QStringLiteral("blue"));
  EXPECT_EQ(At<QLineEdit>(*dialog, IDC_COPY_NOTES)->text(), QStringLiteral("torn"));
  EXPECT_EQ(At<QComboBox>(*dialog, IDC_COPY_STATUS)->currentIndex(), 1);
  At<QLineEdit>(*dialog, IDC_COPY_DESCRIPTION)->clear();
  At<QLineEdit>(*dialog, IDC_COPY_NOTES)->clear();
  Click(dialog->Button(IDOK));
  EXPECT_EQ(dialog->result(), IDOK);
  EXPECT_EQ(Copies(), "1:null:null:Available,2:::Reserved,5:null:null:Available");
}

TEST_F(CopyDialogTest, CancelAndFailedWritesStoreNothing) {
  auto dialog = Open(CDlgAddChangeCopy::MODE_ADD, item_, -1);
  Click(dialog->Button(IDCANCEL));
  EXPECT_EQ(dialog->result(), IDCANCEL);
  const std::string before = Copies();
  // Without the data layer the write fails: reported, the dialog stays open.
  dialog = Open(CDlgAddChangeCopy::MODE_ADD, item_, -1);
  // Withdrawn only after the dialog has loaded, so that the write is the step that fails.
  quor::Unpublish<IKestruneDataLayer>();
  Click(dialog->Button(IDOK));
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(At<QSpinBox>(*dialog, IDC_COPY_NUMBER)->value(), 6);
  EXPECT_EQ(Copies(), before);
}

// The picture is scaled to the control's width, shows the button colour
// through transparent pixels and is cut at the bottom edge.
TEST(CopyPicture, PaintsAtTheControlWidthOverTheButtonColourAndCutsTheBottom) {
  QImage image(10, 8, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 5; ++x) image.setPixelColor(x, y, Qt::red);  // left half red, right half clear
  QWidget parent;
  CCopyPicture picture(&parent);
  QPalette palette = picture.palette();
  // Three colours tell the cases apart: red is the image, green the button colour behind clear
  // pixels, blue the parent where the control painted nothing.
  palette.setColor(QPalette::Button, Qt::green);
  palette.setColor(QPalette::Window, Qt::blue);
  picture.setPalette(palette);
  parent.setPalette(palette);
  parent.setAutoFillBackground(true);
  struct Case {
    QSize size;
    QPoint at;
    QColor expected;
  } cases[] = {
      {{100, 120}, {45, 70}, Qt::red},     // 10 pixels wide drawn 100 wide: 80 high
      {{100, 120}, {55, 70}, Qt::green},   // transparent: the button colour
      {{100, 120}, {45, 90}, Qt::blue},    // below the picture: not painted
      {{200, 60}, {95, 59}, Qt::red},      // 200 wide: 160 high, cut at 60
      {{200, 60}, {105, 59}, Qt::green},
  };
  for (const Case& c : cases) {
    parent.resize(c.size);
    picture.setGeometry(QRect(QPoint(0, 0), c.size));
    picture.SetImage(image);
    // The samples lie five pixels either side of the edge between red and clear, which falls at x
    // = 50 for width 100 and x = 100 for width 200.
    const QImage shown = parent.grab().toImage();
    EXPECT_EQ(shown.pixelColor(c.at), c.expected) << c.size.width() << "x" << c.size.height() << " at " << c.at.x()
                                                  << "," << c.at.y();
  }
}

}  // namespace
}  // namespace kestruneui::panes::test
