#pragma once
// IDD_BACKUP: numbered copies of the library file in a backup folder, and
// the settings of when and how many. A backup is made only of a library
// whose store passes its integrity test (a server library has none).
#include <string>
#include <string_view>

#include "BackupFiles.h"
#include "PaneDialog.h"
#include "KestruneRes/ResourceIds.h"

class QCheckBox;
class QLabel;
class QSpinBox;

namespace kestruneui::panes {

enum : int {
  IDC_BACKUP_BROWSE = 1003,
  IDC_BACKUP_CAPTION = 1038,
  IDC_BACKUP_FOLDER = 1089,
  IDC_BACKUP_REMINDER = 1098,
  IDC_BACKUP_ASK = 1100,
  IDC_BACKUP_SCHEDULE = 1101,
  IDC_BACKUP_COPIES = 1102,
  IDC_BACKUP_LAST = 1103,
  IDC_BACKUP_ENABLED = 1121,
};

class CDlgBackup : public CPaneDialog {
public:
  CDlgBackup(QWidget* parent, IKestruneInfo* options, BackupFiles& files, std::u16string supportAddress);

  // A silent backup when backups are on and not to be asked first (1 when it
  // succeeded), else the dialog (0 when it closes).
  int DoModal();
  // Makes one backup; shows its warning and answers false when it fails.
  bool DoBackup();
  static std::u16string FormatBackupFileName(std::u16string_view base, int copy);

  void OnInitDialog();

protected:
  void OnCommand(int id) override;

private:
  void StoreSettings();
  void ShowFailure(int step, const std::u16string& error, const std::u16string& paths);
  int& Option(InfoIntOption id);

  IKestruneInfo* m_options;
  BackupFiles& m_files;
  std::u16string m_supportAddress;
};

}  // namespace kestruneui::panes
