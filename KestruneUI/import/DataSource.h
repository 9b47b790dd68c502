#pragma once
// Data-source definitions: XML files in the program's "DataSource" folder
// that describe, stage by stage, which page of a web site to fetch and which
// regular expressions cut item fields out of it.
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "IKestruneRecord.h"

namespace kestruneui {

struct DataSourceStage {
  std::u16string name;
  std::u16string url;
  std::u16string preParse;  // empty when none
  std::vector<std::u16string> patterns;
  std::vector<std::vector<std::int32_t>> fieldIds;  // one list per pattern
};

struct CDataSource {
  std::u16string name;
  std::u16string version;
  std::u16string copyright;
  std::u16string encoding;
  std::map<std::u16string, DataSourceStage> stages;

  const DataSourceStage* Stage(std::u16string_view stageName) const;
  // 65001 for "UTF-8", else the ANSI code page 0.
  unsigned CodePage() const;
};

// One definition file; a file that does not parse gives an entry without
// name and stages. False when the file cannot be read at all or is empty.
bool LoadDataSourceFile(const std::filesystem::path& file, CDataSource* out);

// Every "*.xml" of the folder, sorted by name without regard to case.
std::vector<CDataSource> LoadDataSourceFolder(const std::filesystem::path& folder);

// The field ids of a mapping text: hexadecimal pieces separated by ";".
std::vector<std::int32_t> ParseFieldMapping(std::u16string_view mapping);

// Replaces every "[x<id in lower-case hex>]" of the field by the value.
void ReplaceFieldPlaceholder(const char16_t* value, FieldId id, std::u16string* text);
// The placeholders of the seven code, picture and detail-page fields.
void ApplyRecordPlaceholders(IKestruneRecord* record, std::u16string* text);

}  // namespace kestruneui
