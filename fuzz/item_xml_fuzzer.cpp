// The web-store item XML parser: responses as the download queue stored them.
#include "IKestruneParser.h"
#include "fuzz_support.h"

namespace {
IKestruneParser* parser = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  parser = fuzz::Create<IKestruneParser>(u"KestruneDL", u"IKestruneParser");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::u16string path = fuzz::WriteInputFile(data, size).u16string();
  parser->ParseItemXmlFile(path.c_str(), u"");
  return 0;
}
