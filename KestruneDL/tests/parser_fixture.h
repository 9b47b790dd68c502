#pragma once
// Helpers of the parser tests: a parser from the component, the search
// builder published as the running program publishes it, and temp files.
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "IKestruneParser.h"
#include "IKestruneSQL.h"
#include "dl_fixture.h"

namespace parsertest {

using dltest::Ptr;

inline Ptr<IKestruneParser> NewParser() { return dltest::Create<IKestruneParser>(u"IKestruneParser"); }

// Publishes the SQLite builder as "IKestruneSQL" for the life of the object.
class PublishedBuilder {
public:
  PublishedBuilder() : builder_(dltest::Create<IKestruneSQL>(u"IKestruneSQL")) {
    QuorRegisterReference(u"IKestruneSQL", builder_.get());
  }
  ~PublishedBuilder() { QuorRemoveReference(u"IKestruneSQL"); }

private:
  Ptr<IKestruneSQL> builder_;
};

// A folder of its own under the system's temp folder, removed at the end.
class TempDir {
public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kestrune-parser-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data());
  }
  ~TempDir() { std::filesystem::remove_all(path_); }
  // Writes the bytes to a file of that name and answers its path.
  std::u16string Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(path_ / name, std::ios::binary) << bytes;
    return (path_ / name).u16string();
  }
  std::u16string PathOf(const std::string& name) const { return (path_ / name).u16string(); }

private:
  std::filesystem::path path_;
};

inline std::u16string TestData(const std::string& name) {
  return (std::filesystem::path(KESTRUNE_TESTDATA_DIR) / "parser" / name).u16string();
}

inline int CountOf(IKestruneRecordSet* set) {
  int count = -1;
  set->GetCount(&count);
  return count;
}

inline IKestruneRecord* RecordAt(IKestruneRecordSet* set, int index) {
  IKestruneRecord* record = nullptr;
  set->GetRecord(index, &record);
  return record;
}

}  // namespace parsertest
