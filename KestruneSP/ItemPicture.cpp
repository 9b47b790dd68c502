/*
 * Builds an item's picture as it stands in its group's frame. RibbonOf turns the record's copy
 * counts or status into a ribbon, and ComposeItemPicture fits the picture, or a cover generated
 * from the title, into the frame's window, draws the ribbon on it and merges it with the frame
 * pixel by pixel. When the picture keeps its own proportions, the frame is cut into three pieces
 * and only the piece along the window is rescaled, so the borders keep their thickness. The layers
 * are 32-bit ARGB throughout, because pasting and merging work on the raw bytes of the rows.
 */
#include "ItemPicture.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "PictureCodec.h"
#include "PictureMath.h"
#include "platform/bstr.h"
#include "platform/format.h"

namespace kestrunesp {

namespace {

// Indexed by Ribbon::colour: 0 to 7 are the status values themselves and 8 is a custom status, so
// the order must not change.
constexpr QRgb kRibbonColours[] = {qRgb(255, 0, 0),   qRgb(255, 128, 0),   qRgb(255, 32, 182),
                                   qRgb(10, 255, 100), qRgb(192, 192, 192), qRgb(100, 100, 255),
                                   qRgb(192, 10, 255), qRgb(0, 0, 255),     qRgb(32, 32, 32)};

// The helper hands over a BSTR that is copied and freed here. A null helper, a failed call or a
// null text gives an empty string.
std::u16string StatusText(IKestruneRecordHelper* helper, int status, const char16_t* custom, DATE begin, DATE end) {
  BSTR text = nullptr;
  if (!helper || FAILED(helper->FormatStatusText(status, custom, u"", begin, end, 0, &text)) || !text) return {};
  std::u16string owned(plat::BstrView(text));
  SysFreeString(text);
  return owned;
}

// Copies the source's pixels (alpha included) into the destination at (x, y), clipped.
void Paste(QImage& destination, const QImage& source, int x, int y) {
  // Both images must have four bytes per pixel. A source 10 wide pasted at x = -3 gives left 0 and
  // right 7, and copying starts at its column 3.
  const int left = std::max(0, x), top = std::max(0, y);
  const int right = std::min(destination.width(), x + source.width());
  const int bottom = std::min(destination.height(), y + source.height());
  if (right <= left || bottom <= top) return;
  for (int row = top; row < bottom; ++row)
    std::memcpy(destination.scanLine(row) + left * 4, source.constScanLine(row - y) + (left - x) * 4,
                static_cast<std::size_t>(right - left) * 4);
}

// A new QImage holds undefined pixels, so the fill is needed.
QImage Transparent(int width, int height) {
  QImage image(width, height, QImage::Format_ARGB32);
  image.fill(0);
  return image;
}

// The rows [top, bottom) or columns [left, right) of the frame.
QImage Rows(const QImage& frame, int top, int bottom) { return frame.copy(0, top, frame.width(), std::max(0, bottom - top)); }
// An empty range, as when the window touches the frame's edge, gives a null image, which Paste
// skips.
QImage Columns(const QImage& frame, int left, int right) { return frame.copy(left, 0, std::max(0, right - left), frame.height()); }

// The generated cover: the group's face with the title written on it.
QImage GeneratedCover(const GroupLayer& group, const std::u16string& title, int w, int h) {
  // The title is drawn at four times the size and then reduced, which smooths small lettering: a
  // window 58 wide gives a face 232 wide and 40-pixel type, which ends up 10 pixels high.
  QImage face = group.content.isNull() ? QImage() : ResizePicture(group.content, 4 * w, 4 * h);
  if (face.isNull()) {
    face = QImage(4 * w, 4 * h, QImage::Format_ARGB32);
    face.fill(Qt::white);
  }
  // RGB888 has no alpha, so the cover comes out opaque even where the face was transparent.
  QImage cover = face.convertToFormat(QImage::Format_RGB888);
  DrawCoverTitle(title, cover);
  return ResizePicture(cover.convertToFormat(QImage::Format_ARGB32), w, h);
}

}  // namespace

QFont LabelFont(int height) {
  QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  font.setWeight(QFont::Bold);
  font.setPixelSize(std::max(1, height));
  return font;
}

std::optional<Ribbon> RibbonOf(IKestruneRecord* record, IKestruneRecordHelper* helper) {
  std::int32_t total = 0, available = 0, status = -1;
  record->GetInt(KFIELD_NUMCOPIESTOTAL, &total);
  record->GetInt(KFIELD_NUMCOPIESAVAILABLE, &available);
  record->GetInt(KFIELD_STATUS, &status);
  const char16_t* custom = nullptr;
  const bool hasCustom = SUCCEEDED(record->GetString(KFIELD_CUSTOMSTATUS, &custom)) && custom;
  Ribbon ribbon;
  // Copies that are out take precedence over any status: 1 of 3 available shows "1/3" after the
  // text of status 0. With all copies available, the status decides.
  if (total > 0 && available < total) {
    std::u16string counts;
    plat::Format(counts, u"%d/%d", available, total);
    ribbon.text = StatusText(helper, 0, u"", 0, 0) + u"\u00A0" + counts;
  } else if ((status >= 0 && status <= 7) || hasCustom) {
    DATE begin = 0, end = 0;
    record->GetDouble(KFIELD_STATUSBEGINDATE, &begin);
    record->GetDouble(KFIELD_STATUSENDDATE, &end);
    ribbon.text = StatusText(helper, status, hasCustom ? custom : u"", begin, end);
    ribbon.colour = hasCustom ? 8 : status;
  } else {
    return std::nullopt;
  }
  if (ribbon.text.empty()) return std::nullopt;
  // The space sets the text off from the ribbon's left edge. It is added after the test for empty
  // text, which it would otherwise defeat.
  ribbon.text = u" " + ribbon.text;
  return ribbon;
}

QImage ResizePicture(const QImage& source, int width, int height) {
  return Rescale(source, std::max(1, width), std::max(1, height), Filter::Box);
}

void DrawCoverTitle(const std::u16string& title, QImage& picture) {
  const int width = picture.width(), height = picture.height();
  if (width <= 0 || height <= 0) return;
  // Light text on a dark lower half, dark text otherwise.
  long long sum = 0;
  for (int y = height - 1, counted = 0; counted < height / 2; y -= 4, counted += 4)
    for (int x = 0; x < width; x += 4) {
      const QRgb pixel = picture.pixel(x, y);
      sum += (76 * qRed(pixel) + 150 * qGreen(pixel) + 29 * qBlue(pixel)) / 255;
    }
  // Every fourth pixel of every fourth row in the lower half is read: 232 by 320 gives 58 * 40 =
  // 2320 samples, the same as 232 * 320 / 32. The weights add up to 255, so the mean stays on a
  // scale of 0 to 255.
  const long long samples = static_cast<long long>(width) * height / 32;
  const bool white = samples > 0 && sum / samples < 128;

  QFont font(QStringLiteral("Palatino Linotype"));
  font.setPixelSize(std::max(1, width * 10 / 58));
  font.setWeight(QFont::Normal);
  font.setStyleStrategy(QFont::PreferAntialias);
  const int flags = Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap;
  const QString text = QString::fromStdU16String(title);
  QRect box(width / 20, width / 25, width - width / 20 - width / 20, height - 2 * (width / 25));
  const QRect measured = QFontMetrics(font).boundingRect(box, flags, text);
  // A short title moves down by about half the free height: with the box ending at 310 and the
  // text at 108, the top becomes 101. A title too tall for the box keeps its top and is cut off by
  // the clip below.
  if (measured.bottom() < box.bottom()) box.setTop((box.bottom() - measured.bottom()) / 2);

  QPainter painter(&picture);
  painter.setFont(font);
  painter.setPen(white ? Qt::white : Qt::black);
  painter.setClipRect(box);
  painter.drawText(box, flags, text);
}

void DrawStatusRibbon(QImage& picture, const Ribbon& ribbon, const QFont& font) {
  const QFontMetrics metrics(font);
  // pixelSize() is -1 for a font set in points, so the font must have a pixel size, as LabelFont's
  // has.
  const int lineHeight = font.pixelSize();
  const QRect band(0, 0, picture.width(), lineHeight + lineHeight / 9);
  const QString text = QString::fromStdU16String(ribbon.text);
  QRect box = metrics.boundingRect(band, Qt::AlignLeft | Qt::AlignTop, text);
  box.setWidth(box.width() + metrics.horizontalAdvance(QLatin1Char('l')) / 2);

  // Square left end, rounded right end: a quarter circle of the box's height.
  const int x = box.x(), y = box.y(), w = box.width(), th = box.height();
  QPainterPath shape;
  shape.moveTo(x, y);
  shape.lineTo(x + w, y);
  // Qt counts angles anticlockwise from three o'clock, so -90 runs down to the bottom. For a box
  // at the origin, 60 wide and 12 high, the right edge is straight to (60, 6) and then curves to
  // (54, 12).
  shape.arcTo(QRectF(x + w - th, y, th, th), 0, -90);
  shape.lineTo(x, y + th);
  shape.closeSubpath();

  const QColor colour = QColor::fromRgb(kRibbonColours[std::clamp(ribbon.colour, 0, 8)]);
  QLinearGradient fill(0, 0, 0, lineHeight);
  fill.setColorAt(0, QColor(colour.red(), colour.green(), colour.blue(), 210));
  fill.setColorAt(1, QColor(2 * colour.red() / 3, 2 * colour.green() / 3, 2 * colour.blue() / 3, 210));

  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(QColor(colour.red() / 3, colour.green() / 3, colour.blue() / 3, 235), 1));
  painter.setBrush(fill);
  painter.drawPath(shape);
  painter.setFont(font);
  // The dark copy, one pixel down and to the right, goes first, so the white text lies over its
  // own shadow and stays readable on pale ribbons.
  painter.setPen(QColor(0x20, 0x20, 0x20, 0xA0));
  painter.drawText(box.translated(1, 1), Qt::AlignLeft | Qt::AlignTop, text);
  painter.setPen(Qt::white);
  painter.drawText(box, Qt::AlignLeft | Qt::AlignTop, text);
}

QImage CropToVisible(const QImage& picture) {
  int left = picture.width(), top = picture.height(), right = -1, bottom = -1;
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x)
      if (qAlpha(picture.pixel(x, y)) != 0) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
  // Nothing visible was found, so the bounds are still inverted and the picture is returned whole.
  if (right < 0) return picture;
  return picture.copy(left, top, right - left + 1, bottom - top + 1);
}

QImage ComposeItemPicture(const GroupLayer& group, const std::u16string& title, QImage picture,
                          const std::optional<Ribbon>& ribbon, const QFont& ribbonFont) {
  const QImage frame = group.frame.convertToFormat(QImage::Format_ARGB32);
  const int W = frame.width(), H = frame.height();
  // The window, clipped to the frame; nothing to show without one.
  const QRect window = QRect(group.window.left, group.window.top, group.window.width, group.window.height) & frame.rect();
  if (frame.isNull() || window.isEmpty()) return {};
  const int x = window.x(), y = window.y(), w = window.width(), h = window.height();

  int newWidth = w, newHeight = h;
  // A null picture has width 0 and so also gets the generated cover.
  if (picture.width() < 6 || picture.height() < 6) {
    picture = GeneratedCover(group, title, w, h);
  } else {
    if (group.autosize) {
      const double aspect = static_cast<double>(picture.width()) / picture.height();
      const double windowAspect = static_cast<double>(w) / h;
      // In a window of 100 by 150, a 200 by 200 picture becomes 100 by 100 and a 100 by 200
      // picture becomes 75 by 150. Without autosize the picture is stretched to fill the window.
      if (aspect > windowAspect) newHeight = std::max(1, static_cast<int>(w / aspect));
      else if (aspect < windowAspect) newWidth = std::max(1, static_cast<int>(h * aspect));
    }
    picture = ResizePicture(picture.convertToFormat(QImage::Format_ARGB32), newWidth, newHeight);
  }
  // Drawn after resizing, so the ribbon's lettering keeps the font's size whatever the picture
  // measured.
  if (ribbon) DrawStatusRibbon(picture, *ribbon, ribbonFont);

  QImage layer = Transparent(W, H);
  QImage frameLayer = frame;
  if (newHeight < h) {  // shortened from the window band, standing on its bottom edge
    // With y = 10, h = 150 and u = 100, the top border moves down to rows 50 to 59, the window
    // band shrinks into rows 60 to 159 and the bottom border stays at 160. The picture starts at
    // row 60, level with the band.
    const int u = newHeight;
    frameLayer = Transparent(W, H);
    Paste(frameLayer, Rows(frame, 0, y), 0, h - u);
    Paste(frameLayer, Rescale(Rows(frame, y, y + h), W, u, Filter::Bilinear), 0, y + h - u);
    Paste(frameLayer, Rows(frame, y + h, H), 0, y + h);
    Paste(layer, picture, x, y + h - u);
  } else if (newWidth < w) {  // narrowed from the window band, centred
    const int t = newWidth;
    frameLayer = Transparent(W, H);
    // With W = 120, x = 10, w = 100 and t = 75, the band covers columns 22 to 96, the left border
    // starts at 12 and the right one at 97. The picture also starts at 22.
    const int bandLeft = (W - t) / 2;
    Paste(frameLayer, Rescale(Columns(frame, x, x + w), t, H, Filter::Bilinear), bandLeft, 0);
    Paste(frameLayer, Columns(frame, 0, x), bandLeft - x, 0);
    Paste(frameLayer, Columns(frame, x + w, W), W / 2 + t / 2, 0);
    Paste(layer, picture, x + (w - t) / 2, y);
  } else {
    Paste(layer, picture, x, y);
  }

  // Needs no fill, since the loop writes every pixel. Both layers have the frame's size, so equal
  // rows and columns belong together.
  QImage result(W, H, QImage::Format_ARGB32);
  for (int row = 0; row < H; ++row) {
    const auto* f = reinterpret_cast<const Bgra*>(frameLayer.constScanLine(row));
    const auto* p = reinterpret_cast<const Bgra*>(layer.constScanLine(row));
    auto* out = reinterpret_cast<Bgra*>(result.scanLine(row));
    for (int column = 0; column < W; ++column) out[column] = ComposePixel(f[column], p[column]);
  }
  return result;
}

}  // namespace kestrunesp
