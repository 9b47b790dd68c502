#pragma once
// The editable grid: typed VARIANT values in fixed columns, one selected row,
// and a row edit that opens an editor over every editable cell of the
// selected row at once. The outer window paints the column header and
// resizes columns; the inner scroll area paints the rows and takes the keys
// and clicks on them. Owners learn what happens through CListener.
#include <QAbstractScrollArea>
#include <QFont>
#include <QString>

#include <memory>
#include <vector>

#include "platform/geometry.h"
#include "platform/ui/message.h"
#include "platform/variant.h"

class QComboBox;

namespace kestruneui {

enum : DWORD {
  GRID_ROWNUMBERS = 0x01,
  GRID_EDITROWS = 0x02,
  GRID_READONLY = 0x04,
  GRID_VERTLINES = 0x08,
  GRID_HORZLINES = 0x10,
};
enum : WORD { ID_GRID_ADDROW = 40705, ID_GRID_EDITROW = 40706, ID_GRID_DELETEROW = 40707 };
constexpr UINT WM_SETREDRAW = 0x000B;
constexpr COLORREF GRID_NOCOLOR = 0xFFFFFFFF;

// Converts in place; a failure beeps (MB_ICONWARNING) and leaves the value.
bool ChangeVariantType(VARIANT& value, VARTYPE type);
// Same type and same value (texts code unit by code unit).
bool VariantsEqual(const VARIANT& a, const VARIANT& b);

class CGridCtrl : public plat::MessageWindow<QWidget> {
public:
  class CGrid;
  class CCell;

  class CListener {
  public:
    virtual bool OnRowChanging(UINT, int) { return true; }
    virtual void OnRowChanged(UINT ctrlId, int row) = 0;
    virtual void OnEditStarted(UINT ctrlId, int row) = 0;
    virtual bool OnRowDeleting(UINT ctrlId, int row) = 0;
    virtual void OnRowAdded(UINT, int) {}
    // The listener owns the value and clears it.
    virtual void OnCellChanged(UINT, const char16_t*, VARIANT* value) { VariantClear(value); }
    virtual void OnEditStarting(UINT, int) {}
    // A background for the cell of an unselected row, or GRID_NOCOLOR.
    virtual COLORREF GetCellBackColor(UINT, int, const char16_t*) { return GRID_NOCOLOR; }
    virtual bool OnEditEnding(UINT) { return true; }

  protected:
    ~CListener() = default;
  };

  class CColumn {
  public:
    CColumn(CGrid* grid, std::u16string name, std::u16string caption, int width, int kind, VARTYPE valueType, int alignment);
    virtual ~CColumn();
    CColumn(const CColumn&) = delete;
    CColumn& operator=(const CColumn&) = delete;

    // Makes the cell of the column's kind and its (hidden) editor.
    void CreateCell();
    // Tells the listener when the editor's value differs from the loaded one.
    void CheckCellChanged();
    // Adds a choice {value, text} for the drop-down kinds and display texts.
    void AddChoice(const VARIANT& value, const VARIANT& text);

    std::u16string name;
    std::u16string caption;
    int width;
    int kind;  // 0 none, 1 text, 2 drop-down list, 3 drop-down, 4 date, 5 time
    CGrid* grid;
    std::unique_ptr<CCell> cell;
    std::vector<std::pair<VARIANT, VARIANT>> choices;  // owned {value, text}
    VARTYPE valueType;
    int alignment;  // 0 left, 1 centre, 2 right
    VARIANT currentValue;
  };

  class CRow {
  public:
    CRow(CGrid* grid, std::size_t columns);
    virtual ~CRow();
    CRow(const CRow&) = delete;
    CRow& operator=(const CRow&) = delete;
    // A copy of the value converted to the column's type (VT_NULL when it cannot be).
    void GetCell(VARIANT* out, int column) const;

    std::vector<VARIANT> values;
    CGrid* grid;
    VARIANT rowData;  // the owner's key, VT_INT 0 at first
    bool modified = false;
  };

  // The base of the five cell kinds (defined with the editors).
  class CCell {
  public:
    CCell(CColumn* column, int kind) : m_column(column), m_kind(kind) {}
    virtual ~CCell();
    virtual void CreateEditor(const QFont& font) = 0;
    virtual BSTR FormatValue(const VARIANT& value);
    virtual void MoveEditor(const QRect& rect, bool show);
    virtual void LoadEditor(const VARIANT& value);
    virtual void FocusEditor();
    virtual void ReadEditor(VARIANT* out);
    virtual void DrawCell(HDC dc, const RECT& rect, const VARIANT& value);
    QWidget* Editor() const { return m_editor; }

  protected:
    CColumn* m_column;
    int m_kind;
    QWidget* m_editor = nullptr;
  };

  class CGrid : public plat::MessageWindow<QAbstractScrollArea> {
  public:
    explicit CGrid(CGridCtrl* owner);
    ~CGrid() override;

    bool SelectRow(int row);
    void BeginEdit(int row, int focusColumn);
    bool EndEdit(bool cancel);
    bool CommitEdit();

    int RowHeight() const { return m_textHeight + 3; }
    int NumberWidth() const { return (m_flags & GRID_ROWNUMBERS) ? 32 : 0; }
    int ContentWidth() const;
    int ColumnLeft(int column) const;
    // The cell's text and editor rectangle in the inner window's coordinates.
    QRect CellRect(int row, int column) const;
    QPoint Offset() const;

    CGridCtrl* m_owner;
    int m_selected = -1;
    bool m_editing = false;
    int m_textHeight = 0;
    std::vector<std::unique_ptr<CColumn>> m_columns;
    std::vector<std::unique_ptr<CRow>> m_rows;
    QFont m_normalFont;
    QFont m_boldFont;
    CListener* m_listener = nullptr;
    DWORD m_flags = GRID_HORZLINES;

    bool ProcessWindowMessage(UINT, WPARAM, LPARAM, LRESULT&) override { return false; }
    void PaintRows(HDC dc, const QRect& area, int onlyRow = -1, int onlyColumn = -1);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool viewportEvent(QEvent* event) override;

  private:
    void ScrollTo(int y);
    void MoveEditors(bool show);
  };

  explicit CGridCtrl(QWidget* parent = nullptr, UINT ctrlId = 0);
  ~CGridCtrl() override;

  UINT CtrlId() const { return m_ctrlId; }
  CGrid& Grid() { return *m_grid; }

  // Appends a column, lays out and creates its cell: what owners do for each column.
  CColumn* AddColumn(std::u16string name, std::u16string caption, int width, int kind, VARTYPE valueType, int alignment = 0);
  int AddRow();
  void DeleteRow(int row);
  void SetItem(int row, int column, VARIANT value);
  void GetItem(VARIANT* out, int row, int column);
  void GetRowData(VARIANT* out, int row);
  void UpdateLayout();
  void EnsureRowVisible(int row);

  bool ProcessWindowMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

  bool m_redraw = true;
  int m_resizeColumn = -1;
  int m_resizeOrigin = 0;

protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

private:
  int EdgeAt(int x) const;
  void CheckRow(int row) const;
  UINT m_ctrlId;
  CGrid* m_grid;
  QWidget* m_resizeLine;
};

// Draws a text by the grid's cell rule: vertically centred; too wide, it is
// cut from the end with "..." until it fits or three characters are left.
void DrawCellText(HDC dc, const RECT& rect, const QString& text, int alignment, int textHeight);

}  // namespace kestruneui
