/*
 * Fills the about dialog from two sources: the edition comes from the program's options, the
 * version from the file of the frame component. The constructor creates the labels for both
 * editions, and OnInitDialog then hides the one that does not apply and sets the texts.
 */
#include "DlgAbout.h"

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>

#include "platform/file_version.h"
#include "platform/module.h"

namespace kestruneui::panes {
namespace {

constexpr int kHomeEdition = 1;
constexpr int kLibraryEdition = 2;

}  // namespace

// The default for the constructor's frameFile; another path makes the dialog show that file's
// version.
std::filesystem::path FrameComponentFile() { return plat::OwnBinaryFolder() / "KestruneFrm.so"; }

CDlgAbout::CDlgAbout(QWidget* parent, IKestruneInfo* options, std::filesystem::path frameFile)
    : CPaneDialog(parent), m_options(options), m_frameFile(std::move(frameFile)) {
  setWindowTitle(tr("About Kestrune"));
  auto* layout = new QVBoxLayout(this);
  auto* version = Name(new QLabel(this), IDC_ABOUT_VERSION);
  version->setTextFormat(Qt::PlainText);
  // The menu font, bold.
  QFont bold = QApplication::font("QMenu");
  bold.setWeight(QFont::Bold);
  version->setFont(bold);
  layout->addWidget(version);
  layout->addWidget(Name(new QLabel(tr("A catalogue of the media of your home."), this), IDC_ABOUT_HOME));
  layout->addWidget(Name(new QLabel(tr("A catalogue of the media a library lends."), this), IDC_ABOUT_LIBRARY));
  auto* notice = Name(new QLabel(this), IDC_ABOUT_NOTICE);
  notice->setTextFormat(Qt::PlainText);
  notice->setWordWrap(true);
  layout->addWidget(notice);
  AddOkCancel(layout);
}

// Any edition value other than 1 or 2, including the 0 used when the option cannot be read, leaves
// the product name empty and both edition labels visible.
void CDlgAbout::OnInitDialog() {
  CFileVersionInfo info;
  const std::u16string file = m_frameFile.u16string();
  info.Create(file.c_str());  // a file without version information reads as zeros
  const VS_FIXEDFILEINFO& fixed = info.GetFixedFileInfo();

  int* edition = nullptr;
  const int value = m_options && SUCCEEDED(m_options->GetIntPtr(InfoIntOption::Edition, &edition)) && edition ? *edition : 0;
  const QStringList names = ResParts(IDS_PRODUCT_NAMES);
  QString product;
  if (value == kHomeEdition) {
    // The names are used only if the resource holds both, the home edition's first.
    if (names.size() >= 2) product = names[0];
    Item(IDC_ABOUT_LIBRARY)->hide();
  } else if (value == kLibraryEdition) {
    if (names.size() >= 2) product = names[1];
    Item(IDC_ABOUT_HOME)->hide();
  }
  // Each version field packs two 16-bit numbers: 0x00020005 in the upper field reads as version
  // 2.5, and 0x00070003 in the lower one as build 7, its low half not being shown.
  Item<QLabel>(IDC_ABOUT_VERSION)
      ->setText(product + QStringLiteral(" (64 bit)") +
                QStringLiteral(" version %1.%2 build %3\n")
                    .arg(fixed.dwFileVersionMS >> 16)
                    .arg(fixed.dwFileVersionMS & 0xFFFF)
                    .arg(fixed.dwFileVersionLS >> 16));
  Item<QLabel>(IDC_ABOUT_NOTICE)
      ->setText(tr("Kestrune uses Qt (LGPL 3), Boost and Crypto++ (Boost Software License), SQLite (public "
                   "domain), libpq (PostgreSQL Licence), pugixml (MIT), ICU (Unicode Licence), zlib (zlib Licence) "
                   "and FreeImage (FreeImage Public Licence). Their licences come with the program."));
}

void CDlgAbout::OnCommand(int id) {
  if (id == IDOK || id == IDCANCEL) done(0);
}

}  // namespace kestruneui::panes
