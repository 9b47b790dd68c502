/*
 * Builds a pane's small row of picture and text buttons, in a tree or a content variant. The
 * constructor turns table rows into checkable actions with a button each, taking pictures and
 * texts from the resources by position. Commands leave through the actions, and check marks come
 * back in as TB_CHECKBUTTON messages. On a resize the toolbar measures its buttons with their
 * texts and switches them to pictures alone when they do not fit.
 */
#include "CtlToolbarSub.h"

#include <QLayout>
#include <QPainter>
#include <QToolBar>

#include "ClientWindow.h"
#include "KestruneRes/ResourceIds.h"
#include "ToolbarKit.h"
#include "platform/ui/commands.h"
#include "platform/ui/message.h"
#include "platform/ui/res_text.h"

namespace kestruneui {
namespace {

constexpr UINT ID_BARCODE_CAMERA = 40244;
constexpr const char16_t* kBackground = u"ToolbarSubBackground";

// A row's image number picks its picture from the strip, but its text is picked by the row's
// position, so rows and resource texts must stay in the same order.
constexpr ToolbarButton kTreeButtons[] = {{ID_ORGANIZE_CATEGORY, 0, 0x10},
                                          {ID_ORGANIZE_STATUS, 1, 0x10},
                                          {ID_ORGANIZE_TAG, 2, 0x10},
                                          {ID_BARCODE_CAMERA, 3, 0x10}};
constexpr ToolbarButton kContentButtons[] = {{ID_CONTENT_DETAIL, 0, 0x50},
                                             {ID_CONTENT_GALLERY, 1, 0x50},
                                             {ID_CONTENT_ITEMEXTRA, 2, 0x50},
                                             {ID_CONTENT_COPIES, 3, 0x50}};

// A pane toolbar button: frame 1 of the background behind a checked button,
// the image centred in the button's height and the text to its right.
class CSubButton final : public CToolbarButton {
public:
  CSubButton(QWidget* parent, const ToolbarButton& button, HWND target, const ShellServices& services)
      : CToolbarButton(parent, button, target, 0), m_services(services) {}

  // With a text height h of 16 the button is 16 + 3 * 16 / 4 = 28 high. A text 16 high and 50 wide
  // gives f = 6 and a width of 4 * 6 + 16 + 50 + 6 = 96. paintEvent repeats these sums, so change
  // both together.
  QSize sizeHint() const override {
    const int h = m_services.textHeight;
    const int bh = 16 + 3 * h / 4;  // the image and the padding
    if (!ShowsText()) return {bh, bh};
    const QSize text = fontMetrics().size(Qt::TextSingleLine, this->text());
    const int f = (bh - text.height()) / 2;
    return {4 * f + 16 + text.width() + f, bh};
  }
  // Without its text the button is as narrow as its image; the text stays
  // its tooltip.
  void SetCompact(bool compact) {
    if (compact == m_compact) return;
    m_compact = compact;
    updateGeometry();
    update();
  }

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    const QRect r = rect();
    if (isChecked() || isDown()) m_services.PaintPart(painter, kBackground, 1, r);
    const int bh = r.height();
    // In a button 28 high with a text 16 high, the image covers 6 to 22 and the text starts at 4 *
    // 6 + 16 = 40.
    if (ShowsText()) {
      const QSize text = fontMetrics().size(Qt::TextSingleLine, this->text());
      const int f = (bh - text.height()) / 2;
      painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
      painter.drawText(QRect(4 * f + 16, f, text.width(), text.height()), Qt::AlignVCenter | Qt::TextSingleLine,
                       this->text());
    }
    const int offset = (bh - 16) / 2;
    icon().paint(&painter, QRect(offset, offset, 16, 16), Qt::AlignCenter, isEnabled() ? QIcon::Normal : QIcon::Disabled);
  }

private:
  bool ShowsText() const { return (Button().style & BTNS_SHOWTEXT) && !m_compact; }

  const ShellServices& m_services;
  bool m_compact = false;
};

class CCtlToolbarSub final : public plat::MessageWindow<QToolBar> {
public:
  CCtlToolbarSub(QWidget* parent, bool tree) : MessageWindow(parent), m_tree(tree) {
    setObjectName(QStringLiteral("Kestrune_ToolBarSub"));
    setMovable(false);
    setFloatable(false);
    setIconSize({16, 16});
    const int h = m_services.textHeight;
    setContentsMargins(h / 3, 0, 0, 0);
    // The copies button needs Edition 2. Cutting the table at its end leaves the other rows at
    // their positions, and so with their texts.
    const std::span<const ToolbarButton> table =
        tree ? std::span<const ToolbarButton>(kTreeButtons)
             : std::span<const ToolbarButton>(kContentButtons).first(*m_services.IntOption(InfoIntOption::Edition) == 2 ? 4 : 3);
    const std::vector<QImage> images = LoadImageStrip(m_services.resources, tree ? u"TOOLBARSUB1" : u"TOOLBARSUB2");
    const QStringList texts = plat::ResParts(m_services.resources, tree ? IDS_TOOLBAR_TREE : IDS_TOOLBAR_CONTENT);
    for (std::size_t i = 0; i < table.size(); ++i) {
      const ToolbarButton& row = table[i];
      auto* action = new QAction(this);
      // A strip shorter than the table leaves the button without a picture instead of reading past
      // the end.
      if (static_cast<std::size_t>(row.image) < images.size())
        action->setIcon(QIcon(QPixmap::fromImage(images[static_cast<std::size_t>(row.image)])));
      const QString text = texts.value(static_cast<qsizetype>(i));
      action->setText(text);
      action->setToolTip(text);
      action->setCheckable(true);
      // Bound to the toolbar itself, which handles no commands: they bubble to the client.
      plat::BindCommand(action, static_cast<WORD>(row.command), this);
      // The button gets no target window because the command is already bound to its action.
      auto* button = new CSubButton(this, row, nullptr, m_services);
      button->setDefaultAction(action);
      addWidget(button);
      m_actions.push_back(action);
      m_buttons.push_back(button);
    }
  }

  bool ProcessWindowMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override {
    result = 0;
    if (message == TB_CHECKBUTTON) {
      // No other button is unchecked here, so a sender that switches views must clear the old one
      // itself. An unknown command gives result 0 but still counts as handled.
      for (QAction* action : m_actions)
        if (plat::CommandId(action) == wParam) {
          action->setChecked(lParam != 0);
          result = 1;
        }
      return true;
    }
    if (message == TB_GETMAXSIZE && lParam) {
      const QSize size = sizeHint();
      *reinterpret_cast<SIZE*>(lParam) = {size.width(), size.height()};
      result = 1;
      return true;
    }
    return false;
  }

protected:
  // A pane narrower than the buttons with their texts shows them without:
  // no button hides behind the toolbar's overflow mark.
  void resizeEvent(QResizeEvent* event) override {
    // The texts come back first because sizeHint depends on them: measured while compact, the row
    // would seem to fit. With margins of 5, a spacing of 2 and three buttons of 100, it needs 5 +
    // 3 * 102 = 311 and turns compact at 310.
    for (CSubButton* button : m_buttons) button->SetCompact(false);
    const QMargins margins = contentsMargins();
    int needed = margins.left() + margins.right();
    for (CSubButton* button : m_buttons) needed += button->sizeHint().width() + layout()->spacing();
    for (CSubButton* button : m_buttons) button->SetCompact(needed > width());
    QToolBar::resizeEvent(event);
  }

  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    // One pixel wider and taller, past the edge that meets the neighbouring pane.
    const QRect r = rect().adjusted(m_tree ? -1 : 0, 0, m_tree ? 0 : 1, 1);
    if (!m_services.PaintPart(painter, kBackground, 0, r)) painter.fillRect(r, QColor(0xE8ECF0));
  }

private:
  // The buttons hold a reference to this member, so it must stay in place while they can still
  // paint.
  ShellServices m_services;
  bool m_tree;
  std::vector<QAction*> m_actions;
  std::vector<CSubButton*> m_buttons;
};

QWidget* Make(QWidget* parent, bool tree) {
  auto* toolbar = new CCtlToolbarSub(parent, tree);
  toolbar->show();
  return toolbar;
}

}  // namespace

QWidget* MakeCtlToolbarTree(QWidget* parent) { return Make(parent, true); }
QWidget* MakeCtlToolbarContent(QWidget* parent) { return Make(parent, false); }

}  // namespace kestruneui
