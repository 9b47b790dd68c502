/*
 * Fills a combo box with the group names of the current theme's template and paints each entry as
 * a picture of an item with the name over it. Fill reads the names and drops the old pictures;
 * LoadPreviews then renders one picture per name and keeps them until the next Fill. Names,
 * previews and cut marks share the combo's row as their index, so their order must not change
 * separately. CGroupCombo sends the painting of its list and the text of its closed field through
 * the painter.
 */
#include "VSGroupComboPaint.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStylePainter>

#include "PaneDialog.h"
#include "QuorPublished.h"
#include "platform/bstr.h"
#include "platform/taskmem.h"
#include "platform/strcmp.h"

namespace kestruneui::panes {
namespace {

// A COLORREF holds red in its lowest byte: red 0x12, green 0x34 and blue 0x56 give 0x563412.
COLORREF ToColorRef(const QColor& colour) {
  return static_cast<COLORREF>(colour.red() | (colour.green() << 8) | (colour.blue() << 16));
}

// The texts of a SAFEARRAY of BSTR, which is destroyed.
std::vector<QString> TakeTexts(SAFEARRAY* array) {
  std::vector<QString> texts;
  if (!array) return texts;
  LONG lower = 0, upper = -1;
  BSTR* elements = nullptr;
  if (SUCCEEDED(SafeArrayGetLBound(array, 1, &lower)) && SUCCEEDED(SafeArrayGetUBound(array, 1, &upper)) &&
      SUCCEEDED(SafeArrayAccessData(array, reinterpret_cast<void**>(&elements)))) {
    // Both bounds are inclusive and the data pointer starts at the lower one: bounds 1 and 3 run i
    // from 0 to 2, bounds 0 and -1 give no turn. A null BSTR becomes an empty text to keep the
    // positions.
    for (LONG i = 0; i <= upper - lower; ++i) texts.push_back(elements[i] ? QString::fromUtf16(elements[i]) : QString());
    // The access lock has to go first, because SafeArrayDestroy refuses a locked array.
    SafeArrayUnaccessData(array);
  }
  SafeArrayDestroy(array);
  return texts;
}

}  // namespace

CVSGroupComboPaint::CVSGroupComboPaint()
    : m_fx(quor::CreateObject<IFxPainter>(u"QuorRTG", u"IFxPainter")),
      m_theme(quor::Find<IKestruneTheme>()),
      m_bold(QApplication::font("QStatusBar")) {
  m_bold.setWeight(QFont::Bold);
}

void CVSGroupComboPaint::SetPreviewSize(int width, int height) {
  m_width = width;
  m_height = height;
}

void CVSGroupComboPaint::Fill(const char16_t* name) {
  // Everything is emptied before the theme is asked, so a failure leaves an empty combo instead of
  // the names of an older theme.
  if (m_combo) m_combo->clear();
  m_names.clear();
  m_previews.clear();
  m_cut.clear();
  const char16_t* file = nullptr;
  int package = -1, scheme = -1;
  SAFEARRAY* texts = nullptr;
  SAFEARRAY* numbers = nullptr;
  SAFEARRAY* groups = nullptr;
  if (!m_theme || FAILED(m_theme->GetCurrentTheme(&file, &package, &scheme)) ||
      FAILED(m_theme->GetTemplateInfo(package, scheme, &texts, &numbers, &groups))) {
    return;
  }
  // Texts and numbers are not used here, but this call owns both arrays and has to destroy them.
  TakeTexts(texts);
  if (numbers) SafeArrayDestroy(numbers);
  m_names = TakeTexts(groups);
  int selected = -1;
  for (std::size_t i = 0; i < m_names.size(); ++i) {
    if (m_combo) m_combo->addItem(m_names[i]);
    // The test for selected < 0 keeps the first match when two names differ only in case.
    if (selected < 0 && name && StrCmpIW(m_names[i].toStdU16String(), name) == 0) selected = static_cast<int>(i);
  }
  // Needed for -1 too: Qt makes the first item added to an empty combo current, which would show
  // entry 0 for an unknown name.
  if (m_combo) m_combo->setCurrentIndex(selected);
}

void CVSGroupComboPaint::LoadPreviews(IKestruneRecord* item) {
  // Existing previews are kept, so this may be called at each drop-down; showing another item
  // takes a new Fill first.
  if (!item || !m_previews.empty() || m_names.empty() || !m_theme) return;
  // The group is changed on a copy, which leaves the caller's record as it was.
  auto scratch = quor::CreateObject<IKestruneRecord>(u"KestruneDL", u"IKestruneRecord");
  if (!scratch || FAILED(scratch->CopyFrom(item, 1))) return;
  for (const QString& name : m_names) {
    const std::u16string text = name.toStdU16String();
    scratch->SetString(KFIELD_GROUP, text.c_str());
    BYTE* bytes = nullptr;
    int size = 0;
    QImage preview;
    if (SUCCEEDED(m_theme->RenderItemPicture(scratch.get(), ITEMPICTURE_BMP, nullptr, 1, m_width, m_height, &bytes,
                                             &size)) &&
        bytes && size > 0)
      preview.loadFromData(bytes, size);
    // Runs after a failed rendering as well, since CoTaskMemFree accepts null.
    CoTaskMemFree(bytes);
    // A failed picture is pushed as a null image, so that preview i still belongs to name i.
    m_previews.push_back(std::move(preview));
  }
  m_cut.assign(m_previews.size(), false);
}

void CVSGroupComboPaint::DrawItem(QPainter* painter, const QRect& rect, int index, bool selected) {
  const QPalette palette = m_combo ? m_combo->palette() : QApplication::palette();
  const QColor highlight = palette.color(QPalette::Highlight);
  painter->save();
  painter->fillRect(rect, selected ? highlight : QColor(Qt::white));
  if (index >= 0 && static_cast<std::size_t>(index) < m_previews.size() && !m_previews[index].isNull()) {
    QImage& preview = m_previews[index];
    if (!m_cut[index]) {
      // The picture is cut, not scaled, at its first painting, when the entry's size is known: 100
      // x 80 in an entry of 120 x 60 becomes 100 x 60. The minimum keeps copy from adding blank
      // pixels beyond the picture.
      preview = preview.copy(0, 0, std::min(preview.width(), rect.width()), std::min(preview.height(), rect.height()));
      m_cut[index] = true;
    }
    if (selected) painter->setOpacity(192.0 / 255.0);
    painter->drawImage(rect.topLeft(), preview);
    painter->setOpacity(1.0);
  }
  if (index >= 0 && static_cast<std::size_t>(index) < m_names.size() && m_fx) {
    painter->setFont(m_bold);
    const std::u16string name = m_names[index].toStdU16String();
    // QRect::right() is the last pixel inside, while a RECT ends one past it: left 0 and width 50
    // give 49 and 50.
    const RECT box{rect.left(), rect.top(), rect.right() + 1, rect.bottom() + 1};
    m_fx->DrawHighlightedText(painter, name.c_str(), &box, 160, ToColorRef(palette.color(QPalette::HighlightedText)),
                              0, 0x606060, 0x202020);
  }
  painter->restore();
}

QString CVSGroupComboPaint::FieldText() const {
  QString name;
  if (m_combo && m_combo->currentIndex() >= 0) name = m_combo->currentText();
  // Covers both no selection and a selected entry with an empty name.
  if (name.isEmpty()) name = QStringLiteral("(N/A)");
  return FormatResString(IDS_GROUPCOMBOFIELD, name.toStdU16String());
}

class CGroupCombo::Delegate final : public QStyledItemDelegate {
public:
  Delegate(CVSGroupComboPaint& painter, QObject* parent) : QStyledItemDelegate(parent), m_painter(painter) {}
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    m_painter.DrawItem(painter, option.rect, index.row(), option.state & QStyle::State_Selected);
  }
  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
    return {m_painter.PreviewWidth(), m_painter.PreviewHeight()};
  }

private:
  // A reference that is not owned: the painter must outlive the combo box and this delegate.
  CVSGroupComboPaint& m_painter;
};

CGroupCombo::CGroupCombo(CVSGroupComboPaint& painter, QWidget* parent) : QComboBox(parent), m_painter(painter) {
  // Has to come before the owner calls Fill, which adds entries only to a combo box the painter
  // knows.
  m_painter.SetWindow(this);
  setItemDelegate(new Delegate(painter, this));
}

void CGroupCombo::showPopup() {
  // Runs before the base class opens the list, so previews loaded by the owner are there for the
  // first painting.
  if (onDropDown) onDropDown();
  QComboBox::showPopup();
}

QSize CGroupCombo::sizeHint() const {
  const QSize hint = QComboBox::sizeHint();
  QStyleOptionComboBox option;
  initStyleOption(&option);
  const QSize text(fontMetrics().horizontalAdvance(m_painter.FieldText()), fontMetrics().height());
  return hint.expandedTo(style()->sizeFromContents(QStyle::CT_ComboBox, &option, text, this));
}

void CGroupCombo::paintEvent(QPaintEvent*) {
  QStylePainter painter(this);
  QStyleOptionComboBox option;
  initStyleOption(&option);
  // The style draws the frame and the arrow; the field text is drawn separately below because it
  // is not the text of the current entry.
  option.currentText.clear();
  option.currentIcon = {};
  painter.drawComplexControl(QStyle::CC_ComboBox, option);
  const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
  painter.drawText(field, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   fontMetrics().elidedText(m_painter.FieldText(), Qt::ElideRight, field.width()));
}

}  // namespace kestruneui::panes
