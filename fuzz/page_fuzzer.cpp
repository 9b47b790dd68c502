// Page extraction: downloaded pages searched with a data source's
// expressions; the first byte picks the code page, the rest is the page.
#include "IKestruneParser.h"
#include "KestruneFields.h"
#include "fuzz_support.h"

namespace {
IKestruneParser* parser = nullptr;

const char16_t* const kList = u"<ul class=\"results\">(.*?)</ul>";
const char16_t* const kItem =
    u"<a class=\"title\" href=\"[^\"]*\">(.*?)</a> by <span class=\"author\">(.*?)</span> rank ([^ ]*) "
    u"released ([^ ]*) rating (\\d)";
const int kFields[] = {static_cast<int>(KFIELD_TITLE), static_cast<int>(KFIELD_AUTHORS),
                       static_cast<int>(KFIELD_SALESRANK), static_cast<int>(KFIELD_RELEASEDATE),
                       static_cast<int>(KFIELD_RATING)};
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  parser = fuzz::Create<IKestruneParser>(u"KestruneDL", u"IKestruneParser");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const UINT codePage = (data[0] & 1) ? 65001 : 0;
  const std::u16string path = fuzz::WriteInputFile(data + 1, size - 1).u16string();
  parser->ParsePageFile(path.c_str(), codePage, (data[0] & 2) ? kList : u"", kItem, kFields, 5);
  return 0;
}
