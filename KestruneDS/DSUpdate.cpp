// Update requests: the library notes and item fields, written through a
// data worker and answered with the XML status reply. An item update also
// tells, field by field, whether the value was stored, and why a value the
// library cannot hold was refused; with one refused value nothing is written.
#include <cctype>
#include <charconv>
#include <cstdio>
#include <optional>

#include "DSRequest.h"
#include "IKestruneDataLayer.h"
#include "IKestruneDataWorker.h"
#include "IKestruneInfo.h"
#include "IKestruneRecordHelper.h"
#include "IKestruneRecordSet.h"
#include "IStringUtil.h"
#include "KestruneFieldLimits.h"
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

// The signed decimal number at the start of the text (after blanks); 0
// without digits, nothing when it does not fit 32 bits.
std::optional<std::int32_t> LeadingInt(std::u16string_view text) {
  std::string ascii;
  for (const char16_t c : text) {
    if (c > 0x7F) break;
    ascii += static_cast<char>(c);
  }
  std::size_t start = ascii.find_first_not_of(" \t\r\n");
  if (start == std::string::npos) return 0;
  if (ascii[start] == '+' && start + 1 < ascii.size() && std::isdigit(static_cast<unsigned char>(ascii[start + 1])))
    ++start;
  std::int32_t value = 0;
  if (std::from_chars(ascii.data() + start, ascii.data() + ascii.size(), value).ec == std::errc::result_out_of_range)
    return std::nullopt;
  return value;
}

// Characters as the server counts them: a surrogate pair is one.
std::size_t CharacterCount(std::u16string_view text) {
  std::size_t count = 0;
  for (const char16_t c : text) count += c < 0xDC00 || c > 0xDFFF;
  return count;
}

bool IsReadOnly(IKestruneInfo* info) {
  int* readOnly = nullptr;
  return info && SUCCEEDED(info->GetIntPtr(InfoIntOption::ReadOnly, &readOnly)) && readOnly && *readOnly != 0;
}

// `<Field id="x10000006" stored="true"/>`, with why a value was refused.
std::string FieldElement(const FieldReport& report) {
  char id[16];
  std::snprintf(id, sizeof id, "x%08x", static_cast<unsigned>(report.field));
  std::string element = std::string("<Field id=\"") + id + "\" stored=\"" + (report.stored ? "true" : "false") + "\"";
  if (!report.refused.empty()) element += " refused=\"" + report.refused + "\"";
  if (report.limit > 0) element += " limit=\"" + std::to_string(report.limit) + "\"";
  return element + "/>";
}

}  // namespace

void CDSRequest::Update(std::string* reply) {
  bool done = false;
  std::vector<FieldReport> reports;
  // A library opened without a login is read-only: nothing is written.
  if (!IsReadOnly(m_services.info)) {
    if (const kestrune::WorkerLease worker(m_services.dataLayer); worker)
      done = m_parsed.source == DSSOURCE_COLLECTIONNOTES ? UpdateNotes(worker.get())
                                                         : UpdateItems(worker.get(), &reports);
  }
  if (m_parsed.source != DSSOURCE_COLLECTIONNOTES && reports.empty()) {
    for (const auto& [field, text] : m_parsed.fieldValues) reports.emplace_back(field);
  }
  // The status text of the reply, followed by the fields within its element.
  const std::string_view status = done                                              ? kSuccessful
                                  : kestrune::ConnectionLost(m_services.dataLayer) ? kConnectionLost
                                                                                   : kFailed;
  std::string body(status.substr(0, status.rfind('<')));
  for (const FieldReport& report : reports) body += FieldElement(report);
  body += status.substr(status.rfind('<'));
  *reply = MakeReply("text/xml", body);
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

std::vector<CDSRequest::FieldChange> CDSRequest::ReadFieldValues(std::vector<FieldReport>* reports) {
  std::vector<FieldChange> changes;
  for (const auto& [id, text] : m_parsed.fieldValues) {
    FieldReport& report = reports->emplace_back(id);
    const KestruneFieldInfo* field = FindKestruneField(id);
    FieldChange& change = changes.emplace_back(FieldChange{id, field ? field->type : FIELD_TYPE_STRING});
    if (!field || id < kFirstWritten || id > kLastWritten) {
      report.refused = "field";  // the id, the copy counts or no field at all
    } else if (field->type == FIELD_TYPE_INT32) {
      const std::optional<std::int32_t> value = LeadingInt(text);
      if (value) change.number = *value;
      else report.refused = "number";
    } else if (field->type == FIELD_TYPE_DOUBLE) {
      // A text that is no date, or no text, would leave the date as it was.
      if (!m_services.stringUtil || FAILED(m_services.stringUtil->ParseDate(text.c_str(), &change.date)) ||
          change.date == 0)
        report.refused = "date";
    } else if (const int limit = kestrune::ItemTextLimit(id);
               limit > 0 && CharacterCount(text) > static_cast<std::size_t>(limit)) {
      report.refused = "length";
      report.limit = limit;
    }
    change.text = &text;
  }
  return changes;
}

bool CDSRequest::UpdateItems(IKestruneDataWorker* worker, std::vector<FieldReport>* reports) {
  const std::vector<FieldChange> changes = ReadFieldValues(reports);
  for (const FieldReport& report : *reports)
    if (!report.refused.empty()) return false;
  // Without ids the query would select, and the write rewrite, every item.
  if (m_parsed.recordIds.empty() || m_parsed.where.empty()) return false;
  IKestruneRecordSet* set = nullptr;
  if (FAILED(worker->AcquireRecordSet(&set, m_parsed.query, m_parsed.where.c_str(), TakeParameters())) || !set)
    return false;
  int count = 0;
  set->GetCount(&count);
  std::vector<IKestruneRecord*> records;
  bool noted = false;
  for (int i = 0; i < count; ++i) {
    IKestruneRecord* record = nullptr;
    if (FAILED(set->GetRecord(i, &record)) || !record) continue;
    records.push_back(record);
    bool locationStored = false;
    for (const FieldChange& change : changes) {
      if (change.type == FIELD_TYPE_INT32) {
        record->SetInt(change.field, change.number);
      } else if (change.type == FIELD_TYPE_DOUBLE) {
        record->SetDouble(change.field, change.date);
      } else {
        record->SetString(change.field, change.text->c_str());
        locationStored = locationStored || change.field == KFIELD_LOCATION;
      }
    }
    if (locationStored) noted |= AppendLocationNote(record);
  }
  const bool written =
      !records.empty() && SUCCEEDED(worker->ModifyRecords(records.data(), static_cast<int>(records.size())));
  worker->ReleaseRecordSet(&set);
  for (FieldReport& report : *reports) report.stored = written;
  // The note changed the notes too: the page tells the user so.
  if (written && noted && !m_parsed.fieldValues.contains(KFIELD_NOTES)) reports->emplace_back(KFIELD_NOTES, true);
  return written;
}

bool CDSRequest::AppendLocationNote(IKestruneRecord* record) {
  const auto helper = CreateObject<IKestruneRecordHelper>(u"KestruneDL", u"IKestruneRecordHelper");
  if (!helper) return false;
  const auto notes = [record] {
    const char16_t* text = nullptr;
    return std::u16string(SUCCEEDED(record->GetString(KFIELD_NOTES, &text)) && text ? text : u"");
  };
  const std::u16string before = notes();
  helper->AppendChangeNote(CHANGENOTE_LOCATION, record);
  return notes() != before;
}

}  // namespace kestruneds
