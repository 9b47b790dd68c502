#pragma once
// IDD_LIBINIT: the administrator's password of a new library and, optionally,
// an SQLite library to import into it, handed back as LibInitString in the
// caller's buffer of 780 characters. IDD_LIBINITPROCESS: the window shown
// while the store creates the library.
#include "PaneDialog.h"
#include "KestruneRes/ResourceIds.h"

class QLabel;

namespace kestruneui::panes {

enum : int {
  IDC_LIBINIT_BROWSE = 1003,
  IDC_LIBINIT_ADMIN = 1050,
  IDC_LIBINIT_PASSWORD = 1051,
  IDC_LIBINIT_REPEAT = 1052,
  IDC_LIBINIT_CAPTION = 1054,
  IDC_LIBINIT_IMPORT = 1053,
  IDC_LIBINIT_PATH = 1089,
  IDC_LIBINIT_PATHHINT = 1090,  // why OK stays disabled for the path
};

// The caller's buffer: 780 characters, the text and its NUL.
constexpr std::size_t kLibInitBufferSize = 780;

class CDlgLibInit : public CPaneDialog {
public:
  CDlgLibInit(QWidget* parent, char16_t* buffer);

  void OnInitDialog();
  void UpdateButtons();
  // The text the fields give now.
  std::u16string LibInitString() const;

protected:
  void OnCommand(int id) override;

private:
  void Browse();
  char16_t* m_buffer;
  QLabel* m_pathHint = nullptr;
};

// The progress window: a fixed text, no buttons; shown without taking the
// focus. The caller shows it and deletes it when the library is made.
class CDlgLibInitProcess : public plat::MessageWindow<QDialog> {
public:
  explicit CDlgLibInitProcess(QWidget* parent);
  bool ProcessWindowMessage(UINT, WPARAM, LPARAM, LRESULT&) override { return false; }
};

}  // namespace kestruneui::panes
