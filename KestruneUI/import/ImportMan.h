#pragma once
// The online import engine: one task per search, worked off one download at
// a time through the download queue, ending in result records that the user
// imports into the library.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "DataSource.h"
#include "EcsRequest.h"
#include "FilmSite.h"
#include "IKestruneCtlPool.h"
#include "IKestruneDataLayer.h"
#include "IKestruneDataWorker.h"
#include "IKestruneInfo.h"
#include "IKestruneSQL.h"
#include "IMonikerMan.h"
#include "ImportTask.h"
#include "ItemRequests.h"
#include "platform/critsec.h"
#include "platform/ui/handles.h"

class QMenu;

namespace kestruneui {

// Sites 0xF000 + i address data source i.
constexpr int kDataSourceSiteBase = 0xF000;

// The most item ids one reload statement binds.
constexpr int kReloadChunk = 1000;

// A library item a reload searches again by its web-store code.
struct ReloadItem {
  std::int64_t id = 0;
  std::u16string code;
  std::int32_t site = 0;  // the site it was found on
  int step = 0;           // the first id of its statement plus its row there: how far the reading is
};

class CImportMan {
public:
  // The download queue is QuorRTU's unless one is handed in (the engine owns it then).
  explicit CImportMan(WebStoreSettings settings, UtcClock clock = {}, quor::RootPtr<IMonikerMan> downloadQueue = {});
  ~CImportMan();
  CImportMan(const CImportMan&) = delete;
  CImportMan& operator=(const CImportMan&) = delete;

  // Starts a search; false when it was refused (a web-store site without
  // the installation's key settings).
  bool Search(const std::u16string& text, std::int64_t parameter, const std::u16string& searchType,
              const char16_t* searchIndex);
  void CancelTask(int row);
  // Imports one result; S_OK when the item was stored (the result then
  // leaves the task), a failure code otherwise.
  HRESULT ImportResult(int resultIndex, int keepOpen, int row);
  void ReconstructAndExecuteMonikerTasks();
  // Reads the items among `ids` that have a web-store code, kReloadChunk ids
  // per statement, and hands each to `visit` until it answers false. An item
  // without a stored site gets `fallbackSite`. Reads nothing without the
  // library.
  void ReadReloadItems(std::span<const std::int64_t> ids, std::int32_t fallbackSite,
                       const std::function<bool(const ReloadItem&)>& visit);
  // Destroys every task with its records; the shown task becomes -1 and
  // the status text empty. The caller has stopped and emptied the queue.
  void ClearTasks();

  // The site menu ("MENU_IMPORTSITES"): with `full` the data sources as
  // commands 0xF000 + i, the secondary locale and the film-site switch,
  // else the six locales only. Null when the resource has no such menu.
  QMenu* MakeImportSitesMenu(int full, QWidget* parent);
  // Tracks that menu at the screen point; the choice goes to `owner` as WM_COMMAND.
  void BuildImportSitesMenu(int x, int y, HWND owner, int full);

  void LoadDataSources();
  void LoadDataSourcesFrom(const std::filesystem::path& folder);

  int BuildItemSearchRequest(int locale, const std::u16string& searchType, const std::u16string& text,
                             std::u16string* outType, std::vector<std::u16string>* urls, const char16_t* searchIndex);

  // Set by the pane, under Lock().
  void SetPaneWindow(HWND pane) { m_pane = pane; }
  void SetTempFolder(const std::filesystem::path& folder);
  int primarySite = 0;
  int secondarySite = -1;
  std::int32_t category = 0;
  int shownTask = -1;
  std::vector<std::int32_t> reloadFieldIds;  // the fields a reload refreshes
  std::vector<std::int32_t> reloadFieldOrder;

  CRITICAL_SECTION& Lock() { return m_lock; }
  const std::vector<std::unique_ptr<CImportTask>>& Tasks() const { return m_tasks; }
  const std::vector<CDataSource>& DataSources() const { return m_dataSources; }
  const std::u16string& StatusText() const { return m_statusText; }
  IMonikerMan* DownloadQueue() const { return m_monikerMan.get(); }

private:
  static HRESULT OnMonikerProgress(void* context, std::intptr_t progress, std::int32_t size);
  static HRESULT OnMonikerAllDone(void* context, std::intptr_t, std::int32_t);
  static HRESULT OnMonikerTaskDone(void* context, std::intptr_t progress, std::int32_t size);

  // One step of a task; true when it queued a download.
  bool ProcessResults(int row);
  bool ProcessWebStoreResults(int row);
  bool ProcessDataSourceStage(int row);
  bool ProcessFilmPage(int row);
  void AttachPictures(int row);
  bool ReadyStep(int row);
  void Reload(int row);

  bool QueueResultDownload(int row);
  bool QueueImageDownload(int row);
  bool QueueImages(int row);
  bool QueueIMDbSearch(int row);
  bool ReconstructMonikerTasks_IMDb(int row);
  bool QueueDownload(const std::u16string& url, const std::filesystem::path& file);
  void ParseIMDbTitlePage(const std::filesystem::path& file, int row);

  std::filesystem::path FormatResultFileName(int row, int pageIndex) const;
  std::filesystem::path TempFile(const std::u16string& name) const;
  bool InLibrary(const std::u16string& text);
  void FillDataSourceUrls(CImportTask& task);
  void AppendResult(CImportTask& task, IKestruneRecord* record);
  void NotifyItemChanged(std::int64_t id);
  void InvalidatePane();
  int Option(int* cell, int fallback) const { return cell ? *cell : fallback; }
  SearchRequestOptions RequestOptions() const;

  std::vector<std::unique_ptr<CImportTask>> m_tasks;
  std::vector<CDataSource> m_dataSources;
  std::u16string m_statusText;
  int* m_treatKeywordAs = nullptr;
  int* m_searchCatalog = nullptr;
  int* m_useFilmSite = nullptr;
  int* m_singleResultBehavior = nullptr;
  quor::RootPtr<IMonikerMan> m_monikerMan;
  quor::RootPtr<IStringUtil> m_stringUtil;
  IKestruneDataLayer* m_dataLayer = nullptr;
  IKestruneInfo* m_info = nullptr;
  IKestruneCtlPool* m_ctlPool = nullptr;
  IKestruneSQL* m_sql = nullptr;
  CRITICAL_SECTION m_lock;
  HWND m_pane = nullptr;
  std::filesystem::path m_tempFolder;
  WebStoreSettings m_settings;
  UtcClock m_clock;
  FilmPage m_filmPage;
};

}  // namespace kestruneui
