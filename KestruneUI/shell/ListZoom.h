#pragma once
// The shelf's Ctrl+wheel zoom: each wheel step moves the zoom option one
// percent within the shelf's limits. While the wheel turns, the cells and the
// thumbnails stretch from the zoom the theme's images were made at and the
// scroll position keeps its share of the height; 800 ms after the last step
// the list is told the zoom ended, to have the images made at the new zoom.
#include <QSize>
#include <QTimer>

#include "IKestruneInfo.h"
#include "ListDelegate.h"
#include "ListShelf.h"

class QWidget;

namespace kestruneui {

class CListGridView;

class CListZoom {
public:
  // `list` receives UWM_LIST_ZOOMBEGIN and UWM_LIST_ZOOMEND; `paint` is
  // the state the painting reads.
  CListZoom(QWidget* list, IKestruneInfo* info, ListPaintState& paint);

  // The zoom option within the shelf's limits; 100 without one.
  int Percent() const;
  // The theme's images are made at the current zoom.
  void ImagesMade();
  // A length at the images' zoom, stretched to the current zoom.
  int Stretched(int length) const;

  // A wheel step: begins a zoom and changes the option; true when it changed.
  bool Wheel(int steps);
  void Begin(const CListGridView& grid);
  // The grid's cells and the thumbnails' box follow the zoom; `cell` is the
  // thumbnail cell at the images' zoom.
  void Apply(CListGridView& grid, QSize cell, const ShelfTemplate& shelf);
  void End();

private:
  int* Cell() const;

  QWidget* m_list;
  IKestruneInfo* m_info;
  ListPaintState& m_paint;
  int m_imagesZoom = 100;  // the zoom the shelf images were made at
  int m_scrollRatio = 0;   // parts of 10000 of the view height, kept over a zoom
  QTimer m_end;
};

}  // namespace kestruneui
