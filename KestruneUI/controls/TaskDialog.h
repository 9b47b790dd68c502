#pragma once
// The task dialog: the contract of the platform's TaskDialogIndirect (its
// configuration record, notifications to the callback, messages from it and
// results), shown as a modal Qt dialog laid out by Qt layouts in the order of
// the platform's dialog, with margins and gaps from the message font's
// average character width (X) and line height (Y).
#include <QDialog>
#include <QString>

#include <cstdint>
#include <vector>

#include "platform/module.h"
#include "platform/ui/handles.h"
#include "platform/ui/message.h"

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QLabel;
class QProgressBar;
class QToolButton;
class QVBoxLayout;

using LONG_PTR = std::intptr_t;
using PFTASKDIALOGCALLBACK = HRESULT (*)(HWND dialog, UINT notification, WPARAM wParam, LPARAM lParam, LONG_PTR data);

struct TASKDIALOG_BUTTON {
  int nButtonID;
  const char16_t* pszButtonText;  // a text, or a string id of at most 0xFFFF
};

struct TASKDIALOGCONFIG {
  UINT cbSize;
  HWND hwndParent;
  HINSTANCE hInstance;  // where string and icon ids are looked up
  DWORD dwFlags;
  DWORD dwCommonButtons;
  const char16_t* pszWindowTitle;
  union {
    HICON hMainIcon;
    const char16_t* pszMainIcon;
  };
  const char16_t* pszMainInstruction;
  const char16_t* pszContent;
  UINT cButtons;
  const TASKDIALOG_BUTTON* pButtons;
  int nDefaultButton;
  UINT cRadioButtons;
  const TASKDIALOG_BUTTON* pRadioButtons;
  int nDefaultRadioButton;
  const char16_t* pszVerificationText;
  const char16_t* pszExpandedInformation;
  const char16_t* pszExpandedControlText;
  const char16_t* pszCollapsedControlText;
  union {
    HICON hFooterIcon;
    const char16_t* pszFooterIcon;
  };
  const char16_t* pszFooter;
  PFTASKDIALOGCALLBACK pfCallback;
  LONG_PTR lpCallbackData;
  UINT cxWidth;  // dialog units; 0 for the natural width
};

enum : DWORD {
  TDF_ENABLE_HYPERLINKS = 0x0001,
  TDF_USE_HICON_MAIN = 0x0002,
  TDF_USE_HICON_FOOTER = 0x0004,
  TDF_ALLOW_DIALOG_CANCELLATION = 0x0008,
  TDF_USE_COMMAND_LINKS = 0x0010,
  TDF_USE_COMMAND_LINKS_NO_ICON = 0x0020,
  TDF_EXPAND_FOOTER_AREA = 0x0040,
  TDF_EXPANDED_BY_DEFAULT = 0x0080,
  TDF_VERIFICATION_FLAG_CHECKED = 0x0100,
  TDF_SHOW_PROGRESS_BAR = 0x0200,
  TDF_SHOW_MARQUEE_PROGRESS_BAR = 0x0400,
  TDF_CALLBACK_TIMER = 0x0800,
  TDF_POSITION_RELATIVE_TO_WINDOW = 0x1000,
  TDF_RTL_LAYOUT = 0x2000,
  TDF_NO_DEFAULT_RADIO_BUTTON = 0x4000,
  TDF_CAN_BE_MINIMIZED = 0x8000,
};
enum : DWORD {
  TDCBF_OK_BUTTON = 0x01,
  TDCBF_YES_BUTTON = 0x02,
  TDCBF_NO_BUTTON = 0x04,
  TDCBF_CANCEL_BUTTON = 0x08,
  TDCBF_RETRY_BUTTON = 0x10,
  TDCBF_CLOSE_BUTTON = 0x20,
};
enum : UINT {
  TDN_CREATED = 0,
  TDN_NAVIGATED = 1,
  TDN_BUTTON_CLICKED = 2,
  TDN_HYPERLINK_CLICKED = 3,
  TDN_TIMER = 4,
  TDN_DESTROYED = 5,
  TDN_RADIO_BUTTON_CLICKED = 6,
  TDN_DIALOG_CONSTRUCTED = 7,
  TDN_VERIFICATION_CLICKED = 8,
  TDN_HELP = 9,
  TDN_EXPANDO_BUTTON_CLICKED = 10,
};
enum : UINT {
  TDM_CLICK_BUTTON = WM_USER + 102,
  TDM_SET_MARQUEE_PROGRESS_BAR = WM_USER + 103,
  TDM_SET_PROGRESS_BAR_STATE = WM_USER + 104,
  TDM_SET_PROGRESS_BAR_RANGE = WM_USER + 105,
  TDM_SET_PROGRESS_BAR_POS = WM_USER + 106,
  TDM_SET_PROGRESS_BAR_MARQUEE = WM_USER + 107,
  TDM_SET_ELEMENT_TEXT = WM_USER + 108,
  TDM_CLICK_RADIO_BUTTON = WM_USER + 110,
  TDM_ENABLE_BUTTON = WM_USER + 111,
  TDM_ENABLE_RADIO_BUTTON = WM_USER + 112,
  TDM_CLICK_VERIFICATION = WM_USER + 113,
  TDM_UPDATE_ELEMENT_TEXT = WM_USER + 114,
};
enum : int { IDCLOSE = 8 };
// The platform's icon values for the main and footer icons.
constexpr WORD TD_INFORMATION_ICON = 0xFFFD;
constexpr WORD TD_ERROR_ICON = 0xFFFE;
constexpr WORD TD_WARNING_ICON = 0xFFFF;

namespace kestruneui {

// Runs the dialog; see the platform's TaskDialogIndirect. E_FAIL (nothing
// shown, *button 0) for more than 20 buttons or radios, or command links
// without buttons; S_OK otherwise.
HRESULT Task98DialogIndirect(const TASKDIALOGCONFIG* config, int* button, int* radio, BOOL* verification);

class CTask98Dialog : public plat::MessageWindow<QDialog> {
public:
  explicit CTask98Dialog(const TASKDIALOGCONFIG& config);
  ~CTask98Dialog() override;

  // Sends TDN_DIALOG_CONSTRUCTED and TDN_CREATED once the dialog runs.
  void StartNotifications();
  void Finish();

  int m_button = 2;  // IDCANCEL
  int m_radio = 0;
  BOOL m_verification = 0;

  // Average character width and line height of the message font.
  int X() const { return m_x; }
  int Y() const { return m_y; }
  QWidget* ExpandedInformation() const { return m_expandedBox; }
  QWidget* LowerArea() const { return m_lower; }
  QToolButton* Expander() const { return m_expander; }

  bool ProcessWindowMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

  void reject() override;  // Escape: IDCANCEL, as the button

protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

private:
  HRESULT Notify(UINT notification, WPARAM wParam, LPARAM lParam);
  void OnButton(int id);
  void ToggleExpanded(bool notify);
  void Build();
  QLabel* MakeTextLabel(const QString& text);
  QString Text(const char16_t* textOrId) const;
  QIcon LoadIcon(bool useHandle, HICON handle, const char16_t* value);
  QAbstractButton* FindButton(int id) const;
  QAbstractButton* FindRadio(int id) const;

  TASKDIALOGCONFIG m_config;
  std::vector<TASKDIALOG_BUTTON> m_buttons;
  std::vector<TASKDIALOG_BUTTON> m_radios;
  bool m_callbacksEnabled = false;
  bool m_expanded = true;
  qint64 m_timerStart = 0;
  int m_x = 6;
  int m_y = 13;
  QFont m_messageFont;
  QFont m_instructionFont;

  // Links of the link labels: the href and the id of each, by index.
  struct Link {
    std::u16string href;
    std::u16string id;
  };
  std::vector<Link> m_links;

  QLabel* m_instruction = nullptr;
  QLabel* m_content = nullptr;
  QLabel* m_expandedText = nullptr;
  QWidget* m_expandedBox = nullptr;
  QLabel* m_footer = nullptr;
  QToolButton* m_expander = nullptr;  // the glyph with its label
  QProgressBar* m_progress = nullptr;
  QCheckBox* m_check = nullptr;
  QWidget* m_lower = nullptr;
  std::vector<std::pair<int, QAbstractButton*>> m_buttonWidgets;  // id, widget
  std::vector<std::pair<int, QAbstractButton*>> m_radioWidgets;
};

}  // namespace kestruneui
