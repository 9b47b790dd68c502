#pragma once
// Cases of the store core that every store runs through its own data worker:
// the refresh merge, and record sets acquired, refreshed and given back from
// two threads at once.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "IKestruneDataWorker.h"
#include "IKestruneRecordSet.h"
#include "KestruneQueryIds.h"
#include "KestruneRecordType.h"
#include "platform/variant.h"

namespace storecases {

// A parameter array holding one category id.
inline SAFEARRAY* CategoryParameter(int category) {
  SAFEARRAY* array = SafeArrayCreateVector(VT_VARIANT, 0, 1);
  VARIANT value;
  VariantInit(&value);
  value.vt = VT_I4;
  value.lVal = category;
  const LONG index = 0;
  SafeArrayPutElement(array, &index, &value);
  return array;
}

// Inserts an item of `category`; answers its id.
inline std::int64_t InsertItem(IKestruneDataWorker* worker, int category, const std::u16string& title) {
  IKestruneRecord* item = nullptr;
  EXPECT_EQ(QuorCreate(u"KestruneDL", u"IKestruneRecord", &item), S_OK);
  item->SetType(RECORD_TYPE_ITEM);
  item->SetInt(KFIELD_SUBID, category);
  item->SetString(KFIELD_TITLE, title.c_str());
  EXPECT_EQ(worker->InsertRecords(&item, 1), S_OK);
  std::int64_t id = -1;
  item->GetInt64(KFIELD_ID, &id);
  item->Release();
  return id;
}

inline std::vector<std::u16string> Titles(IKestruneRecordSet* set) {
  std::vector<std::u16string> titles;
  int count = 0;
  set->GetCount(&count);
  for (int i = 0; i < count; ++i) {
    IKestruneRecord* record = nullptr;
    const char16_t* title = nullptr;
    set->GetRecord(i, &record);
    titles.emplace_back(record && SUCCEEDED(record->GetString(KFIELD_TITLE, &title)) && title ? title : u"<none>");
  }
  return titles;
}

struct RefreshCase {
  const char* name;
  std::vector<std::u16string> before;  // items of the category when the set is acquired
  std::vector<std::u16string> added;   // items that join it afterwards
  bool removeLast;                     // the last item of `before` is removed afterwards
  enum { NoIds, NullIdsWithCount, RemovedId } ids;
  HRESULT answer;
  std::vector<std::u16string> after;  // the set's titles after the refresh
};

// Each case runs on its own category, from `firstCategory` on.
inline void CheckRefreshMerge(IKestruneDataWorker* worker, int firstCategory) {
  const std::vector<RefreshCase> cases = {
      {"no ids", {u"A", u"B"}, {u"C"}, false, RefreshCase::NoIds, S_OK, {u"A", u"B", u"C"}},
      {"null ids with a count", {u"A"}, {u"B"}, false, RefreshCase::NullIdsWithCount, E_INVALIDARG, {u"A"}},
      {"ids of vanished records", {u"A", u"B"}, {}, true, RefreshCase::RemovedId, S_OK, {u"A"}},
      {"new records in an empty set", {}, {u"A", u"B"}, false, RefreshCase::NoIds, S_OK, {u"A", u"B"}},
  };
  int category = firstCategory;
  for (const RefreshCase& c : cases) {
    SCOPED_TRACE(c.name);
    ++category;
    std::vector<std::int64_t> ids;
    for (const std::u16string& title : c.before) ids.push_back(InsertItem(worker, category, title));
    IKestruneRecordSet* set = nullptr;
    ASSERT_EQ(worker->AcquireRecordSet(&set, QUERY_CATEGORY_ITEMS, nullptr, CategoryParameter(category)), S_OK);
    ASSERT_EQ(Titles(set), c.before);
    for (const std::u16string& title : c.added) InsertItem(worker, category, title);
    if (c.removeLast) {
      EXPECT_EQ(worker->RemoveRecords(RECORD_TYPE_ITEM, &ids.back(), 1), S_OK);
    }

    HRESULT answer = E_UNEXPECTED;
    switch (c.ids) {
      case RefreshCase::NoIds: answer = worker->RefreshRecordSet(set, nullptr, 0); break;
      case RefreshCase::NullIdsWithCount: answer = worker->RefreshRecordSet(set, nullptr, 2); break;
      case RefreshCase::RemovedId: answer = worker->RefreshRecordSet(set, &ids.back(), 1); break;
    }
    EXPECT_EQ(answer, c.answer);
    EXPECT_EQ(Titles(set), c.after);
    int type = RECORD_TYPE_NONE;
    set->GetType(&type);
    EXPECT_EQ(type, c.after.empty() ? RECORD_TYPE_NONE : RECORD_TYPE_ITEM);
    EXPECT_EQ(worker->ReleaseRecordSet(&set), S_OK);
  }
}

// One thread acquires and gives back sets and helper results while another
// refreshes a set the first acquired: the worker's lists stay whole.
inline void CheckTwoThreads(IKestruneDataWorker* worker, int category) {
  for (const char16_t* title : {u"one", u"two", u"three"}) InsertItem(worker, category, title);
  IKestruneRecordSet* shared = nullptr;
  ASSERT_EQ(worker->AcquireRecordSet(&shared, QUERY_CATEGORY_ITEMS, nullptr, CategoryParameter(category)), S_OK);
  constexpr int kRounds = 100;
  std::thread refresher([&] {
    for (int i = 0; i < kRounds; ++i) {
      EXPECT_EQ(worker->RefreshRecordSet(shared, nullptr, 0), S_OK);
    }
  });
  for (int i = 0; i < kRounds; ++i) {
    IKestruneRecordSet* set = nullptr;
    EXPECT_EQ(worker->AcquireRecordSet(&set, QUERY_CATEGORY_ITEMS, nullptr, CategoryParameter(category)), S_OK);
    IKestruneRecord* first = nullptr;
    EXPECT_EQ(worker->AcquireHelperResult(&first, QUERY_CATEGORY_ITEMS, nullptr, CategoryParameter(category)), S_OK);
    EXPECT_EQ(worker->ReleaseHelperResult(&first), S_OK);
    EXPECT_EQ(worker->ReleaseRecordSet(&set), S_OK);
  }
  refresher.join();
  EXPECT_EQ(Titles(shared), (std::vector<std::u16string>{u"one", u"two", u"three"}));
  EXPECT_EQ(worker->ReleaseRecordSet(&shared), S_OK);
}

}  // namespace storecases
