#pragma once
// Shared helpers of the theme-service tests: records of the record model
// and the options the engines read (see sp_environment.cpp).
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "IKestruneRecord.h"
#include "QuorPtr.h"
#include "platform/diag.h"
#include "platform/taskmem.h"
#include "platform/text.h"

namespace sptest {

// The DetailMode option of the options store, writable.
int& DetailModeOption();

using quor::RootPtr;

inline RootPtr<IKestruneRecord> NewItem() {
  IKestruneRecord* record = nullptr;
  QuorCreate(u"KestruneDL", u"IKestruneRecord", &record);
  record->SetType(RECORD_TYPE_ITEM);
  return RootPtr<IKestruneRecord>(record);
}

inline RootPtr<IKestruneRecord> NewItem(std::int64_t id, const char16_t* title) {
  auto record = NewItem();
  record->SetInt64(KFIELD_ID, id);
  if (title) record->SetString(KFIELD_TITLE, title);
  return record;
}

inline void SetInts(IKestruneRecord* record, FieldId id, std::initializer_list<std::int32_t> values) {
  std::vector<std::int32_t> list(values);
  record->SetBlob(id, list.data(), static_cast<int>(list.size() * 4));
}

// Takes a CoTaskMemAlloc text.
inline std::string TakeText(char* text) {
  std::string owned = text ? text : "";
  CoTaskMemFree(text);
  return owned;
}

// Collects the debugger output lines while it lives.
class DebugCapture {
public:
  DebugCapture() { QuorSetDebugSink(&Collect, this); }
  ~DebugCapture() { QuorSetDebugSink(nullptr, nullptr); }
  DebugCapture(const DebugCapture&) = delete;
  DebugCapture& operator=(const DebugCapture&) = delete;
  std::string All() const { return m_lines; }

private:
  static void Collect(void* self, const char16_t* line) {
    static_cast<DebugCapture*>(self)->m_lines += plat::Utf16ToUtf8(line);
  }
  std::string m_lines;
};

}  // namespace sptest
