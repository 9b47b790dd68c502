#pragma once
// The splash picture shown while the frame starts: a borderless, top-most,
// per-pixel transparent window holding bitmap 128 or 129 of the resource
// library. It closes itself after 2,500 ms, on Esc or on a click, and deletes
// itself when closed.
#include <QImage>
#include <QVariant>
#include <QWidget>

#include <cstdint>

#include "platform/module.h"

namespace kestrune {

// One 0xAARRGGBB pixel with its colour bytes multiplied by its opacity,
// v * a / 255 with the fraction dropped; the opacity stays.
std::uint32_t PremultiplyPixel(std::uint32_t argb);

class CSplashWnd final : public QWidget {
public:
  static constexpr int kDisplayTimeMs = 2500;

  // Shows the splash with bitmap `bitmapId` of `resources`; null (and no
  // window) when the bitmap cannot be loaded.
  static CSplashWnd* Show(HMODULE resources, int bitmapId);

  // Also the window's property "bitmapId", for whoever inspects the windows.
  int BitmapId() const { return property("bitmapId").toInt(); }
  const QImage& Picture() const { return m_picture; }

protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

private:
  CSplashWnd(QImage picture, int bitmapId);

  QImage m_picture;  // premultiplied
};

}  // namespace kestrune
