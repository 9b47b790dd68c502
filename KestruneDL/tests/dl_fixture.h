/*
 * Lets tests create component objects by interface name and compare record contents as plain
 * values. Create puts its object into a RootPtr, and NewRecord builds on it. The readers copy
 * strings and blobs out of a record, so their results stay valid when the record changes later.
 * DebugCapture registers its own address as the debugger sink for as long as it lives.
 */
#pragma once
// Shared helpers of the record-model tests: owning pointers over component
// objects and a capture of the debugger output.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QuorPtr.h"
#include "IKestruneRecord.h"
#include "IKestruneRecordSet.h"
#include "platform/diag.h"

namespace dltest {

using quor::RootPtr;

template <class T>
RootPtr<T> Create(const char16_t* interfaceName) {
  T* object = nullptr;
  EXPECT_EQ(QuorCreate(u"KestruneDL", interfaceName, &object), S_OK);
  return RootPtr<T>(object);
}

inline RootPtr<IKestruneRecord> NewRecord(int type = RECORD_TYPE_NONE) {
  auto record = Create<IKestruneRecord>(u"IKestruneRecord");
  if (type != RECORD_TYPE_NONE) record->SetType(type);
  return record;
}

inline std::u16string StringOf(IKestruneRecord* record, FieldId id) {
  const char16_t* text = nullptr;
  // The marker keeps a field that can't be read apart from one that holds an empty string.
  return SUCCEEDED(record->GetString(id, &text)) ? std::u16string(text) : std::u16string(u"<absent>");
}

inline std::vector<BYTE> BlobOf(IKestruneRecord* record, FieldId id) {
  const void* bytes = nullptr;
  int size = 0;
  // A missing blob and a blob of size 0 both give an empty vector; HasBlob tells them apart.
  if (FAILED(record->GetBlob(id, &bytes, &size))) return {};
  const auto* begin = static_cast<const BYTE*>(bytes);
  return std::vector<BYTE>(begin, begin + size);
}

inline bool HasBlob(IKestruneRecord* record, FieldId id) {
  const void* bytes = nullptr;
  int size = 0;
  return SUCCEEDED(record->GetBlob(id, &bytes, &size));
}

// Collects the debugger output lines while it lives.
class DebugCapture {
public:
  DebugCapture() { QuorSetDebugSink(&Collect, this); }
  ~DebugCapture() { QuorSetDebugSink(nullptr, nullptr); }
  // The sink holds this object's address, so a copy would not receive lines, yet its destructor
  // would clear the sink.
  DebugCapture(const DebugCapture&) = delete;
  DebugCapture& operator=(const DebugCapture&) = delete;
  std::vector<std::u16string> lines;

private:
  static void Collect(void* context, const char16_t* line) {
    static_cast<DebugCapture*>(context)->lines.emplace_back(line);
  }
};

}  // namespace dltest
