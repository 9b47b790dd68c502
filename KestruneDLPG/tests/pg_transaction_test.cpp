// The end of a managed transaction that the server aborted without the
// worker noticing: COMMIT then answers with the ROLLBACK tag, and only that
// tag tells the caller that nothing was stored.
#include "pg_support.h"

namespace pgtest {
namespace {

using PgTransactionTest = PgLibraryTest;

TEST_F(PgTransactionTest, CommitOfAnAbortedTransactionFailsAndWritesNothing) {
  IKestruneRecord* contact = NewRecord(RECORD_TYPE_CONTACT);
  contact->SetString(KFIELD_CONTACT_NAME, u"Ann");
  ASSERT_EQ(worker->BeginManagedTransaction(), S_OK);
  EXPECT_EQ(worker->InsertRecords(&contact, 1), S_OK);
  // Raw SQL keeps no record of its failure; the server has aborted the transaction.
  EXPECT_EQ(worker->ExecuteRawSQL("SELECT no_such_column FROM KESTRUNE_CONTACTS;"), E_FAIL);
  EXPECT_EQ(worker->EndManagedTransaction(), E_FAIL);
  contact->Release();
  EXPECT_EQ(Db(Conninfo8()).Scalar("SELECT count(*) FROM KESTRUNE_CONTACTS;"), "0");

  // The worker writes again afterwards.
  IKestruneRecord* later = NewRecord(RECORD_TYPE_CONTACT);
  later->SetString(KFIELD_CONTACT_NAME, u"Bea");
  EXPECT_EQ(worker->InsertRecords(&later, 1), S_OK);
  later->Release();
  EXPECT_EQ(Db(Conninfo8()).Scalar("SELECT count(*) FROM KESTRUNE_CONTACTS;"), "1");
}

}  // namespace
}  // namespace pgtest
