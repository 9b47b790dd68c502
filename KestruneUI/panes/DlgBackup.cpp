/*
 * Keeps a rotating set of library copies in a folder and edits the settings for it. DoModal either
 * runs DoBackup without showing the dialog or opens the dialog, whose OK runs the same DoBackup.
 * The two share their settings through the options object alone: DoBackup reads the folder and the
 * number of copies from there and not from the controls, so StoreSettings has to run first. All
 * file work goes through the BackupFiles object, which is held by reference and must outlive the
 * dialog.
 */
#include "DlgBackup.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "QuorPublished.h"
#include "controls/Edits.h"
#include "IKestruneDataLayer.h"
#include "IStringUtil.h"
#include "controls/MiniHtml.h"
#include "QuorPtr.h"
#include "platform/bstr.h"
#include "platform/ui/modal.h"
#include "platform/ui/open_file.h"

namespace kestruneui::panes {
namespace {

namespace fs = std::filesystem;

constexpr int kMaxSchedule = 999;
constexpr int kMaxCopies = 5;
constexpr std::size_t kBaseNameSource = 511;  // characters of the path the base name is taken from

std::u16string Res16(UINT id) { return ResString(id).toStdU16String(); }

// Today as whole OLE automation days (UTC).
int TodayOleDays() {
  // Whole days are kept and the time of day is dropped by floor. For example, 20000.75 days after
  // the start of 1970 give 25569 + 20000 = 45569.
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
      std::chrono::system_clock::now().time_since_epoch()).count();
  // 25569 days from 1899-12-30 to 1970-01-01.
  return static_cast<int>(std::floor(25569.0 + static_cast<double>(seconds) / 86400.0));
}

}  // namespace

CDlgBackup::CDlgBackup(QWidget* parent, IKestruneInfo* options, BackupFiles& files, std::u16string supportAddress)
    : CPaneDialog(parent), m_options(options), m_files(files), m_supportAddress(std::move(supportAddress)) {
  setWindowTitle(ResString(IDS_BACKUP_TITLE));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(MakeCaption(IDC_BACKUP_CAPTION, tr("<b>Backup</b><br>Keep numbered copies of the library file in "
                                                       "a folder of your choice.")));
  auto* enabled = Name(new QCheckBox(tr("Back up the library regularly"), this), IDC_BACKUP_ENABLED);
  layout->addWidget(enabled);
  auto* form = new QFormLayout;
  auto* schedule = Name(new QSpinBox(this), IDC_BACKUP_SCHEDULE);
  schedule->setRange(1, kMaxSchedule);
  form->addRow(Name(new QLabel(tr("Days between backups:"), this), IDC_BACKUP_REMINDER), schedule);
  auto* copies = Name(new QSpinBox(this), IDC_BACKUP_COPIES);
  copies->setRange(1, kMaxCopies);
  form->addRow(tr("Copies kept:"), copies);
  auto* folder = Name(new CAdvEditCtrl(this), IDC_BACKUP_FOLDER);
  folder->m_commandId = IDC_BACKUP_BROWSE;
  folder->AttachEllipsisButton();
  form->addRow(tr("Backup folder:"), folder);
  layout->addLayout(form);
  layout->addWidget(Name(new QCheckBox(tr("Ask before each backup"), this), IDC_BACKUP_ASK));
  layout->addWidget(Name(new QLabel(this), IDC_BACKUP_LAST));
  AddOkCancel(layout);
  QObject::connect(enabled, &QCheckBox::toggled, this, [this](bool on) {
    Item(IDC_BACKUP_REMINDER)->setEnabled(on);
    Item(IDC_BACKUP_ASK)->setEnabled(on);
  });
}

// Hands out a reference to the cell inside the options object, so the same call reads a setting
// or, on the left of an assignment, changes it at once.
int& CDlgBackup::Option(InfoIntOption id) {
  int* cell = nullptr;
  m_options->GetIntPtr(id, &cell);
  return *cell;
}

int CDlgBackup::DoModal() {
  // A server library has no file to copy and no test to pass: it is backed
  // up with the server's own tools, which is said at once, with no schedule.
  int sound = 0;
  auto* layer = quor::Find<IKestruneDataLayer>();
  // Only the answer E_NOTIMPL matters here. A library that fails its test goes on, and DoBackup
  // reports it.
  if (layer && layer->CheckIntegrity(&sound) == E_NOTIMPL) {
    ShowInformation(this, IDS_BACKUP_SERVER);
    return 0;
  }
  // The silent backup runs only when backups are on and asking is off. If it fails, its warning
  // has been shown and the dialog opens, where the folder can be changed.
  if (Option(InfoIntOption::CreateBackup) != 0 && Option(InfoIntOption::AskBeforeBackup) == 0 && DoBackup()) return 1;
  OnInitDialog();
  plat::RunModalDialog(this);
  return 0;
}

void CDlgBackup::OnInitDialog() {
  // The spin boxes hold values to the ranges set in the constructor: a stored 0 shows as 1, and 9
  // copies show as 5. StoreSettings later writes back what is shown.
  Item<QSpinBox>(IDC_BACKUP_SCHEDULE)->setValue(Option(InfoIntOption::BackupSchedule));
  Item<QSpinBox>(IDC_BACKUP_COPIES)->setValue(Option(InfoIntOption::BackupCopies));
  const bool enabled = Option(InfoIntOption::CreateBackup) != 0;
  Item<QCheckBox>(IDC_BACKUP_ENABLED)->setChecked(enabled);
  Item<QCheckBox>(IDC_BACKUP_ASK)->setChecked(Option(InfoIntOption::AskBeforeBackup) != 0);
  // Set directly as well, because toggled is sent only on a change: the box starts unchecked, so a
  // stored "off" would send nothing and leave both controls enabled.
  Item(IDC_BACKUP_REMINDER)->setEnabled(enabled);
  Item(IDC_BACKUP_ASK)->setEnabled(enabled);
  const std::u16string folder = ReadTextOption(m_options, InfoBufferOption::BackupDirectory);
  if (!folder.empty()) Item<QLineEdit>(IDC_BACKUP_FOLDER)->setText(QString::fromStdU16String(folder));
  // This text stays when no date of 1 or later is stored or when the date cannot be formatted.
  std::u16string date = Res16(IDS_BACKUP_NEVER);
  const int last = Option(InfoIntOption::LastBackupDate);
  auto util = quor::CreateObject<IStringUtil>(u"QuorRTU", u"IStringUtil");
  BSTR text = nullptr;
  if (last >= 1 && util && SUCCEEDED(util->FormatDate(static_cast<DATE>(last), &text, DATE_SHORTDATE)) && text)
    date = text;
  // SysFreeString accepts null, so this one call serves every outcome above.
  SysFreeString(text);
  Item<QLabel>(IDC_BACKUP_LAST)->setText(FormatResString(IDS_BACKUP_LAST, date));
}

void CDlgBackup::StoreSettings() {
  Option(InfoIntOption::BackupSchedule) = Item<QSpinBox>(IDC_BACKUP_SCHEDULE)->value();
  Option(InfoIntOption::BackupCopies) = Item<QSpinBox>(IDC_BACKUP_COPIES)->value();
  Option(InfoIntOption::CreateBackup) = Item<QCheckBox>(IDC_BACKUP_ENABLED)->isChecked() ? 1 : 0;
  Option(InfoIntOption::AskBeforeBackup) = Item<QCheckBox>(IDC_BACKUP_ASK)->isChecked() ? 1 : 0;
  WriteTextOption(m_options, InfoBufferOption::BackupDirectory,
                  Item<QLineEdit>(IDC_BACKUP_FOLDER)->text().toStdU16String());
}

void CDlgBackup::OnCommand(int id) {
  if (id == IDC_BACKUP_BROWSE) {
    auto* folder = Item<QLineEdit>(IDC_BACKUP_FOLDER);
    const QString chosen = plat::GetFolderName(this, ResString(IDS_BACKUP_FOLDERTITLE), folder->text());
    // An empty answer means that no folder was chosen, and the old text stays.
    if (!chosen.isEmpty()) folder->setText(chosen);
  } else if (id == IDOK || id == IDCANCEL) {
    // Both buttons keep the settings; Cancel only leaves out the backup. After OK the dialog
    // closes only when the backup succeeds, so a wrong folder can be corrected and tried again.
    StoreSettings();
    if (id == IDCANCEL || DoBackup()) done(0);
  }
}

// Copy 1 carries a word from the resources and the others their number: for the base "books", copy
// 3 is books_bak_3.ktc. Rotation finds old copies by these names alone, so a changed pattern would
// leave existing files out of it.
std::u16string CDlgBackup::FormatBackupFileName(std::u16string_view base, int copy) {
  std::u16string name;
  if (copy == 1) plat::Format(name, u"%s_bak_%s.ktc", base, Res16(IDS_BACKUP_NEWEST));
  else plat::Format(name, u"%s_bak_%d.ktc", base, copy);
  return name;
}

bool CDlgBackup::DoBackup() {
  // Step 1: only a library that passes its store's test is copied.
  auto* layer = quor::Find<IKestruneDataLayer>();
  const char16_t* connection = nullptr;
  std::u16string library;
  // The library path is what follows the first two characters of the connection text. A shorter
  // text leaves the path empty, which the check below refuses.
  if (layer && SUCCEEDED(layer->GetConnectionString(&connection)) && connection &&
      std::u16string_view(connection).size() > 2)
    library = std::u16string_view(connection).substr(2);
  int sound = 0;
  if (!layer || FAILED(layer->CheckIntegrity(&sound)) || sound == 0 || library.empty()) {
    ShowFailure(1, Res16(IDS_BACKUP_NOTCHECKED), library);
    return false;
  }

  // Trailing slashes are cut, but a lone "/" stays because it is the root folder: "/srv/bak//"
  // becomes "/srv/bak".
  std::u16string folderText = ReadTextOption(m_options, InfoBufferOption::BackupDirectory);
  while (folderText.size() > 1 && folderText.back() == u'/') folderText.pop_back();
  const fs::path folder(folderText);
  const fs::path libraryPath(library);
  const std::u16string base = fs::path(library.substr(0, kBaseNameSource)).stem().u16string();
  // The option may hold a number outside the dialog's range, so it is limited again before it
  // controls what is deleted.
  const int copies = std::clamp(Option(InfoIntOption::BackupCopies), 1, kMaxCopies);
  const auto copyPath = [&](int n) { return folder / FormatBackupFileName(base, n); };
  const auto twoPaths = [](const fs::path& a, const fs::path& b) { return a.u16string() + u"\r\n" + b.u16string(); };

  // The new copy is written beside the others and checked against the
  // library before any old copy is touched.
  const fs::path fresh = folder / (base + u"_bak_new.ktc.tmp");
  std::u16string error;
  // Clears a temporary file left by an earlier run. The result is not checked.
  m_files.Remove(fresh, error);
  // Shows the text the failed call left in error. The cleanup gets a string of its own so that it
  // cannot overwrite that text.
  const auto failWith = [&](int step, const std::u16string& paths) {
    std::u16string ignored;
    m_files.Remove(fresh, ignored);
    ShowFailure(step, error, paths);
    return false;
  };
  // Reported as step 4, which yields copy 1, although it runs before steps 2 and 3.
  if (!m_files.Copy(libraryPath, fresh, error) || !m_files.SameContent(libraryPath, fresh, error))
    return failWith(4, twoPaths(libraryPath, fresh));
  // Step 2: the oldest copy goes; step 3: each copy moves up by one.
  if (m_files.Exists(copyPath(copies)) && !m_files.Remove(copyPath(copies), error))
    return failWith(2, copyPath(copies).u16string());
  // Runs from the highest number down so that each target name is already free. With 3 copies,
  // copy 3 has been removed, then 2 becomes 3 and 1 becomes 2. Gaps are skipped, and with 1 copy
  // the loop does not run. Files numbered above the current limit are not touched.
  for (int n = copies - 1; n >= 1; --n) {
    if (m_files.Exists(copyPath(n)) && !m_files.Rename(copyPath(n), copyPath(n + 1), error))
      return failWith(3, twoPaths(copyPath(n), copyPath(n + 1)));
  }
  // Step 4: the checked copy becomes copy 1.
  if (!m_files.Rename(fresh, copyPath(1), error)) return failWith(4, twoPaths(fresh, copyPath(1)));
  // Set only after every step has succeeded, so a failed backup leaves the earlier date in place.
  Option(InfoIntOption::LastBackupDate) = TodayOleDays();
  return true;
}

void CDlgBackup::ShowFailure(int step, const std::u16string& error, const std::u16string& paths) {
  std::u16string message;
  // If the message cannot be formatted, the error and the paths are still shown.
  if (!plat::Format(message, Res16(IDS_BACKUP_FAILED), step, error, paths)) message = error + u"\r\n" + paths;
  const std::u16string title = Res16(IDS_BACKUP_TITLE);
  // Yes opens the support address; when there is none, either answer just closes the message.
  if (MessageBoxW(this, message.c_str(), title.c_str(), MB_YESNO | MB_ICONWARNING) == IDYES && !m_supportAddress.empty())
    plat::OpenWebAddress(QUrl(QString::fromStdU16String(m_supportAddress)));
}

}  // namespace kestruneui::panes
