// What happens with a task's finished downloads: web-store responses become
// result records, pictures are attached, and a ready task imports, reloads or
// asks the secondary site.
#include <algorithm>
#include <set>

#include "IKestruneParser.h"
#include "IKestruneRecordHelper.h"
#include "ImportMan.h"
#include "ImportSupport.h"
#include "KestruneFields.h"
#include "KestruneQueryIds.h"
#include "KestruneStoreClient.h"
#include "platform/text.h"

namespace kestruneui {
namespace {

// Any other category (NODE_UNFILED included) leaves the item without one.
constexpr std::int32_t NODE_HOLDING = static_cast<std::int32_t>(0xA0000007);

bool IsAnyOf(std::u16string_view type, std::initializer_list<std::u16string_view> names) {
  return std::any_of(names.begin(), names.end(), [&](auto name) { return plat::EqualsNoCaseAscii(type, name); });
}

enum class ReloadClass { Never, Date, LargePicture, Text };

// Sorts a field id into the way Reload treats it. The exclusions come first, so an id they cover
// stays Never whatever the tests below would say. Reload walks 0x10000002 to 0x10000058, so
// 0x10000005 or 0x10000054 ends as Never here even when it is among the chosen fields.
ReloadClass ClassifyForReload(FieldId id) {
  const auto in = [id](FieldId first, FieldId last) { return id >= first && id <= last; };
  if (id < 0x10000006 || id > 0x10000053) return ReloadClass::Never;
  if (id == 0x10000007 || id == 0x10000008 || id == 0x10000012 || id == 0x10000013 || id == 0x10000024 ||
      in(0x1000002F, 0x10000038) || in(0x1000003A, 0x1000003F) || in(0x10000041, 0x1000004E))
    return ReloadClass::Never;
  if (id == KFIELD_RELEASEDATE || id == KFIELD_THEATRICALRELEASE || id == KFIELD_PUBLICATIONDATE)
    return ReloadClass::Date;
  if (id == KFIELD_IMAGEURLLARGE) return ReloadClass::LargePicture;
  return ReloadClass::Text;
}

}  // namespace

// The lock covers only the append, so parsing the response files in ProcessWebStoreResults runs
// without holding up the options store.
void CImportMan::AppendResult(CImportTask& task, IKestruneRecord* record) {
  InfoLock lock(m_info);
  task.results->AppendRecord(record, 1);
}

// Moves the task on by one step after a download, or starts it. A step that ends in
// IMPORTTASK_READY goes on to ReadyStep within the same call. True means a download is under way
// and the task still waits for it.
bool CImportMan::ProcessResults(int row) {
  CImportTask& task = *m_tasks[row];
  bool queued = false;
  switch (task.state) {
    case IMPORTTASK_NEW:
      task.state = IMPORTTASK_RESULTPAGES;
      task.pageIndex = 0;
      if (task.ResultUrls().empty()) task.state = IMPORTTASK_READY;  // nothing to download
      else queued = QueueResultDownload(row);
      break;
    case IMPORTTASK_RESULTPAGES:
      // pageIndex is the page just dealt with. With three URLs, indexes 0 and 1 each queue the
      // next page; at 2 the test is 3 > 3, so the collected pages are processed together.
      if (static_cast<int>(task.ResultUrls().size()) > task.pageIndex + 1) {
        ++task.pageIndex;
        queued = QueueResultDownload(row);
      } else {
        queued = task.site >= kDataSourceSiteBase ? ProcessDataSourceStage(row) : ProcessWebStoreResults(row);
      }
      break;
    case IMPORTTASK_FILMPAGES:
      queued = ProcessFilmPage(row);
      break;
    case IMPORTTASK_IMAGES:
      if (static_cast<int>(task.PictureUrls().size()) > task.pictureIndex + 1) {
        ++task.pictureIndex;
        queued = QueueImageDownload(row);
      } else {
        // The pictures must be in the records before ReadyStep runs below, because it may import
        // the result at once.
        task.state = IMPORTTASK_READY;
        AttachPictures(row);
      }
      break;
    default:
      break;
  }
  // ReadyStep can send the task back to IMPORTTASK_RESULTPAGES for the secondary site, so the
  // return value is worked out from the state after it.
  if (task.state == IMPORTTASK_READY) queued = ReadyStep(row);
  InvalidatePane();
  return queued && !task.Finished();
}

// Runs once, after the last page, and reads every page file from 0 to pageIndex. A page that does
// not parse with S_OK is skipped and the others still count.
bool CImportMan::ProcessWebStoreResults(int row) {
  CImportTask& task = *m_tasks[row];
  auto parser = quor::CreateObject<IKestruneParser>(u"KestruneDL", u"IKestruneParser");
  const bool all = plat::EqualsNoCaseAscii(task.searchType, u"BrowseNode");
  const std::int32_t site = task.onSecondSite ? task.secondSite : task.site;
  for (int page = 0; parser && page <= task.pageIndex; ++page) {
    const std::u16string file = FormatResultFileName(row, page).u16string();
    if (parser->ParseItemXmlFile(file.c_str(), u"") != S_OK) continue;
    IKestruneRecordSet* set = nullptr;
    parser->GetRecordSet(&set);
    int count = 0;
    if (set) set->GetCount(&count);
    // A search takes at most the first five records of each page, so four catalogue pages give 20
    // results at most. A browse node takes them all.
    if (!all) count = std::min(count, 5);
    for (int i = 0; i < count; ++i) {
      IKestruneRecord* record = nullptr;
      if (FAILED(set->GetRecord(i, &record)) || !record) continue;
      record->SetDouble(KFIELD_DATEADDED, LocalOleNow());
      record->SetInt(KFIELD_AMAZONSITE, site);
      AppendResult(task, record);
    }
    parser->ResetRecordSet(&set);
  }
  return task.useFilmSite ? QueueIMDbSearch(row) : QueueImages(row);
}

// Fills the URL and id lists in step: a record lacking a usable URL or id enters neither, so one
// pictureIndex fits both. With nothing to fetch the task becomes ready, and ProcessResults carries
// on with ReadyStep.
bool CImportMan::QueueImages(int row) {
  CImportTask& task = *m_tasks[row];
  const int count = task.ResultCount();
  for (int i = 0; i < count; ++i) {
    IKestruneRecord* record = nullptr;
    const char16_t* url = nullptr;
    const char16_t* id = nullptr;
    if (FAILED(task.results->GetRecord(i, &record)) || !record) continue;
    if (FAILED(record->GetString(KFIELD_IMAGEURLLARGE, &url)) || !url || !*url) continue;
    if (FAILED(record->GetString(KFIELD_ASIN, &id)) || !id || !IsPictureId(id)) continue;
    task.PictureUrls().push_back(url);
    task.PictureIds().push_back(id);
  }
  if (task.PictureUrls().empty()) {
    task.state = IMPORTTASK_READY;
    return false;
  }
  task.state = IMPORTTASK_IMAGES;
  task.pictureIndex = 0;
  return QueueImageDownload(row);
}

// Goes by the records, not by the URL list, and finds each file again through the record's code.
// The IsPictureId test keeps path separators out of the file name. The outcome of a load is not
// checked, so one picture cannot stop the rest.
void CImportMan::AttachPictures(int row) {
  CImportTask& task = *m_tasks[row];
  auto helper = quor::CreateObject<IKestruneRecordHelper>(u"KestruneDL", u"IKestruneRecordHelper");
  if (!helper) return;
  const int count = task.ResultCount();
  for (int i = 0; i < count; ++i) {
    IKestruneRecord* record = nullptr;
    const char16_t* id = nullptr;
    if (FAILED(task.results->GetRecord(i, &record)) || !record) continue;
    if (FAILED(record->GetString(KFIELD_ASIN, &id)) || !id || !IsPictureId(id)) continue;
    const std::u16string file = TempFile(u"result-" + std::u16string(id) + u".jpg").u16string();
    InfoLock lock(m_info);
    helper->LoadPictureFromFile(record, file.c_str());
  }
}

// Decides what a task with all its downloads does next. A browse node imports everything, a single
// result may be imported or used for a reload, and an empty answer may move on to the secondary
// site. Several results of an ordinary search stay listed for the user. Only the secondary site
// yields true.
bool CImportMan::ReadyStep(int row) {
  CImportTask& task = *m_tasks[row];
  const int count = task.ResultCount();
  if (plat::EqualsNoCaseAscii(task.searchType, u"BrowseNode")) {
    // A refused import (a read-only library) stops here and keeps the rest listed.
    for (int i = 0; i < count; ++i)
      if (FAILED(ImportResult(0, 1, row))) break;
    // Each stored result leaves the list and the next one moves to index 0, which is why the loop
    // above passes 0 every time. keepOpen is 1 there, so the task closes only here, once nothing
    // is left.
    if (task.ResultCount() == 0) task.state = IMPORTTASK_CLOSED;
  } else if (count == 1 && !plat::EqualsNoCaseAscii(task.searchType, u"ReloadWithASIN")) {
    // A search by code names one exact item, so its single result is imported whatever the option
    // says.
    if (Option(m_singleResultBehavior, 0) == 0 || IsAnyOf(task.searchType, {u"ASIN", u"EAN", u"UPC", u"ISBN"}))
      ImportResult(0, 0, row);
  } else if (count == 1) {
    Reload(row);
  } else if (count == 0 && !task.onSecondSite && !task.urls[URLS_RESULTS2].empty()) {
    // onSecondSite must be set before the download is queued, since ResultUrls() picks its list by
    // it. It also keeps a second empty answer from coming back to this branch.
    task.state = IMPORTTASK_RESULTPAGES;
    task.pageIndex = 0;
    task.onSecondSite = 1;
    return QueueResultDownload(row);
  }
  return false;
}

// Stores one result in the library and takes it off the task. The indexes of later results drop by
// one on success, so a caller must not reuse old ones.
HRESULT CImportMan::ImportResult(int resultIndex, int keepOpen, int row) {
  if (row < 0 || row >= static_cast<int>(m_tasks.size())) return E_INVALIDARG;
  CImportTask& task = *m_tasks[row];
  if (resultIndex < 0 || resultIndex >= task.ResultCount()) return E_INVALIDARG;

  HRESULT hr = E_FAIL;
  std::int64_t id = 0;
  {
    InfoLock lock(m_info);
    const kestrune::WorkerLease worker(m_dataLayer);
    IKestruneRecord* record = nullptr;
    if (worker && SUCCEEDED(task.results->GetRecord(resultIndex, &record)) && record) {
      // NODE_HOLDING is negative as a 32-bit signed value (-1610612729), so the test for a
      // positive category would miss it.
      if (task.category > 0 || task.category == NODE_HOLDING) record->SetInt(KFIELD_SUBID, task.category);
      else record->RemoveInt(KFIELD_SUBID);
      hr = worker->InsertRecords(&record, 1);
      // The item is stored even if its new id cannot be read; id 0 then only suppresses the
      // notification.
      if (SUCCEEDED(hr) && FAILED(record->GetInt64(KFIELD_ID, &id))) id = 0;
    }
    // A result that did not reach the library stays for another try.
    if (SUCCEEDED(hr)) task.results->RemoveRecord(resultIndex);
  }
  // Sent after the block above has released the lock and the worker, so the list's handler does
  // not run while they are held.
  if (id) NotifyItemChanged(id);
  // A refused import leaves its task open: the result is still to be had.
  if (!keepOpen && SUCCEEDED(hr)) task.state = IMPORTTASK_CLOSED;
  if (row == shownTask) shownTask = -1;
  return hr;
}

// Copies the chosen fields of the downloaded record into the stored item whose id is
// task.parameter. A field the download lacks keeps its stored value, because each setter runs only
// after a successful read. All changes go to the library in one ModifyRecords call.
void CImportMan::Reload(int row) {
  CImportTask& task = *m_tasks[row];
  // The chosen fields are the ones a reload refreshes.
  const std::set<std::int32_t> refresh(reloadFieldIds.begin(), reloadFieldIds.end());
  if (const kestrune::WorkerLease worker(m_dataLayer); worker) {
    IKestruneRecord* downloaded = nullptr;
    task.results->GetRecord(0, &downloaded);
    quor::RootPtr<IKestruneRecord> updated;
    if (downloaded) updated = kestrune::ReadItem(worker.get(), task.parameter);
    if (updated) {
      auto helper = quor::CreateObject<IKestruneRecordHelper>(u"KestruneDL", u"IKestruneRecordHelper");
      for (FieldId id = 0x10000002; id <= 0x10000058; ++id) {
        if (!refresh.count(static_cast<std::int32_t>(id))) continue;
        const char16_t* text = nullptr;
        double date = 0;
        switch (ClassifyForReload(id)) {
          case ReloadClass::Never: break;
          case ReloadClass::Date:
            if (SUCCEEDED(downloaded->GetDouble(id, &date))) updated->SetDouble(id, date);
            break;
          case ReloadClass::LargePicture: {
            if (SUCCEEDED(downloaded->GetString(id, &text)) && text) updated->SetString(id, text);
            const void* bytes = nullptr;
            int size = 0;
            // The picture travels with the large-picture URL field: it is replaced only when that
            // field is chosen and the download holds picture bytes.
            if (helper && SUCCEEDED(downloaded->GetBlob(KFIELD_ATTACHMENTCONTENT_BASE, &bytes, &size)) && bytes)
              helper->SetAttachmentByType(updated.get(), 1, bytes, size);
            break;
          }
          case ReloadClass::Text:
            if (SUCCEEDED(downloaded->GetString(id, &text)) && text) updated->SetString(id, text);
            break;
        }
      }
      IKestruneRecord* records[] = {updated.get()};
      worker->ModifyRecords(records, 1);
    }
  }
  task.state = IMPORTTASK_CLOSED;
  NotifyItemChanged(task.parameter);
}

// The message carries the address of this function's own copy of the id, so a receiver must not
// keep the pointer after the call.
void CImportMan::NotifyItemChanged(std::int64_t id) {
  if (m_ctlPool)
    m_ctlPool->SendControlMessage(CTLKIND_LIST, IDC_LIST, UWM_LIST_ITEMSCHANGED, 1, reinterpret_cast<LPARAM>(&id));
}

}  // namespace kestruneui
