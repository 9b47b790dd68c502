/*
 * Paints the items' pictures cell by cell onto one canvas and saves it as a picture. BeginBody
 * takes the cell sizes from the theme, sizes the canvas for the item count and columns and paints
 * the background, so SetLayout and SetZoom must come before it. WritePictures then blends each
 * picture into the cell that m_position names, and EndRecord moves on. A null canvas is the sign
 * of failure: WritePictures does nothing with it and EndDocument reports it as not saved.
 */
#include "ExporterVs.h"

#include <QFont>
#include <QFontDatabase>
#include <QPainter>
#include <vector>

#include "QuorPublished.h"
#include "platform/taskmem.h"
#include "platform/variant.h"

namespace kestrunesp {

namespace {

constexpr int kMaxCanvasSide = 65535;
constexpr int kPictureInset = 2;  // item pictures sit two pixels into their cell

// Expects a one-dimensional array with lower bound 0. A null array, a type other than VT_I4 or a
// failed access gives an empty list, which LoadCellSizes rejects by its length.
std::vector<std::int32_t> IntsOf(SAFEARRAY* array) {
  std::vector<std::int32_t> numbers;
  VARTYPE type = VT_EMPTY;
  std::int32_t* data = nullptr;
  if (!array || FAILED(SafeArrayGetVartype(array, &type)) || type != VT_I4 ||
      FAILED(SafeArrayAccessData(array, reinterpret_cast<void**>(&data))))
    return numbers;
  LONG upper = -1;
  SafeArrayGetUBound(array, 1, &upper);
  numbers.assign(data, data + upper + 1);
  SafeArrayUnaccessData(array);
  return numbers;
}

// Zoom 200 is full size: 151 at zoom 100 gives 75, the fraction dropped. The product is taken in
// 64 bits so it cannot overflow.
int Scale(int value, int zoom) { return static_cast<int>(static_cast<long long>(value) * zoom / 200); }

}  // namespace

CExporterVs::CExporterVs() : m_theme(quor::Find<IKestruneTheme>()) {}

bool CExporterVs::LoadCellSizes() {
  int package = -1;
  int scheme = -1;
  if (!m_theme || FAILED(m_theme->GetCurrentTheme(nullptr, &package, &scheme))) return false;
  SAFEARRAY* texts = nullptr;
  SAFEARRAY* numbers = nullptr;
  SAFEARRAY* groups = nullptr;
  if (FAILED(m_theme->GetTemplateInfo(package, scheme, &texts, &numbers, &groups))) return false;
  const std::vector<std::int32_t> values = IntsOf(numbers);
  // The numbers are copied by now, so the arrays can go before the length check and its early
  // return.
  for (SAFEARRAY* array : {texts, numbers, groups}) SafeArrayDestroy(array);
  if (values.size() < 8) return false;
  m_cellWidth = Scale(values[4], m_zoom);
  m_cellHeight = Scale(values[5], m_zoom);
  m_hspace = Scale(values[6], m_zoom);
  m_vspace = Scale(values[7], m_zoom);
  return true;
}

void CExporterVs::BeginBody() {
  m_canvas = QImage();
  if (!LoadCellSizes()) return;
  // Rounds up so that a part-filled last row gets its space: 10 items in 4 columns take 3 rows.
  const long long rows = (m_itemCount + m_columns - 1) / m_columns;
  const long long width = static_cast<long long>(m_cellWidth + m_hspace) * m_columns;
  const long long height = rows * (m_cellHeight + m_vspace);
  if (width <= 0 || height <= 0 || width > kMaxCanvasSide || height > kMaxCanvasSide) return;
  m_canvas = QImage(static_cast<int>(width), static_cast<int>(height), QImage::Format_RGB888);
  PaintBackground();
}

void CExporterVs::PaintBackground() {
  m_canvas.fill(Qt::white);
  if (m_plainBackground) return;
  void* data = nullptr;
  // m_theme needs no null test here, as BeginBody gets this far only after LoadCellSizes has
  // succeeded.
  if (FAILED(m_theme->GetThemeData(THEMEDATA_BACKGROUND, nullptr, &data, nullptr)) || !data) return;
  const QImage& board = *static_cast<const QImage*>(data);
  // One tile is as high as a row of cells with its gap, so the board repeats with the rows. Its
  // width keeps the board's proportions; a width of 0 would keep the x loop below from ending.
  const int tileHeight = m_cellHeight + m_vspace;
  if (board.isNull() || board.height() <= 0 || tileHeight <= 0) return;
  const int tileWidth = static_cast<int>(static_cast<long long>(board.width()) * tileHeight / board.height());
  if (tileWidth <= 0) return;
  const QImage tile = board.convertToFormat(QImage::Format_RGB888)
                          .scaled(tileWidth, tileHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  QPainter painter(&m_canvas);
  for (int y = 0; y < m_canvas.height(); y += tileHeight)
    for (int x = 0; x < m_canvas.width(); x += tileWidth) painter.drawImage(x, y, tile);
}

void CExporterVs::WritePictures(IKestruneRecord* record) {
  if (m_canvas.isNull() || m_cellWidth <= 0 || m_cellHeight <= 0) return;
  // Position 5 in 4 columns is column 1 of row 1, both counted from 0.
  const int x0 = (m_position % m_columns) * (m_cellWidth + m_hspace);
  const int y0 = (m_position / m_columns) * (m_cellHeight + m_vspace);
  std::int32_t reserved = 0;
  BYTE* bytes = nullptr;
  int size = 0;
  if (m_theme && SUCCEEDED(m_theme->RenderItemPicture(record, ITEMPICTURE_BMP, &reserved, 0, 0, 0, &bytes, &size)) &&
      bytes && size > 0) {
    QImage picture;
    if (picture.loadFromData(bytes, size)) {
      picture = picture.convertToFormat(QImage::Format_ARGB32)
                    .scaled(m_cellWidth, m_cellHeight, Qt::IgnoreAspectRatio, Qt::FastTransformation);
      // Blended by hand with the rounding-down rule the shelf view uses.
      for (int j = 0; j < picture.height() && y0 + kPictureInset + j < m_canvas.height(); ++j) {
        const auto* source = reinterpret_cast<const QRgb*>(picture.constScanLine(j));
        uchar* target = m_canvas.scanLine(y0 + kPictureInset + j);
        for (int i = 0; i < picture.width() && x0 + kPictureInset + i < m_canvas.width(); ++i) {
          const int a = qAlpha(source[i]);
          uchar* pixel = target + 3 * (x0 + kPictureInset + i);
          const int channels[3] = {qRed(source[i]), qGreen(source[i]), qBlue(source[i])};
          // Both products lose their fraction separately: 200 at alpha 128 over 100 gives 100 + 49
          // = 149.
          for (int c = 0; c < 3; ++c) pixel[c] = static_cast<uchar>(channels[c] * a / 255 + pixel[c] * (255 - a) / 255);
        }
      }
    }
  }
  CoTaskMemFree(bytes);
  if (m_labels) DrawLabel(record, x0, y0);
}

void CExporterVs::DrawLabel(IKestruneRecord* record, int x0, int y0) {
  const char16_t* title = nullptr;
  if (FAILED(record->GetString(KFIELD_TITLE, &title)) || !title) return;
  std::u16string_view text(title);
  // Cuts the title at its first opening bracket; without one, find gives npos and the whole title
  // stays.
  text = text.substr(0, text.find(u'('));
  // The label band lies below the cell and takes a fifth of its height: 150 gives 180 - 150 = 30,
  // and so a bold font of 15 pixels.
  const QRect box(x0, y0 + m_cellHeight, m_cellWidth, m_cellHeight * 12 / 10 - m_cellHeight);
  QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  font.setPixelSize(std::max(1, box.height() / 2));
  if (box.height() / 2 <= 18) font.setBold(true);
  QPainter painter(&m_canvas);
  painter.setFont(font);
  const int flags = Qt::AlignHCenter | Qt::TextWordWrap;
  const QString label = QString::fromStdU16String(std::u16string(text));
  const QString shown = painter.fontMetrics().elidedText(label, Qt::ElideRight, box.width() * 2);
  // The black copy, two pixels off, is drawn first so that it lies as a shadow under the white
  // text.
  painter.setPen(Qt::black);
  painter.drawText(box.translated(2, 2), flags, shown);
  painter.setPen(Qt::white);
  painter.drawText(box, flags, shown);
}

void CExporterVs::EndDocument() {
  m_saved = !m_canvas.isNull() && m_canvas.save(QString::fromStdU16String(m_outputPath));
}

}  // namespace kestrunesp
