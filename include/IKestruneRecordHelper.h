#pragma once
// Operations on item records: keeping the attachment lists consistent,
// dated change notes and the status text. The operations answer S_OK and
// leave the item unchanged where they cannot do their work; RemoveAttachment
// answers E_FAIL when it would have to drop an attachment it keeps.
#include "IKestruneRecord.h"
#include "platform/bstr.h"
#include "platform/variant.h"

// Kinds of change note.
constexpr int CHANGENOTE_STATUS = 0;
constexpr int CHANGENOTE_LOCATION = 1;

class IKestruneRecordHelper : public IRoot {
public:
  // Makes the file the item's only attachment (id 0, a picture).
  virtual HRESULT LoadPictureFromFile(IKestruneRecord* item, const char16_t* filePath) = 0;
  // Replaces the content of the attachment with that id.
  virtual HRESULT SetAttachmentById(IKestruneRecord* item, int attachmentId, const void* bytes, int size) = 0;
  // Replaces the content of the first attachment of that type, or appends one.
  virtual HRESULT SetAttachmentByType(IKestruneRecord* item, int attachmentType, const void* bytes, int size) = 0;
  // Appends a dated line to KFIELD_NOTES (kind 0 status, 1 location).
  virtual HRESULT AppendChangeNote(int kind, IKestruneRecord* item) = 0;
  // Rebuilds the item without the attachment with that id; E_FAIL (item
  // unchanged) when a kept attachment has no content in the record.
  virtual HRESULT RemoveAttachment(IKestruneRecord* item, int attachmentId) = 0;
  // The display text of a status; *text is null when the text is empty,
  // else the caller frees it with SysFreeString.
  virtual HRESULT FormatStatusText(int status, const char16_t* customStatus, const char16_t* statusTarget,
                                   DATE beginDate, DATE endDate, int detailed, BSTR* text) = 0;

protected:
  ~IKestruneRecordHelper() = default;
};
