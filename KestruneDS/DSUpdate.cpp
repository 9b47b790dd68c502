// Update requests: the library notes and item fields, written through a
// data worker and answered with the XML status reply.
#include <charconv>

#include "DSRequest.h"
#include "IKestruneDataLayer.h"
#include "IKestruneDataWorker.h"
#include "IKestruneInfo.h"
#include "IKestruneRecordHelper.h"
#include "IKestruneRecordSet.h"
#include "IStringUtil.h"
#include "KestruneStoreClient.h"
#include "Reply.h"

namespace kestruneds {
namespace {

constexpr std::string_view kSuccessful = "<Operation>Successful</Operation>";
constexpr std::string_view kFailed = "<Operation>Failed</Operation>";
// Nothing was stored because the library's connection is lost, not because
// the library refused the change.
constexpr std::string_view kConnectionLost = "<Operation>ConnectionLost</Operation>";
// An update writes these item fields; the id and the copy counts never.
constexpr FieldId kFirstWritten = 0x10000003;
constexpr FieldId kLastWritten = 0x10000056;

// The signed decimal number at the start of the text; 0 without digits.
std::int32_t LeadingInt(std::u16string_view text) {
  std::string ascii;
  for (const char16_t c : text) {
    if (c > 0x7F) break;
    ascii += static_cast<char>(c);
  }
  std::int32_t value = 0;
  std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
  return value;
}

bool IsReadOnly(IKestruneInfo* info) {
  int* readOnly = nullptr;
  return info && SUCCEEDED(info->GetIntPtr(InfoIntOption::ReadOnly, &readOnly)) && readOnly && *readOnly != 0;
}

}  // namespace

void CDSRequest::Update(std::string* reply) {
  bool done = false;
  // A library opened without a login is read-only: nothing is written.
  if (!IsReadOnly(m_services.info)) {
    if (const kestrune::WorkerLease worker(m_services.dataLayer); worker)
      done = m_parsed.source == DSSOURCE_COLLECTIONNOTES ? UpdateNotes(worker.get()) : UpdateItems(worker.get());
  }
  *reply = MakeReply("text/xml", done                                              ? kSuccessful
                                 : kestrune::ConnectionLost(m_services.dataLayer) ? kConnectionLost
                                                                                  : kFailed);
}

bool CDSRequest::UpdateNotes(IKestruneDataWorker* worker) {
  worker->SetSuppressHistory(SUPPRESS_HISTORY);
  const auto record = CreateObject<IKestruneRecord>(u"KestruneDL", u"IKestruneRecord");
  if (!record) return false;
  record->SetType(RECORD_TYPE_COLLECTIONNOTES);
  if (const auto notes = m_parsed.fieldValues.find(KFIELD_NOTES); notes != m_parsed.fieldValues.end())
    record->SetString(KFIELD_NOTES, notes->second.c_str());
  IKestruneRecord* records[] = {record.get()};
  return SUCCEEDED(worker->ModifyRecords(records, 1));
}

bool CDSRequest::UpdateItems(IKestruneDataWorker* worker) {
  // Without ids the query would select, and the write rewrite, every item.
  if (m_parsed.recordIds.empty() || m_parsed.where.empty()) return false;
  IKestruneRecordSet* set = nullptr;
  if (FAILED(worker->AcquireRecordSet(&set, m_parsed.query, m_parsed.where.c_str(), TakeParameters())) || !set)
    return false;
  int count = 0;
  set->GetCount(&count);
  std::vector<IKestruneRecord*> records;
  for (int i = 0; i < count; ++i) {
    IKestruneRecord* record = nullptr;
    if (FAILED(set->GetRecord(i, &record)) || !record) continue;
    records.push_back(record);
    bool locationStored = false;
    for (auto value = m_parsed.fieldValues.lower_bound(kFirstWritten);
         value != m_parsed.fieldValues.end() && value->first <= kLastWritten; ++value) {
      const auto& [id, text] = *value;
      const KestruneFieldInfo* field = FindKestruneField(id);
      if (!field) continue;
      if (field->type == FIELD_TYPE_INT32) {
        record->SetInt(id, LeadingInt(text));
      } else if (field->type == FIELD_TYPE_DOUBLE) {
        DATE date = 0;
        // An empty or unreadable date leaves the field as it was.
        if (m_services.stringUtil && SUCCEEDED(m_services.stringUtil->ParseDate(text.c_str(), &date)) && date != 0)
          record->SetDouble(id, date);
      } else {
        record->SetString(id, text.c_str());
        locationStored = locationStored || id == KFIELD_LOCATION;
      }
    }
    if (locationStored) {
      if (const auto helper = CreateObject<IKestruneRecordHelper>(u"KestruneDL", u"IKestruneRecordHelper"))
        helper->AppendChangeNote(CHANGENOTE_LOCATION, record);
    }
  }
  const bool written =
      !records.empty() && SUCCEEDED(worker->ModifyRecords(records.data(), static_cast<int>(records.size())));
  worker->ReleaseRecordSet(&set);
  return written;
}

}  // namespace kestruneds
