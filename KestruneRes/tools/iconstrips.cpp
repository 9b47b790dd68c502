// Icon strip maker: draws the picture strips of the resource library from the
// scalable icons of a freedesktop icon theme, at build time.
//
//   iconstrips LIST THEME OUTPUT
//
// LIST names the strips and their icons (see KestruneRes/icons.txt); THEME is
// the theme's folder (for example /usr/share/icons/breeze), its dark variant
// lies beside it with "-dark" appended; the strips are written under OUTPUT, at the paths LIST gives them. A ".bmp"
// strip runs across (one tile after the other to the right) and is written as
// the resource compiler reads bitmaps, 32-bit BGRA with straight alpha; a
// ".PNG" strip runs down. A missing icon stops the build: no strip is made of
// gaps.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QTextStream>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <vector>

namespace {

[[noreturn]] void Fail(const QString& message) {
  std::fprintf(stderr, "iconstrips: %s\n", qPrintable(message));
  std::exit(1);
}

// One tile: an icon, with one of its colours changed where the theme has
// fewer colours of an icon than the strip needs (the status flags).
struct Tile {
  QString icon;
  QString from, to;  // "#rrggbb" as the icon's file writes it, empty when kept
};

struct Strip {
  QString path;         // under OUTPUT
  int size = 16;        // tile width and height
  bool dark = false;    // drawn for a dark background: the theme's dark variant
  bool greyed = false;  // the disabled look: mid grey
  std::vector<Tile> tiles;
};

// Header lines start at the left: `PATH SIZE [dark] [greyed] [like OTHER]`;
// "like" takes OTHER's tiles. Tile lines are indented: `NAME [RRGGBB RRGGBB]`, the
// colour the icon has and the one it gets. "#" starts a comment.
std::vector<Strip> ReadList(const QString& file) {
  QFile in(file);
  if (!in.open(QIODevice::ReadOnly | QIODevice::Text)) Fail("cannot read " + file);
  std::vector<Strip> strips;
  std::map<QString, std::vector<Tile>> byPath;
  QTextStream text(&in);
  for (int number = 1; !text.atEnd(); ++number) {
    const QString line = text.readLine();
    const QString where = file + ":" + QString::number(number) + ": ";
    const QStringList words = line.section(u'#', 0, 0).split(u' ', Qt::SkipEmptyParts);
    if (words.isEmpty()) continue;
    if (line.front().isSpace()) {
      if (strips.empty() || (words.size() != 1 && words.size() != 3))
        Fail(where + "a tile is NAME [RRGGBB RRGGBB], after a strip");
      Tile tile{words[0], {}, {}};
      if (words.size() == 3) {
        tile.from = "#" + words[1];
        tile.to = "#" + words[2];
      }
      strips.back().tiles.push_back(tile);
      byPath[strips.back().path] = strips.back().tiles;
      continue;
    }
    Strip strip;
    bool sizeOk = false;
    if (words.size() < 2 || (strip.size = words[1].toInt(&sizeOk), !sizeOk) || strip.size <= 0)
      Fail(where + "a strip is PATH SIZE [dark] [greyed] [like OTHER]");
    strip.path = words[0];
    for (qsizetype i = 2; i < words.size(); ++i) {
      if (words[i] == u"dark") {
        strip.dark = true;
      } else if (words[i] == u"greyed") {
        strip.greyed = true;
      } else if (words[i] == u"like" && i + 1 < words.size() && byPath.count(words[i + 1])) {
        strip.tiles = byPath[words[++i]];
      } else {
        Fail(where + "unknown word " + words[i]);
      }
    }
    byPath[strip.path] = strip.tiles;
    strips.push_back(strip);
  }
  return strips;
}

// The icon's scalable file: the theme's own size folder nearest above the
// tile size (small sizes are drawn for small tiles), else the largest.
QString FindIcon(const QString& theme, const QString& name, int size) {
  static const char* const kContexts[] = {"actions", "places", "status", "apps", "devices",
                                          "emblems", "categories", "mimetypes", "emotes"};
  static const int kSizes[] = {12, 16, 22, 32, 48, 64};
  QString best;
  int bestSize = 0;
  for (const char* context : kContexts) {
    for (int folderSize : kSizes) {
      const QString path = QStringLiteral("%1/%2/%3/%4.svg").arg(theme, context).arg(folderSize).arg(name);
      if (!QFileInfo::exists(path)) continue;
      const bool better = best.isEmpty() || (bestSize < size && folderSize > bestSize) ||
                          (bestSize > size && folderSize >= size && folderSize < bestSize);
      if (better) {
        best = path;
        bestSize = folderSize;
      }
    }
  }
  if (best.isEmpty()) Fail("no icon " + name + " in " + theme);
  return best;
}

QImage DrawTile(const QString& theme, const Tile& tile, int size, bool greyed) {
  const QString file = FindIcon(theme, tile.icon, size);
  QFile in(file);
  if (!in.open(QIODevice::ReadOnly)) Fail("cannot read " + file);
  QString svg = QString::fromUtf8(in.readAll());
  if (!tile.from.isEmpty()) {
    if (!svg.contains(tile.from, Qt::CaseInsensitive)) Fail(file + " has no colour " + tile.from);
    svg.replace(tile.from, tile.to, Qt::CaseInsensitive);
  }
  QSvgRenderer renderer(svg.toUtf8());
  if (!renderer.isValid()) Fail("cannot draw " + file);
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  renderer.render(&painter, QRectF(0, 0, size, size));
  painter.end();
  image = image.convertToFormat(QImage::Format_ARGB32);
  if (greyed) {
    for (int y = 0; y < size; ++y) {
      auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
      for (int x = 0; x < size; ++x) {
        // Mid grey of the same shape, between the light and the dark
        // icons' lines, whatever the background.
        const int grey = 110 + qGray(row[x]) / 4;
        row[x] = qRgba(grey, grey, grey, qAlpha(row[x]));
      }
    }
  }
  return image;
}

void PutLE(QByteArray* out, quint32 value, int bytes) {
  for (int i = 0; i < bytes; ++i) out->append(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// A BITMAPFILEHEADER, a BITMAPINFOHEADER and bottom-up BGRA rows.
QByteArray BitmapFile(const QImage& image) {
  const quint32 pixelBytes = static_cast<quint32>(image.width() * image.height() * 4);
  QByteArray out;
  out.append("BM");
  PutLE(&out, 54 + pixelBytes, 4);
  PutLE(&out, 0, 4);
  PutLE(&out, 54, 4);
  PutLE(&out, 40, 4);
  PutLE(&out, static_cast<quint32>(image.width()), 4);
  PutLE(&out, static_cast<quint32>(image.height()), 4);
  PutLE(&out, 1, 2);
  PutLE(&out, 32, 2);
  PutLE(&out, 0, 4);  // BI_RGB
  PutLE(&out, pixelBytes, 4);
  PutLE(&out, 2835, 4);  // 72 dots per inch
  PutLE(&out, 2835, 4);
  PutLE(&out, 0, 4);
  PutLE(&out, 0, 4);
  for (int y = image.height() - 1; y >= 0; --y) {
    const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) PutLE(&out, row[x], 4);
  }
  return out;
}

void WriteStrip(const Strip& strip, const QString& theme, const QString& output) {
  if (strip.tiles.empty()) Fail(strip.path + " has no tiles");
  const bool across = strip.path.endsWith(u".bmp");
  const int count = static_cast<int>(strip.tiles.size());
  QImage image(across ? strip.size * count : strip.size, across ? strip.size : strip.size * count,
               QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  for (int i = 0; i < count; ++i) {
    const QImage tile = DrawTile(strip.dark ? theme + "-dark" : theme, strip.tiles[static_cast<std::size_t>(i)],
                                 strip.size, strip.greyed);
    painter.drawImage(across ? QPoint(i * strip.size, 0) : QPoint(0, i * strip.size), tile);
  }
  painter.end();
  const QString path = output + "/" + strip.path;
  QDir().mkpath(QFileInfo(path).path());
  QFile out(path);
  if (!out.open(QIODevice::WriteOnly)) Fail("cannot write " + path);
  if (across) {
    out.write(BitmapFile(image));
  } else if (!image.save(&out, "PNG")) {
    Fail("cannot write " + path);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) Fail("usage: iconstrips LIST THEME OUTPUT");
  const QString theme = QString::fromLocal8Bit(argv[2]);
  const QString output = QString::fromLocal8Bit(argv[3]);
  for (const Strip& strip : ReadList(QString::fromLocal8Bit(argv[1]))) WriteStrip(strip, theme, output);
  return 0;
}
