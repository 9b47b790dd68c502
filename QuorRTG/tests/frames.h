#pragma once
// Synthetic skin pictures for tests: solid frames stacked vertically, saved
// as PNG files or kept as images.
#include <QColor>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QString>

#include <initializer_list>
#include <string>

namespace kestrune::testing {

inline QImage StackedFrames(int width, int frameHeight, std::initializer_list<QColor> frames) {
  QImage image(width, frameHeight * static_cast<int>(frames.size()), QImage::Format_ARGB32);
  int top = 0;
  for (const QColor& colour : frames) {
    for (int y = top; y < top + frameHeight; ++y)
      for (int x = 0; x < width; ++x) image.setPixelColor(x, y, colour);
    top += frameHeight;
  }
  return image;
}

// Saves the image as NAME.png in the folder and answers its path as UTF-16.
inline std::u16string SavePng(const QDir& folder, const QString& name, const QImage& image) {
  const QString path = folder.filePath(name + QStringLiteral(".png"));
  image.save(path, "PNG");
  return path.toStdU16String();
}

// The colour of a pixel of a painted target, compared as QRgb.
inline QRgb At(const QImage& target, int x, int y) { return target.pixel(x, y); }

}  // namespace kestrune::testing
