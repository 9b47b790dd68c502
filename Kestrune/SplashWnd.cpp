/*
 * Turns a bitmap from the resource library into a premultiplied picture and shows it in a window
 * with the picture's shape. Show loads and converts the pixels before it makes the window, so a
 * failed load leaves nothing behind. The timer, Esc and a click all end in close(), which also
 * deletes the object, so a caller must not count on the returned pointer staying valid.
 */
#include "SplashWnd.h"

#include <QBitmap>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>

#include "platform/resource.h"

namespace kestrune {
namespace {

// Pixels with any opacity take clicks; fully transparent ones let them
// through to the windows below.
QBitmap OpaqueMask(const QImage& picture) {
  QImage mask(picture.size(), QImage::Format_MonoLSB);
  mask.setColorCount(2);
  mask.setColor(0, qRgb(255, 255, 255));
  mask.setColor(1, qRgb(0, 0, 0));
  for (int y = 0; y < picture.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
    // Index 1 is black, which QBitmap takes as set, so even a pixel of opacity 1 belongs to the
    // window.
    for (int x = 0; x < picture.width(); ++x) mask.setPixel(x, y, qAlpha(row[x]) != 0 ? 1 : 0);
  }
  return QBitmap::fromImage(mask);
}

}  // namespace

std::uint32_t PremultiplyPixel(std::uint32_t argb) {
  const std::uint32_t alpha = argb >> 24;
  std::uint32_t result = alpha << 24;
  // With 0x40C80A00 the opacity is 64: 200 * 64 / 255 gives 50 and 10 * 64 / 255 gives 2, so the
  // result is 0x40320200.
  for (int shift : {16, 8, 0}) result |= (((argb >> shift) & 0xFF) * alpha / 255) << shift;
  return result;
}

CSplashWnd* CSplashWnd::Show(HMODULE resources, int bitmapId) {
  plat::BitmapData bitmap;
  if (!plat::LoadBitmapData(resources, MAKEINTRESOURCEW(bitmapId), &bitmap)) return nullptr;
  QImage picture(bitmap.width, bitmap.height, QImage::Format_ARGB32_Premultiplied);
  for (int y = 0; y < bitmap.height; ++y) {
    auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
    for (int x = 0; x < bitmap.width; ++x) row[x] = PremultiplyPixel(bitmap.pixels[y * bitmap.width + x]);
  }
  auto* splash = new CSplashWnd(std::move(picture), bitmapId);
  splash->show();
  return splash;
}

CSplashWnd::CSplashWnd(QImage picture, int bitmapId)
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_picture(std::move(picture)) {
  setObjectName(QStringLiteral("KestruneSplash"));
  setProperty("bitmapId", bitmapId);
  setAttribute(Qt::WA_DeleteOnClose);
  setAttribute(Qt::WA_TranslucentBackground);
  setFixedSize(m_picture.size());
  setMask(OpaqueMask(m_picture));
  if (const QScreen* screen = this->screen()) move(screen->availableGeometry().center() - rect().center());
  // The window is the timer's context: if a key or click closes and deletes it earlier, the
  // pending call is dropped with it.
  QTimer::singleShot(kDisplayTimeMs, this, &QWidget::close);
}

void CSplashWnd::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // Source replaces the window's pixels, opacity included, instead of blending the picture over
  // them.
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  painter.drawImage(0, 0, m_picture);
}

void CSplashWnd::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) close();
}

void CSplashWnd::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton || event->button() == Qt::RightButton) close();
}

}  // namespace kestrune
