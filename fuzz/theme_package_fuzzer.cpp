// The theme package reader: a ".ktp" file as it comes with a downloaded theme.
#include "KestruneSP/ThemePackage.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kestrunesp::CThemePackage package;
  package.SetPath(fuzz::WriteInputFile(data, size).u16string());
  package.Load(size % 2 == 1);  // both ways of storing the description
  for (std::size_t i = 0; i < package.SchemeCount(); ++i)
    for (const std::u16string& name : package.Scheme(i).templates) package.Member(name);
  return 0;
}
