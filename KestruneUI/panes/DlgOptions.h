#pragma once
// The options sheet: a general page over the integer options and a theme
// page that switches the theme package and scheme. OK and Apply apply every
// page that was shown; a page never shown is never applied.
#include <QWidget>

#include <array>

#include "PaneDialog.h"
#include "KestruneRes/ResourceIds.h"

class IKestruneItemListController;
class IKestruneTheme;
class QSlider;
class QTabWidget;

namespace kestruneui::panes {

enum : int {
  IDC_OPTIONS_SPLASH = 1006,
  IDC_OPTIONS_IMAGESIZE = 1051,
  IDC_OPTIONS_COLLATION = 1074,
  IDC_OPTIONS_DOUBLECLICK_OPEN = 1075,
  IDC_OPTIONS_DOUBLECLICK_EDIT = 1076,
  IDC_OPTIONS_SINGLERESULT_SHOW = 1077,
  IDC_OPTIONS_SINGLERESULT_OPEN = 1078,
  IDC_OPTIONS_TOOLTIPS = 1083,
  IDC_OPTIONS_TITLELABELS = 1084,
  IDC_OPTIONS_ASKBACKUP = 1100,
  IDC_OPTIONS_CREATEBACKUP = 1121,
  IDC_OPTIONS_PIXELS = 1318,
  IDC_OPTIONS_PICTURESIZE = 1319,
  IDC_THEME_PACKAGES = 1340,
  IDC_THEME_SCHEMES = 1342,
  IDC_THEME_DESCRIPTION = 1348,
  IDC_THEME_WEB = 1434,
  IDC_THEME_MAIL = 1435,
  IDC_THEME_AUTHOR = 1445,
  IDC_OPTIONS_APPLY = 0x3021,  // the sheet's Apply button
};

// The texts under the picture-size slider at a position (thousands of
// pixels): the budget with the locale's digit grouping, and the width and
// height of a 3:4 portrait picture of that many pixels, each rounded down
// to a multiple of 10.
QString PixelBudgetText(int position);
QString PictureSizeText(int position);

class CDlgOptions;

// A page of the sheet; OnInitDialog runs on its first showing.
class COptionPage : public QWidget {
public:
  explicit COptionPage(CDlgOptions& sheet) : m_sheet(sheet) {}
  virtual void OnInitDialog() {}
  virtual void OnSetActive() {}
  virtual void OnApply() = 0;

protected:
  // Enables Apply.
  void SetModified();
  CDlgOptions& m_sheet;
};

class CPageOptionGeneral final : public COptionPage {
public:
  CPageOptionGeneral(CDlgOptions& sheet, IKestruneInfo* options);
  void OnInitDialog() override;
  void OnSetActive() override;
  void OnApply() override;

private:
  int& Option(InfoIntOption id);
  void ShowSizeTexts();

  IKestruneInfo* m_options;
  int m_edition = 0;
  int m_unset = 0;  // stands for an option the store does not have
  bool m_loaded = false;
};

class CPageOptionTheme final : public COptionPage {
public:
  CPageOptionTheme(CDlgOptions& sheet, IKestruneInfo* options, IKestruneTheme* theme);
  void OnInitDialog() override;
  void OnApply() override;

private:
  void ShowPackage(int package);
  // Elements 0 to 6 of the package's information.
  std::array<QString, 7> Info(int package) const;

  IKestruneInfo* m_options;
  IKestruneTheme* m_theme;
  int m_currentPackage = -1;
  int m_currentScheme = 0;
};

class CDlgOptions final : public CPaneDialog {
public:
  CDlgOptions(QWidget* parent, IKestruneInfo* options, IKestruneTheme* theme);
  void OnInitDialog();
  // Enables Apply.
  void SetModified();

protected:
  void OnCommand(int id) override;

private:
  void Activate(int index);
  void ApplyShownPages();

  QTabWidget* m_tabs;
  std::array<COptionPage*, 2> m_pages{};
  std::array<bool, 2> m_shown{};
};

}  // namespace kestruneui::panes
