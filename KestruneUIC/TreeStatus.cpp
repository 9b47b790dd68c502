// The status-mode nodes: status values, contacts with loans, and the
// due-date ranges around today.
#include "KestruneQueryIds.h"
#include "StoreCalls.h"
#include "TextTools.h"
#include "TreeController.h"
#include "platform/bstr.h"
#include "platform/format.h"

namespace kestruneuic {

namespace {
// Automation dates count in days, so a second is this fraction of 1.
constexpr double kOneSecond = 1.0 / 86400.0;
constexpr int kIconStatusRoot = 7;
constexpr int kIconNoStatus = 16;
constexpr int kIconTarget = 17;
constexpr int kIconDate = 18;
// Status values whose nodes stay below the contact nodes' ids.
constexpr int kStatusLimit = NODE_TARGET_ROOT - NODE_STATUS_BASE;

// A resource list with too few parts yields an empty text instead of a read past its end.
std::u16string Part(const std::vector<std::u16string>& list, std::size_t index) {
  return index < list.size() ? list[index] : std::u16string();
}

// Clears the time of day, which gives a whole number that can be shifted by days.
DATE Midnight(const SYSTEMTIME& time) {
  SYSTEMTIME day = time;
  day.wHour = day.wMinute = day.wSecond = day.wMilliseconds = 0;
  DATE date = 0;
  SystemTimeToVariantTime(&day, &date);
  return date;
}
}  // namespace

bool CKestruneTreeController::IsOverdue(const std::optional<double>& due) const {
  // With today at 45000, a due date of 44999.9 is overdue, while 45000.0, due today, is not.
  return due && *due != 0 && *due < Midnight(m_clock());
}

// A status without a name shows as its number: 12 gives "12" when the list has ten names.
std::u16string CKestruneTreeController::StatusName(int status) const {
  if (status >= 0 && static_cast<std::size_t>(status) < m_statusNames.size()) {
    return m_statusNames[static_cast<std::size_t>(status)];
  }
  std::u16string number;
  plat::Format(number, u"%d", status);
  return number;
}

void CKestruneTreeController::LoadStatusNodes() {
  WorkerLease worker(m_layer);
  if (!worker) return;
  // All three are cleared together, because the map and the overdue set refer to nodes by ids that
  // are given out anew. The steps below are independent: a failed query leaves out just its own
  // group, and their order is the creation order of the groups.
  m_status.Clear();
  m_contactOfNode.clear();
  m_overdue.clear();
  AddStatusCounts(worker.get());
  AddTargetCounts(worker.get());
  AddDateCounts(worker.get());
  m_status.SetHasChildren();
}

void CKestruneTreeController::AddStatusCounts(IKestruneDataWorker* worker) {
  RecordSetLease set(worker, QUERY_STATUS_COUNTS, nullptr, nullptr);
  if (!set) return;
  m_status.Add({Part(m_rootNames, 0), {kIconStatusRoot, NODE_STATUS_ROOT, -1, 0, 0, 0, 0}, {}, {}});
  int withoutStatus = 0;
  for (int row = 0; row < set.Count(); ++row) {
    IKestruneRecord* record = set.At(row);
    const auto status = IntField(record, KFIELD_STATUS);
    // The status queries deliver the item count in the rating field.
    const auto count = IntField(record, KFIELD_RATING);
    if (!status) {
      // A row with a custom status text but no status value is not counted as being without
      // status.
      if (count && !TextField(record, KFIELD_CUSTOMSTATUS)) withoutStatus += *count;
      continue;
    }
    if (!count) continue;
    // Negative values count as no status.
    if (*status < 0) {
      withoutStatus += *count;
    } else if (*status < kStatusLimit) {
      // Status 3 gets the id NODE_STATUS_BASE + 3 and the icon 3 + 7 = 10. Larger values that
      // would reach the contact ids get no node.
      const int id = NODE_STATUS_BASE + *status;
      // Rows with the same status add up in one node.
      if (TreeNode* existing = m_status.Find(id)) {
        existing->info.count += *count;
      } else {
        m_status.Add({StatusName(*status), {*status + kIconStatusRoot, id, NODE_STATUS_ROOT, *count, 0, 0, 0}, {}, {}});
      }
    }
  }
  // Added even with a count of 0. Its text is the name at position 9, or "9" if the list is
  // shorter.
  m_status.Add({StatusName(9), {kIconNoStatus, NODE_STATUS_NONE, NODE_STATUS_ROOT, withoutStatus, 0, 0, 0}, {}, {}});
}

// Contacts get dense node numbers in row order; the map gives back the
// contact id, so no contact id can reach the ids of the date nodes.
void CKestruneTreeController::AddTargetCounts(IKestruneDataWorker* worker) {
  RecordSetLease set(worker, QUERY_STATUSTARGET_COUNTS, nullptr, nullptr);
  if (!set) return;
  m_status.Add({Part(m_rootNames, 1), {kIconTarget, NODE_TARGET_ROOT, -1, 0, 0, 0, 0}, {}, {}});
  int next = NODE_TARGET_BASE;
  // The number advances just for rows that are used, so a skipped row leaves no gap; rows beyond
  // NODE_TARGET_LAST get no node.
  for (int row = 0; row < set.Count() && next <= NODE_TARGET_LAST; ++row) {
    IKestruneRecord* record = set.At(row);
    const char16_t* name = TextField(record, KFIELD_CONTACT_NAME);
    const auto count = IntField(record, KFIELD_RATING);
    const auto contact = Int64Field(record, KFIELD_CONTACT_ID);
    if (!name || !count || !contact) continue;
    m_contactOfNode[next] = *contact;
    // The row's date is the earliest due date of the contact's loans.
    if (IsOverdue(DoubleField(record, KFIELD_STATUSENDDATE))) m_overdue.insert(next);
    m_status.Add({name, {kIconTarget, next, NODE_TARGET_ROOT, *count, 0, 0, 0}, {}, {}});
    ++next;
  }
}

void CKestruneTreeController::AddDateCounts(IKestruneDataWorker* worker) {
  RecordSetLease set(worker, QUERY_STATUSDATE_COUNTS, nullptr, nullptr);
  if (!set) return;
  m_status.Add({Part(m_rootNames, 2), {kIconDate, NODE_DATE_ROOT, -1, 0, 0, 0, 0}, {}, {}});
  // Has to precede the rows, which are sorted into these ranges. If the computation fails, no
  // range is valid and the root stays without children.
  ComputeDateRanges();
  std::array<int, DATE_RANGE_COUNT> sums{};
  // Kept apart from the sums, because a matching row with a count of 0 still makes a node.
  std::array<bool, DATE_RANGE_COUNT> used{};
  std::array<bool, DATE_RANGE_COUNT> overdue{};
  for (int row = 0; row < set.Count(); ++row) {
    IKestruneRecord* record = set.At(row);
    const auto begin = DoubleField(record, KFIELD_STATUSBEGINDATE);
    const auto end = DoubleField(record, KFIELD_STATUSENDDATE);
    const int count = IntField(record, KFIELD_RATING).value_or(0);
    const bool late = IsOverdue(end);
    // Begin and end may fall into different ranges, and the row then counts in both; with both
    // dates in one range it counts there once.
    for (std::size_t u = 0; u < sums.size(); ++u) {
      const DateRange& range = m_ranges[u];
      if (!range.valid) continue;
      // Range 0 is open towards the future and the last one towards the past, so these two test
      // against bounds[0] alone.
      auto falls = [&](const std::optional<double>& date) {
        if (!date) return false;
        if (u == 0) return *date >= range.bounds[0];
        if (u == DATE_RANGE_COUNT - 1) return *date <= range.bounds[0];
        return *date >= range.bounds[0] && *date <= range.bounds[1];
      };
      if (falls(begin) || falls(end)) {
        sums[u] += count;
        used[u] = true;
        overdue[u] = overdue[u] || late;
      }
    }
  }
  for (std::size_t u = 0; u < sums.size(); ++u) {
    if (!used[u]) continue;
    const int id = NODE_DATE_FIRST + static_cast<int>(u);
    if (overdue[u]) m_overdue.insert(id);
    m_status.Add({DateRangeName(static_cast<int>(u)), {kIconDate, id, NODE_DATE_ROOT, sums[u], 0, 0, 0}, {}, {}});
  }
}

// The ranges, from the furthest future (0) to the furthest past (10). Each
// runs from 00:00 of its first day to the last second of its last day, and
// each ends one second before the next later one begins.
void CKestruneTreeController::ComputeDateRanges() {
  // Read once, so that all bounds rest on the same day even around midnight.
  const SYSTEMTIME now = m_clock();
  const DATE today = Midnight(now);
  // wDayOfWeek is 0 on Sunday, so weeks start on Sunday: Wednesday 45000 gives 45000 - 3 = 44997.
  const DATE week = today - now.wDayOfWeek;
  SYSTEMTIME firstOfMonth = now;
  // Starting from the 1st, a month step cannot land on a day the target month lacks, such as 30
  // February.
  firstOfMonth.wDay = 1;
  auto monthStep = [&](int months, DATE* out) {
    SYSTEMTIME moved = firstOfMonth;
    moved.wHour = moved.wMinute = moved.wSecond = moved.wMilliseconds = 0;
    if (!m_time) return false;
    // SubtractMonths takes a positive number, so -2 is passed as 2.
    const HRESULT hr = months >= 0 ? m_time->AddMonths(&moved, months) : m_time->SubtractMonths(&moved, -months);
    return SUCCEEDED(hr) && SystemTimeToVariantTime(&moved, out);
  };
  DATE plus12 = 0, plus6 = 0, plus2 = 0, minus2 = 0, minus6 = 0, minus12 = 0;
  const bool months = monthStep(12, &plus12) && monthStep(6, &plus6) && monthStep(2, &plus2) &&
                      monthStep(-2, &minus2) && monthStep(-6, &minus6) && monthStep(-12, &minus12);
  m_ranges = {};
  // One failed month step leaves all ranges invalid rather than some of them with wrong bounds.
  if (!months) return;
  // With week = 44997, range 5 runs from 44997 to one second before 45004, the start of range 4.
  // The final 0 is replaced below.
  const DATE starts[DATE_RANGE_COUNT] = {plus12, plus6, plus2, week + 14, week + 7, week,
                                         week - 7, minus2, minus6, minus12, 0};
  for (std::size_t u = 0; u < DATE_RANGE_COUNT; ++u) {
    DateRange& range = m_ranges[u];
    range.valid = true;
    range.bounds[0] = starts[u];
    // Range 0 has no later neighbour, so both its bounds hold its start.
    range.bounds[1] = u == 0 ? starts[0] : starts[u - 1] - kOneSecond;
  }
  // The oldest range is "at or before" the last second before range 9 begins.
  m_ranges[DATE_RANGE_COUNT - 1].bounds[0] = minus12 - kOneSecond;
  // Both bounds are equal, as in range 0, so GetDateRange can hand out two values here as well.
  m_ranges[DATE_RANGE_COUNT - 1].bounds[1] = minus12 - kOneSecond;
}

std::u16string CKestruneTreeController::DateRangeName(int u) const {
  const DateRange& range = m_ranges[static_cast<std::size_t>(u)];
  auto formatted = [&](double date, int format) {
    plat::BstrHolder text;
    // A date that cannot be formatted leaves its part of the name empty; the node is still added.
    if (!m_strings || FAILED(m_strings->FormatDate(date, text.out(), format))) return std::u16string();
    return std::u16string(text.view());
  };
  // Ranges 3 and 7 have one end at a week boundary inside a month and need full dates. The other
  // formatted ranges lie on month boundaries: in March, range 2 runs from 1 May to the last second
  // of August and shows these two months.
  const int format = (u == 3 || u == 7) ? static_cast<int>(DATE_SHORTDATE) : DATEFORMAT_MONTHNAMEYEAR;
  std::u16string name;
  switch (u) {
    // The resource text itself is the format that the date is put into.
    case 0: plat::Format(name, Part(m_dateTexts, 0), formatted(range.bounds[0], format)); break;
    // Ranges 4, 5 and 6 are the next, the current and the previous week and take fixed texts
    // without a date.
    case 4: name = Part(m_dateTexts, 1); break;
    case 5: name = Part(m_dateTexts, 2); break;
    case 6: name = Part(m_dateTexts, 3); break;
    case DATE_RANGE_COUNT - 1: plat::Format(name, Part(m_dateTexts, 4), formatted(range.bounds[0], format)); break;
    default:
      plat::Format(name, u"%s - %s", formatted(range.bounds[0], format), formatted(range.bounds[1], format));
      break;
  }
  return name;
}

}  // namespace kestruneuic
