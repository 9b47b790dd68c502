#pragma once
// The strip below the item list: the browse bar (mode 0: the view's name,
// the list's summary, the sort direction and the shelf zoom), the import bar
// (mode 1: keywords, sites, target category, keyword file, recommendations
// and the task list) and the reload bar (mode 2: the fields to refresh and
// the reload button). Every paint lays out the whole pane and rebuilds the
// link and button areas that clicks then use.
#include <QImage>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "shell/BarcodeCamera.h"
#include "BottomPaneModel.h"
#include "panes/FieldsetUI.h"
#include "IFramePainter.h"
#include "IKestruneCtlPool.h"
#include "IKestruneDataLayer.h"
#include "IKestruneDataLayerInfo.h"
#include "IKestruneInfo.h"
#include "IKestruneItemListController.h"
#include "IKestruneSQL.h"
#include "IKestruneTagController.h"
#include "IKestruneTreeController.h"
#include "ISysInfo.h"
#include "ImportMan.h"
#include "platform/ui/message.h"

class QListWidget;
class QPushButton;

namespace kestruneui {

class CEnhancedEdit;

enum : UINT {
  IDC_PANE_KEYWORDS = 501,
  IDC_PANE_FIELDLIST = 502,
  IDC_PANE_RELOAD = 503,
};

// The most item ids one reload statement binds.
constexpr int kReloadChunk = 1000;

class CCtlBottomPane : public plat::MessageWindow<QWidget>, public panes::CFieldsetUI {
public:
  // pool: where the pool writes its own pointer for the control of this pane.
  // The engine and the camera are made here unless handed in.
  CCtlBottomPane(QWidget* parent, IKestruneCtlPool* const* pool, std::unique_ptr<CImportMan> engine = {},
                 std::unique_ptr<CBarcodeCamera> camera = {});
  ~CCtlBottomPane() override;

  bool ProcessWindowMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

  CImportMan& Engine() { return *m_engine; }
  int Mode() const { return m_mode; }
  int Opacity() const { return m_opacity; }
  const std::vector<RECT>& LinkAreas() const { return m_links; }
  const std::vector<RECT>& ButtonAreas() const { return m_buttons; }
  const TaskRows& Rows() const { return m_rows; }
  // The browse bar's title and summary as last painted.
  const std::vector<std::u16string>& BrowseTexts() const { return m_browseTexts; }
  CEnhancedEdit* KeywordBox() const { return m_keywords; }
  QPushButton* ReloadButton() const { return m_reload; }

  void SetMode(int mode);
  // The sort field index and direction of the current view (-1 when none).
  void GetSortState(int* index, int* direction);
  void ToggleSortDirection(int direction);
  bool PublishTaskResults(int row);
  void OnReload();
  // Searches each line of a keyword file after the user agreed.
  void ImportKeywordFile(const QString& path);
  void OnRecommendationCommand(int command);

protected:
  // The reload list has no buttons of its own to update.
  LRESULT OnFieldListChanged() override { return 0; }
  LRESULT OnFieldButton(int) override { return 0; }
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  QString String(UINT id) const;
  std::vector<std::u16string> Parts(UINT id) const;
  void Init();
  void Refresh();
  void Repaint();
  void OnTimer(UINT_PTR id);
  void OnCommand(int id);
  LRESULT OnImportResult(WPARAM index, VARIANT_BOOL* flag);
  void OnKeywordCommit(const std::u16string& text);
  // A batch search; false ends the batch (refused, or the user cancelled).
  bool SearchOrStop(const std::u16string& text, std::int64_t parameter, const char16_t* type);

  void PaintPane(HDC dc);
  void PaintBrowseBar(HDC dc);
  void PaintImportBar(HDC dc);
  void PaintReloadBar(HDC dc);
  void PaintTaskList(HDC dc, std::vector<std::u16string>& texts, int first, int left);
  void DrawButton(HDC dc, const char16_t* part, int image, int x, int y, int width, int height);
  void DrawText(HDC dc, const std::u16string& text, RECT* rect, UINT format);
  void PostPublishCheck();
  void StartCamera();
  void StopCamera();
  void OnScanTimer();
  void OnBarcode();
  RECT PreviewRect() const;
  void PublishFirstIfNone();

  void OnClickBrowseBar(QPoint point);
  void OnClickImportBar(QPoint point);
  void OnClickImportStatus(QPoint point);
  void CancelRow(int button);
  void ShowOptionsMenu(QPoint screen);
  void ShowSortMenu(int index, QPoint screen);
  bool SliderShown() const;
  int NodeOrZero() const;
  struct SortCells {
    int* index = nullptr;
    int* direction = nullptr;
    bool category = false;  // the cells belong to a category node, saved with the tree
  };
  SortCells CurrentSortCells();
  std::u16string SiteName() const;
  std::u16string CategoryName(int id) const;
  void SetZoom(int zoom);
  // The reload list's choice into the engine, and into the options.
  void TakeReloadFields();
  void SaveReloadFields() const;

  IKestruneCtlPool* const* m_pool;
  std::unique_ptr<CImportMan> m_engine;
  IKestruneInfo* m_info;
  ISysInfo* m_sysInfo;
  IKestruneDataLayer* m_dataLayer;
  IKestruneSQL* m_sql;
  IKestruneTreeController* m_tree;
  IKestruneTagController* m_tags;
  IKestruneItemListController* m_list;
  quor::RootPtr<IFramePainter> m_painter;
  quor::RootPtr<IKestruneDataLayerInfo> m_fields;
  HMODULE m_resources = nullptr;

  int m_fallback = 0;
  int* m_zoom = &m_fallback;
  int* m_organizeMode = &m_fallback;
  int* m_viewType = &m_fallback;
  int* m_tagSort = &m_fallback;
  int* m_tagSortDir = &m_fallback;
  int* m_statusSort = &m_fallback;
  int* m_statusSortDir = &m_fallback;
  int* m_quickSort = &m_fallback;
  int* m_quickSortDir = &m_fallback;
  int* m_site = &m_fallback;
  int* m_secondarySite = &m_fallback;
  int* m_edition = &m_fallback;
  int* m_libraryOpen = &m_fallback;
  int* m_webcamActive = &m_fallback;
  int* m_treatKeywordAs = &m_fallback;
  int* m_searchCatalog = &m_fallback;
  int* m_useFilmSite = &m_fallback;

  int m_mode = 0;
  CEnhancedEdit* m_keywords = nullptr;
  QListWidget* m_fieldList = nullptr;
  QPushButton* m_reload = nullptr;
  std::vector<std::u16string> m_siteNames, m_scannerTexts, m_watermarks, m_editionNames;
  TaskRowTexts m_rowTexts;
  std::u16string m_categoryName;
  std::vector<std::u16string> m_browseTexts;
  std::vector<QImage> m_treeIcons, m_tagIcons;  // 32 x 32: tree and status nodes; tag mode

  QFont m_bigFont, m_titleFont, m_statusFont, m_editFont, m_boldFont, m_italicFont;
  int m_opacity = 255;
  bool m_dragging = false;
  bool m_sliderShown = false;
  int m_textHeight = 16;
  int m_sliderLength = 130;
  int m_thumb = 0;
  std::vector<RECT> m_links;
  std::vector<RECT> m_buttons;
  int m_hoverLink = -1;
  int m_hoverButton = -1;
  int m_caretHeight = 16;
  int m_editWidth = 0;
  int m_barPosition = 0;
  int m_bandWidth = 0;
  int m_spinner = 0;
  int m_margin = 9;
  HWND m_listWindow = nullptr;
  TaskRows m_rows;
  bool m_publishPosted = false;
  QImage m_lastFrame;  // the last fully drawn pane, under a fade
  std::unique_ptr<CBarcodeCamera> m_camera;
};

}  // namespace kestruneui
