// The pseudo-URLs of the data service: the path and query after
// "kestrune://dataserver/", as the web views request them.
#include "DSRequest.h"
#include "IKestruneSQL.h"
#include "KestrunePseudoUrl.h"
#include "fuzz_support.h"

namespace {
kestruneds::DsServices services;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  services.sql = fuzz::Create<IKestruneSQL>(u"KestruneDL", u"IKestruneSQL");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view url(reinterpret_cast<const char*>(data), size);
  kestruneds::CDSRequest request(services);
  request.Parse("GET /" DATA_SERVER_HOST "/" + std::string(url) + "\n\n");
  kestruneds::ParseBracketList(url, "id");
  return 0;
}
