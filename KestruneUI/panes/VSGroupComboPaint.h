#pragma once
// The picture-template combo: every entry shows the shown item's picture
// rendered in one template of the current theme, with the template's name
// over it. The painter holds names and previews; CGroupCombo is the combo
// box the owners (the item-extras pane, the list's quick-edit bar) create
// with it. Everything runs on the owner's window thread.
#include <QComboBox>
#include <QFont>
#include <QImage>
#include <QStyledItemDelegate>

#include <functional>
#include <vector>

#include "IFxPainter.h"
#include "IKestruneRecord.h"
#include "IKestruneTheme.h"
#include "QuorPtr.h"
#include "KestruneRes/ResourceIds.h"

namespace kestruneui::panes {

class CVSGroupComboPaint {
public:
  CVSGroupComboPaint();
  CVSGroupComboPaint(const CVSGroupComboPaint&) = delete;
  CVSGroupComboPaint& operator=(const CVSGroupComboPaint&) = delete;

  // The combo box the painter fills and draws; owners also give its list
  // items the preview height.
  void SetWindow(QComboBox* combo) { m_combo = combo; }
  void SetPreviewSize(int width, int height);

  // Refills the combo with the current theme's template names and selects
  // the one equal to `name` ignoring case (none when none is, or name is
  // null). Forgets the previews.
  void Fill(const char16_t* name);
  // Renders one preview per name for the item, once per fill; a name whose
  // picture cannot be rendered gets an empty preview.
  void LoadPreviews(IKestruneRecord* item);
  // One list entry: its preview over white (the highlight colour and a
  // translucent preview when selected), the name on a rounded box.
  void DrawItem(QPainter* painter, const QRect& rect, int index, bool selected);
  // The closed field's text: string 701 with the selected name or "(N/A)".
  QString FieldText() const;

  const std::vector<QString>& Names() const { return m_names; }
  int PreviewWidth() const { return m_width; }
  int PreviewHeight() const { return m_height; }

private:
  quor::RootPtr<IFxPainter> m_fx;
  QComboBox* m_combo = nullptr;
  std::vector<QString> m_names;
  std::vector<QImage> m_previews;
  std::vector<bool> m_cut;  // preview i already cut to the entry size
  IKestruneTheme* m_theme;
  int m_width = 0;
  int m_height = 0;
  QFont m_bold;
};

// The combo box of the painter: its list draws through the painter, its
// closed field shows the painter's field text, and the first drop-down
// after a fill asks the owner (onDropDown) to load the previews.
class CGroupCombo : public QComboBox {
public:
  CGroupCombo(CVSGroupComboPaint& painter, QWidget* parent);
  std::function<void()> onDropDown;

  void showPopup() override;
  // As wide as the text the field shows, which is not one of the entries.
  QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  class Delegate;
  CVSGroupComboPaint& m_painter;
};

}  // namespace kestruneui::panes
