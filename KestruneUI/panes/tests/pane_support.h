#pragma once
// Shared set-up of the dialog tests: temp user folders, a fresh options store
// published as "IKestruneInfo", captured message boxes and beeps, and typing
// helpers.
#include <QDialog>
#include <QLineEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "IKestruneInfo.h"
#include "platform/ui/beep.h"

namespace kestruneui::panes::test {

class PaneTest : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;

  std::u16string Text(InfoBufferOption id) const;
  void SetText(InfoBufferOption id, const std::u16string& text);
  int& Int(InfoIntOption id) const;

  // Shows the dialog and waits until it is on screen.
  static void Show(QDialog& dialog);
  // Replaces the edit's text by typing it key by key (refused keys beep).
  static void Type(QLineEdit* edit, const QString& text);
  static void Click(QWidget* button);
  // Every shown button of the pane has the width its text needs, lies inside
  // the pane and covers no other button.
  static void ExpectWholeButtons(QWidget* pane);

  QTemporaryDir root_;
  IKestruneInfo* info_ = nullptr;
  std::vector<std::u16string> boxes_;
  std::vector<UINT> beeps_;

private:
  plat::BeepHook previousBeep_;
};

}  // namespace kestruneui::panes::test
