#pragma once
// Virtual-shelf picture writer: the items' shelf pictures, as the current
// theme renders them, in rows and columns over the theme's shelf background,
// optionally titled, saved as one picture file.
#include <QImage>

#include "ExporterBase.h"
#include "IKestruneTheme.h"

namespace kestrunesp {

class CExporterVs : public CExporterBase {
public:
  CExporterVs();

  // Set by the driver before each picture.
  void SetLayout(int itemCount, int columns) {
    m_itemCount = itemCount;
    m_columns = columns > 0 ? columns : 1;
    m_position = 0;
  }
  void SetZoom(int zoom) { m_zoom = zoom; }
  void SetLabels(bool on) { m_labels = on; }
  void SetPlainBackground(bool on) { m_plainBackground = on; }
  void SetOutputPath(std::u16string path) { m_outputPath = std::move(path); }
  // False when the last EndDocument could not save its picture.
  bool Saved() const { return m_saved; }

  const char16_t* GetExtension() override { return u"png"; }
  int GetOutputKind() override { return -1; }
  void BeginBody() override;
  void WritePictures(IKestruneRecord* record) override;
  void EndRecord() override { ++m_position; }
  void EndDocument() override;

private:
  bool LoadCellSizes();
  void PaintBackground();
  void DrawLabel(IKestruneRecord* record, int x0, int y0);

  IKestruneTheme* m_theme = nullptr;  // not owned
  int m_itemCount = 0;
  int m_columns = 1;
  int m_position = 0;
  int m_zoom = 200;
  bool m_labels = false;
  bool m_plainBackground = false;
  int m_cellWidth = 0;
  int m_cellHeight = 0;
  int m_hspace = 0;
  int m_vspace = 0;
  QImage m_canvas;
  std::u16string m_outputPath;
  bool m_saved = true;
};

}  // namespace kestrunesp
