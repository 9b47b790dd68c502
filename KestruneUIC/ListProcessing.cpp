// The list worker's processing pass: display texts beside the stored values,
// the id-to-row map, the media counts.
#include "IKestruneRecordHelper.h"
#include "KestruneCopiesText.h"
#include "KestruneDateText.h"
#include "ListWorker.h"
#include "StoreCalls.h"
#include "TextTools.h"
#include "platform/bstr.h"
#include "platform/format.h"

namespace kestruneuic {

namespace {
constexpr FieldId kTitleFields[] = {KFIELD_TITLE, KFIELD_ORIGINALTITLE};
constexpr FieldId kPersonFields[] = {KFIELD_AUTHORS, KFIELD_ARTISTS, KFIELD_ACTORS, KFIELD_DIRECTORS,
                                     KFIELD_TRANSLATORS};
constexpr FieldId kDateFields[] = {KFIELD_RELEASEDATE, KFIELD_THEATRICALRELEASE, KFIELD_PUBLICATIONDATE,
                                   KFIELD_DATEADDED};

}  // namespace

void CKestruneItemListControllerWT::ProcessRecords() {
  m_statusCount = 0;
  m_media.clear();
  m_groupNames.clear();
  m_groupCounts.clear();
  m_rowById.clear();
  quor::RootPtr<IKestruneRecordHelper> helper = quor::CreateObject<IKestruneRecordHelper>(u"KestruneDL", u"IKestruneRecordHelper");
  const int count = m_set ? std::max(LoadedCount(), 0) : 0;
  for (int row = 0; row < count; ++row) {
    if (IsStopRequested()) {  // a stopped pass leaves nothing half-indexed behind
      m_order.clear();
      m_rowById.clear();
      m_media.clear();
      return;
    }
    IKestruneRecord* record = nullptr;
    if (FAILED(m_set->GetRecord(row, &record)) || !record) continue;
    if (const auto id = Int64Field(record, KFIELD_ID)) m_rowById[*id] = row;
    ProcessRecord(record, helper.get());
  }
  Sort();
  for (const auto& [text, number] : m_media) {
    m_groupNames.push_back(text.c_str());
    m_groupCounts.push_back(number);
  }
}

void CKestruneItemListControllerWT::ProcessRecord(IKestruneRecord* record, IKestruneRecordHelper* helper) {
  if (helper) {
    BSTR status = nullptr;
    helper->FormatStatusText(IntField(record, KFIELD_STATUS).value_or(-1), TextField(record, KFIELD_CUSTOMSTATUS),
                             TextField(record, KFIELD_STATUSTARGET),
                             DoubleField(record, KFIELD_STATUSBEGINDATE).value_or(0),
                             DoubleField(record, KFIELD_STATUSENDDATE).value_or(0), 1, &status);
    const plat::BstrHolder owned(status);
    if (status) {
      record->SetString(KFIELD_STATUS, status);
      ++m_statusCount;
    }
  }
  if (const char16_t* media = TextField(record, KFIELD_MEDIA)) ++m_media[media];
  SetDisplayNames(record);
  if (const auto category = IntField(record, KFIELD_SUBID); category && m_refs.tree) {
    const char16_t* name = nullptr;
    TREENODEINFO* info = nullptr;
    if (SUCCEEDED(m_refs.tree->GetNode(TREEKIND_CATEGORY, *category, &name, &info)) && name) {
      record->SetString(KFIELD_SUBID, name);
    }
  }
  for (FieldId field : kDateFields) {
    const auto date = DoubleField(record, field);
    plat::BstrHolder text;
    if (date && m_strings &&
        SUCCEEDED(m_strings->FormatDate(*date, text.out(), kestrune::ItemDateFormat(field, *date))) && text.get()) {
      record->SetString(field, text.get());
    }
  }
  if (const char16_t* genre = TextField(record, KFIELD_GENRE)) record->SetString(KFIELD_GENRE, JoinLines(genre).c_str());
  if (const std::u16string copies = kestrune::CopiesText(record); !copies.empty()) {
    record->SetString(KFIELD_NUMCOPIES, copies.c_str());
  }
}

// Sort names by the collation option: titles with their articles moved
// behind, person names inverted.
void CKestruneItemListControllerWT::SetDisplayNames(IKestruneRecord* record) {
  const int collation = m_options.Read(m_options.collation);
  if (!m_collation) return;
  if (collation & COLLATE_ARTICLE) {
    for (FieldId field : kTitleFields) {
      const char16_t* text = TextField(record, field);
      plat::BstrHolder sortName;
      if (text && SUCCEEDED(m_collation->GetTitleSortName(text, sortName.out(), collation)) && sortName.get()) {
        record->SetString(field, sortName.get());
      }
    }
  }
  if (collation & COLLATE_PERSONNAME) {
    for (FieldId field : kPersonFields) {
      const char16_t* text = TextField(record, field);
      plat::BstrHolder sortName;
      if (text && SUCCEEDED(m_collation->GetPersonSortName(text, sortName.out(), collation)) && sortName.get()) {
        record->SetString(field, JoinLines(sortName.view()).c_str());
      }
    }
  }
}

}  // namespace kestruneuic
