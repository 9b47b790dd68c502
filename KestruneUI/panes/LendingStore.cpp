/*
 * Wraps record reads so that a missing field is an ordinary answer, and converts between Qt dates
 * and OLE dates. The date functions share 0 as the mark for no date, so results can be passed from
 * one to another without extra checks.
 */
#include "LendingStore.h"

#include <QDateTime>

#include <QString>

#include "ITimeUtil.h"
#include "KestruneQueryIds.h"
#include "controls/OptionalDateEdit.h"
#include "PaneDialog.h"
#include "platform/oledate.h"
#include "platform/strcmp.h"
#include "platform/variant.h"

namespace kestruneui::panes {

quor::RootPtr<IKestruneRecord> NewRecord(int type) {
  auto record = quor::CreateObject<IKestruneRecord>(u"KestruneDL", u"IKestruneRecord");
  if (record) record->SetType(type);
  return record;
}

bool ReadInt64(IKestruneRecord* record, FieldId id, std::int64_t& value) {
  return record && SUCCEEDED(record->GetInt64(id, &value));
}

// The value is left alone when the field is missing, which is why ReadText gets an empty text.
bool ReadString(IKestruneRecord* record, FieldId id, std::u16string& value) {
  const char16_t* text = nullptr;
  if (!record || FAILED(record->GetString(id, &text)) || !text) return false;
  value = text;
  return true;
}

QString ReadText(IKestruneRecord* record, FieldId id) {
  std::u16string text;
  ReadString(record, id, text);
  return QString::fromStdU16String(text);
}

bool ReadDouble(IKestruneRecord* record, FieldId id, double& value) {
  return record && SUCCEEDED(record->GetDouble(id, &value));
}

namespace {
const QDate kOleEpoch(1899, 12, 30);
}  // namespace

// 1 January 1900 gives 2. The epoch day itself gives 0 and so reads back as no date.
double ToOleDate(const QDate& date) { return date.isValid() ? static_cast<double>(kOleEpoch.daysTo(date)) : 0; }

double NowOleDate() {
  const QDateTime now = QDateTime::currentDateTime();
  // The time is the fraction of a day in milliseconds: 18:00 adds 64800000 / 86400000 = 0.75.
  return ToOleDate(now.date()) + now.time().msecsSinceStartOfDay() / 86400000.0;
}

// The cast drops the time of day, so 45000.75 gives the same date as 45000.
QDate FromOleDate(double date) { return date == 0 ? QDate() : kOleEpoch.addDays(static_cast<qint64>(date)); }

double PickerDate(const OptionalDateEdit* picker) { return picker->IsNone() ? 0 : ToOleDate(picker->Value().date()); }

double AddMonths(ITimeUtil* timeUtil, double date, int months) {
  SYSTEMTIME time{};
  DATE moved = 0;
  // Months differ in length, so the move is made on calendar fields; the first step that fails
  // ends the chain with 0.
  if (date == 0 || !timeUtil || !VariantTimeToSystemTime(date, &time) || FAILED(timeUtil->AddMonths(&time, months)) ||
      !SystemTimeToVariantTime(&time, &moved))
    return 0;
  return moved;
}

QString ResPart(const QStringList& parts, int index) { return index < parts.size() ? parts[index] : QString(); }

bool SameTextNoCase(std::u16string_view a, std::u16string_view b) { return StrCmpIW(a, b) == 0; }

}  // namespace kestruneui::panes
