#pragma once
// The about dialog: the edition's product name and the version of the
// installed frame component, and the licence notice of the libraries the
// program uses.
#include <filesystem>

#include "PaneDialog.h"
#include "KestruneRes/ResourceIds.h"

namespace kestruneui::panes {

enum : int {
  IDC_ABOUT_NOTICE = 1087,
  IDC_ABOUT_VERSION = 1088,
  IDC_ABOUT_HOME = 1096,     // shown for the home edition
  IDC_ABOUT_LIBRARY = 1097,  // shown for the library edition
};

// The frame component's file beside the program's components.
std::filesystem::path FrameComponentFile();

class CDlgAbout final : public CPaneDialog {
public:
  CDlgAbout(QWidget* parent, IKestruneInfo* options, std::filesystem::path frameFile = FrameComponentFile());
  void OnInitDialog();

protected:
  void OnCommand(int id) override;

private:
  IKestruneInfo* m_options;
  std::filesystem::path m_frameFile;
};

}  // namespace kestruneui::panes
