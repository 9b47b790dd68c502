/*
 * Carries out edits on an item through its record interface. The picture and attachment methods
 * pass straight on to shared functions, while AppendChangeNote reads the changed field, builds one
 * dated line and writes it back into the item's notes. Status wording comes from StatusText for
 * both the notes and FormatStatusText, so the two agree.
 */
#include "RecordHelper.h"

#include <string>

#include "AttachmentEdits.h"
#include "IKestruneDataLayerInfo.h"
#include "KestruneRes/ResourceIds.h"
#include "ModuleResource.h"
#include "OwnObjects.h"
#include "StatusText.h"
#include "TextParts.h"
#include "platform/oledate.h"

namespace kestrunedl {
namespace {

// The value and the field name a change note reports; false when there is none.
bool ChangeNoteParts(int kind, IKestruneRecord* item, std::u16string* value, FieldId* field) {
  if (kind == CHANGENOTE_STATUS) {
    // A failed read leaves these defaults in place. Status -1 without a custom status gives an
    // empty text, and so no note.
    std::int32_t status = -1;
    const char16_t* customStatus = nullptr;
    const char16_t* statusTarget = nullptr;
    double beginDate = 0, endDate = 0;
    item->GetInt(KFIELD_STATUS, &status);
    item->GetString(KFIELD_CUSTOMSTATUS, &customStatus);
    item->GetString(KFIELD_STATUSTARGET, &statusTarget);
    item->GetDouble(KFIELD_STATUSBEGINDATE, &beginDate);
    item->GetDouble(KFIELD_STATUSENDDATE, &endDate);
    *value = StatusText(status, customStatus, statusTarget, beginDate, endDate, true);
    *field = KFIELD_STATUS;
    return !value->empty();
  }
  if (kind == CHANGENOTE_LOCATION) {
    const char16_t* location = nullptr;
    item->GetString(KFIELD_LOCATION, &location);
    *value = location ? location : u"";
    *field = KFIELD_LOCATION;
    // An empty location still makes a note, so clearing the location is recorded too; an empty
    // status is not.
    return true;
  }
  return false;
}

}  // namespace

DATE LocalToday() {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  // In an OLE date the fraction is the time of day: 18:00 would add 0.75. Clearing the time gives
  // a whole number for the day.
  now.wHour = now.wMinute = now.wSecond = now.wMilliseconds = 0;
  DATE today = 0;
  SystemTimeToVariantTime(&now, &today);
  return today;
}

CKestruneRecordHelper::CKestruneRecordHelper(TodayClock today) : m_today(std::move(today)) { AdoptResourceHandle(); }

// S_OK here does not tell whether a picture was loaded. The two attachment setters below answer
// the same way; only RemoveAttachment reports failure.
HRESULT CKestruneRecordHelper::LoadPictureFromFile(IKestruneRecord* item, const char16_t* filePath) {
  LoadPictureAttachment(item, filePath);
  return S_OK;
}

HRESULT CKestruneRecordHelper::SetAttachmentById(IKestruneRecord* item, int attachmentId, const void* bytes,
                                                 int size) {
  SetAttachmentContentById(item, attachmentId, bytes, size);
  return S_OK;
}

HRESULT CKestruneRecordHelper::SetAttachmentByType(IKestruneRecord* item, int attachmentType, const void* bytes,
                                                   int size) {
  SetAttachmentContentByType(item, attachmentType, bytes, size);
  return S_OK;
}

HRESULT CKestruneRecordHelper::RemoveAttachment(IKestruneRecord* item, int attachmentId) {
  return RemoveAttachmentById(item, attachmentId) ? S_OK : E_FAIL;
}

// A note is optional: with no item, nothing to report, or a missing field name or format, the
// notes stay unchanged and the answer is still S_OK.
HRESULT CKestruneRecordHelper::AppendChangeNote(int kind, IKestruneRecord* item) {
  if (!item) return S_OK;
  std::u16string value;
  FieldId field = 0;
  if (!ChangeNoteParts(kind, item, &value, &field)) return S_OK;
  const quor::RootPtr<IKestruneDataLayerInfo> catalogue = CreateOwn<IKestruneDataLayerInfo>(u"IKestruneDataLayerInfo");
  const char16_t* name = nullptr;
  if (!catalogue || FAILED(catalogue->GetFieldName(field, 0, &name))) return S_OK;

  const quor::RootPtr<IStringUtil> util = CreateStringUtil();
  const std::u16string line =
      FormatOrEmpty(LoadModuleString(IDS_CHANGE_NOTE), ShortDate(util.get(), m_today()), name, value);
  if (line.empty()) return S_OK;
  const char16_t* notes = nullptr;
  std::u16string text = SUCCEEDED(item->GetString(KFIELD_NOTES, &notes)) ? notes : u"";
  // The new line must start on its own: notes "abc" become "abc", a line break and the note, while
  // notes already ending in a line feed get no second break.
  if (!text.empty() && text.back() != u'\n') text += u"\r\n";
  item->SetString(KFIELD_NOTES, (text + line).c_str());
  return S_OK;
}

HRESULT CKestruneRecordHelper::FormatStatusText(int status, const char16_t* customStatus,
                                                const char16_t* statusTarget, DATE beginDate, DATE endDate,
                                                int detailed, BSTR* text) {
  if (!text) return E_FAIL;
  // An empty status is a success with a null string, so callers must expect null. Otherwise the
  // caller owns the allocated string.
  const std::u16string result = StatusText(status, customStatus, statusTarget, beginDate, endDate, detailed != 0);
  *text = result.empty() ? nullptr : plat::AllocBstr(result);
  return S_OK;
}

}  // namespace kestrunedl
