/*
 * Turns the contact records into rows that own their texts, so they stay usable after the record
 * set and worker are given back. LoadContacts does the work on whichever thread calls it; the
 * thread class runs it in the background, stores the result and only then posts its completion.
 */
#include "ContactData.h"

#include <algorithm>

#include "IStringCollation.h"
#include "KestruneQueryIds.h"
#include "LendingStore.h"
#include "platform/bstr.h"
#include "platform/strcmp.h"
#include "platform/ui/message.h"

namespace kestruneui::panes {
QString PersonSortKey(IStringCollation* collation, const QString& name) {
  const std::u16string text = name.toStdU16String();
  BSTR sortName = nullptr;
  // A missing service, a failed call or a null result all fall back to the plain name, so sorting
  // still has a key.
  if (!collation || FAILED(collation->GetPersonSortName(text.c_str(), &sortName, COLLATE_PERSONNAME)) || !sortName)
    return name;
  QString key = QString::fromUtf16(sortName);
  // The returned BSTR is freed here, after fromUtf16 has copied it.
  SysFreeString(sortName);
  return key;
}

std::vector<ContactRow> LoadContacts(IKestruneDataLayer* layer) {
  std::vector<ContactRow> contacts;
  WorkerLease worker(layer);
  if (!worker) return contacts;
  RecordSetLease set(worker.get(), QUERY_CONTACTS, nullptr, nullptr);
  auto collation = quor::CreateObject<IStringCollation>(u"QuorRTU", u"IStringCollation");
  for (int row = 0; row < set.Count(); ++row) {
    IKestruneRecord* record = set.At(row);
    ContactRow contact;
    std::u16string name;
    if (!ReadString(record, KFIELD_CONTACT_NAME, name) || !ReadInt64(record, KFIELD_CONTACT_ID, contact.id)) continue;
    for (int column = 0; column < kContactColumns; ++column) {
      std::u16string text;
      if (ReadString(record, ContactField(column), text)) contact.texts[column] = QString::fromStdU16String(text);
    }
    // The key is computed once per contact, which spares the sort a service call for each
    // comparison.
    contact.sortKey = PersonSortKey(collation.get(), contact.Name());
    contacts.push_back(std::move(contact));
  }
  // Numbers inside keys compare by value, so "Club 2" comes before "Club 10"; equal keys keep the
  // order of the query.
  std::stable_sort(contacts.begin(), contacts.end(), [](const ContactRow& a, const ContactRow& b) {
    return StrCmpLogicalW(TextView(a.sortKey), TextView(b.sortKey)) < 0;
  });
  return contacts;
}

int CContactDataThread::Run() {
  m_rows = LoadContacts(m_layer);
  if (m_target) PostMessageW(m_target, WM_TIMER, TIMERID_CONTACTS_LOADED, 0);
  return 0;
}

}  // namespace kestruneui::panes
