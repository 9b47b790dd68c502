#pragma once
// The style that paints popup menus with the skin. It wraps a base style and
// changes nothing but the menus' panel and items.
#include <QProxyStyle>

#include <map>

#include "IFramePainter.h"

class QMenu;
class QStyleOptionMenuItem;

namespace QuorVSE {

// Command id to the icon's frame in the "MenuBitmaps" part.
using CommandIconMap = std::map<UINT, int>;
// The i-th id gets icon i; a repeated id keeps its later position.
CommandIconMap MapCommandIcons(const UINT* commandIds, int count);

class CMenuSkinStyle final : public QProxyStyle {
  Q_OBJECT
public:
  // The painter and the map stay owned by the caller and must outlive the style.
  CMenuSkinStyle(QStyle* base, IFramePainter* painter, const CommandIconMap* icons);

  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override;
  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget) const override;
  QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                         const QWidget* widget) const override;
  void polish(QWidget* widget) override;
  void unpolish(QWidget* widget) override;
  using QProxyStyle::polish;
  using QProxyStyle::unpolish;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  bool PaintPart(const char16_t* part, int frame, QPainter* painter, const QRect& rect) const;
  void PaintItem(const QStyleOptionMenuItem& item, const QMenu& menu, QPainter* painter) const;

  IFramePainter* m_painter;
  const CommandIconMap* m_icons;
};

}  // namespace QuorVSE
