#include "DataSource.h"

#include <QString>
#include <algorithm>
#include <charconv>
#include <fstream>
#include <iterator>
#include <pugixml.hpp>

#include "KestruneFields.h"
#include "platform/format.h"
#include "platform/text.h"

namespace kestruneui {
namespace {

std::u16string TextOf(const pugi::xml_node& node) { return plat::Utf8ToUtf16(node.child_value()); }

// The pattern of an element whose first child is a CDATA section.
bool CdataOf(const pugi::xml_node& element, std::u16string* pattern) {
  const pugi::xml_node first = element.first_child();
  if (first.type() != pugi::node_cdata) return false;
  *pattern = plat::Utf8ToUtf16(first.value());
  return true;
}

DataSourceStage ReadStage(const pugi::xml_node& element) {
  DataSourceStage stage;
  stage.name = TextOf(element.child("Type"));
  stage.url = TextOf(element.child("URL"));
  CdataOf(element.child("RegularExpressionPreParse"), &stage.preParse);
  for (int n = 1;; ++n) {
    const std::string number = std::to_string(n);
    const pugi::xml_node pattern = element.child(("RegularExpressionT" + number).c_str());
    const pugi::xml_node mapping = element.child(("ResultMappingT" + number).c_str());
    if (!pattern || !mapping || !pattern.first_child()) break;
    std::u16string text;
    if (!CdataOf(pattern, &text)) continue;
    stage.patterns.push_back(text);
    stage.fieldIds.push_back(ParseFieldMapping(TextOf(mapping)));
  }
  return stage;
}

}  // namespace

const DataSourceStage* CDataSource::Stage(std::u16string_view stageName) const {
  const auto found = stages.find(std::u16string(stageName));
  return found == stages.end() ? nullptr : &found->second;
}

unsigned CDataSource::CodePage() const { return plat::EqualsNoCaseAscii(encoding, u"UTF-8") ? 65001 : 0; }

std::vector<std::int32_t> ParseFieldMapping(std::u16string_view mapping) {
  std::vector<std::int32_t> ids;
  const std::string bytes = plat::Utf16ToCp1252(mapping);
  for (const std::string& piece : plat::Split(bytes, ";", plat::EmptyParts::Drop)) {
    // A "0" in front turns a leading x into a hexadecimal prefix, while a
    // written "0x" becomes "00x" and reads as 0.
    const std::string digits = "0" + piece;
    std::string_view number = digits;
    if (number.size() > 1 && (number[1] == 'x' || number[1] == 'X')) number.remove_prefix(2);
    std::uint32_t id = 0;
    std::from_chars(number.data(), number.data() + number.size(), id, 16);
    ids.push_back(static_cast<std::int32_t>(id));
  }
  return ids;
}

bool LoadDataSourceFile(const std::filesystem::path& file, CDataSource* out) {
  *out = CDataSource();
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.empty() || in.bad()) return false;

  // The file is read as ANSI text; its declaration's encoding is not applied.
  const std::string text = plat::Utf16ToUtf8(plat::Cp1252ToUtf16(bytes));
  pugi::xml_document document;
  if (!document.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8)) return true;
  const pugi::xml_node root = document.child("KestruneDataSource");
  out->name = TextOf(root.child("Name"));
  out->version = TextOf(root.child("Version"));
  out->copyright = TextOf(root.child("Copyright"));
  out->encoding = TextOf(root.child("Encoding"));
  for (const pugi::xml_node& element : root.child("Definition").children("Stage")) {
    DataSourceStage stage = ReadStage(element);
    out->stages[stage.name] = std::move(stage);
  }
  return true;
}

std::vector<CDataSource> LoadDataSourceFolder(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> files;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    const QString extension = QString::fromStdString(entry.path().extension().string());
    if (extension.compare(QStringLiteral(".xml"), Qt::CaseInsensitive) == 0) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());  // a stable start for equal names

  std::vector<CDataSource> sources;
  for (const auto& file : files) {
    CDataSource source;
    if (LoadDataSourceFile(file, &source)) sources.push_back(std::move(source));
  }
  std::stable_sort(sources.begin(), sources.end(), [](const CDataSource& a, const CDataSource& b) {
    return QString::fromStdU16String(a.name).compare(QString::fromStdU16String(b.name), Qt::CaseInsensitive) < 0;
  });
  return sources;
}

void ReplaceFieldPlaceholder(const char16_t* value, FieldId id, std::u16string* text) {
  if (!value) return;
  std::u16string placeholder;
  plat::Format(placeholder, u"[x%x]", id);
  const std::u16string_view replacement(value);
  for (std::size_t at = text->find(placeholder); at != std::u16string::npos;
       at = text->find(placeholder, at + replacement.size()))
    text->replace(at, placeholder.size(), replacement);
}

void ApplyRecordPlaceholders(IKestruneRecord* record, std::u16string* text) {
  for (FieldId id : {KFIELD_EAN, KFIELD_ISBN, KFIELD_UPC, KFIELD_IMAGEURLLARGE, KFIELD_IMAGEURLMEDIUM,
                     KFIELD_IMAGEURLSMALL, KFIELD_DETAILURL}) {
    const char16_t* value = nullptr;
    if (SUCCEEDED(record->GetString(id, &value))) ReplaceFieldPlaceholder(value, id, text);
  }
}

}  // namespace kestruneui
