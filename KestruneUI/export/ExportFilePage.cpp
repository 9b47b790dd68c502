// The export wizard's file page: the target file or folder and whether to
// open it when done.
#include <QCheckBox>
#include <QFileInfo>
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

// Indexed by the format position: description|pattern|.
constexpr const char* kFilters[] = {
    "Rich Text Files (*.rtf)|*.rtf|",
    "Comma Separated Files (*.csv)|*.csv|",
    "Web Page HTML Files (*.html)|*.html|",
    "Plain Text Files (*.txt)|*.txt|",
    "Portable Network Graphic File (*.png)|*.png|",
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

// A file target takes the extension of the format chosen now: a name kept
// from an export in another format must not lead to that file.
void CPageExportFile::FollowFormat() {
  if (FolderOutput() || m_path->text().isEmpty()) return;
  const QString text = WithFormatExtension(m_path->text(), m_state.choices.formatPosition);
  if (text == m_path->text()) return;
  m_path->setText(text);
  TakeText(text);
}

// The existing file the export would replace: the target, or the index page
// in the target folder; empty when nothing would be replaced.
QString CPageExportFile::ReplacedFile() const {
  QString file;
  if (HtmlIndexPages()) file = IndexPagePath(m_state.choices.path);
  else if (!FolderOutput()) file = m_state.choices.path;
  return QFileInfo(file).isFile() ? file : QString();
}

void CPageExportFile::SetButtons() {
  Sheet()->SetButtons(m_state.choices.path.isEmpty() ? WIZB_BACK : WIZB_BACK | WIZB_NEXT);
}

void CPageExportFile::OnActivate() {
  Sheet()->EnableCancel(true);
  m_replaceAsked.clear();  // a file agreed to before may be an earlier export's
  FollowFormat();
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
    const int format = m_state.choices.formatPosition;
    chosen = plat::GetSaveFileName(this, QString(), QString::fromLatin1(kFilters[std::clamp(format, 0, 4)]),
                                   m_state.choices.path, FormatExtension(format));
    m_replaceAsked = chosen;  // the save dialog asked before it chose an existing file
  }
  if (chosen.isEmpty()) return;
  m_path->setText(chosen);
  m_state.choices.path = chosen;
  SetButtons();
}

bool CPageExportFile::OnNext() {
  FollowFormat();
  const QString& path = m_state.choices.path;
  const TargetProblem problem = CheckTarget(path, FolderOutput(), HtmlIndexPages());
  if (problem != TargetProblem::None) {
    const std::u16string text =
        panes::FormatResString(TargetProblemMessage(problem), path.toStdU16String().c_str()).toStdU16String();
    MessageBoxW(this, text.c_str(), u"Kestrune", MB_OK | MB_ICONERROR);
    return false;
  }
  const QString replaced = ReplacedFile();
  if (replaced.isEmpty() || replaced == m_replaceAsked) return true;
  const std::u16string question =
      panes::FormatResString(IDS_TARGETEXISTS, replaced.toStdU16String().c_str()).toStdU16String();
  if (MessageBoxW(this, question.c_str(), u"Kestrune", MB_YESNO | MB_ICONQUESTION) != IDYES) return false;
  m_replaceAsked = replaced;
  return true;
}

}  // namespace kestruneui::exportui
