// Filling the start page: the library's media, people, due items, library
// line and notes, read through a data worker of its own.
#include "StartPage.h"

#include <algorithm>
#include <map>
#include <set>
#include <tuple>

#include "IKestruneDataLayer.h"
#include "IKestruneDataWorker.h"
#include "IKestruneInfo.h"
#include "IKestruneRecordHelper.h"
#include "IKestruneRecordSet.h"
#include "IKestruneSQL.h"
#include "JsString.h"
#include "KestruneConnInfo.h"
#include "KestruneQueryIds.h"
#include "KestruneRes/ResourceIds.h"
#include "QuorPublished.h"
#include "KestruneStoreClient.h"
#include "platform/bstr.h"
#include "platform/folders.h"
#include "platform/oledate.h"
#include "platform/resource.h"
#include "platform/taskmem.h"
#include "platform/text.h"

namespace kestrunesp {
namespace {

constexpr std::size_t kRankedLength = 25;
// Added straight to a DATE, whose unit is one day.
constexpr double kDueDays = 7;

// The interfaces one filling of the page works with. FillStartPage looks up the first three;
// LibraryVariables sets the worker in its own copy, so the pointer does not outlast the lease
// there.
struct Library {
  IKestruneDataLayer* layer = nullptr;
  IKestruneSQL* sql = nullptr;
  IKestruneInfo* info = nullptr;
  IKestruneDataWorker* worker = nullptr;
};

// Calls `row` for every record of the query; a failing query gives none.
template <class Row>
void ForEachRow(IKestruneDataWorker* worker, int query, const char* where, SAFEARRAY* parameters, Row row) {
  IKestruneRecordSet* set = nullptr;
  if (FAILED(worker->AcquireRecordSet(&set, query, where, parameters)) || !set) return;
  int count = 0;
  set->GetCount(&count);
  for (int i = 0; i < count; ++i) {
    IKestruneRecord* record = nullptr;
    // The record is used only while the set is held, so a row callback must copy whatever it wants
    // to keep. A record that cannot be read is skipped and the rest still come.
    if (SUCCEEDED(set->GetRecord(i, &record)) && record) row(record);
  }
  worker->ReleaseRecordSet(&set);
}

std::u16string TextOf(IKestruneRecord* record, FieldId field) {
  const char16_t* text = nullptr;
  return SUCCEEDED(record->GetString(field, &text)) && text ? std::u16string(text) : std::u16string();
}

// The count queries deliver their number in the rating field. A failed read counts as 0.
int CountOf(IKestruneRecord* record) {
  std::int32_t count = 0;
  record->GetInt(KFIELD_RATING, &count);
  return count;
}

std::string WithoutQuotes(std::string text) {
  std::erase(text, '"');
  return text;
}

// With head "Book\t", 12 named and 3 unnamed the result is "Book\t12\t3\t", ready for a ranked
// list to follow.
std::string Counts(std::string_view head, int named, int unnamed) {
  return std::string(head) + std::to_string(named) + "\t" + std::to_string(unnamed) + "\t";
}

// "_AllMedia_"; the media names found go to `names`.
std::string AllMedia(IKestruneDataWorker* worker, std::set<std::u16string>* names) {
  int named = 0;
  int unnamed = 0;
  std::vector<std::pair<std::string, int>> pairs;
  // Rows Book 5, DVD 3 and a nameless 2 give "8\t2\tBook\t5\tDVD\t3".
  ForEachRow(worker, QUERY_MEDIA_COUNTS, nullptr, nullptr, [&](IKestruneRecord* record) {
    const std::u16string name = TextOf(record, KFIELD_MEDIA);
    const int count = CountOf(record);
    if (name.empty()) {
      unnamed += count;
      return;
    }
    named += count;
    pairs.emplace_back(WithoutQuotes(plat::Utf16ToUtf8(name)), count);
    // The name is kept as stored, quotes included, because PeopleList passes it back to the
    // database as a query parameter.
    names->insert(name);
  });
  // With no named media the text is empty, even if nameless rows were counted.
  return pairs.empty() ? std::string() : Counts("", named, unnamed) + RankedList(std::move(pairs));
}

// One line per media with named rows: the people of one list and their counts.
std::string PeopleList(IKestruneDataWorker* worker, int query, FieldId field, const std::set<std::u16string>& media) {
  std::string lines;
  for (const std::u16string& medium : media) {
    int named = 0;
    int unnamed = 0;
    // Keyed by the cleaned name, so spellings that differ only in quotes or outer blanks add up to
    // one entry.
    std::map<std::string, int> totals;
    ForEachRow(worker, query, nullptr, kestrune::TextParameter(medium), [&](IKestruneRecord* record) {
      const std::string text = plat::Utf16ToUtf8(TextOf(record, field));
      const int count = CountOf(record);
      if (text.empty()) {
        unnamed += count;
        return;
      }
      // The row's count goes into the named sum once, but to each person in the row: "Ann\nBob"
      // with count 2 adds 2 to the sum, 2 to Ann and 2 to Bob. The people's counts can therefore
      // add up to more than the sum.
      named += count;
      std::string_view rest = text;
      while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        const std::string name = WithoutQuotes(std::string(plat::Trim(rest.substr(0, end))));
        if (!name.empty()) totals[name] += count;
        // Without a further line break, end is npos: the substr above took the whole remainder,
        // and the empty view ends the loop.
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
      }
    });
    // A media whose rows name nobody gets no line, so its unnamed count does not appear either.
    if (totals.empty()) continue;
    lines += Counts(plat::Utf16ToUtf8(medium) + "\t", named, unnamed) +
             RankedList({totals.begin(), totals.end()}) + "\n";
  }
  return std::string(plat::Trim(lines, "\t"));
}

// Three parallel lists with one line per item: line n of each belongs to the same item.
struct DueLists {
  std::string ids, titles, flags;
};

DueLists DueItems(const Library& library) {
  DueLists due;
  SYSTEMTIME now{};
  GetLocalTime(&now);
  DATE limit = 0;
  SystemTimeToVariantTime(&now, &limit);
  // The limit is the present local time plus seven days, so the filter also takes in items that
  // are already overdue.
  limit += kDueDays;
  char* where = nullptr;
  IKestruneRecordHelper* helper = nullptr;
  QuorCreate(u"KestruneDL", u"IKestruneRecordHelper", &helper);
  // Without the SQL builder or the record helper, or when no condition can be built, the three
  // lists stay empty.
  if (library.sql && helper &&
      SUCCEEDED(library.sql->BuildWhere(SQLFILTER_STATUSDATETO, SQLTAIL_GROUPBY, nullptr, 0, nullptr, 0, &limit, 1,
                                        &where)) &&
      where) {
    ForEachRow(library.worker, QUERY_ITEMS_ATTINFO_WHERE, where, nullptr, [&](IKestruneRecord* record) {
      std::int64_t id = 0;
      const char16_t* title = nullptr;
      if (FAILED(record->GetInt64(KFIELD_ID, &id)) || FAILED(record->GetString(KFIELD_TITLE, &title)) || !title)
        return;
      // Rows without the loan's dates (the SQLite store gives none) use the
      // item's status dates, which the due filter selected them by.
      DATE begin = 0, end = 0;
      if (FAILED(record->GetDouble(KFIELD_CHECK_CHECKTIME, &begin)) ||
          FAILED(record->GetDouble(KFIELD_CHECK_CHECKDUE, &end))) {
        // Both dates are cleared together, so a loan's begin is not paired with the item's own end
        // date when only one of the two could be read.
        begin = end = 0;
        record->GetDouble(KFIELD_STATUSBEGINDATE, &begin);
        record->GetDouble(KFIELD_STATUSENDDATE, &end);
      }
      BSTR status = nullptr;
      helper->FormatStatusText(0, u"", u"", begin, end, 1, &status);
      // An item with no status text is left out of all three lists at once, which keeps their
      // lines aligned. A null BSTR has length 0 and may be passed to SysFreeString.
      if (SysStringLen(status) > 0) {
        due.ids += std::to_string(id) + "\r\n";
        due.titles += plat::Utf16ToUtf8(title) + "\r\n";
        due.flags += plat::Utf16ToUtf8(plat::BstrView(status)) + "\r\n";
      }
      SysFreeString(status);
    });
  }
  // The condition text belongs to this function once BuildWhere has returned it; CoTaskMemFree
  // accepts null, so the failure path needs no branch.
  CoTaskMemFree(where);
  if (helper) helper->Release();
  return due;
}

// Missing information, a failed call or a null pointer all read as not read-only.
bool IsReadOnly(IKestruneInfo* info) {
  int* readOnly = nullptr;
  return info && SUCCEEDED(info->GetIntPtr(InfoIntOption::ReadOnly, &readOnly)) && readOnly && *readOnly != 0;
}

// The server and user of a shared library, and the read-only mark. The
// password of the login is never used.
std::string CollectionFile(const Library& library) {
  const char16_t* connection = nullptr;
  // A connection text of two characters or fewer gives an empty line, without the read-only mark.
  if (FAILED(library.layer->GetConnectionString(&connection)) || plat::StrLen16(connection) <= 2) return {};
  std::u16string line = kestrune::ReadConnInfoHost(connection);
  void* credentials = nullptr;
  int length = 0;
  if (library.info && SUCCEEDED(library.info->GetBuffer(InfoBufferOption::LoginCredentials, &credentials, &length)) &&
      credentials) {
    const std::u16string_view login(static_cast<const char16_t*>(credentials), static_cast<std::size_t>(length));
    // The user name is the part before the first tab: "ann" and host "srv" give "ann @ srv". With
    // no tab, or nothing before it, the host stands alone.
    if (const std::size_t tab = login.find(u'\t'); tab != std::u16string_view::npos && tab > 0)
      line = std::u16string(login.substr(0, tab)) + u" @ " + line;
  }
  if (IsReadOnly(library.info)) {
    HMODULE resources = nullptr;
    QuorGetResource(&resources);
    line += plat::LoadResString(resources, IDS_READONLY_SUFFIX);
  }
  return plat::Utf16ToUtf8(line);
}

std::string CollectionNotes(IKestruneDataWorker* worker) {
  std::vector<std::u16string> notes;
  ForEachRow(worker, QUERY_COLLECTIONNOTES, nullptr, nullptr,
             [&](IKestruneRecord* record) { notes.push_back(TextOf(record, KFIELD_NOTES)); });
  // Notes are shown only when the query gives exactly one record; none or several give an empty
  // text.
  return notes.size() == 1 ? plat::Utf16ToUtf8(notes.front()) : std::string();
}

// Variable name to value; the names are the page's placeholders.
using Variables = std::map<std::string_view, std::string>;

// The library's variables; all of them empty without a data worker.
Variables LibraryVariables(Library library) {
  Variables values;
  for (const std::string_view name : {"_AllMedia_", "_SubMediaAuthor_", "_SubMediaActor_", "_SubMediaDirector_",
                                      "_SubMediaArtist_", "_SubMediaProducer_", "_DueIDs_", "_DueTitles_",
                                      "_DueFlags_", "_CollectionFile_", "_CollectionNotes_"})
    values[name];
  // The lease holds the worker until the function returns, so the queries below share it and must
  // finish before then.
  const kestrune::WorkerLease worker(library.layer);
  if (!worker) return values;
  library.worker = worker.get();
  std::set<std::u16string> media;
  // This must run before the people lists, because it fills the media set they loop over.
  values["_AllMedia_"] = AllMedia(library.worker, &media);
  constexpr std::tuple<std::string_view, int, FieldId> kPeople[] = {
      {"_SubMediaAuthor_", QUERY_AUTHOR_COUNTS, KFIELD_AUTHORS},
      {"_SubMediaActor_", QUERY_ACTOR_COUNTS, KFIELD_ACTORS},
      {"_SubMediaDirector_", QUERY_DIRECTOR_COUNTS, KFIELD_DIRECTORS},
      {"_SubMediaArtist_", QUERY_ARTIST_COUNTS, KFIELD_ARTISTS},
      {"_SubMediaProducer_", QUERY_MANUFACTURER_COUNTS, KFIELD_PUBLISHER}};
  // The names are literals with static lifetime, so the string_view keys remain valid in the
  // returned map after this table is gone.
  for (const auto& [name, query, field] : kPeople) values[name] = PeopleList(library.worker, query, field, media);
  DueLists due = DueItems(library);
  values["_DueIDs_"] = std::move(due.ids);
  values["_DueTitles_"] = std::move(due.titles);
  values["_DueFlags_"] = std::move(due.flags);
  values["_CollectionFile_"] = CollectionFile(library);
  values["_CollectionNotes_"] = CollectionNotes(library.worker);
  return values;
}

// Replaces every variable in one pass, so a value that happens to hold a
// variable's name is never filled in again.
std::string Replace(std::string_view page, const Variables& values) {
  std::string out;
  while (!page.empty()) {
    // The first match in the map's order wins, so a variable whose name begins with another
    // variable's whole name would not be reached. The closing underscore keeps the present names
    // apart.
    const auto found = std::find_if(values.begin(), values.end(), [&](const auto& v) { return page.starts_with(v.first); });
    if (found == values.end()) {
      out += page.front();
      page.remove_prefix(1);
    } else {
      // The value goes to the output and not back into the page, and scanning resumes behind the
      // placeholder.
      out += JsStringContent(found->second);
      page.remove_prefix(found->first.size());
    }
  }
  return out;
}

}  // namespace

std::string RankedList(std::vector<std::pair<std::string, int>> pairs) {
  std::sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) {
    // The name decides ties because std::sort does not keep the order of equal elements; without
    // it, which entries survive the cut to 25 could vary. B 3, A 3 and C 5 become
    // "C\t5\tA\t3\tB\t3".
    return a.second != b.second ? a.second > b.second : a.first < b.first;
  });
  if (pairs.size() > kRankedLength) pairs.resize(kRankedLength);
  std::string list;
  for (const auto& [name, count] : pairs) {
    if (!list.empty()) list += '\t';
    list += name + "\t" + std::to_string(count);
  }
  return list;
}

std::string FillStartPage(std::string_view page) {
  Library library;
  library.layer = quor::Find<IKestruneDataLayer>();
  library.sql = quor::Find<IKestruneSQL>();
  library.info = quor::Find<IKestruneInfo>();
  // These values may all be empty; the two set below do not depend on a data worker and are filled
  // either way.
  Variables values = LibraryVariables(library);
  values["_ApplicationPath_"] = plat::ProgramFolder().string();
  values["_ReadOnly_"] = IsReadOnly(library.info) ? "true" : "false";
  return Replace(page, values);
}

}  // namespace kestrunesp
