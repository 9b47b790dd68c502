/*
 * Reads and writes the library's account rows and splits the stored login into user and password.
 * ReadUserList merges the user rows into two parallel vectors and records how many rows it found.
 * WriteUserList uses that count to choose between updating one row and rebuilding it inside a
 * transaction, so a list to be stored should come from a read and keep its row count. Both paths
 * put the text in place through WriteProperty.
 */
#include "Accounts.h"

#include <algorithm>

#include "IKestruneRecord.h"
#include "IKestruneRecordSet.h"
#include "KestruneFields.h"
#include "KestrunePassword.h"
#include "KestruneQueryIds.h"
#include "KestruneRecordType.h"
#include "KestruneStoreClient.h"
#include "PaneDialog.h"
#include "QuorPtr.h"
#include "QuorPublished.h"
#include "platform/bstr.h"
#include "platform/variant.h"

namespace kestruneui::panes {
namespace {

// The fixed statements that replace every "AdminUsers" row by one empty row.
constexpr const char* kRemoveUserRows = "DELETE FROM KESTRUNE_PROPERTIES WHERE NAME='AdminUsers';";
// The row starts empty and WriteProperty fills it afterwards, so user names and hashes do not
// become part of this SQL text.
constexpr const char* kInsertUserRow = "INSERT INTO KESTRUNE_PROPERTIES (NAME, VALUE) VALUES ('AdminUsers', '');";

}  // namespace

bool WriteProperty(IKestruneDataWorker* worker, const char16_t* name, std::u16string_view value) {
  auto record = quor::CreateObject<IKestruneRecord>(u"KestruneDL", u"IKestruneRecord");
  if (!worker || !record) return false;
  // A string view need not end in a NUL, while SetString is given a plain pointer, so a terminated
  // copy is made first.
  const std::u16string text(value);
  record->SetType(RECORD_TYPE_PROPERTY);
  record->SetString(KFIELD_PROP_NAME, name);
  record->SetString(KFIELD_PROP_VALUE, text.c_str());
  IKestruneRecord* records[] = {record.get()};
  return SUCCEEDED(worker->ModifyRecords(records, 1));
}

UserList ReadUserList(IKestruneDataWorker* worker) {
  UserList list;
  if (!worker) return list;
  const kestrune::RecordSetLease set(worker, QUERY_PROPERTY, nullptr, kestrune::TextParameter(kUserListRow));
  if (!set) return list;
  // Set before the rows are walked: a query that ran and found nothing gives read true with rows
  // 0, while a failed one leaves read false.
  list.read = true;
  list.rows = set.Count();
  for (int row = 0; row < list.rows; ++row) {
    IKestruneRecord* record = set.At(row);
    const char16_t* value = nullptr;
    if (!record || FAILED(record->GetString(KFIELD_PROP_VALUE, &value))) continue;
    std::vector<std::u16string> names, hashes;
    kestrune::ParseUserList(value ? value : u"", names, hashes);
    for (std::size_t i = 0; i < names.size(); ++i) {
      // Names are compared exactly, and a repeated name is dropped with its hash, so index i keeps
      // pairing the two vectors.
      if (std::find(list.names.begin(), list.names.end(), names[i]) != list.names.end()) continue;
      list.names.push_back(names[i]);
      list.hashes.push_back(hashes[i]);
    }
  }
  return list;
}

bool WriteUserList(IKestruneDataWorker* worker, const UserList& list) {
  if (!worker) return false;
  const std::u16string value = kestrune::FormatUserList(list.names, list.hashes);
  if (list.rows == 1) return WriteProperty(worker, kUserListRow, value);
  if (FAILED(worker->BeginManagedTransaction())) return false;
  // The order matters: the update inside WriteProperty needs the row that the insert has just
  // made. An empty list is complete after the insert.
  const bool ok = SUCCEEDED(worker->ExecuteRawSQL(kRemoveUserRows)) &&
                  SUCCEEDED(worker->ExecuteRawSQL(kInsertUserRow)) &&
                  (value.empty() || WriteProperty(worker, kUserListRow, value));
  if (!ok) {
    worker->AbortManagedTransaction();
    return false;
  }
  return SUCCEEDED(worker->EndManagedTransaction());
}

Login CurrentLogin(IKestruneInfo* options) {
  const std::u16string credentials = ReadTextOption(options, InfoBufferOption::LoginCredentials);
  const std::size_t tab = credentials.find(u'\t');
  // Without a TAB the whole text is the user and the password is empty. "ann\tpw" gives "ann" and
  // "pw"; a further TAB stays in the password.
  if (tab == std::u16string::npos) return {credentials, {}};
  return {credentials.substr(0, tab), credentials.substr(tab + 1)};
}

}  // namespace kestruneui::panes
