#pragma once
// What the three toolbar classes share: their button tables, the 16 x 16
// image strips of the resource module, the skin parts they paint, and the
// tool button that draws its text with a shadow and asks its owner to drop
// down its menu.
#include <QColor>
#include <QImage>
#include <QStringList>
#include <QToolButton>

#include <memory>
#include <span>
#include <vector>

#include "IFramePainter.h"
#include "IKestruneCtlPool.h"
#include "IKestruneInfo.h"
#include "ISysInfo.h"
#include "QuorPtr.h"

class QToolBar;

namespace kestruneui {

// Button styles, with their toolbar-control values.
constexpr BYTE BTNS_SEP = 0x01;
constexpr BYTE BTNS_DROPDOWN = 0x08;
constexpr BYTE BTNS_AUTOSIZE = 0x10;
constexpr BYTE BTNS_NOPREFIX = 0x20;
constexpr BYTE BTNS_SHOWTEXT = 0x40;
constexpr BYTE BTNS_WHOLEDROPDOWN = 0x80;

struct ToolbarButton {
  UINT command;  // 0 for a separator
  int image;
  BYTE style;
};

// Text drawn twice: the shadow 2 pixels right and down, then the text.
void DrawShadowText(QPainter& painter, const QRect& rect, int flags, const QString& text, QRgb colour, QRgb shadow);

// The square images of a 32-bit strip bitmap, left to right; empty when missing.
std::vector<QImage> LoadImageStrip(HMODULE module, const char16_t* name, int size = 16);

// The services a toolbar or band reads, found under their published names
// when it is made; any of them may be missing.
struct ShellServices {
  ShellServices();
  IKestruneInfo* info = nullptr;
  ISysInfo* sysInfo = nullptr;
  IKestruneFrame* frame = nullptr;
  quor::RootPtr<IFramePainter> painter;
  HMODULE resources = nullptr;
  int textHeight = 0;  // h

  HWND FrameWindow() const;
  // The option's cell; a cell of zero when the store has none.
  int* IntOption(InfoIntOption option);
  // Draws frame `frame` of the skin part over the rectangle; false when the
  // part is not loaded.
  bool PaintPart(QPainter& painter, const char16_t* part, int frame, const QRect& rect) const;

private:
  std::vector<std::unique_ptr<int>> m_fallbacks;
};

// A toolbar button: draws its icon and, per its style, its text and drop-down
// glyph. With the shadow flag the text and glyph are drawn with a shadow 2
// pixels right and down. A drop-down button's arrow part (the whole button
// with BTNS_WHOLEDROPDOWN) sends TBN_DROPDOWN to `menuOwner` while the button
// stays down: the owner shows its menu or picker itself, or answers a menu
// that the button shows through the menu seam, sending the choice to the
// owner as WM_COMMAND.
class CToolbarButton : public QToolButton {
public:
  CToolbarButton(QWidget* parent, const ToolbarButton& button, HWND menuOwner, UINT toolbarId);
  const ToolbarButton& Button() const { return m_button; }
  void SetShadowText(bool shadow) { m_shadow = shadow; }
  // The arrow part's width; 0 without a drop-down style.
  int ArrowWidth() const;
  QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

private:
  bool IsDropDown() const { return (m_button.style & (BTNS_DROPDOWN | BTNS_WHOLEDROPDOWN)) != 0; }
  void ShowDropDown();

  ToolbarButton m_button;
  HWND m_menuOwner;
  UINT m_toolbarId;
  bool m_shadow = false;
};

// Adds the table's buttons to the toolbar, with the texts (string index =
// button number) and the image lists. Each button's action is the toolbar's
// action for it, carrying the command id (plat::CommandId), so hiding,
// enabling or checking the action does it to the button; its trigger sends
// WM_COMMAND to `commandTarget`. Answers the buttons in table order (null
// for separators).
std::vector<CToolbarButton*> AddToolbarButtons(QToolBar* toolbar, std::span<const ToolbarButton> table,
                                               const QStringList& texts, const std::vector<QImage>& normal,
                                               const std::vector<QImage>& disabled, HWND commandTarget,
                                               HWND menuOwner, UINT toolbarId);

}  // namespace kestruneui
