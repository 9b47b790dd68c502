// A library whose server stops answering: the workers' sessions are cut and
// new ones refused (the database stops taking connections), then allowed
// again. Workers answer with the connection error, never with an empty
// result; the layer says the library is lost until it has connected again;
// a write under way is stored whole or not at all.
#include "pg_support.h"
#include "platform/text.h"

namespace pgtest {
namespace {

class PgConnectionTest : public PgLibraryTest {
protected:
  int State() {
    int state = -1;
    EXPECT_EQ(layer_->GetConnectionState(&state), S_OK);
    return state;
  }

  void AddContact(const char16_t* name, HRESULT expected) {
    IKestruneRecord* contact = NewRecord(RECORD_TYPE_CONTACT);
    contact->SetString(KFIELD_CONTACT_NAME, name);
    EXPECT_EQ(worker->InsertRecords(&contact, 1), expected) << plat::Utf16ToUtf8(name);
    contact->Release();
  }
};

TEST_F(PgConnectionTest, WorkersAnswerTheConnectionErrorUntilTheLibraryIsBack) {
  Db(Conninfo8()).Exec("INSERT INTO KESTRUNE_RECORDS (SUBID, TITLE) VALUES (1, 'Emma');");
  IKestruneRecordSet* kept = nullptr;
  ASSERT_EQ(worker->AcquireRecordSet(&kept, QUERY_CATEGORY_ITEMS, nullptr, IntParameter(1)), S_OK);
  ASSERT_EQ(CountOf(kept), 1);
  EXPECT_EQ(State(), LIBRARY_CONNECTED);

  CutOffLibrary();
  // The first answer finds the session broken; the others know it already.
  IKestruneRecordSet* set = nullptr;
  EXPECT_EQ(worker->AcquireRecordSet(&set, QUERY_CATEGORY_ITEMS, nullptr, IntParameter(1)),
            KESTRUNE_E_CONNECTION_LOST);
  EXPECT_EQ(set, nullptr);
  EXPECT_EQ(State(), LIBRARY_CONNECTION_LOST);
  IKestruneRecord* totals = nullptr;
  EXPECT_EQ(worker->AcquireHelperResult(&totals, QUERY_TOTALS, nullptr, nullptr), KESTRUNE_E_CONNECTION_LOST);
  EXPECT_EQ(totals, nullptr);
  const std::int64_t changed[] = {1};
  EXPECT_EQ(worker->RefreshRecordSet(kept, changed, 1), KESTRUNE_E_CONNECTION_LOST);
  EXPECT_EQ(CountOf(kept), 1);  // the set keeps what it showed
  AddContact(u"Ann", KESTRUNE_E_CONNECTION_LOST);
  EXPECT_EQ(worker->ExecuteRawSQL("DELETE FROM KESTRUNE_RECORDS;"), KESTRUNE_E_CONNECTION_LOST);
  IKestruneDataWorker* another = nullptr;
  EXPECT_EQ(layer_->AcquireDataWorker(&another), KESTRUNE_E_CONNECTION_LOST);
  EXPECT_EQ(another, nullptr);

  RestoreLibrary();
  ASSERT_TRUE(LibraryBack());
  // The same worker works on a new session.
  ASSERT_EQ(worker->AcquireRecordSet(&set, QUERY_CATEGORY_ITEMS, nullptr, IntParameter(1)), S_OK);
  EXPECT_EQ(CountOf(set), 1);
  worker->ReleaseRecordSet(&set);
  EXPECT_EQ(worker->RefreshRecordSet(kept, changed, 1), S_OK);
  worker->ReleaseRecordSet(&kept);
  EXPECT_EQ(Db(Conninfo8()).Scalar("SELECT count(*) FROM KESTRUNE_RECORDS;"), "1");
}

TEST_F(PgConnectionTest, AWriteCutOffInItsTransactionStoresNothing) {
  ASSERT_EQ(worker->BeginManagedTransaction(), S_OK);
  AddContact(u"Ann", S_OK);
  CutOffLibrary();
  AddContact(u"Bea", KESTRUNE_E_CONNECTION_LOST);
  EXPECT_EQ(worker->EndManagedTransaction(), KESTRUNE_E_CONNECTION_LOST);

  RestoreLibrary();
  ASSERT_TRUE(LibraryBack());
  EXPECT_EQ(Db(Conninfo8()).Scalar("SELECT count(*) FROM KESTRUNE_CONTACTS;"), "0");
  AddContact(u"Cid", S_OK);
  EXPECT_EQ(Db(Conninfo8()).Scalar("SELECT count(*) FROM KESTRUNE_CONTACTS;"), "1");
}

}  // namespace
}  // namespace pgtest
