/*
 * Runs an export from the chosen items to finished files and progress callbacks. SetOptions stores
 * the settings that Export then works with; Export builds the query, loads and sorts the records
 * and passes each to the writer that m_format selects. A document is made in a fixed order:
 * PrepareOutput, BeginOutput, the records, EndDocument, FinishOutput. That order runs once around
 * all records for a single file, or inside WriteRecord for each item. Files that fail are counted
 * in m_failedFiles, which goes out with the closing callback.
 */
#include "KestruneExport.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "ExportFiles.h"
#include "Money.h"
#include "ExportSort.h"
#include "IKestruneDataLayer.h"
#include "IKestruneInfo.h"
#include "IKestruneItemListController.h"
#include "IKestruneRecordSet.h"
#include "IKestruneSQL.h"
#include "KestruneQueryIds.h"
#include "QuorPublished.h"
#include "KestruneStoreClient.h"
#include "platform/format.h"
#include "platform/resource.h"
#include "platform/taskmem.h"
#include "KestruneRes/ResourceIds.h"

namespace kestrunesp {

namespace {

constexpr int kProgressChars = 255;

// A fixed text member read up to its NUL, never past the array.
template <std::size_t N>
std::u16string BoundedText(const char16_t (&text)[N]) {
  const char16_t* end = std::find(text, text + N, u'\0');
  return std::u16string(text, end);
}

// Copies at most N - 1 characters and writes no NUL, so the target has to be zeroed beforehand, as
// Progress does.
template <std::size_t N>
void CopyCut(char16_t (&target)[N], std::u16string_view text) {
  const std::size_t length = std::min(text.size(), N - 1);
  std::copy_n(text.data(), length, target);
}

std::u16string StringOf(IKestruneRecord* record, FieldId id) {
  const char16_t* text = nullptr;
  return SUCCEEDED(record->GetString(id, &text)) && text ? std::u16string(text) : std::u16string();
}

// CR LF and a lone LF each turn into one separator: "A\r\nB\nC" gives "A / B / C". A lone CR
// stays.
std::u16string ReplaceLineBreaks(std::u16string_view text) {
  std::u16string joined;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
      joined += u" / ";
      ++i;
    } else if (text[i] == u'\n') {
      joined += u" / ";
    } else {
      joined += text[i];
    }
  }
  return joined;
}

}  // namespace

CKestruneExport::CKestruneExport()
    : m_collation(quor::CreateObject<IStringCollation>(u"QuorRTU", u"IStringCollation")),
      m_fieldCatalogue(quor::CreateObject<IKestruneDataLayerInfo>(u"KestruneDL", u"IKestruneDataLayerInfo")) {
  m_dataLayer = quor::Find<IKestruneDataLayer>();
  // Keeps a pointer to the option, not its value; ApplySortNames reads through it for each record.
  if (IKestruneInfo* options = quor::Find<IKestruneInfo>())
    options->GetIntPtr(InfoIntOption::CollationOption, &m_collationOption);
}

HRESULT CKestruneExport::SetOptions(const EXPORTOPTIONS* options) {
  if (!options) return E_FAIL;
  m_format = options->Format;
  m_scope = options->Scope;
  m_htmlGrid = options->HtmlGrid != 0;
  m_shelfColumns = options->ShelfColumns;
  m_shelfLabels = options->ShelfLabels != 0;
  m_csvSeparator = BoundedText(options->CsvSeparator);
  m_sortColumn = options->SortColumn;
  m_descending = options->SortDirection == 1;
  // Clamped so that a wrong count cannot read outside FieldIds.
  const int fieldCount = std::clamp(options->FieldCount, 0, EXPORT_MAX_FIELDS);
  m_fields.assign(options->FieldIds, options->FieldIds + fieldCount);
  // The title leads: its last occurrence moves to the front.
  const auto title = std::find(m_fields.rbegin(), m_fields.rend(), KFIELD_TITLE);
  // base() of a reverse iterator points one past its element, so the title sits at prev(base()).
  // Fields A, Title, B become Title, A, B; the others keep their order, and a list without a title
  // is left alone.
  if (title != m_fields.rend()) std::rotate(m_fields.begin(), std::prev(title.base()), title.base());
  m_targetPath = BoundedText(options->TargetPath);
  m_htmlTitle = BoundedText(options->HtmlTitle);
  m_html.SetStyle(options->HtmlMargin, options->HtmlColorStyle, options->HtmlPictureSize);
  m_html.SetLinkTitles(options->HtmlOption != 0);
  m_vs.SetPlainBackground(options->ShelfOptionB != 0);
  m_vs.SetZoom(options->ShelfZoom);
  return S_OK;
}

CExporterBase& CKestruneExport::Writer() {
  switch (m_format) {
    case EXPORTFORMAT_RTF: return m_rtf;
    case EXPORTFORMAT_CSV: return m_csv;
    case EXPORTFORMAT_HTML: return m_html;
    case EXPORTFORMAT_TXT: return m_txt;
    case EXPORTFORMAT_PNG: return m_vs;
    case EXPORTFORMAT_XML: return m_xml;
    default: return m_unknown;
  }
}

// Returns S_OK whatever happens; the count of failed files goes out with the closing callback,
// which is sent on every path. LoadCategoryNames gives back its own worker before this one is
// leased.
HRESULT CKestruneExport::Export(EXPORTSOURCE source, const std::int64_t* ids, int count) {
  m_failedFiles = 0;
  LoadCategoryNames();
  if (const kestrune::WorkerLease worker(m_dataLayer); worker) {
    char* where = nullptr;
    SAFEARRAY* parameters = nullptr;
    if (BuildQuery(source, ids, count, &where, &parameters)) LoadSortAndWrite(worker.get(), where, parameters);
    CoTaskMemFree(where);
  }
  QuorCallCallback(u"IKestruneExport", EXPORTCB_DONE, 0, m_failedFiles);
  return S_OK;
}

// The names are copied into the map because the record set goes back to the worker before they are
// used. When loading fails, the empty map still replaces the names of an earlier export.
void CKestruneExport::LoadCategoryNames() {
  std::map<std::int32_t, std::u16string> names;
  if (const kestrune::WorkerLease worker(m_dataLayer); worker) {
    IKestruneRecordSet* set = nullptr;
    int count = 0;
    if (SUCCEEDED(worker->AcquireRecordSet(&set, QUERY_CATEGORIES, nullptr, nullptr)) && set &&
        SUCCEEDED(set->GetCount(&count))) {
      for (int i = 0; i < count; ++i) {
        IKestruneRecord* category = nullptr;
        std::int32_t id = 0, parent = 0;
        const char16_t* name = nullptr;
        if (SUCCEEDED(set->GetRecord(i, &category)) && SUCCEEDED(category->GetInt(KFIELD_CAT_ID, &id)) &&
            SUCCEEDED(category->GetInt(KFIELD_CAT_PARENTID, &parent)) &&
            SUCCEEDED(category->GetString(KFIELD_CAT_NAME, &name)) && name)
          names[id] = name;
      }
    }
    if (set) worker->ReleaseRecordSet(&set);
  }
  m_fieldWriter.SetCategoryNames(std::move(names));
}

// A selection ignores the ids and count passed in and takes the list controller's copy; categories
// use the caller's ids. Any other source leaves kind at 0, and that, an empty list or a failed
// BuildWhere returns false with the parameters unset.
bool CKestruneExport::BuildQuery(EXPORTSOURCE source, const std::int64_t* ids, int count, char** where,
                                 SAFEARRAY** parameters) {
  IKestruneSQL* sql = quor::Find<IKestruneSQL>();
  if (!sql) return false;
  std::int64_t* selection = nullptr;
  int kind = 0;
  if (source == EXPORTSOURCE_SELECTION) {
    // The export runs on its own thread: it takes a copy of the selection.
    IKestruneItemListController* list = quor::Find<IKestruneItemListController>();
    count = 0;
    if (list) list->CopySelection(1, &selection, &count);
    ids = selection;
    kind = SQLFILTER_ITEMIDS;
  } else if (source == EXPORTSOURCE_CATEGORIES) {
    kind = SQLFILTER_CATEGORYIDS;
  }
  const bool ok = kind != 0 && count > 0 && ids &&
                  SUCCEEDED(sql->BuildWhere(kind, SQLTAIL_GROUPBY, &count, 1, nullptr, 0, nullptr, 0, where));
  // Item ids go out as 64-bit values, category ids as 32-bit ones. The selection may be freed only
  // after this, since ids can point into it.
  if (ok)
    *parameters =
        kestrune::IdParameters({ids, static_cast<std::size_t>(count)}, kind == SQLFILTER_ITEMIDS ? VT_I8 : VT_I4);
  CoTaskMemFree(selection);
  return ok;
}

// Puts the sort form into the record itself, so both the sorting and the written text use it; it
// has to run before SortRecords. The two option bits are tested apart, so titles and persons can
// be switched separately. A field that is missing or fails to convert keeps its text.
void CKestruneExport::ApplySortNames(IKestruneRecord* record) {
  const int option = m_collationOption ? *m_collationOption : 0;
  if (!m_collation) return;
  const auto apply = [&](FieldId id, bool person) {
    const char16_t* text = nullptr;
    BSTR sortName = nullptr;
    if (FAILED(record->GetString(id, &text)) || !text) return;
    const HRESULT hr = person ? m_collation->GetPersonSortName(text, &sortName, option)
                              : m_collation->GetTitleSortName(text, &sortName, option);
    if (SUCCEEDED(hr) && sortName) {
      const std::u16string converted = person ? ReplaceLineBreaks(plat::BstrView(sortName))
                                              : std::u16string(plat::BstrView(sortName));
      record->SetString(id, converted.c_str());
    }
    SysFreeString(sortName);
  };
  if (option & COLLATE_ARTICLE)
    for (const FieldId id : {KFIELD_TITLE, KFIELD_ORIGINALTITLE}) apply(id, false);
  if (option & COLLATE_PERSONNAME)
    for (const FieldId id : {KFIELD_AUTHORS, KFIELD_ARTISTS, KFIELD_ACTORS, KFIELD_DIRECTORS, KFIELD_TRANSLATORS})
      apply(id, true);
}

// The records belong to the set, so it is released only after the last one is written. An empty
// result writes no file.
void CKestruneExport::LoadSortAndWrite(IKestruneDataWorker* worker, const char* where, SAFEARRAY* parameters) {
  IKestruneRecordSet* set = nullptr;
  if (FAILED(worker->AcquireRecordSet(&set, QUERY_ITEMS_ATTACHMENTS_WHERE, where, parameters)) || !set) return;
  int count = 0;
  set->GetCount(&count);
  std::vector<IKestruneRecord*> records;
  for (int i = 0; i < count; ++i) {
    IKestruneRecord* record = nullptr;
    if (FAILED(set->GetRecord(i, &record)) || !record) continue;
    ApplySortNames(record);
    records.push_back(record);
  }
  if (!records.empty() && (m_scope == EXPORTSCOPE_SINGLEFILE || PerItem())) {
    m_total = static_cast<std::int32_t>(records.size());
    // Has to come before BeginOutput, since it clears the buffers and the shelf picture's
    // BeginBody needs the item count.
    PrepareOutput(m_total);
    if (!PerItem()) {
      m_filePath = m_targetPath;
      BeginOutput();
    }
    FieldId sortField = 0;
    if (!m_fieldCatalogue || FAILED(m_fieldCatalogue->GetFieldIdByIndex(m_sortColumn, &sortField))) sortField = 0;
    SortRecords(records, sortField, m_descending);
    m_current = 0;
    m_priceSum = 0;
    for (IKestruneRecord* record : records) WriteRecord(record);
    if (!PerItem()) {
      WriteTotalRow();
      Writer().EndDocument();
      FinishOutput();
    }
  }
  worker->ReleaseRecordSet(&set);
}

void CKestruneExport::PrepareOutput(int itemCount) {
  Writer().ClearBuffers();
  if (m_format == EXPORTFORMAT_CSV) m_csv.SetSeparator(m_csvSeparator);
  if (m_format == EXPORTFORMAT_HTML) {
    // With one file per item the target path is the folder itself; otherwise it names the file,
    // and the two folders go beside it.
    const std::u16string folder = PerItem() ? m_targetPath : FolderOf(m_targetPath);
    const std::u16string images = folder + u"/images";
    const std::u16string css = folder + u"/css";
    EnsureFolder(images);
    EnsureFolder(css);
    m_html.SetGridLayout(m_htmlGrid);
    m_html.SetFolders(images, css);
    m_html.SetPageTitle(m_htmlTitle);
    std::vector<FieldId> columns;
    std::copy_if(m_fields.begin(), m_fields.end(), std::back_inserter(columns), WritesOwnColumn);
    m_html.SetColumnFields(std::move(columns));
  }
  if (IsPicture()) {
    m_vs.SetLayout(itemCount, PerItem() ? 1 : m_shelfColumns);
    m_vs.SetOutputPath(m_targetPath);
    m_vs.SetLabels(m_shelfLabels);
  }
}

void CKestruneExport::BeginOutput() {
  if (IsPicture()) {
    m_vs.SetOutputPath(m_filePath);
  } else {
    // Created now, written when the document is complete.
    m_fileOk = WriteFileBytes(m_filePath, {});
    // A failure is counted here, and m_fileOk keeps FinishOutput from counting the same file
    // again.
    if (!m_fileOk) ++m_failedFiles;
  }
  Writer().BeginDocument();
  Writer().WriteFontTable();
  Writer().BeginBody();
}

// Needs EndDocument to have run, as that is what saves the shelf picture and completes the bytes
// of the other formats.
void CKestruneExport::FinishOutput() {
  if (IsPicture()) {
    if (!m_vs.Saved()) ++m_failedFiles;
  } else if (m_fileOk && !WriteFileBytes(m_filePath, Writer().OutputBytes())) {
    ++m_failedFiles;
  }
}

void CKestruneExport::Progress(const std::u16string& text) {
  // The struct lives on this stack frame, so its address is good only during the callback. Zeroing
  // it supplies the NULs that CopyCut leaves out.
  EXPORTPROGRESS progress;
  std::memset(&progress, 0, sizeof progress);
  progress.Current = m_current;
  progress.Total = m_total;
  CopyCut(progress.TargetPath, m_targetPath);
  CopyCut(progress.Text, text);
  QuorCallCallback(u"IKestruneExport", EXPORTCB_PROGRESS, reinterpret_cast<std::intptr_t>(&progress),
                   static_cast<std::int32_t>(sizeof progress));
}

void CKestruneExport::WriteRecord(IKestruneRecord* record) {
  const std::u16string title = StringOf(record, KFIELD_TITLE);
  HMODULE module = nullptr;
  QuorGetResource(&module);
  std::u16string line;
  if (!plat::Format(line, plat::LoadResString(module, IDS_EXPORT_PROGRESS), m_current + 1, title)) line.clear();
  // Each record reports twice: here with the text and the count so far, and at the end with an
  // empty text and the raised count.
  Progress(line.substr(0, kProgressChars));

  bool write = true;
  if (PerItem()) {
    PrepareOutput(1);
    // PrepareOutput has just set the common page title, so the item's own has to follow it.
    if (m_format == EXPORTFORMAT_HTML) m_html.SetPageTitle(title);
    std::int64_t id = 0;
    record->GetInt64(KFIELD_ID, &id);
    // A record without a title is named by its id.
    const std::u16string name = title.empty() ? NumberText(id) : MakeSafeFileName(title, m_format == EXPORTFORMAT_HTML);
    m_filePath = m_targetPath + u'/' + name + u'.' + Writer().GetExtension();
    BeginOutput();
    // A record whose file could not be created is skipped but still counted in the progress.
    // Pictures have no file yet at this point, so they go on.
    write = IsPicture() || m_fileOk;
  }
  if (write) {
    Writer().BeginRecord();
    if (IsPicture()) m_vs.WritePictures(record);
    else m_fieldWriter.Write(record, m_fields, Writer(),
                             m_format == EXPORTFORMAT_RTF || m_format == EXPORTFORMAT_HTML, &m_priceSum);
    Writer().EndRecord();
    if (PerItem()) {
      Writer().EndDocument();
      FinishOutput();
    }
  }
  ++m_current;
  Progress({});
}

// Only tables get a total, CSV and the HTML list, and only for a sum above 0. The sum goes into a
// new record as its list price, so WriteRecord lays it out like any other row.
void CKestruneExport::WriteTotalRow() {
  const bool table = m_format == EXPORTFORMAT_CSV || (m_format == EXPORTFORMAT_HTML && !m_htmlGrid);
  if (!table || m_priceSum <= 0) return;
  quor::RootPtr<IKestruneRecord> total = quor::CreateObject<IKestruneRecord>(u"KestruneDL", u"IKestruneRecord");
  if (!total) return;
  total->SetType(RECORD_TYPE_ITEM);
  total->SetString(KFIELD_LISTPRICE, kestrune::FormatMoney(m_priceSum).c_str());
  WriteRecord(total.get());
}

}  // namespace kestrunesp
