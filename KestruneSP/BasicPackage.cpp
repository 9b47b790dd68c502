#include "BasicPackage.h"

#include <cstring>
#include <filesystem>
#include <fstream>

#include "BoundedInflate.h"
#include "PackageFormat.h"
#include "XmlRead.h"
#include "platform/text.h"

namespace kestrunesp {

namespace {

std::string_view AsText(const std::vector<std::uint8_t>& bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

bool IsDescriptionName(const std::u16string& name) { return plat::EqualsNoCaseAscii(name, u"main.xml"); }

// The row's id (-1 when missing) and file name (empty when missing).
int RowId(const pugi::xml_node& row) {
  const std::u16string id = AttributeText(row, "id");
  return id.empty() ? -1 : ParseLeadingInt(id);
}

}  // namespace

HRESULT CBasicPackage::Load(bool flag) {
  // Members are matched only against the file table of this reading.
  m_fileTable.reset();
  m_descriptionDoc.reset();
  ReadEntries(flag);
  ReadInfo();
  return ParseDescription();
}

void CBasicPackage::ReadEntries(bool flag) {
  std::ifstream file(std::filesystem::path(plat::Utf16ToUtf8(m_path)), std::ios::binary);
  if (!file) return;
  file.seekg(0, std::ios::end);
  const std::streamoff fileSize = file.tellg();
  file.seekg(0, std::ios::beg);

  PACKAGEHEADER header{};
  if (!file.read(reinterpret_cast<char*>(&header), sizeof header)) return;
  if (header.Magic != kPackageMagic || header.Version != kPackageVersion) return;

  std::size_t budget = kMaxInflatedSize;  // what the rest of the package may inflate to
  for (;;) {
    PACKAGEENTRY entry{};
    if (!file.read(reinterpret_cast<char*>(&entry), sizeof entry)) break;
    if (entry.InUse < 1 || entry.StoredSize < 1) continue;
    // A stored size larger than the rest of the file reads only what is there.
    const std::streamoff left = fileSize - file.tellg();
    const auto wanted = static_cast<std::size_t>(std::min<std::streamoff>(entry.StoredSize, left));
    std::vector<std::uint8_t> stored(wanted);
    file.read(reinterpret_cast<char*>(stored.data()), static_cast<std::streamsize>(wanted));
    if (file.gcount() <= 0) break;
    stored.resize(static_cast<std::size_t>(file.gcount()));
    bool overBudget = false;
    std::vector<std::uint8_t> inflated = InflateBounded(stored, budget, &overBudget);
    if (overBudget) break;  // a package this large is hostile: nothing more is read
    budget -= inflated.size();
    if (entry.FileId == kFileTableId)
      LoadXml(m_fileTable, AsText(inflated));
    else
      StoreMember(entry.FileId, std::move(inflated), flag);
    if (!file) break;
  }
}

void CBasicPackage::StoreMember(std::uint32_t fileId, std::vector<std::uint8_t> inflated, bool flag) {
  auto bytes = std::make_shared<const std::vector<std::uint8_t>>(std::move(inflated));
  for (const pugi::xml_node& row : m_fileTable.child("files").children("file")) {
    if (AttributeCount(row) < 2 || RowId(row) != static_cast<std::int64_t>(fileId)) continue;
    const std::u16string name = AttributeText(row, "filename");
    if (IsDescriptionName(name)) {
      LoadXml(m_descriptionDoc, AsText(*bytes));
      if (!flag) break;
      continue;
    }
    // An unchanged member keeps its buffer, so a reload hands out the same bytes.
    MemberBytes& slot = m_members[name];
    if (!slot || *slot != *bytes) slot = bytes;
  }
}

void CBasicPackage::ReadInfo() {
  const pugi::xml_node info = m_descriptionDoc.child("kestrunepackage").child("info");
  const struct {
    const char* element;
    std::u16string* field;
  } fields[] = {{"author", &m_author}, {"email", &m_email}, {"url", &m_url}, {"name", &m_name},
                {"description", &m_description}};
  for (const auto& field : fields) {
    const pugi::xml_node node = info.child(field.element);
    if (!node) continue;
    std::u16string text = ElementText(node);
    if (!text.empty()) *field.field = std::move(text);
  }
}

MemberBytes CBasicPackage::Member(const std::u16string& name) const {
  const auto found = m_members.find(name);
  return found == m_members.end() ? nullptr : found->second;
}

}  // namespace kestrunesp
