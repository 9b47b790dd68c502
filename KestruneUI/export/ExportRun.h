#pragma once
// Running the export: the worker thread, the progress page that feeds it one
// pass at a time, and the result page.
#include <QTimer>

#include <cstdint>
#include <vector>

#include "ExportWizard.h"
#include "StdThread.h"

class QLabel;
class QProgressBar;
struct IKestruneTreeController;

namespace kestruneui::exportui {

// The title of the exported and printed pages: the open library's
// (LibraryTitle), with the product's name for a server library.
QString OpenLibraryTitle();

// The category first, then every category below it as the tree controller
// lists them; the category alone when the controller is missing or fails.
std::vector<std::int64_t> CollectCategoryIds(IKestruneTreeController* tree, int categoryId);

// Moves an export's bar: its range follows the total, its position the
// records done; a count of 0 puts it back to the start.
void ShowExportProgress(QProgressBar* bar, int done, int total);

// One call of IKestruneExport::Export on its own thread. The ids are made on
// the user-interface thread before Start.
class CExportThread final : public CStdThreadImpl<CExportThread> {
public:
  ~CExportThread() override { Stop(); }
  void Prepare(IKestruneExport* exporter, EXPORTSOURCE source, std::vector<std::int64_t> ids);
  int Run();

private:
  IKestruneExport* m_exporter = nullptr;
  EXPORTSOURCE m_source = EXPORTSOURCE_CATEGORIES;
  std::vector<std::int64_t> m_ids;
};

class CPageExportProgress final : public plat::MessageWindow<CWizardPage> {
public:
  CPageExportProgress(CWizardExport* sheet, IKestruneExport* exporter);
  bool ProcessWindowMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

  // Waits for a running pass to end; the sheet calls it before it goes.
  void StopThread() { m_poll.stop(); m_thread.Stop(); }
  int FailedFiles() const { return m_failed; }

  // The receivers of the exporter's callbacks: on the worker thread, they
  // only post to the page.
  static HRESULT OnExportProgress(void* context, std::intptr_t progress, std::int32_t size);
  static HRESULT OnExportDone(void* context, std::intptr_t, std::int32_t failed);

protected:
  void OnCreate() override;
  void OnActivate() override;

private:
  bool IndexPasses() const;
  void StartPass();
  void PollThread();
  void GiveUp();
  ExportState& m_state;
  IKestruneExport* m_exporter;
  CExportThread m_thread;
  QTimer m_poll;
  QProgressBar* m_bar = nullptr;
  int m_pass = 0;
  bool m_doneSeen = false;
  int m_failed = 0;
};

class CPageExportResult final : public CWizardPage {
public:
  CPageExportResult(CWizardExport* sheet, const CPageExportProgress* progress);

protected:
  void OnCreate() override;
  void OnActivate() override;

private:
  ExportState& m_state;
  const CPageExportProgress* m_progress;
  QLabel* m_text = nullptr;
};

}  // namespace kestruneui::exportui
