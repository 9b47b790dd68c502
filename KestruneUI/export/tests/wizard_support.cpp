#include "wizard_support.h"

#include <QDir>

#include "QuorCom.h"

namespace kestruneui::exportui::testing {
namespace {

int CaptureBox(void* context, HWND, const char16_t* text, const char16_t* caption, UINT type) {
  static_cast<WizardEnvironment*>(context)->boxes.push_back({text, caption, type});
  return IDOK;
}

}  // namespace

WizardEnvironment::WizardEnvironment() {
  static const bool loaded = SUCCEEDED(QuorLoadResource(u"KestruneRes"));
  (void)loaded;
  m_oldHome = qgetenv("HOME");
  m_oldConfig = qgetenv("XDG_CONFIG_HOME");
  qputenv("HOME", m_home.path().toUtf8());
  qputenv("XDG_CONFIG_HOME", (m_home.path() + QStringLiteral("/.config")).toUtf8());
  QDir(m_home.path()).mkdir(QStringLiteral("Desktop"));
  QuorSetMessageBoxHook(&CaptureBox, this);
}

WizardEnvironment::~WizardEnvironment() {
  QuorSetMessageBoxHook(nullptr, nullptr);
  qputenv("HOME", m_oldHome);
  qputenv("XDG_CONFIG_HOME", m_oldConfig);
}

}  // namespace kestruneui::exportui::testing
