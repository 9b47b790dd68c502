#pragma once
// The mini-HTML label: a read-only label whose text is a small subset of
// HTML (B, I, UL, FONT with COLOR/SIZE/FACE, DIV ALIGN, BR, line feeds and
// six entities), wrapped at spaces, optionally drawn as an information box.
// It has its own parser and layout over the drawing shim: nothing else in the
// markup is interpreted, so no outside resource is ever loaded.
#include <QFont>
#include <QFrame>
#include <QString>

#include <cstdint>
#include <vector>

#include "platform/geometry.h"
#include "platform/ui/handles.h"
#include "platform/ui/message.h"

namespace kestruneui {

constexpr UINT WM_SETTEXT = 0x000C;
constexpr UINT WM_PRINTCLIENT = 0x0318;
constexpr COLORREF MINIHTML_SYSCOLOR = 0xFFFFFFFF;

// Parsing, layout and drawing of the markup, cached between paints.
class CMiniHtmlImpl {
public:
  CMiniHtmlImpl() = default;
  CMiniHtmlImpl(const CMiniHtmlImpl&) = delete;
  CMiniHtmlImpl& operator=(const CMiniHtmlImpl&) = delete;

  // Horizontal margin in the low 16 bits, vertical in the high 16 bits.
  DWORD m_margins = 0;
  bool m_infoBox = false;
  bool m_dirty = true;  // set after changing margins or the information box

  // Lays the text out when needed and draws it; `rect` becomes the text area.
  // A null text draws only the background. Answers 1.
  int Draw(HDC dc, RECT* rect, const char16_t* text, COLORREF textColour, COLORREF backColour, const QFont* baseFont);

  // How many times the text was laid out (a repaint without change does not).
  int LayoutCount() const { return m_layoutCount; }

  // The bottom edge of the text at the last Draw, below its last line.
  int TextBottom() const { return m_textBottom; }

  // One laid-out element, in text order.
  struct Item {
    int type;          // 0 text run, 1 entity, 2 style switch, 3 line break
    int sourceLength;  // characters of the source the item stands for
    int value;         // run: line height; entity: character; style: index; break: line height
  };
  const std::vector<Item>& Items() const { return m_items; }

private:
  struct FontSpec {
    int weight = 400;
    bool italic = false;
    bool underline = false;
    int height = 0;  // 0: the base font's size
    QString face;    // empty: the base font's face
    bool operator==(const FontSpec&) const = default;
  };
  struct FontRecord {
    FontSpec spec;
    QFont font;
    int height;  // text height in pixels
  };
  struct Style {
    int font;
    COLORREF text;
    COLORREF back;
    int align;  // 0 left, DT_CENTER, DT_RIGHT
    bool operator==(const Style&) const = default;
  };
  struct CacheKey {
    RECT rect;
    COLORREF text;
    COLORREF back;
    QFont font;
    std::uint32_t hash;
    bool operator==(const CacheKey&) const = default;
  };

  void Layout(HDC dc, const QString& text, const CacheKey& key);
  int ParseTag(HDC dc, const QString& text, int start, int& lineHeight);
  int FindOrAddFont(HDC dc, const FontSpec& spec);
  // Answers the bottom edge of the last line drawn.
  int DrawItems(HDC dc, const QString& text, const RECT& area);
  void DrawInfoIcon(HDC dc, RECT* rect, int hMargin, int vMargin);

  bool m_hasLayout = false;
  CacheKey m_key{};
  QFont m_baseFont;
  std::vector<FontRecord> m_fonts;
  std::vector<Style> m_styles;
  std::vector<Item> m_items;
  std::vector<int> m_styleStack;
  FontSpec m_currentSpec;
  Style m_currentStyle{};
  int m_layoutCount = 0;
  int m_textBottom = 0;
};

// The label window. Owners set the fields of CMiniHtmlImpl and the text.
class CMiniHtmlCtrl : public plat::MessageWindow<QFrame>, public CMiniHtmlImpl {
public:
  explicit CMiniHtmlCtrl(QWidget* parent = nullptr);

  // -1 (MINIHTML_SYSCOLOR) uses the palette's button text and button colours.
  COLORREF m_textColour = MINIHTML_SYSCOLOR;
  COLORREF m_backColour = MINIHTML_SYSCOLOR;

  // Stores the markup and repaints at once (also reached by WM_SETTEXT with
  // lParam a NUL-terminated UTF-16 text).
  void SetWindowText(const QString& text);
  QString WindowText() const { return m_text; }

  bool ProcessWindowMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

  // In a layout the label is as tall as its text wrapped at the given width.
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

private:
  void PaintTo(HDC dc);
  QString m_text;
};

}  // namespace kestruneui
