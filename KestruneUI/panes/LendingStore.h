#pragma once
// The store access the lending pane and its dialogs share: new records and
// field reads, beside the store client's worker lease, record sets and
// parameter arrays.
#include <QDate>
#include <QStringList>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "IKestruneDataLayer.h"
#include "IKestruneDataWorker.h"
#include "IKestruneRecord.h"
#include "IKestruneRecordSet.h"
#include "KestruneFields.h"
#include "KestruneStoreClient.h"
#include "QuorPtr.h"
#include "KestruneRes/ResourceIds.h"

class ITimeUtil;

namespace kestruneui {
class OptionalDateEdit;
}

namespace kestruneui::panes {

using kestrune::CountItemsOnLoan;
using kestrune::IdParameters;
using kestrune::RecordSetLease;
using kestrune::WorkerLease;

// A new empty record of the type, or null.
quor::RootPtr<IKestruneRecord> NewRecord(int type);

// Field reads that answer whether the field was present.
bool ReadInt64(IKestruneRecord* record, FieldId id, std::int64_t& value);
bool ReadString(IKestruneRecord* record, FieldId id, std::u16string& value);
bool ReadDouble(IKestruneRecord* record, FieldId id, double& value);
// The text of the field; empty when absent.
QString ReadText(IKestruneRecord* record, FieldId id);

// Dates as OLE automation dates (days since 30 December 1899); 0 stands
// for no date.
double ToOleDate(const QDate& date);
// The local date and time now.
double NowOleDate();
QDate FromOleDate(double date);
// The date of a picker at midnight; 0 when the picker is empty.
double PickerDate(const OptionalDateEdit* picker);
// An OLE date moved by whole calendar months (ITimeUtil::AddMonths); 0 when
// it cannot be.
double AddMonths(ITimeUtil* timeUtil, double date, int months);

// Part `index` of a list of resource-string parts; a missing part reads as
// an empty text.
QString ResPart(const QStringList& parts, int index);

// The characters of a Qt text, for the comparisons of the compatibility layer.
inline std::u16string_view TextView(const QString& text) {
  return {reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())};
}

// Case-blind comparison of two texts.
bool SameTextNoCase(std::u16string_view a, std::u16string_view b);

}  // namespace kestruneui::panes
