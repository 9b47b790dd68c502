/*
 * Message boxes raised during a test go to CaptureBox, which logs them in the WizardEnvironment
 * passed as context and returns the answer the test has set. The destructor takes that hook away.
 * FakeExporter records what SetOptions and Export receive, under one lock, then plays the progress
 * and done callbacks.
 */
#include "wizard_support.h"

#include <QDir>

#include "QuorCom.h"

namespace kestruneui::exportui::testing {
namespace {

int CaptureBox(void* context, HWND, const char16_t* text, const char16_t* caption, UINT type) {
  auto* environment = static_cast<WizardEnvironment*>(context);
  environment->boxes.push_back({text, caption, type});
  return environment->answer;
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
  // The hook's context is this object, so it must be gone before the object is.
  QuorSetMessageBoxHook(nullptr, nullptr);
  qputenv("HOME", m_oldHome);
  qputenv("XDG_CONFIG_HOME", m_oldConfig);
}

HRESULT FakeExporter::SetOptions(const EXPORTOPTIONS* options) {
  std::lock_guard held(lock);
  targets.push_back(QString::fromUtf16(options->TargetPath));
  fields.assign(options->FieldIds, options->FieldIds + options->FieldCount);
  extraFlag = options->ExtraFlag;
  return S_OK;
}

HRESULT FakeExporter::Export(EXPORTSOURCE source, const std::int64_t* ids, int count) {
  {
    // The lock ends before body or the callbacks run, so code they reach can take it again without
    // a deadlock.
    std::lock_guard held(lock);
    exports.emplace_back(source, std::vector<std::int64_t>(ids, ids + count));
  }
  if (body) {
    body();
    return S_OK;
  }
  EXPORTPROGRESS progress{};
  progress.Total = records;
  // Both ends are included: with 3 records, Current runs 0, 1, 2, 3, which makes four progress
  // calls.
  for (int i = 0; i <= records; ++i) {
    progress.Current = i;
    QuorCallCallback(u"IKestruneExport", EXPORTCB_PROGRESS, reinterpret_cast<std::intptr_t>(&progress),
                     sizeof progress);
  }
  QuorCallCallback(u"IKestruneExport", EXPORTCB_DONE, 0, failed);
  return S_OK;
}

}  // namespace kestruneui::exportui::testing
