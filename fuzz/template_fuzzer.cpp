// The template language: a theme's HTML template filled with two items in
// the mode the first byte picks.
#include "IKestruneRecord.h"
#include "KestruneFields.h"
#include "KestruneRecordType.h"
#include "KestruneSP/TemplateHtml.h"
#include "fuzz_support.h"

namespace {
// Filled once at start and shared by every run, so a run must leave them unchanged.
IKestruneRecord* items[2] = {};

IKestruneRecord* NewItem(std::int64_t id, const char16_t* title, const char16_t* actors) {
  IKestruneRecord* record = fuzz::Create<IKestruneRecord>(u"KestruneDL", u"IKestruneRecord");
  record->SetType(RECORD_TYPE_ITEM);
  record->SetInt64(KFIELD_ID, id);
  record->SetString(KFIELD_TITLE, title);
  record->SetString(KFIELD_ACTORS, actors);
  record->SetInt(KFIELD_RATING, 35);
  return record;
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  QuorLoadResource(u"KestruneRes");
  // The titles carry HTML and script metacharacters; Bea stands in both CR LF separated actor
  // lists.
  items[0] = NewItem(1, u"Tom & \"Jerry\" <b>", u"Ann\r\nBea");
  items[1] = NewItem(2, u"</script>'\\", u"Bea\r\nCid");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Without this check, size - 1 would wrap around on an empty input.
  if (size == 0) return 0;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  kestrunesp::CTemplateHtml engine;
  // The remainder keeps the mode within 0 to 2: byte 7 gives mode 1.
  engine.SetMode(static_cast<kestrunesp::RenderMode>(data[0] % 3));
  // Only a pointer is passed, so a NUL byte in the input ends the template there.
  engine.LoadTemplate(text.c_str());
  engine.Begin();
  for (IKestruneRecord* item : items) engine.AppendRecord(item);
  engine.Render();
  char* result = nullptr;
  engine.GetResult(&result);
  return 0;
}
