// The data-source steps of a task: the search page gives the results, the
// record pages and image pages complete them stage by stage.
#include <algorithm>

#include "IKestruneParser.h"
#include "ImportMan.h"
#include "ImportSupport.h"
#include "KestruneFields.h"
#include "platform/format.h"

namespace kestruneui {
namespace {

// Parses a page with the stage's pairs; the first pair the parser accepts is
// used. Null when none does.
IKestruneRecordSet* ParseStagePage(IKestruneParser* parser, const std::u16string& file, unsigned codePage,
                                   const DataSourceStage& stage, bool searchStage) {
  // Patterns and field id lists run in parallel, so pattern i is only tried with fieldIds[i], and
  // earlier pairs take precedence over later ones.
  for (std::size_t i = 0; i < stage.patterns.size(); ++i) {
    const auto& ids = stage.fieldIds[i];
    const char16_t* preParse = searchStage ? stage.preParse.c_str() : nullptr;
    // Anything but S_OK, other success codes included, moves on to the next pair.
    if (parser->ParsePageFile(file.c_str(), codePage, preParse, stage.patterns[i].c_str(), ids.data(),
                              static_cast<int>(ids.size())) != S_OK)
      continue;
    IKestruneRecordSet* set = nullptr;
    parser->GetRecordSet(&set);
    return set;
  }
  return nullptr;
}

std::u16string StageUrl(const DataSourceStage* stage, IKestruneRecord* record) {
  if (!stage) return {};
  std::u16string url = stage->url;
  ApplyRecordPlaceholders(record, &url);
  return url;
}

}  // namespace

// The return value steers the loop in ReconstructAndExecuteMonikerTasks: true means a download is
// queued and the task must wait for it, false lets the loop look at the task again at once. A path
// that returns false without queueing therefore has to change the state first, or the same step
// would repeat.
bool CImportMan::ProcessDataSourceStage(int row) {
  CImportTask& task = *m_tasks[row];
  // A site number below kDataSourceSiteBase becomes a huge unsigned index here and is turned away
  // by the size check below.
  const std::size_t sourceIndex = static_cast<std::size_t>(task.site - kDataSourceSiteBase);
  auto parser = quor::CreateObject<IKestruneParser>(u"KestruneDL", u"IKestruneParser");
  if (sourceIndex >= m_dataSources.size() || !parser) {
    task.state = IMPORTTASK_READY;
    return false;
  }
  const CDataSource& source = m_dataSources[sourceIndex];
  const DataSourceStage* stage = source.Stage(task.stage);
  const DataSourceStage* recordStage = source.Stage(u"RecordPage");
  const DataSourceStage* imagePageStage = source.Stage(u"ImagePage");
  const DataSourceStage* imageStage = source.Stage(u"Image");
  auto& urls = task.urls[URLS_RESULTS];
  const auto page = [&](int index) { return FormatResultFileName(row, index).u16string(); };

  if (task.stage == u"SearchResult") {
    IKestruneRecordSet* set = stage ? ParseStagePage(parser.get(), page(0), source.CodePage(), *stage, true) : nullptr;
    int count = 0;
    if (set) set->GetCount(&count);
    bool anyRecordPage = false;
    // At most the first five records are taken, so a search page with 20 hits gives five results.
    for (int i = 0; i < std::min(count, 5); ++i) {
      IKestruneRecord* record = nullptr;
      // A record that cannot be read adds neither a URL nor a result. This keeps the two lists in
      // step: the search page is URL 0 and the record page of result r is URL r + 1.
      if (FAILED(set->GetRecord(i, &record)) || !record) continue;
      record->SetDouble(KFIELD_DATEADDED, LocalOleNow());
      if (recordStage) {
        // Every record keeps its own download number, page or not.
        const std::u16string url = StageUrl(recordStage, record);
        anyRecordPage = anyRecordPage || !url.empty();
        urls.push_back(url);
      }
      AppendResult(task, record);
    }
    // With no record page to fetch, the fields from the search page are all the task gets, and it
    // ends here.
    if (!anyRecordPage) {
      task.state = IMPORTTASK_READY;
      return false;
    }
    task.stage = u"RecordPage";
    ++task.pageIndex;
    return QueueResultDownload(row);
  }

  // From here on the code serves both the record pages and the image pages, with stage holding the
  // definition of whichever was just downloaded.
  const int results = task.ResultCount();
  const bool imagePages = task.stage == u"ImagePage";
  for (int r = 0; r < results; ++r) {
    IKestruneRecord* record = nullptr;
    if (FAILED(task.results->GetRecord(r, &record)) || !record) continue;
    // Image page URLs follow the record page URLs in the same list. With 3 results, result 1 has
    // its record page at 2 and its image page at 1 + 1 + 3 = 5.
    const int download = r + 1 + (imagePages ? results : 0);
    IKestruneRecordSet* set = stage ? ParseStagePage(parser.get(), page(download), source.CodePage(), *stage, false)
                                    : nullptr;
    int count = 0;
    if (set) set->GetCount(&count);
    IKestruneRecord* found = nullptr;
    // A detail page must give exactly one record. With none or several the result keeps the fields
    // it already has.
    if (count == 1 && SUCCEEDED(set->GetRecord(0, &found)) && found) {
      InfoLock lock(m_info);
      record->CopyFrom(found, 0);
      // Built after CopyFrom, so the placeholders of the image URL can use fields that came from
      // the image page.
      if (imagePages) record->SetString(KFIELD_IMAGEURLLARGE, StageUrl(imageStage, record).c_str());
    }
  }
  if (imagePages) return QueueImages(row);

  for (int r = 0; r < results; ++r) {
    IKestruneRecord* record = nullptr;
    if (FAILED(task.results->GetRecord(r, &record)) || !record) continue;
    std::u16string id;
    // The id is made from the row and the result number, so result 0 of row 2 becomes FA-2-0 and
    // no two results in the list share one. It is written after the copying above, which therefore
    // cannot replace it.
    plat::Format(id, u"FA-%d-%d", row, r);
    InfoLock lock(m_info);
    record->SetString(KFIELD_ASIN, id.c_str());
    if (!imagePageStage) record->SetString(KFIELD_IMAGEURLLARGE, StageUrl(imageStage, record).c_str());
  }
  if (!imagePageStage) return QueueImages(row);
  for (int r = 0; r < results; ++r) {
    IKestruneRecord* record = nullptr;
    task.results->GetRecord(r, &record);
    // An unreadable record still adds an empty entry, because the download number r + 1 + results
    // counts on one URL for each result.
    urls.push_back(record ? StageUrl(imagePageStage, record) : std::u16string());
  }
  task.stage = u"ImagePage";
  ++task.pageIndex;
  return QueueResultDownload(row);
}

}  // namespace kestruneui
