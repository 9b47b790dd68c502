// The list worker's processing pass: display texts beside the stored values,
// the id-to-row map, the media counts.
#include <algorithm>
#include <unordered_map>

#include "IKestruneRecordHelper.h"
#include "KestruneCopiesText.h"
#include "KestruneDateText.h"
#include "ListWorker.h"
#include "StoreCalls.h"
#include "TextTools.h"
#include "platform/bstr.h"
#include "platform/format.h"
#include "platform/oledate.h"

namespace kestruneuic {

namespace {
constexpr FieldId kTitleFields[] = {KFIELD_TITLE, KFIELD_ORIGINALTITLE};
constexpr FieldId kPersonFields[] = {KFIELD_AUTHORS, KFIELD_ARTISTS, KFIELD_ACTORS, KFIELD_DIRECTORS,
                                     KFIELD_TRANSLATORS};
constexpr FieldId kDateFields[] = {KFIELD_RELEASEDATE, KFIELD_THEATRICALRELEASE, KFIELD_PUBLICATIONDATE,
                                   KFIELD_DATEADDED};

}  // namespace

// What one pass makes once and gives many records: the record helper, the
// text of each day in each date format (a list's dates repeat, and a date's
// text depends on its day and format only) and the sort name of each person
// text.
class CKestruneItemListControllerWT::PassTexts {
public:
  PassTexts(IStringUtil* strings, IStringCollation* collation, int collationFlags)
      : helper(quor::CreateObject<IKestruneRecordHelper>(u"KestruneDL", u"IKestruneRecordHelper")),
        m_strings(strings),
        m_collation(collation),
        m_flags(collationFlags) {}

  // The text of `field`'s date; null when it has none.
  const char16_t* Date(FieldId field, double date) {
    SYSTEMTIME day{};
    if (!m_strings || date == 0 || !VariantTimeToSystemTime(date, &day)) return nullptr;
    const int format = kestrune::ItemDateFormat(field, date);
    const std::int64_t key = (std::int64_t{format} << 32) | ((day.wYear * 13 + day.wMonth) * 32 + day.wDay);
    auto [entry, added] = m_dates.try_emplace(key);
    plat::BstrHolder text;
    if (added && SUCCEEDED(m_strings->FormatDate(date, text.out(), format)) && text.get()) entry->second = text.view();
    return entry->second.empty() ? nullptr : entry->second.c_str();
  }

  // Null when the collation leaves the text as it is.
  const char16_t* PersonSortName(const char16_t* text) {
    auto [entry, added] = m_persons.try_emplace(text);
    plat::BstrHolder sortName;
    if (added && m_collation && SUCCEEDED(m_collation->GetPersonSortName(text, sortName.out(), m_flags)) &&
        sortName.get()) {
      entry->second = JoinLines(sortName.view());
      if (entry->second == entry->first) entry->second.clear();
    }
    return entry->second.empty() ? nullptr : entry->second.c_str();
  }

  quor::RootPtr<IKestruneRecordHelper> helper;

private:
  IStringUtil* m_strings;
  IStringCollation* m_collation;
  int m_flags;
  std::unordered_map<std::int64_t, std::u16string> m_dates;  // empty: no text
  std::unordered_map<std::u16string, std::u16string> m_persons;  // empty: unchanged
};

void CKestruneItemListControllerWT::ProcessRecords() {
  m_statusCount = 0;
  m_media.clear();
  m_groupNames.clear();
  m_groupCounts.clear();
  m_rowById.clear();
  PassTexts texts(m_strings.get(), m_collation.get(), m_options.Read(m_options.collation));
  const int count = m_set ? std::max(LoadedCount(), 0) : 0;
  m_rowById.reserve(static_cast<std::size_t>(count));
  for (int row = 0; row < count; ++row) {
    if (IsStopRequested()) {  // a stopped pass leaves nothing half-indexed behind
      m_order.clear();
      m_rowById.clear();
      m_media.clear();
      return;
    }
    IKestruneRecord* record = nullptr;
    if (FAILED(m_set->GetRecord(row, &record)) || !record) continue;
    if (const auto id = Int64Field(record, KFIELD_ID)) m_rowById.emplace_back(*id, row);
    ProcessRecord(record, texts);
  }
  // By id; of rows with the same id the later one stays.
  std::sort(m_rowById.begin(), m_rowById.end());
  auto kept = m_rowById.begin();
  for (auto at = m_rowById.begin(); at != m_rowById.end(); ++at) {
    if (std::next(at) == m_rowById.end() || std::next(at)->first != at->first) *kept++ = *at;
  }
  m_rowById.erase(kept, m_rowById.end());
  Sort();
  for (const auto& [text, number] : m_media) {
    m_groupNames.push_back(text.c_str());
    m_groupCounts.push_back(number);
  }
}

void CKestruneItemListControllerWT::ProcessRecord(IKestruneRecord* record, PassTexts& texts) {
  if (texts.helper) {
    BSTR status = nullptr;
    texts.helper->FormatStatusText(IntField(record, KFIELD_STATUS).value_or(-1),
                                   TextField(record, KFIELD_CUSTOMSTATUS), TextField(record, KFIELD_STATUSTARGET),
                                   DoubleField(record, KFIELD_STATUSBEGINDATE).value_or(0),
                                   DoubleField(record, KFIELD_STATUSENDDATE).value_or(0), 1, &status);
    const plat::BstrHolder owned(status);
    if (status) {
      record->SetString(KFIELD_STATUS, status);
      ++m_statusCount;
    }
  }
  if (const char16_t* media = TextField(record, KFIELD_MEDIA)) ++m_media[media];
  SetDisplayNames(record, texts);
  if (const auto category = IntField(record, KFIELD_SUBID); category && m_refs.tree) {
    const char16_t* name = nullptr;
    TREENODEINFO* info = nullptr;
    if (SUCCEEDED(m_refs.tree->GetNode(TREEKIND_CATEGORY, *category, &name, &info)) && name) {
      record->SetString(KFIELD_SUBID, name);
    }
  }
  for (FieldId field : kDateFields) {
    const auto date = DoubleField(record, field);
    if (const char16_t* text = date ? texts.Date(field, *date) : nullptr) record->SetString(field, text);
  }
  if (const char16_t* genre = TextField(record, KFIELD_GENRE)) record->SetString(KFIELD_GENRE, JoinLines(genre).c_str());
  if (const std::u16string copies = kestrune::CopiesText(record); !copies.empty()) {
    record->SetString(KFIELD_NUMCOPIES, copies.c_str());
  }
}

// Sort names by the collation option: titles with their articles moved
// behind, person names inverted. A name the collation leaves as it is is not
// written again.
void CKestruneItemListControllerWT::SetDisplayNames(IKestruneRecord* record, PassTexts& texts) {
  const int collation = m_options.Read(m_options.collation);
  if (!m_collation) return;
  if (collation & COLLATE_ARTICLE) {
    for (FieldId field : kTitleFields) {
      const char16_t* text = TextField(record, field);
      plat::BstrHolder sortName;
      if (text && SUCCEEDED(m_collation->GetTitleSortName(text, sortName.out(), collation)) && sortName.get() &&
          sortName.view() != text) {
        record->SetString(field, sortName.get());
      }
    }
  }
  if (collation & COLLATE_PERSONNAME) {
    for (FieldId field : kPersonFields) {
      const char16_t* text = TextField(record, field);
      if (const char16_t* sortName = text ? texts.PersonSortName(text) : nullptr) record->SetString(field, sortName);
    }
  }
}

}  // namespace kestruneuic
