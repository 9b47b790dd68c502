// Resource compiler: turns the resource folder (and the folders of resources
// made at build time) into a C++ table that the resource library exports
// through KestruneResourceTable().
//
//   strings.txt       string table: `ID [NAME] "text"`; a line that starts
//                     with a quoted text continues the entry above; NAME is
//                     the id's name in the code (the build writes the header
//                     of named ids from it)
//   menus/NAME.menu   RT_MENU, kept in its source form
//   accelerators/NAME.acc  RT_ACCELERATOR, kept in its source form
//   bitmaps/NAME.bmp  RT_BITMAP, the file without its 14-byte file header
//   dialogs/NAME.*    RT_DIALOG, kept as written
//   html/FILE         RT_HTML under the file's name
//   rcdata/FILE       RT_RCDATA under the file's name
//   OTHER/FILE        type OTHER (digits: that numeric type) under the file's name
// A NAME or FILE made only of digits is a numeric id; other names are
// stored upper-case, as the classic resource tools store them.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "platform/resource_table.h"
#include "platform/text.h"

namespace fs = std::filesystem;

namespace {

struct Key {
  std::string name;  // empty for a numeric id
  std::uint16_t id = 0;
  friend bool operator<(const Key& a, const Key& b) { return std::tie(a.name, a.id) < std::tie(b.name, b.id); }
};

struct Resource {
  Key type;
  Key name;
  std::string data;
};

[[noreturn]] void Fail(const std::string& message) {
  std::cerr << "rescompile: " << message << "\n";
  std::exit(1);
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) Fail("cannot read " + path.string());
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

Key KeyOf(const std::string& text) {
  Key key;
  if (!text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    if (!plat::ParseSourceId(text, &key.id)) Fail("id out of range: " + text);
    return key;
  }
  for (char c : text) {
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E || c == '"' || c == '\\')
      Fail("resource names are printable ASCII: " + text);
    key.name += static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
  }
  return key;
}

// Numeric-type ids of the folders with a fixed meaning.
const std::map<std::string, std::uint16_t> kTypeFolders{
    {"bitmaps", 2}, {"menus", 4}, {"dialogs", 5}, {"accelerators", 9}, {"rcdata", 10}, {"html", 23}};
constexpr std::size_t kBitmapFileHeaderSize = 14;

// Strings are grouped in blocks of 16: each a 16-bit length and its UTF-16
// code units; string n goes to block n / 16 + 1.
void AddStringBlocks(const fs::path& file, std::vector<Resource>* out) {
  std::map<std::uint16_t, std::u16string> strings;
  std::istringstream in(ReadFile(file));
  std::string line;
  std::vector<plat::SourceToken> tokens;
  std::u16string* last = nullptr;
  for (int number = 1; std::getline(in, line); ++number) {
    const std::string where = file.string() + ":" + std::to_string(number);
    if (!line.empty() && line[0] == '#') continue;
    if (!plat::TokenizeSourceLine(line, &tokens)) Fail(where + ": unterminated text");
    if (tokens.empty()) continue;
    std::size_t first = 0;
    if (!tokens[0].quoted) {
      std::uint16_t id = 0;
      if (!plat::ParseSourceId(tokens[0].text, &id)) Fail(where + ": bad string id");
      if (strings.count(id)) Fail(where + ": string " + std::to_string(id) + " given twice");
      last = &strings[id];
      first = tokens.size() > 1 && !tokens[1].quoted ? 2 : 1;  // the id's name is for the code only
    } else if (!last) {
      Fail(where + ": continuation without a string id");
    }
    for (std::size_t i = first; i < tokens.size(); ++i) {
      if (!tokens[i].quoted) Fail(where + ": texts are quoted");
      *last += plat::Utf8ToUtf16(tokens[i].text);
    }
  }
  std::set<std::uint16_t> blocks;
  for (const auto& [id, text] : strings) {
    if (text.size() > 0xFFFF) Fail("string " + std::to_string(id) + " is too long");
    blocks.insert(static_cast<std::uint16_t>(id / 16 + 1));
  }
  for (std::uint16_t blockId : blocks) {
    std::u16string packed;
    for (unsigned i = 0; i < 16; ++i) {
      const auto it = strings.find(static_cast<std::uint16_t>((blockId - 1) * 16 + i));
      const std::u16string text = it == strings.end() ? std::u16string() : it->second;
      packed += static_cast<char16_t>(text.size());
      packed += text;
    }
    Resource r{{{}, 6}, {{}, blockId}, {}};
    for (char16_t c : packed) {
      r.data += static_cast<char>(c & 0xFF);
      r.data += static_cast<char>(c >> 8);
    }
    out->push_back(std::move(r));
  }
}

void AddFolder(const fs::path& folder, std::vector<Resource>* out) {
  const std::string folderName = folder.filename().string();
  const auto fixed = kTypeFolders.find(folderName);
  const Key type = fixed != kTypeFolders.end() ? Key{{}, fixed->second} : KeyOf(folderName);
  const bool compiled = fixed != kTypeFolders.end() && fixed->first != "html" && fixed->first != "rcdata";
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.is_regular_file()) files.push_back(entry.path());
  }
  for (const fs::path& file : files) {
    Resource r{type, KeyOf(compiled ? file.stem().string() : file.filename().string()), ReadFile(file)};
    if (folderName == "bitmaps") {
      if (r.data.size() <= kBitmapFileHeaderSize || r.data.compare(0, 2, "BM") != 0) Fail("not a bitmap: " + file.string());
      r.data.erase(0, kBitmapFileHeaderSize);
    }
    if (r.data.empty()) Fail("empty resource: " + file.string());
    out->push_back(std::move(r));
  }
}

std::string Literal(const Key& key) { return key.name.empty() ? "nullptr" : "u\"" + key.name + "\""; }

void Write(const fs::path& path, std::vector<Resource> resources) {
  std::sort(resources.begin(), resources.end(), [](const Resource& a, const Resource& b) {
    return std::tie(a.type, a.name) < std::tie(b.type, b.name);
  });
  for (std::size_t i = 1; i < resources.size(); ++i) {
    if (!(std::tie(resources[i - 1].type, resources[i - 1].name) < std::tie(resources[i].type, resources[i].name)))
      Fail("resource given twice: " + resources[i].name.name + std::to_string(resources[i].name.id));
  }
  std::ostringstream s;
  s << "// Generated by rescompile from the resource folder; do not edit.\n"
       "#include \"platform/export.h\"\n#include \"platform/resource_table.h\"\n\nnamespace {\n";
  for (std::size_t i = 0; i < resources.size(); ++i) {
    s << "alignas(4) const unsigned char kData" << i << "[] = {";
    const std::string& data = resources[i].data;
    for (std::size_t j = 0; j < data.size(); ++j) {
      s << (j % 24 == 0 ? "\n  " : "") << static_cast<unsigned>(static_cast<unsigned char>(data[j])) << ",";
    }
    s << "\n};\n";
  }
  s << "const KResourceRecord kRecords[] = {\n";
  for (std::size_t i = 0; i < resources.size(); ++i) {
    const Resource& r = resources[i];
    s << "  {" << Literal(r.type) << ", " << r.type.id << ", " << Literal(r.name) << ", " << r.name.id << ", kData"
      << i << ", sizeof kData" << i << "},\n";
  }
  s << "};\nconst KResourceTable kTable{kRecords, sizeof kRecords / sizeof kRecords[0]};\n}  // namespace\n\n"
       "extern \"C\" QUOR_EXPORT const KResourceTable* KestruneResourceTable() { return &kTable; }\n";
  std::ofstream out(path, std::ios::binary);
  out << s.str();
  if (!out) Fail("cannot write " + path.string());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) Fail("usage: rescompile RESOURCE-FOLDER OUTPUT.cpp [MADE-FOLDER...]");
  std::vector<Resource> resources;
  // Further folders hold resources made at build time, laid out as the
  // resource folder; a resource in two folders is refused.
  std::vector<fs::path> roots{argv[1]};
  for (int i = 3; i < argc; ++i) roots.emplace_back(argv[i]);
  for (const fs::path& root : roots) {
    std::vector<fs::path> folders;
    for (const auto& entry : fs::directory_iterator(root)) {
      if (entry.is_directory()) folders.push_back(entry.path());
    }
    for (const fs::path& folder : folders) AddFolder(folder, &resources);
  }
  if (fs::exists(roots[0] / "strings.txt")) AddStringBlocks(roots[0] / "strings.txt", &resources);
  Write(argv[2], std::move(resources));
  return 0;
}
