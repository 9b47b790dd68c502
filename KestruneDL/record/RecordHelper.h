#pragma once
// Operations on items that the record itself does not offer: pictures and
// attachments, change notes and status texts. Holds no state but its clock;
// an item passed in belongs to the caller and must not be used by another
// thread during the call. Lives while references remain.
#include <functional>

#include "IKestruneRecordHelper.h"

namespace kestrunedl {

// Today's local date as an OLE automation date.
using TodayClock = std::function<DATE()>;
DATE LocalToday();

class CKestruneRecordHelper : public IKestruneRecordHelper, public CQuorObjectRoot {
public:
  // Takes the base library's resource library as the component's own.
  explicit CKestruneRecordHelper(TodayClock today = LocalToday);

  HRESULT LoadPictureFromFile(IKestruneRecord* item, const char16_t* filePath) override;
  HRESULT SetAttachmentById(IKestruneRecord* item, int attachmentId, const void* bytes, int size) override;
  HRESULT SetAttachmentByType(IKestruneRecord* item, int attachmentType, const void* bytes, int size) override;
  HRESULT AppendChangeNote(int kind, IKestruneRecord* item) override;
  HRESULT RemoveAttachment(IKestruneRecord* item, int attachmentId) override;
  HRESULT FormatStatusText(int status, const char16_t* customStatus, const char16_t* statusTarget, DATE beginDate,
                           DATE endDate, int detailed, BSTR* text) override;

private:
  TodayClock m_today;
};

}  // namespace kestrunedl
