/*
 * Puts a dialog test into surroundings of its own. The user folders are moved under a temp root
 * before the options store is created, message boxes and beeps are diverted into vectors the test
 * can read, and tear-down releases the store and takes the hooks out again. The input helpers send
 * real key and mouse events, so a dialog reacts as it would to a user.
 */
#include "pane_support.h"

#include <sys/stat.h>

#include <QAbstractButton>
#include <QPushButton>
#include <QRegion>
#include <QtTest/QTest>

#include <cstdlib>

#include "panes/PaneDialog.h"
#include "platform/diag.h"

namespace kestruneui::panes::test {
namespace {

// The hook is a free function, so it reaches the running test's vector through this pointer. It is
// null between tests, and a box shown then is simply dropped.
std::vector<std::u16string>* capturedBoxes = nullptr;

int CaptureBox(void*, HWND, const char16_t* text, const char16_t*, UINT) {
  if (capturedBoxes) capturedBoxes->emplace_back(text);
  // Any question is answered with No, so code under test can't get past a confirmation here.
  return IDNO;
}

}  // namespace

void PaneTest::SetUp() {
  const std::string root = root_.path().toStdString();
  setenv("HOME", (root + "/home").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
  setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
  // A runtime folder is used only when it is private: made so here.
  mkdir((root + "/runtime").c_str(), 0700);
  setenv("XDG_RUNTIME_DIR", (root + "/runtime").c_str(), 1);
  setenv("XDG_DOCUMENTS_DIR", (root + "/documents").c_str(), 1);
  capturedBoxes = &boxes_;
  QuorSetMessageBoxHook(&CaptureBox, nullptr);
  previousBeep_ = plat::SetBeepHook([this](UINT type) { beeps_.push_back(type); });
  ASSERT_EQ(QuorLoadResource(u"KestruneRes"), S_OK);
  ASSERT_EQ(QuorCreate(u"KestruneCfg", u"IKestruneInfo", &info_), S_OK);
  ASSERT_NE(info_, nullptr);
}

void PaneTest::TearDown() {
  // Still null when SetUp stopped before creating the store.
  if (info_) info_->Release();
  plat::SetBeepHook(previousBeep_);
  QuorSetMessageBoxHook(nullptr, nullptr);
  capturedBoxes = nullptr;
}

std::u16string PaneTest::Text(InfoBufferOption id) const { return ReadTextOption(info_, id); }

void PaneTest::SetText(InfoBufferOption id, const std::u16string& text) {
  ASSERT_TRUE(WriteTextOption(info_, id, text));
}

// Hands out the store's own cell, so an assignment changes the option directly. The reference is
// good only while info_ is held.
int& PaneTest::Int(InfoIntOption id) const {
  int* cell = nullptr;
  EXPECT_EQ(info_->GetIntPtr(id, &cell), S_OK);
  return *cell;
}

void PaneTest::Show(QDialog& dialog) {
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
}

void PaneTest::Type(QLineEdit* edit, const QString& text) {
  edit->clear();
  edit->setFocus();
  QTest::keyClicks(edit, text);
}

void PaneTest::Click(QWidget* button) {
  ASSERT_NE(button, nullptr);
  QTest::mouseClick(button, Qt::LeftButton);
}

void PaneTest::ExpectWholeButtons(QWidget* pane) {
  // Lets pending layout work finish first, as the sizes measured below would otherwise be out of
  // date.
  QCoreApplication::processEvents();
  QRegion taken;
  for (QPushButton* button : pane->findChildren<QPushButton*>()) {
    if (!button->isVisible()) continue;
    // A button may sit inside a nested widget, so its corner is brought into the pane's
    // coordinates before comparing.
    const QRect at(button->mapTo(pane, QPoint(0, 0)), button->size());
    const std::string name = button->text().toStdString();
    EXPECT_GE(at.width(), button->sizeHint().width()) << name;
    EXPECT_GT(at.width(), button->fontMetrics().horizontalAdvance(button->text())) << name;
    EXPECT_TRUE(pane->rect().contains(at)) << name << " at " << at.x() << "," << at.y() << " " << at.width();
    EXPECT_FALSE(taken.intersects(at)) << name;
    // Added only after the overlap check, or the button would collide with itself.
    taken += at;
  }
}

}  // namespace kestruneui::panes::test
