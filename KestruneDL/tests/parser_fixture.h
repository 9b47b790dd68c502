#pragma once
// Helpers of the parser tests: a parser from the component, the search
// builder published as the running program publishes it, and temp files.
#include <filesystem>
#include <fstream>
#include <string>

#include "IKestruneParser.h"
#include "IKestruneSQL.h"
#include "QuorPublished.h"
#include "dl_fixture.h"
#include "platform/testing/temp_folder.h"

namespace parsertest {

using dltest::RootPtr;

inline RootPtr<IKestruneParser> NewParser() { return dltest::Create<IKestruneParser>(u"IKestruneParser"); }

// Publishes the SQLite builder as "IKestruneSQL" for the life of the object.
class PublishedBuilder {
public:
  PublishedBuilder() : builder_(dltest::Create<IKestruneSQL>(u"IKestruneSQL")) {
    quor::Publish<IKestruneSQL>(builder_.get());
  }
  ~PublishedBuilder() { quor::Unpublish<IKestruneSQL>(); }

private:
  RootPtr<IKestruneSQL> builder_;
};

// A temp folder of the test's own for the files the parser is to read.
class TempFiles : public kestrune::testing::TempFolder {
public:
  // Writes the bytes to a file of that name and answers its path.
  std::u16string Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(*this / name, std::ios::binary) << bytes;
    return PathOf(name);
  }
  std::u16string PathOf(const std::string& name) const { return (*this / name).u16string(); }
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
