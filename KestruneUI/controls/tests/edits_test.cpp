/*
 * Drives two edit controls with simulated keys, clipboard and mouse, and observes them from
 * outside: commits and commands through a parent window that records its messages, refusals
 * through a beep hook, and the hint by counting grey pixels. The keyboard tests share a fixture
 * that waits until the window is active and the edit has the focus, since both typing and the hint
 * depend on it.
 */
#include <QApplication>
#include <QClipboard>
#include <QToolButton>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <vector>

#include "controls/Edits.h"
#include "platform/diag.h"
#include "platform/ui/beep.h"

namespace kestruneui {
namespace {

// Records the commits it is sent, reading the text during the call.
class CommitTarget : public plat::MessageWindow<QWidget> {
public:
  // wParam is the text length and lParam points to the characters. fromUtf16 copies them, so the
  // record stays valid after the sender's buffer is gone. Messages other than these two return
  // false and count as unhandled.
  bool ProcessWindowMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override {
    if (message == WM_ENHANCEDEDIT_COMMIT)
      commits.push_back(QString::fromUtf16(reinterpret_cast<const char16_t*>(lParam), static_cast<qsizetype>(wParam)));
    else if (message == WM_COMMAND)
      commands.push_back(LOWORD(wParam));
    else
      return false;
    result = 0;
    return true;
  }
  std::vector<QString> commits;
  std::vector<WORD> commands;
};

// beeps is declared before previous, so it already exists when the initializer of previous
// installs the hook that writes to it. The destructor puts the earlier hook back because the
// lambda refers to this object.
struct BeepCounter {
  BeepCounter() : previous(plat::SetBeepHook([this](UINT type) { beeps.push_back(type); })) {}
  ~BeepCounter() { plat::SetBeepHook(previous); }
  std::vector<UINT> beeps;
  plat::BeepHook previous;
};

struct EditFixture : ::testing::Test {
  void SetUp() override {
    window.resize(300, 100);
    edit = new CEnhancedEdit(&window);
    other = new QLineEdit(&window);
    other->move(0, 50);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    edit->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return edit->hasFocus(); }));
  }
  CommitTarget window;
  CEnhancedEdit* edit = nullptr;
  QLineEdit* other = nullptr;
};

TEST_F(EditFixture, EnterAndTabCommitTextAndFillTheHistory) {
  edit->m_options = CEnhancedEdit::OPTION_COMMIT | CEnhancedEdit::OPTION_HISTORY;
  edit->m_target = &window;
  QTest::keyClick(edit, Qt::Key_Return);  // empty: nothing is sent
  EXPECT_TRUE(window.commits.empty());
  for (const char* word : {"one", "two", "three"}) {
    edit->clear();
    QTest::keyClicks(edit, QString::fromLatin1(word));
    // "two" alone starts with tw, so the middle word is committed by Tab and the other two by
    // Return.
    QTest::keyClick(edit, word[0] == 't' && word[1] == 'w' ? Qt::Key_Tab : Qt::Key_Return);
  }
  EXPECT_EQ(window.commits, (std::vector<QString>{"one", "two", "three"}));
  EXPECT_TRUE(edit->hasFocus());  // the committing Tab is swallowed
  EXPECT_EQ(edit->text(), QStringLiteral("three"));  // the text stays

  QTest::keyClick(edit, Qt::Key_Up);
  EXPECT_EQ(edit->text(), QStringLiteral("three"));
  QTest::keyClick(edit, Qt::Key_Up);
  EXPECT_EQ(edit->text(), QStringLiteral("two"));
  // Just one entry is older than "two", so the second Up stays on the oldest. The doubled Down
  // further on tests the newest end in the same way.
  QTest::keyClick(edit, Qt::Key_Up);
  QTest::keyClick(edit, Qt::Key_Up);
  EXPECT_EQ(edit->text(), QStringLiteral("one"));
  QTest::keyClick(edit, Qt::Key_Down);
  EXPECT_EQ(edit->text(), QStringLiteral("two"));
  QTest::keyClick(edit, Qt::Key_Down);
  QTest::keyClick(edit, Qt::Key_Down);
  EXPECT_EQ(edit->text(), QStringLiteral("three"));
}

TEST_F(EditFixture, FilterRefusesTypedPastedAndEmptySet) {
  BeepCounter counter;
  edit->m_options = CEnhancedEdit::OPTION_FILTER;
  edit->m_allowedChars = QStringLiteral("0123456789");
  edit->m_hintText = QStringLiteral("Digits only");
  QTest::keyClicks(edit, QStringLiteral("1a2"));
  EXPECT_EQ(edit->text(), QStringLiteral("12"));
  EXPECT_EQ(counter.beeps, (std::vector<UINT>{MB_OK}));
  // One refused character refuses the whole paste: the 3 is not picked out of "3b", and the beep
  // count goes from 1 to 2.
  QApplication::clipboard()->setText(QStringLiteral("3b"));
  edit->paste();
  EXPECT_EQ(edit->text(), QStringLiteral("12"));
  EXPECT_EQ(counter.beeps.size(), 2u);
  QApplication::clipboard()->setText(QStringLiteral("34"));
  edit->paste();
  EXPECT_EQ(edit->text(), QStringLiteral("1234"));
  QTest::keyClick(edit, Qt::Key_Backspace);
  EXPECT_EQ(edit->text(), QStringLiteral("123"));

  // An empty set admits no character at all instead of switching the filter off, while Backspace
  // still gets through.
  edit->m_allowedChars.clear();
  QTest::keyClicks(edit, QStringLiteral("5x"));
  EXPECT_EQ(edit->text(), QStringLiteral("123"));
  QTest::keyClick(edit, Qt::Key_Backspace);
  EXPECT_EQ(edit->text(), QStringLiteral("12"));
}

TEST_F(EditFixture, HintShowsOnlyWhileEmptyAndUnfocused) {
  edit->m_options = CEnhancedEdit::OPTION_HINT;
  edit->m_hintText = QStringLiteral("Search");
  auto hasHint = [&] {
    const QImage image = edit->grab().toImage();
    // The inset keeps the frame out of the count. Neutral greys from 140 to 160 are taken as hint
    // text, and more than 3 are required so that a few stray pixels do not pass for it.
    const QRect inside = edit->contentsRect().adjusted(4, 3, -4, -3);
    int grey = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
      for (int x = inside.left(); x <= inside.right(); ++x) {
        const QColor c = image.pixelColor(x, y);
        grey += c.red() >= 140 && c.red() <= 160 && c.red() == c.green() && c.green() == c.blue();
      }
    return grey > 3;
  };
  EXPECT_FALSE(hasHint());  // focused
  other->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !edit->hasFocus(); }));
  EXPECT_TRUE(hasHint());
  edit->setText(QStringLiteral("x"));
  EXPECT_FALSE(hasHint());
}

TEST(AdvEdit, ButtonPostsItsCommandOnlyWhenReleasedOverIt) {
  CommitTarget parent;
  parent.resize(300, 60);
  auto* edit = new CAdvEditCtrl(&parent);
  edit->resize(200, 28);
  edit->AttachEllipsisButton();
  parent.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
  QToolButton* button = edit->EllipsisButton();
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->width(), CAdvEditCtrl::kButtonWidth);
  EXPECT_GE(button->geometry().right(), edit->width() - 4);

  QTest::mouseClick(button, Qt::LeftButton);
  // The command is posted, so it arrives once the event loop has run; hence the wait.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !parent.commands.empty(); }));
  EXPECT_EQ(parent.commands, (std::vector<WORD>{1003}));

  QTest::mousePress(button, Qt::LeftButton);
  QTest::mouseMove(button, QPoint(-40, 5));
  QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(-40, 5));
  // The release lies 40 pixels left of the button. Events are processed before the count is
  // checked, so that a second command would have had its chance to arrive.
  QCoreApplication::processEvents();
  EXPECT_EQ(parent.commands.size(), 1u);
  EXPECT_FALSE(button->isDown());
}

}  // namespace
}  // namespace kestruneui
