#pragma once
// What the export wizard tests share: the resource module, captured message
// boxes and a temporary home folder with a desktop.
#include <QString>
#include <QTemporaryDir>

#include <string>
#include <vector>

#include "platform/diag.h"

namespace kestruneui::exportui::testing {

struct ShownBox {
  std::u16string text;
  std::u16string caption;
  UINT type;
};

// Loads the resource module once, points HOME at a temporary folder with a
// "Desktop" in it and captures message boxes while it lives.
class WizardEnvironment {
public:
  WizardEnvironment();
  ~WizardEnvironment();
  QString Desktop() const { return m_home.path() + QStringLiteral("/Desktop"); }
  QString Home() const { return m_home.path(); }
  std::vector<ShownBox> boxes;

private:
  QTemporaryDir m_home;
  QByteArray m_oldHome;
  QByteArray m_oldConfig;
};

}  // namespace kestruneui::exportui::testing
