// The grid's cells and editors, and the row edit.
#include <QAbstractItemView>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QSignalBlocker>

#include <cstring>
#include <deque>

#include "GridCtrl.h"
#include "OptionalDateEdit.h"
#include "platform/diag.h"
#include "platform/oledate.h"
#include "platform/ui/beep.h"
#include "platform/ui/variant_convert.h"

namespace kestruneui {
namespace {

// Empty when the value cannot be converted to a string. The holder frees the converted copy.
QString TextOf(const VARIANT& value) {
  plat::VariantHolder text;
  if (FAILED(VariantChangeType(&text, &value, 0, VT_BSTR))) return {};
  return QString::fromUtf16(text.bstrVal, SysStringLen(text.bstrVal));
}

// The caller owns the string and has to free it or store it in a VARIANT that will be cleared.
BSTR ToBstr(const QString& text) {
  return SysAllocStringLen(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<UINT>(text.size()));
}

// `out` must be an initialised VARIANT, since its old content is released first.
void SetNull(VARIANT* out) {
  VariantClear(out);
  out->vt = VT_NULL;
}

bool IsEmptyOrNull(const VARIANT& v) { return v.vt == VT_EMPTY || v.vt == VT_NULL; }

// Filters the keys an editor handles itself; the rest go on.
class KeyFilter final : public QObject {
public:
  // `handle` answers true to swallow the event. The filter is made a child of the watched widget,
  // so both go together.
  KeyFilter(QObject* parent, std::function<bool(QEvent*)> handle) : QObject(parent), m_handle(std::move(handle)) {}
  bool eventFilter(QObject*, QEvent* event) override { return m_handle(event); }

private:
  std::function<bool(QEvent*)> m_handle;
};

// Answers 0 for an event of another type, which matches none of the keys compared here; the type
// check also makes the cast valid.
int KeyOf(QEvent* event, QEvent::Type type) {
  return event->type() == type ? static_cast<QKeyEvent*>(event)->key() : 0;
}
bool IsEnter(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

// Kind 0: shown, never edited.
class CCellNone final : public CGridCtrl::CCell {
public:
  using CCell::CCell;
  void CreateEditor(const QFont&) override {}
};

// Kind 1: a line edit; Enter commits and Escape cancels the row edit.
class CCellText final : public CGridCtrl::CCell {
public:
  using CCell::CCell;
  // The lambda holds the cell's address, which stays good because the cell's destructor deletes
  // the editor. Losing the focus only reports a change: KeyOf then gives 0, so the event still
  // reaches the line edit.
  void CreateEditor(const QFont& font) override {
    auto* edit = new QLineEdit(m_column->grid->viewport());
    edit->setFont(font);
    edit->setAlignment(m_column->alignment == 1 ? Qt::AlignHCenter : m_column->alignment == 2 ? Qt::AlignRight : Qt::AlignLeft);
    edit->hide();
    edit->installEventFilter(new KeyFilter(edit, [this](QEvent* event) {
      if (event->type() == QEvent::FocusOut) m_column->CheckCellChanged();
      const int key = KeyOf(event, QEvent::KeyPress);
      if (!IsEnter(key) && key != Qt::Key_Escape) return false;
      m_column->grid->EndEdit(key == Qt::Key_Escape);
      return true;
    }));
    m_editor = edit;
  }
  QLineEdit* Edit() const { return static_cast<QLineEdit*>(m_editor); }
  void LoadEditor(const VARIANT& value) override {
    CCell::LoadEditor(value);
    Edit()->setText(IsEmptyOrNull(value) ? QString() : TextOf(value));
  }
  void FocusEditor() override {
    Edit()->setFocus();
    Edit()->selectAll();
  }
  // An empty edit reads as null, not as an empty string. Text that does not convert to the
  // column's type beeps and gives back the loaded value, so CommitEdit sees no change for that
  // cell.
  void ReadEditor(VARIANT* out) override {
    VariantClear(out);
    if (Edit()->text().isEmpty()) return SetNull(out);
    out->vt = VT_BSTR;
    out->bstrVal = ToBstr(Edit()->text());
    if (!ChangeVariantType(*out, m_column->valueType)) VariantCopy(out, &m_column->currentValue);
  }
};

// Kinds 2 and 3: a combo box filled from the column's choices when shown;
// each item's data points to a copy of its value.
class CCellDropdown : public CGridCtrl::CCell {
public:
  CCellDropdown(CGridCtrl::CColumn* column, int kind) : CCell(column, kind) {}
  ~CCellDropdown() override { ClearValues(); }
  void CreateEditor(const QFont& font) override {
    auto* combo = new QComboBox(m_column->grid->viewport());
    combo->setFont(font);
    combo->setEditable(m_kind == 3);
    combo->hide();
    // While the list is open, Enter and Escape belong to it and must not end the row edit.
    auto endKeys = [this, combo](QEvent* event) {
      const int key = KeyOf(event, QEvent::KeyPress);
      if ((!IsEnter(key) && key != Qt::Key_Escape) || combo->view()->isVisible()) return false;
      m_column->grid->EndEdit(key == Qt::Key_Escape);
      return true;
    };
    QObject::connect(combo, &QComboBox::activated, combo, [this](int index) {
      m_selected = index;
      m_column->CheckCellChanged();
    });
    if (m_kind == 3) {
      combo->setCompleter(nullptr);  // the completion below stands in for it
      QLineEdit* edit = combo->lineEdit();
      // Typing breaks the tie to a list item. Unless Complete finds a match again, ReadEditor
      // answers null for the typed text.
      QObject::connect(edit, &QLineEdit::textEdited, combo, [this] { m_selected = -1; });
      // In the editable kind the inner line edit receives the keys, so the filter sits there and
      // not on the combo box. Completion waits for the key's release, when the typed character is
      // already in the text.
      edit->installEventFilter(new KeyFilter(edit, [this, endKeys](QEvent* event) {
        if (const int key = KeyOf(event, QEvent::KeyRelease)) Complete(key);
        return endKeys(event);
      }));
    } else {
      combo->installEventFilter(new KeyFilter(combo, endKeys));
    }
    m_editor = combo;
  }
  QComboBox* Combo() const { return static_cast<QComboBox*>(m_editor); }
  // Showing refills the list, so choices added to the column since the last edit turn up. This has
  // to come before LoadEditor, which looks for the value among the items.
  void MoveEditor(const QRect& rect, bool show) override {
    if (show) {
      const QSignalBlocker block(Combo());
      // The items go before the values their data points to.
      Combo()->clear();
      ClearValues();
      for (auto& [value, text] : m_column->choices) {
        VARIANT& copy = m_values.emplace_back();
        VariantInit(&copy);
        VariantCopy(&copy, &value);
        Combo()->addItem(TextOf(text), QVariant::fromValue<quintptr>(reinterpret_cast<quintptr>(&copy)));
      }
    } else if (m_kind == 3) {
      Combo()->hidePopup();
    }
    CCell::MoveEditor(rect, show);
  }
  // Searches from the last item back, so among equal values the last one wins, as in
  // CCell::FormatValue. With no match the index stays -1 and the box shows no selection.
  void LoadEditor(const VARIANT& value) override {
    CCell::LoadEditor(value);
    m_selected = -1;
    for (int i = Combo()->count() - 1; i >= 0 && m_selected < 0; --i)
      if (const VARIANT* item = ItemValue(i); item != nullptr && VariantsEqual(*item, value)) m_selected = i;
    const QSignalBlocker block(Combo());
    Combo()->setCurrentIndex(m_selected);
  }
  void FocusEditor() override { Combo()->setFocus(); }
  // The value comes from m_selected and not from the box's text; -1 reads as null.
  void ReadEditor(VARIANT* out) override {
    VariantClear(out);
    const VARIANT* item = m_selected >= 0 ? ItemValue(m_selected) : nullptr;
    if (item == nullptr) return SetNull(out);
    VariantCopy(out, item);
    if (!ChangeVariantType(*out, m_column->valueType)) VariantCopy(out, &m_column->currentValue);
  }
  // Adds an entry to the open list; `itemData` points to the entry's VARIANT value.
  void AddChoice(std::uintptr_t itemData, const QString& text) { Combo()->addItem(text, QVariant::fromValue<quintptr>(itemData)); }

private:
  const VARIANT* ItemValue(int index) const {
    return reinterpret_cast<const VARIANT*>(Combo()->itemData(index).value<quintptr>());
  }
  void ClearValues() {
    for (VARIANT& v : m_values) VariantClear(&v);
    m_values.clear();
  }
  // Completes the typed text to the first item (after item 0, item 0 last)
  // that begins with it, and selects the added part.
  void Complete(int key) {
    static const int kPlainKeys[] = {Qt::Key_Up, Qt::Key_Down, Qt::Key_Left, Qt::Key_Right, Qt::Key_Home,
                                     Qt::Key_End, Qt::Key_Delete, Qt::Key_Backspace, Qt::Key_Tab};
    // Without this a Backspace would be undone at once, as the completion would put the removed
    // characters back.
    if (std::find(std::begin(kPlainKeys), std::end(kPlainKeys), key) != std::end(kPlainKeys)) return;
    QLineEdit* edit = Combo()->lineEdit();
    const QString typed = edit->text();
    const int count = Combo()->count();
    if (typed.isEmpty() || count == 0) return;
    // With four items the order is 1, 2, 3, 0.
    for (int step = 1; step <= count; ++step) {
      const int i = step % count;
      const QString item = Combo()->itemText(i);
      if (!item.startsWith(typed, Qt::CaseInsensitive)) continue;
      {
        const QSignalBlocker block(Combo());
        Combo()->setCurrentIndex(i);
      }
      m_selected = i;
      // Keeps the user's own casing: "ber" against "Berlin" becomes "berlin" with "lin" selected,
      // so the next typed character replaces the added part. setText does not emit textEdited, so
      // m_selected survives.
      edit->setText(typed + item.mid(typed.size()));
      edit->setSelection(static_cast<int>(typed.size()), static_cast<int>(item.size() - typed.size()));
      return;
    }
  }

  std::deque<VARIANT> m_values;  // stable addresses for the item data
  int m_selected = -1;
};

// Kinds 4 and 5: a date or time that may be none.
class CCellDate final : public CGridCtrl::CCell {
public:
  CCellDate(CGridCtrl::CColumn* column, int kind) : CCell(column, kind) {}
  void CreateEditor(const QFont& font) override {
    auto* edit = new OptionalDateEdit(m_kind == 5 ? OptionalDateEdit::Kind::Time : OptionalDateEdit::Kind::Date,
                                      m_column->grid->viewport());
    edit->setFont(font);
    edit->hide();
    edit->onChanged = [this] { m_column->CheckCellChanged(); };
    m_editor = edit;
  }
  OptionalDateEdit* Edit() const { return static_cast<OptionalDateEdit*>(m_editor); }
  // Null values and those that are no date fall back to the base formatting.
  BSTR FormatValue(const VARIANT& value) override {
    SYSTEMTIME st{};
    if (IsEmptyOrNull(value) || !ToSystemTime(value, &st)) return CCell::FormatValue(value);
    const QLocale locale;
    if (m_kind == 5) return ToBstr(locale.toString(QTime(st.wHour, st.wMinute, st.wSecond), QLocale::ShortFormat));
    return ToBstr(locale.toString(QDate(st.wYear, st.wMonth, st.wDay), QLocale::ShortFormat));
  }
  void LoadEditor(const VARIANT& value) override {
    CCell::LoadEditor(value);
    SYSTEMTIME st{};
    if (!IsEmptyOrNull(value) && ToSystemTime(value, &st))
      Edit()->SetValue(QDateTime(QDate(st.wYear, st.wMonth, st.wDay), QTime(st.wHour, st.wMinute, st.wSecond)));
    else
      Edit()->SetNone();
  }
  void FocusEditor() override { Edit()->setFocus(); }
  // Kind 4 drops the time of day and kind 5 the date, so values that differ only in the unused
  // part read the same. A value that cannot be expressed as a DATE gives back the loaded one.
  void ReadEditor(VARIANT* out) override {
    VariantClear(out);
    if (Edit()->IsNone()) return SetNull(out);
    const QDateTime value = Edit()->Value();
    const QTime time = m_kind == 4 ? QTime(0, 0) : value.time();
    // 30 December 1899 is day zero of a DATE, so a time becomes a pure fraction: 18:00 is stored
    // as 0.75.
    const QDate date = m_kind == 5 ? QDate(1899, 12, 30) : value.date();
    // The zero between month and day is the day of the week, the last one the milliseconds.
    const SYSTEMTIME st{static_cast<WORD>(date.year()), static_cast<WORD>(date.month()), 0, static_cast<WORD>(date.day()),
                        static_cast<WORD>(time.hour()), static_cast<WORD>(time.minute()), static_cast<WORD>(time.second()), 0};
    DATE oleDate = 0;
    if (!SystemTimeToVariantTime(&st, &oleDate)) {
      VariantCopy(out, &m_column->currentValue);
      return;
    }
    out->vt = VT_DATE;
    out->date = oleDate;
  }

private:
  // Goes through VT_R8 because a DATE is a count of days in a double; text and number values are
  // accepted as far as they convert to one.
  static bool ToSystemTime(const VARIANT& value, SYSTEMTIME* st) {
    plat::VariantHolder number;
    return SUCCEEDED(VariantChangeType(&number, &value, 0, VT_R8)) && VariantTimeToSystemTime(number.dblVal, st);
  }
};

}  // namespace

// Converts in place and beeps on failure, so callers only choose the fallback value.
bool ChangeVariantType(VARIANT& value, VARTYPE type) {
  if (value.vt == type || SUCCEEDED(VariantChangeType(&value, &value, 0, type))) return true;
  MessageBeep(MB_ICONWARNING);
  return false;
}

// Strict about types: 1 as VT_I2 and 1 as VT_I4 differ, and so do VT_EMPTY and VT_NULL. Callers
// bring both sides to one type first.
bool VariantsEqual(const VARIANT& a, const VARIANT& b) {
  if (a.vt != b.vt) return false;
  switch (a.vt) {
    case VT_EMPTY:
    case VT_NULL: return true;
    case VT_BSTR:
      // Lengths first, then the raw code units, so embedded zeros count and case matters. A null
      // BSTR has length 0 and equals an empty one.
      return SysStringLen(a.bstrVal) == SysStringLen(b.bstrVal) &&
             std::memcmp(a.bstrVal, b.bstrVal, SysStringLen(a.bstrVal) * sizeof(char16_t)) == 0;
    case VT_R4: return a.fltVal == b.fltVal;
    case VT_R8: return a.dblVal == b.dblVal;
    case VT_DATE: return a.date == b.date;
    case VT_BOOL: return a.boolVal == b.boolVal;
    case VT_I1: case VT_UI1: return a.bVal == b.bVal;
    case VT_I2: case VT_UI2: return a.uiVal == b.uiVal;
    case VT_I4: case VT_UI4: case VT_INT: case VT_UINT: return a.ulVal == b.ulVal;
    default: return a.llVal == b.llVal;
  }
}

// ---- columns, rows and the cell base ----------------------------------------

CGridCtrl::CColumn::CColumn(CGrid* g, std::u16string n, std::u16string c, int w, int k, VARTYPE vt, int a)
    : name(std::move(n)), caption(std::move(c)), width(w), kind(k), grid(g), valueType(vt), alignment(a) {
  VariantInit(&currentValue);
}

CGridCtrl::CColumn::~CColumn() {
  // The cell goes first, while the column it points to still has its choices and currentValue.
  cell.reset();
  for (auto& [value, text] : choices) {
    VariantClear(&value);
    VariantClear(&text);
  }
  VariantClear(&currentValue);
}

// Stores deep copies, so the caller keeps its own two values. The entries must be initialised
// before VariantCopy, which releases whatever the destination holds. A value should have the
// column's type, or VariantsEqual will not match it to a cell.
void CGridCtrl::CColumn::AddChoice(const VARIANT& value, const VARIANT& text) {
  auto& entry = choices.emplace_back();
  VariantInit(&entry.first);
  VariantInit(&entry.second);
  VariantCopy(&entry.first, &value);
  VariantCopy(&entry.second, &text);
}

// An unknown kind leaves the column without a cell; painting and editing then skip it.
void CGridCtrl::CColumn::CreateCell() {
  switch (kind) {
    case 0: cell = std::make_unique<CCellNone>(this, kind); break;
    case 1: cell = std::make_unique<CCellText>(this, kind); break;
    case 2:
    case 3: cell = std::make_unique<CCellDropdown>(this, kind); break;
    case 4:
    case 5: cell = std::make_unique<CCellDate>(this, kind); break;
    default: return;
  }
  cell->CreateEditor(grid->m_normalFont);
}

// Compares with the value loaded when the edit began, not with the last one reported: a change
// back to the loaded value is not announced.
void CGridCtrl::CColumn::CheckCellChanged() {
  if (!cell || grid->m_listener == nullptr || !grid->m_editing) return;  // editors report only during a row edit
  plat::VariantHolder value;
  cell->ReadEditor(&value);
  if (VariantsEqual(value, currentValue)) return;
  VARIANT handed;
  VariantInit(&handed);
  if (IsEmptyOrNull(value)) {
    // The listener gets an empty string in place of a null value.
    handed.vt = VT_BSTR;
    handed.bstrVal = SysAllocString(u"");
  } else {
    VariantCopy(&handed, &value);
  }
  grid->m_listener->OnCellChanged(grid->m_owner->CtrlId(), name.c_str(), &handed);
}

// A row has as many values as there are columns when it is created and does not grow later, so the
// columns must be added before the rows.
CGridCtrl::CRow::CRow(CGrid* g, std::size_t columns) : values(columns), grid(g) {
  for (VARIANT& v : values) VariantInit(&v);
  VariantInit(&rowData);
  rowData.vt = VT_INT;
  rowData.intVal = 0;
}

CGridCtrl::CRow::~CRow() {
  for (VARIANT& v : values) VariantClear(&v);
  VariantClear(&rowData);
}

// `out` must be initialised, since VariantCopy releases its old content. A value that does not
// convert to the column's type is answered as null; the stored one is left alone.
void CGridCtrl::CRow::GetCell(VARIANT* out, int column) const {
  VariantCopy(out, &values[static_cast<std::size_t>(column)]);
  if (!IsEmptyOrNull(*out) && !ChangeVariantType(*out, grid->m_columns[static_cast<std::size_t>(column)]->valueType))
    SetNull(out);
}

// The editor is also a child of the grid's viewport; deleting it here takes it off the viewport's
// list of children.
CGridCtrl::CCell::~CCell() { delete m_editor; }

// The caller frees the result. In a column with choices a value without an entry appears in
// brackets, 7 as "[7]", so that it stands out from a choice's text.
BSTR CGridCtrl::CCell::FormatValue(const VARIANT& value) {
  if (IsEmptyOrNull(value)) return SysAllocString(u"");
  if (!m_column->choices.empty()) {
    // From the last entry back, so a later choice overrides an earlier one with the same value.
    for (auto it = m_column->choices.rbegin(); it != m_column->choices.rend(); ++it)
      if (VariantsEqual(it->first, value)) return ToBstr(TextOf(it->second));
    return ToBstr(QStringLiteral("[%1]").arg(TextOf(value)));
  }
  if (m_column->valueType == VT_R8) {
    plat::VariantHolder number;
    // Two decimals in the user's locale: 1234.5 reads "1,234.50" in US English.
    if (SUCCEEDED(VariantChangeType(&number, &value, 0, VT_R8))) return ToBstr(QLocale().toString(number.dblVal, 'f', 2));
  }
  return ToBstr(TextOf(value));
}

void CGridCtrl::CCell::MoveEditor(const QRect& rect, bool show) {
  if (m_editor == nullptr) return;
  // The drop-down kinds are as high as the grid's row text; their list opens below.
  m_editor->setGeometry(rect);
  m_editor->setVisible(show);
}

// Sets the baseline that CommitEdit and CheckCellChanged compare with and ReadEditor falls back
// on, so overrides have to call this too.
void CGridCtrl::CCell::LoadEditor(const VARIANT& value) { VariantCopy(&m_column->currentValue, &value); }

void CGridCtrl::CCell::FocusEditor() {}

void CGridCtrl::CCell::ReadEditor(VARIANT* out) { VariantCopy(out, &m_column->currentValue); }

void CGridCtrl::CCell::DrawCell(HDC dc, const RECT& rect, const VARIANT& value) {
  BSTR text = FormatValue(value);
  DrawCellText(dc, rect, QString::fromUtf16(text, SysStringLen(text)), m_column->alignment, m_column->grid->m_textHeight);
  SysFreeString(text);
}

// ---- the row edit ----------------------------------------------------------

void CGridCtrl::CGrid::BeginEdit(int row, int focusColumn) {
  if (m_editing) return;
  // Negative arguments stand for the first column and the selected row; with no row selected
  // either, nothing happens.
  if (focusColumn < 0) focusColumn = 0;
  if (row < 0) row = m_selected;
  if (row < 0) return;
  const UINT id = m_owner->CtrlId();
  // The listener is told before the flags are read, so it also hears of attempts on a read-only
  // grid.
  if (m_listener != nullptr) m_listener->OnEditStarting(id, row);
  if (m_flags & GRID_READONLY) return;
  // The editors are shown before they are loaded because a drop-down fills its list on being
  // shown.
  MoveEditors(true);
  bool focused = false;
  for (std::size_t c = 0; c < m_columns.size(); ++c) {
    CColumn& column = *m_columns[c];
    if (!column.cell || column.kind < 1 || column.kind > 5) continue;
    plat::VariantHolder value;
    m_rows[static_cast<std::size_t>(row)]->GetCell(&value, static_cast<int>(c));
    column.cell->LoadEditor(value);
    // The focus goes to the first editable column at or after the requested one: asked for column
    // 1 of kind 0, it lands on column 2 if that has an editor.
    if (!focused && static_cast<int>(c) >= focusColumn) {
      column.cell->FocusEditor();
      focused = true;
    }
  }
  // Set only after loading, so that changes the editors report while being filled are ignored by
  // CheckCellChanged.
  m_editing = true;
  if (m_listener != nullptr) m_listener->OnEditStarted(id, m_selected);
}

// Answers whether the grid is now free of an edit. On false the listener has refused, and the
// editors stay open with their content; SelectRow relies on this to keep the row. Cancelling asks
// nobody and stores nothing.
bool CGridCtrl::CGrid::EndEdit(bool cancel) {
  if (!m_editing) return true;
  if (!cancel) {
    if (m_listener != nullptr && !m_listener->OnEditEnding(m_owner->CtrlId())) return false;
    CommitEdit();
  }
  for (auto& column : m_columns)
    if (column->cell) column->cell->MoveEditor(QRect(), false);
  m_editing = false;
  // Takes the focus back from the hidden editor, so the arrow keys move the selection again.
  setFocus();
  return true;
}

// Writes only the cells whose editor differs from the loaded value and answers whether there were
// any. The editors stay open; hiding them is left to EndEdit.
bool CGridCtrl::CGrid::CommitEdit() {
  if (!m_editing || m_selected < 0 || (m_flags & GRID_READONLY)) return false;
  bool changed = false;
  for (std::size_t c = 0; c < m_columns.size(); ++c) {
    CColumn& column = *m_columns[c];
    if (!column.cell || column.kind < 1 || column.kind > 5) continue;
    plat::VariantHolder edited, loaded;
    column.cell->ReadEditor(&edited);
    VariantCopy(&loaded, &column.currentValue);
    // Empty and null mean the same to the user but differ for VariantsEqual; without this an
    // untouched empty cell would mark the row as modified.
    if (edited.vt == VT_EMPTY) edited.vt = VT_NULL;
    if (loaded.vt == VT_EMPTY) loaded.vt = VT_NULL;
    if (VariantsEqual(edited, loaded)) continue;
    m_owner->SetItem(m_selected, static_cast<int>(c), edited);
    m_rows[static_cast<std::size_t>(m_selected)]->modified = true;
    changed = true;
  }
  return changed;
}

}  // namespace kestruneui
