// Record sets: type checks, copies against references, removal and bounds.
#include <thread>

#include "dl_fixture.h"

using namespace dltest;

namespace {

// With the default argument SetType is not called, so the set keeps the type it was created with.
RootPtr<IKestruneRecordSet> NewSet(int type = RECORD_TYPE_NONE) {
  auto set = Create<IKestruneRecordSet>(u"IKestruneRecordSet");
  if (type != RECORD_TYPE_NONE) set->SetType(type);
  return set;
}

RootPtr<IKestruneRecord> Titled(const char16_t* title) {
  auto record = NewRecord(RECORD_TYPE_ITEM);
  record->SetString(KFIELD_TITLE, title);
  return record;
}

std::u16string TitleAt(IKestruneRecordSet* set, int index) {
  IKestruneRecord* record = nullptr;
  if (FAILED(set->GetRecord(index, &record))) return u"<none>";
  return StringOf(record, KFIELD_TITLE);
}

int CountOf(IKestruneRecordSet* set) {
  // Starts at -1 so that a failed GetCount cannot pass for an empty set.
  int count = -1;
  set->GetCount(&count);
  return count;
}

TEST(RecordSet, AppendChecksTheRecordType) {
  struct Case {
    int setType, recordType;
    HRESULT expected;
  };
  // Types must be equal. An unset set is no wildcard: -1 takes a record of type -1 but refuses one
  // of type 1.
  const Case cases[] = {
      {-1, 1, E_FAIL}, {1, 1, S_OK}, {-1, -1, S_OK}, {2, 1, E_FAIL}, {1, -1, E_FAIL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.setType << "/" << c.recordType);
    auto set = NewSet(c.setType);
    auto record = NewRecord(c.recordType);
    DebugCapture capture;
    EXPECT_EQ(set->AppendRecord(record.get(), 0), c.expected);
    EXPECT_EQ(CountOf(set.get()), c.expected == S_OK ? 1 : 0);
    if (c.expected == S_OK) {
      EXPECT_TRUE(capture.lines.empty());
    } else {
      // Must be an ASSERT, since the next line reads the first element.
      ASSERT_EQ(capture.lines.size(), 1u);
      EXPECT_EQ(capture.lines[0], u"Warning: CKestruneRecordSet::AppendRecord record type mismatch.");
    }
  }
}

TEST(RecordSet, CopyIsIndependentAndReferenceIsShared) {
  auto set = NewSet(RECORD_TYPE_ITEM);
  auto copied = Titled(u"copied");
  auto shared = Titled(u"shared");
  // The second argument decides: 1 stores a copy, 0 stores the caller's record itself.
  ASSERT_EQ(set->AppendRecord(copied.get(), 1), S_OK);
  ASSERT_EQ(set->AppendRecord(shared.get(), 0), S_OK);
  copied->SetString(KFIELD_TITLE, u"changed");
  shared->SetString(KFIELD_TITLE, u"changed");
  EXPECT_EQ(TitleAt(set.get(), 0), u"copied");
  EXPECT_EQ(TitleAt(set.get(), 1), u"changed");

  // The set holds its own reference: the record outlives the caller's.
  IKestruneRecord* raw = shared.release();
  // Release returns the references that remain. The 1 is the set's own, which also shows that the
  // TitleAt call above took none.
  EXPECT_EQ(raw->Release(), 1u);
  EXPECT_EQ(TitleAt(set.get(), 1), u"changed");
}

TEST(RecordSet, GetAndRemoveCheckBounds) {
  auto set = NewSet(RECORD_TYPE_ITEM);
  // Each temporary gives up its reference at the end of the statement, so from then on the set
  // alone keeps the record alive.
  for (const char16_t* title : {u"a", u"b", u"c"}) set->AppendRecord(Titled(title).get(), 0);
  // A non-null marker made from the variable's own address. It is only compared, never
  // dereferenced, and shows that a failed GetRecord leaves the output alone.
  IKestruneRecord* sentinel = reinterpret_cast<IKestruneRecord*>(&sentinel);
  for (const int index : {-1, 3}) {
    IKestruneRecord* record = sentinel;
    EXPECT_EQ(set->GetRecord(index, &record), E_FAIL);
    EXPECT_EQ(record, sentinel);
    EXPECT_EQ(set->RemoveRecord(index), E_FAIL);
  }
  EXPECT_EQ(CountOf(set.get()), 3);
  // Later records move down: b goes from 1 to 0 and c from 2 to 1, so the removal at 1 below takes
  // c.
  ASSERT_EQ(set->RemoveRecord(0), S_OK);
  EXPECT_EQ(CountOf(set.get()), 2);
  EXPECT_EQ(TitleAt(set.get(), 0), u"b");
  EXPECT_EQ(TitleAt(set.get(), 1), u"c");
  ASSERT_EQ(set->RemoveRecord(1), S_OK);
  EXPECT_EQ(TitleAt(set.get(), 0), u"b");
  EXPECT_EQ(TitleAt(set.get(), 1), u"<none>");
}

TEST(RecordSet, ClearResetsTypeAndRecords) {
  auto set = NewSet(RECORD_TYPE_ITEM);
  set->AppendRecord(Titled(u"a").get(), 0);
  ASSERT_EQ(set->Clear(), S_OK);
  int type = 0;
  set->GetType(&type);
  EXPECT_EQ(type, -1);
  EXPECT_EQ(CountOf(set.get()), 0);
}

TEST(RecordSet, CopyFromTakesTypeAndCopiesOfTheRecords) {
  auto source = NewSet(RECORD_TYPE_ITEM);
  auto first = Titled(u"first");
  source->AppendRecord(first.get(), 0);
  source->AppendRecord(Titled(u"second").get(), 0);
  // The target starts with another type and a record of its own, so CopyFrom has to replace both
  // rather than append.
  auto target = NewSet(RECORD_TYPE_CATEGORY);
  target->AppendRecord(NewRecord(RECORD_TYPE_CATEGORY).get(), 0);
  ASSERT_EQ(target->CopyFrom(source.get()), S_OK);
  int type = 0;
  target->GetType(&type);
  EXPECT_EQ(type, 1);
  EXPECT_EQ(CountOf(target.get()), 2);
  first->SetString(KFIELD_TITLE, u"changed");
  EXPECT_EQ(TitleAt(target.get(), 0), u"first");
  EXPECT_EQ(TitleAt(target.get(), 1), u"second");

  // Copying an empty set still takes over its type, here 2, and drops the records held before.
  auto empty = NewSet(RECORD_TYPE_CATEGORY);
  target->CopyFrom(empty.get());
  target->GetType(&type);
  EXPECT_EQ(type, 2);
  EXPECT_EQ(CountOf(target.get()), 0);

  // Copying a set onto itself must keep its records; clearing the target before reading the source
  // would leave 0 instead of 2.
  ASSERT_EQ(source->CopyFrom(source.get()), S_OK);
  EXPECT_EQ(CountOf(source.get()), 2);
}

// Appends on two threads while a third counts; the set ends with every record.
TEST(RecordSet, ConcurrentAppendsAndCountsLoseNothing) {
  auto set = NewSet(RECORD_TYPE_ITEM);
  constexpr int kPerThread = 2000;
  auto appender = [&] {
    // Each thread appends copies of its own single record, so the set is the only object the
    // threads share.
    auto record = NewRecord(RECORD_TYPE_ITEM);
    for (int i = 0; i < kPerThread; ++i) ASSERT_EQ(set->AppendRecord(record.get(), 1), S_OK);
  };
  std::thread a(appender), b(appender);
  int last = 0;
  for (int i = 0; i < kPerThread; ++i) {
    const int count = CountOf(set.get());
    // Nothing removes records here, so a count lower than the one before would mean a torn or lost
    // update.
    EXPECT_GE(count, last);
    last = count;
  }
  a.join();
  b.join();
  EXPECT_EQ(CountOf(set.get()), 2 * kPerThread);
}

}  // namespace
