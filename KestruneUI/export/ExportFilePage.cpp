// The export wizard's file page: the target file or folder and whether to
// open it when done.
#include <QCheckBox>
#include <QStandardPaths>
#include <QVBoxLayout>

#include "controls/Edits.h"
#include "ExportWizard.h"
#include "panes/PaneDialog.h"
#include "platform/ui/modal.h"
#include "KestruneRes/ResourceIds.h"

namespace kestruneui::exportui {
namespace {

constexpr int ID_BROWSE = 1003;

struct FileFilter {
  const char* filter;  // description|pattern|
  const char* suffix;
};
// Indexed by the format position.
constexpr FileFilter kFilters[] = {
    {"Rich Text Files (*.rtf)|*.rtf|", "rtf"},
    {"Comma Separated Files (*.csv)|*.csv|", "csv"},
    {"Web Page HTML Files (*.html)|*.html|", "html"},
    {"Plain Text Files (*.txt)|*.txt|", "txt"},
    {"Portable Network Graphic File (*.png)|*.png|", "png"},
};

QString DesktopFolder() { return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation); }

}  // namespace

CPageExportFile::CPageExportFile(CWizardExport* sheet) : MessageWindow(sheet), m_state(sheet->State()) {}

void CPageExportFile::OnCreate() {
  auto* layout = new QVBoxLayout(this);
  m_path = new CAdvEditCtrl(this);
  m_path->setObjectName(QStringLiteral("1489"));
  m_path->m_commandId = ID_BROWSE;
  m_path->AttachEllipsisButton();
  m_open = new QCheckBox(tr("Open when done"), this);
  m_open->setObjectName(QStringLiteral("1450"));
  m_open->setChecked(m_state.openWhenDone);
  layout->addWidget(m_path);
  layout->addWidget(m_open);
  layout->addStretch(1);
  connect(m_path, &QLineEdit::textEdited, this, &CPageExportFile::TakeText);
  connect(m_open, &QCheckBox::toggled, this, [this](bool on) { m_state.openWhenDone = on; });
}

bool CPageExportFile::FolderOutput() const {
  const WizardChoices& c = m_state.choices;
  return IsFolderOutput(c.formatPosition, c.splitPosition, c.htmlIndex);
}

bool CPageExportFile::HtmlIndexPages() const {
  return m_state.choices.formatPosition == FORMAT_HTML && m_state.choices.htmlIndex;
}

void CPageExportFile::TakeText(const QString& text) {
  m_state.choices.path = TargetFromText(text, DesktopFolder());
  SetButtons();
}

void CPageExportFile::SetButtons() {
  Sheet()->SetButtons(m_state.choices.path.isEmpty() ? WIZB_BACK : WIZB_BACK | WIZB_NEXT);
}

void CPageExportFile::OnActivate() {
  Sheet()->EnableCancel(true);
  SetButtons();
}

bool CPageExportFile::ProcessWindowMessage(UINT message, WPARAM wParam, LPARAM, LRESULT& result) {
  if (message != WM_COMMAND || LOWORD(wParam) != ID_BROWSE) return false;
  Browse();
  result = 0;
  return true;
}

void CPageExportFile::Browse() {
  QString chosen;
  if (FolderOutput()) {
    chosen = plat::GetFolderName(this, panes::ResString(IDS_CHOOSEFOLDER), m_state.choices.path);
  } else {
    const FileFilter& filter = kFilters[std::clamp(m_state.choices.formatPosition, 0, 4)];
    chosen = plat::GetSaveFileName(this, QString(), QString::fromLatin1(filter.filter), m_state.choices.path,
                                   QString::fromLatin1(filter.suffix));
  }
  if (chosen.isEmpty()) return;
  m_path->setText(chosen);
  m_state.choices.path = chosen;
  SetButtons();
}

bool CPageExportFile::OnNext() {
  const QString& path = m_state.choices.path;
  const TargetProblem problem = CheckTarget(path, FolderOutput(), HtmlIndexPages());
  if (problem == TargetProblem::None) return true;
  const std::u16string text = panes::FormatResString(TargetProblemMessage(problem), path.toStdU16String().c_str())
                                  .toStdU16String();
  MessageBoxW(this, text.c_str(), u"Kestrune", MB_OK | MB_ICONERROR);
  return false;
}

}  // namespace kestruneui::exportui
