// The import engine: creating tasks, the driving loop, queueing downloads,
// cancelling, and loading the data-source definitions.
#include "ImportMan.h"

#include <QWidget>
#include <algorithm>

#include "ImportSupport.h"
#include "KestruneQueryIds.h"
#include "KestruneStoreClient.h"
#include "QuorOwnCallback.h"
#include "QuorPublished.h"
#include "platform/diag.h"
#include "platform/folders.h"
#include "platform/format.h"
#include "platform/taskmem.h"
#include "platform/text.h"
#include "platform/ui/message.h"

namespace kestruneui {
namespace {

// The queue is given this name and the handlers are registered and removed under it, so all these
// places must use the same text.
constexpr const char16_t* kCallbackName = u"ImportManMonikerCallback";

// The prefix must match exactly, in lower case. QueueDownload refuses all other schemes, and the
// empty URL too.
bool IsWebUrl(std::u16string_view url) { return url.starts_with(u"http://") || url.starts_with(u"https://"); }

}  // namespace

// A task without a record set counts as having no results, so callers can loop without checking
// for null.
int CImportTask::ResultCount() const {
  int count = 0;
  if (results) results->GetCount(&count);
  return count;
}

// A queue handed in is used in place of a new one. The services may be missing, which is why the
// methods test these pointers before use.
CImportMan::CImportMan(WebStoreSettings settings, UtcClock clock, quor::RootPtr<IMonikerMan> downloadQueue)
    : m_monikerMan(downloadQueue ? std::move(downloadQueue) : quor::CreateObject<IMonikerMan>(u"QuorRTU", u"IMonikerMan")),
      m_stringUtil(quor::CreateObject<IStringUtil>(u"QuorRTU", u"IStringUtil")),
      m_dataLayer(quor::Find<IKestruneDataLayer>()),
      m_info(quor::Find<IKestruneInfo>()),
      m_ctlPool(quor::Find<IKestruneCtlPool>()),
      m_sql(quor::Find<IKestruneSQL>()),
      m_settings(std::move(settings)),
      m_clock(std::move(clock)) {
  // The engine keeps pointers to the option values and reads them through Option() when it needs
  // them. Without the options store they are not filled in here.
  if (m_info) {
    m_info->GetIntPtr(InfoIntOption::ImportTreatKeywordAs, &m_treatKeywordAs);
    m_info->GetIntPtr(InfoIntOption::ImportSearchCatalog, &m_searchCatalog);
    m_info->GetIntPtr(InfoIntOption::ImportUseIMDb, &m_useFilmSite);
    m_info->GetIntPtr(InfoIntOption::SingleSearchResultBehavior, &m_singleResultBehavior);
  }
  if (m_monikerMan) m_monikerMan->SetCallbackName(kCallbackName);
  // The three events share the work: progress updates the status text, a finished download may
  // mark a failure, and the end of a batch drives the tasks on.
  QuorRegisterCallback(kCallbackName, MONIKERMAN_PROGRESS, this, &CImportMan::OnMonikerProgress);
  QuorRegisterCallback(kCallbackName, MONIKERMAN_ALLDONE, this, &CImportMan::OnMonikerAllDone);
  QuorRegisterCallback(kCallbackName, MONIKERMAN_TASKDONE, this, &CImportMan::OnMonikerTaskDone);
}

CImportMan::~CImportMan() {
  // The queue must not call back into an engine that is gone.
  QuorRemoveOwnCallback(kCallbackName, MONIKERMAN_PROGRESS, this);
  QuorRemoveOwnCallback(kCallbackName, MONIKERMAN_ALLDONE, this);
  QuorRemoveOwnCallback(kCallbackName, MONIKERMAN_TASKDONE, this);
  // The order matters: the callbacks are removed first, then the queue is stopped and emptied, and
  // only then are the tasks freed that the callbacks would have used.
  if (m_monikerMan) {
    m_monikerMan->Stop();
    m_monikerMan->RemoveTask(-1);
  }
  ClearTasks();
}

// The engine's lock is taken before the options store's lock, the same order as in Search. Taking
// them the other way round could deadlock with another thread.
void CImportMan::ClearTasks() {
  CritSecLock lock(m_lock);
  // The records are read by the data service under the options store's lock.
  InfoLock infoLock(m_info);
  m_tasks.clear();
  // The shown row no longer exists once the list is empty.
  shownTask = -1;
  m_statusText.clear();
}

// The context is the engine pointer given at registration, and the progress value carries the
// address of a MONIKERPROGRESS record.
HRESULT CImportMan::OnMonikerProgress(void* context, std::intptr_t progress, std::int32_t) {
  auto* self = static_cast<CImportMan*>(context);
  const auto* record = reinterpret_cast<const MONIKERPROGRESS*>(progress);
  if (!record) return 0;
  CritSecLock lock(self->m_lock);
  // The text sits in a fixed array, so the search for its end stops at the array's end even when
  // no terminator is found.
  const auto* end = std::find(std::begin(record->speedText), std::end(record->speedText), u'\0');
  self->m_statusText.assign(record->speedText, end);
  return 0;
}

// A result page that did not arrive is a failed download, not an empty
// result: the running task (the one whose download was queued) is marked.
HRESULT CImportMan::OnMonikerTaskDone(void* context, std::intptr_t progress, std::int32_t size) {
  auto* self = static_cast<CImportMan*>(context);
  const auto* record = reinterpret_cast<const MONIKERPROGRESS*>(progress);
  // The size is compared before the result is read, so a record of another layout is ignored.
  // Successful downloads need no mark.
  if (!record || size != static_cast<std::int32_t>(sizeof(MONIKERPROGRESS)) || SUCCEEDED(record->result)) return 0;
  CritSecLock lock(self->m_lock);
  // The driving loop stops at the first row that queued something, so the first unfinished task is
  // the one whose download failed. Only failed result pages are marked, and the search ends at
  // that task whatever its state.
  for (const auto& task : self->m_tasks) {
    if (task->Finished()) continue;
    if (task->state == IMPORTTASK_RESULTPAGES) task->downloadFailed = true;
    break;
  }
  return 0;
}

// This closes the cycle: the files of the batch are on disk or have failed, and the driving loop
// processes them and queues the next step.
HRESULT CImportMan::OnMonikerAllDone(void* context, std::intptr_t, std::int32_t) {
  auto* self = static_cast<CImportMan*>(context);
  {
    CritSecLock lock(self->m_lock);
    self->m_statusText.clear();
  }
  self->ReconstructAndExecuteMonikerTasks();
  self->InvalidatePane();
  return 0;
}

void CImportMan::SetTempFolder(const std::filesystem::path& folder) {
  m_tempFolder = folder;
  // Downloads of the user's searches are nobody else's business.
  std::error_code error;
  // The error code overloads are used so that a folder that cannot be created or changed does not
  // throw. The permissions call replaces the existing bits, which takes access away from group and
  // others.
  std::filesystem::create_directories(folder, error);
  std::filesystem::permissions(folder, std::filesystem::perms::owner_all, error);
}

SearchRequestOptions CImportMan::RequestOptions() const {
  SearchRequestOptions options;
  options.primarySite = primarySite;
  options.searchCatalog = Option(m_searchCatalog, 15);
  options.treatKeywordAs = Option(m_treatKeywordAs, 0);
  return options;
}

int CImportMan::BuildItemSearchRequest(int locale, const std::u16string& searchType, const std::u16string& text,
                                       std::u16string* outType, std::vector<std::u16string>* urls,
                                       const char16_t* searchIndex) {
  // The namespace is needed because this method hides the free function of the same name. The
  // method only adds the engine's settings, clock and current options.
  return kestruneui::BuildItemSearchRequest(m_settings, m_clock, locale, searchType, text, outType, urls,
                                            searchIndex, RequestOptions());
}

// Answers false when the library cannot be asked, so a missing service or failed query lets the
// search go ahead.
bool CImportMan::InLibrary(const std::u16string& text) {
  if (!m_sql || !m_dataLayer) return false;
  const std::string utf8 = plat::Utf16ToUtf8(text);
  const char* texts[] = {utf8.c_str()};
  char* where = nullptr;
  if (FAILED(m_sql->BuildWhere(11, 2, nullptr, 0, texts, 1, nullptr, 0, &where)) || !where) return false;
  bool found = false;
  if (const kestrune::WorkerLease worker(m_dataLayer); worker) {
    // The code is bound as the query's one text parameter.
    const kestrune::RecordSetLease set(worker.get(), QUERY_ITEM_IDS_WHERE, where, kestrune::TextParameter(text));
    found = set.Count() > 0;
  }
  // The clause is allocated for the caller. It is freed after the block above, when the record set
  // and worker leases that used it have ended.
  CoTaskMemFree(where);
  return found;
}

// When the source or its search stage is missing, the task is left without a URL, and
// QueueResultDownload then has nothing to queue.
void CImportMan::FillDataSourceUrls(CImportTask& task) {
  const std::size_t index = static_cast<std::size_t>(task.site - kDataSourceSiteBase);
  if (index >= m_dataSources.size()) return;
  const DataSourceStage* stage = m_dataSources[index].Stage(u"SearchResult");
  if (!stage) return;
  task.stage = u"SearchResult";
  std::u16string keyword;
  char* bytes = nullptr;
  char* escaped = nullptr;
  // The keyword is turned into UTF-8 and then escaped for a URL. If either step fails it stays
  // empty. Both buffers are freed in every case, as CoTaskMemFree accepts null.
  if (m_stringUtil && SUCCEEDED(m_stringUtil->BstrToMultiByte(CP_UTF8, task.keyword.c_str(), &bytes)) &&
      SUCCEEDED(m_stringUtil->UrlEncodeA(bytes, &escaped)) && escaped)
    keyword = plat::Utf8ToUtf16(escaped);
  CoTaskMemFree(bytes);
  CoTaskMemFree(escaped);
  std::u16string url = stage->url;
  // The search resumes behind the inserted keyword, so inserted text is never scanned again. With
  // q=[SearchKeyword]&s=[SearchKeyword] and the keyword abc, the first hit is at 2, the next
  // search starts at 5 and finds the second at 8. The 15 below is the placeholder's length.
  for (std::size_t at = url.find(u"[SearchKeyword]"); at != std::u16string::npos;
       at = url.find(u"[SearchKeyword]", at + keyword.size()))
    url.replace(at, 15, keyword);
  task.urls[URLS_RESULTS].push_back(url);
}

// Creates one task for the text and starts it if the queue is idle. False means that no task was
// made; true says nothing about whether anything will be found.
bool CImportMan::Search(const std::u16string& text, std::int64_t parameter, const std::u16string& searchType,
                        const char16_t* searchIndex) {
  const bool browseNode = plat::EqualsNoCaseAscii(searchType, u"BrowseNode");
  // For a browse node the parameter is the site to ask; other searches go to the primary site.
  const int site = browseNode ? static_cast<int>(parameter) : primarySite;
  // Only web store requests need signing, so data sources work without access keys.
  if (site < kDataSourceSiteBase && !m_settings.CanSign()) {
    MessageBoxW(m_pane,
                u"The web store cannot be asked: this installation has no web-store access key settings.",
                u"Kestrune", MB_OK | MB_ICONWARNING);
    return false;
  }

  auto task = std::make_unique<CImportTask>();
  task->site = primarySite;
  task->category = category;
  task->parameter = parameter;
  task->keyword = text;
  task->searchType = searchType;
  task->useFilmSite = Option(m_useFilmSite, 0);
  if (browseNode) {
    task->site = site;
    BuildItemSearchRequest(site, searchType, text, &task->searchType, &task->urls[URLS_RESULTS], searchIndex);
  } else if (!plat::EqualsNoCaseAscii(searchType, u"ReloadWithASIN") && InLibrary(text)) {
    // An item already in the library gets a finished task with no URLs, so it is listed but not
    // fetched. Reloads are exempt from the lookup, since otherwise they would stop here for the
    // items they are meant to refresh.
    task->inLibrary = 1;
    task->state = IMPORTTASK_READY;
  }
  {
    // Held from building the URLs until the task is in the list. FillDataSourceUrls reads the data
    // sources, which LoadDataSourcesFrom replaces under the same lock.
    CritSecLock lock(m_lock);
    if (!browseNode && !task->inLibrary) {
      if (task->site < kDataSourceSiteBase) {
        BuildItemSearchRequest(task->site, searchType, text, &task->searchType, &task->urls[URLS_RESULTS],
                               searchIndex);
        if (secondarySite >= 0) {
          std::u16string ignored;
          task->secondSite = secondarySite;
          // The second site's URLs go into a list of their own. The search type reported for it is
          // dropped, so the task keeps the one from the first site.
          BuildItemSearchRequest(secondarySite, searchType, text, &ignored, &task->urls[URLS_RESULTS2], searchIndex);
        }
      } else {
        FillDataSourceUrls(*task);
      }
    }
    if (m_info) m_info->Lock();
    task->results = quor::CreateObject<IKestruneRecordSet>(u"KestruneDL", u"IKestruneRecordSet");
    if (task->results) task->results->SetType(1);
    if (m_info) m_info->Unlock();
    m_tasks.push_back(std::move(task));
  }
  int binding = 0;
  if (m_monikerMan) m_monikerMan->IsBinding(&binding);
  // A running batch is left alone, because the driving loop would stop and empty the queue. The
  // new task is picked up when OnMonikerAllDone runs the loop again.
  if (!binding) ReconstructAndExecuteMonikerTasks();
  if (m_pane) SendMessageW(m_pane, UWM_PANE_REPAINT, 0, 0);
  return true;
}

// Moves the tasks on one row at a time. Each pass starts with an empty queue, takes finished rows
// as they are and works on the first unfinished one until it has queued a download. Later rows
// wait for a later pass.
void CImportMan::ReconstructAndExecuteMonikerTasks() {
  OutputDebugStringW(u"CImportMan::ReconstructAndExecuteMonikerTasks\n");
  CritSecLock lock(m_lock);
  if (!m_monikerMan) return;
  m_monikerMan->Stop();
  m_monikerMan->RemoveTask(-1);
  for (int row = 0; row < static_cast<int>(m_tasks.size()); ++row) {
    CImportTask& task = *m_tasks[row];
    // A step that queued nothing (no URL, or one that may not be fetched)
    // counts as a failed download and the task goes on at once.
    bool queued = false;
    while (!task.Finished() && !queued) queued = ProcessResults(row);
    if (queued) break;
  }
  int count = 0;
  m_monikerMan->GetTaskCount(&count);
  // With nothing queued the engine comes to rest, and the next Search starts it again.
  if (count > 0) m_monikerMan->Start();
}

// A cancelled task is closed but stays in the list, because row numbers are indexes into it and
// are part of the download file names.
void CImportMan::CancelTask(int row) {
  if (row < 0 || row >= static_cast<int>(m_tasks.size())) {
    plat::DebugPrint(u"CImportMan::CancelTask warning: index out of range, to cancel: %d, max: %d\n", row,
                     static_cast<int>(m_tasks.size()));
    return;
  }
  CImportTask& task = *m_tasks[row];
  if (task.state == IMPORTTASK_RESULTPAGES || task.state == IMPORTTASK_IMAGES) {
    {
      CritSecLock lock(m_lock);
      if (m_monikerMan) m_monikerMan->Stop();
      m_statusText.clear();
      task.state = IMPORTTASK_CLOSED;
    }
    // Stopping the queue halted all work, so the loop must run again to let the next unfinished
    // row start.
    ReconstructAndExecuteMonikerTasks();
    return;
  }
  task.state = IMPORTTASK_CLOSED;
}

std::filesystem::path CImportMan::TempFile(const std::u16string& name) const {
  return m_tempFolder / std::filesystem::path(plat::Utf16ToUtf8(name));
}

std::filesystem::path CImportMan::FormatResultFileName(int row, int pageIndex) const {
  std::u16string name;
  // The two sites use different prefixes so their pages do not overwrite each other: page 0 of row
  // 3 is result-3-0.xml on the first site and result2-3-0.xml on the second.
  plat::Format(name, m_tasks[row]->onSecondSite ? u"result2-%d-%d.xml" : u"result-%d-%d.xml", row, pageIndex);
  return TempFile(name);
}

// True means only that the queue accepted the download, not that the file will arrive. The old
// file is removed even when the URL is then refused, so the reading step cannot pick up stale
// content.
bool CImportMan::QueueDownload(const std::u16string& url, const std::filesystem::path& file) {
  // An earlier file of the same name must never pass for this download.
  std::error_code error;
  std::filesystem::remove(file, error);
  if (!m_monikerMan || !IsWebUrl(url)) return false;
  const std::u16string target = file.u16string();
  return SUCCEEDED(m_monikerMan->AddTask(u"", url.c_str(), target.c_str(), u"GET", u""));
}

bool CImportMan::QueueResultDownload(int row) {
  CImportTask& task = *m_tasks[row];
  const auto& urls = task.ResultUrls();
  // An index past the last URL queues nothing and gives false, as a refused URL does.
  if (task.pageIndex < 0 || task.pageIndex >= static_cast<int>(urls.size())) return false;
  return QueueDownload(urls[task.pageIndex], FormatResultFileName(row, task.pageIndex));
}

bool CImportMan::QueueImageDownload(int row) {
  CImportTask& task = *m_tasks[row];
  const auto& urls = task.PictureUrls();
  const auto& ids = task.PictureIds();
  const auto index = static_cast<std::size_t>(task.pictureIndex);
  // URLs and ids are parallel lists, and an index beyond either one ends the step. The id names
  // the file, so FA-2-0 is saved as result-FA-2-0.jpg.
  if (index >= urls.size() || index >= ids.size()) return false;
  return QueueDownload(urls[index], TempFile(u"result-" + ids[index] + u".jpg"));
}

void CImportMan::LoadDataSources() { LoadDataSourcesFrom(plat::ProgramFolder() / "DataSource"); }

void CImportMan::LoadDataSourcesFrom(const std::filesystem::path& folder) {
  // The folder is read before the lock is taken, so slow disk access does not hold up the
  // callbacks. Only the exchange of the lists needs the lock.
  auto sources = LoadDataSourceFolder(folder);
  CritSecLock lock(m_lock);
  m_dataSources = std::move(sources);
}

void CImportMan::InvalidatePane() {
  // Posted: a stalled download reports from the timer thread.
  if (m_pane) PostMessageW(m_pane, UWM_PANE_REPAINT, 0, 0);
}

}  // namespace kestruneui
