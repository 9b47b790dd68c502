#pragma once
// The borrowers as the lending pane and the contacts manager read them: every
// contact with its texts and person sort key, ordered number-aware, and the
// contacts manager's loader that reads them on its own thread.
#include <QString>

#include <array>
#include <cstdint>
#include <vector>

#include "KestruneFields.h"
#include "StdThread.h"
#include "platform/ui/messages.h"

class IKestruneDataLayer;
class IStringCollation;

namespace kestruneui::panes {

// The texts of a contact: column c holds field KFIELD_CONTACT_NAME + c
// (name, serial number, e-mail, messenger, phone, mobile, address, memo).
constexpr int kContactColumns = 8;
constexpr FieldId ContactField(int column) { return KFIELD_CONTACT_NAME + static_cast<FieldId>(column); }

struct ContactRow {
  std::int64_t id = 0;
  QString sortKey;
  std::array<QString, kContactColumns> texts;  // empty where the record lacks the field
  const QString& Name() const { return texts[0]; }
};

// The person sort name of a borrower, or the name itself.
QString PersonSortKey(IStringCollation* collation, const QString& name);

// Reads every contact with a name and an id, ordered by person sort name
// with the number-aware comparison. Empty when no worker can be had.
std::vector<ContactRow> LoadContacts(IKestruneDataLayer* layer);

// The contacts manager's completion: posted as WM_TIMER with this id.
constexpr UINT_PTR TIMERID_CONTACTS_LOADED = 2008;

class CContactDataThread : public CStdThreadImpl<CContactDataThread> {
public:
  explicit CContactDataThread(IKestruneDataLayer* layer) : m_layer(layer) {}
  ~CContactDataThread() override { Stop(); }

  int Run();

  HWND m_target = nullptr;  // set before Start; posting to a window that is gone does nothing
  std::vector<ContactRow> m_rows;  // read by the target after the completion only

private:
  IKestruneDataLayer* m_layer;
};

}  // namespace kestruneui::panes
