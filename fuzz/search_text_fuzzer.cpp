// The search-text parser: any text the user types into the search box.
#include "IKestruneParser.h"
#include "IKestruneSQL.h"
#include "QuorPublished.h"
#include "fuzz_support.h"
#include "platform/taskmem.h"
#include "platform/variant.h"

namespace {
IKestruneParser* parser = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  parser = fuzz::Create<IKestruneParser>(u"KestruneDL", u"IKestruneParser");
  // The parser builds its WHERE text through the published filter builder.
  quor::Publish<IKestruneSQL>(fuzz::Create<IKestruneSQL>(u"KestruneDL", u"IKestruneSQL"));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::u16string text = plat::Utf8ToUtf16({reinterpret_cast<const char*>(data), size});
  int queryId = 0;
  char* where = nullptr;
  SAFEARRAY* values = nullptr;
  parser->ParseSearchText(text.c_str(), &queryId, &where, &values);
  CoTaskMemFree(where);
  if (values) SafeArrayDestroy(values);
  return 0;
}
