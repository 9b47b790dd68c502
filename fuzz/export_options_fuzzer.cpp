// The exporter reading the export options record that another component
// filled: the input is the record's bytes (the rest zero), then an export of
// the selection without a library, which reads every option.
#include <cstring>
#include <memory>

#include "ExportOptions.h"
#include "KestruneExport.h"
#include "fuzz_support.h"

// The field names come from the resource module, as in the program.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  QuorLoadResource(u"KestruneRes");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto options = std::make_unique<EXPORTOPTIONS>();
  std::memset(options.get(), 0, sizeof(EXPORTOPTIONS));
  std::memcpy(options.get(), data, std::min(size, sizeof(EXPORTOPTIONS)));
  auto* exporter = new CQuorObject<kestrunesp::CKestruneExport>();
  exporter->AddRef();
  exporter->SetOptions(options.get());
  exporter->Export(EXPORTSOURCE_SELECTION, nullptr, 0);
  exporter->Release();
  return 0;
}
