/*
 * Writes theme packages: a fixed header followed by entries, each a small entry header with its
 * stored bytes behind it. Entries are collected in memory in the order they are added, and Finish
 * puts the package header in front of them. PackFiles does the whole job for a list of named files
 * and adds a table that links ids to names. Both headers are copied from memory as they are, so
 * the structs' layout is the file format.
 */
#include "PackageWriter.h"

#include <pugixml.hpp>

#include <cstring>
#include <sstream>
#include <stdexcept>

#include "../PackageFormat.h"
#include "IZlib.h"
#include "platform/taskmem.h"

namespace kestrunesp {

// The component is released before the result is checked, so a failed compression does not leak
// it. The output buffer is copied first and then freed.
PackageWriter::Bytes PackageWriter::Compress(const Bytes& content) {
  IZlib* zlib = nullptr;
  QuorCreate(u"QuorRTU", u"IZlib", &zlib);
  if (!zlib) throw std::runtime_error("the utilities component QuorRTU cannot be loaded");
  BYTE* out = nullptr;
  int outLength = 0;
  const HRESULT hr = zlib->Compress(content.data(), static_cast<int>(content.size()), &out, &outLength);
  zlib->Release();
  if (FAILED(hr)) throw std::runtime_error("compression failed");
  Bytes stored(out, out + outLength);
  CoTaskMemFree(out);
  return stored;
}

std::string PackageWriter::FileTable(const std::vector<std::pair<std::uint32_t, std::string>>& rows) {
  pugi::xml_document document;
  pugi::xml_node files = document.append_child("files");
  for (const auto& [id, name] : rows) {
    pugi::xml_node file = files.append_child("file");
    file.append_attribute("id") = id;
    file.append_attribute("filename") = name.c_str();
  }
  std::ostringstream text;
  document.save(text, "  ", pugi::format_default, pugi::encoding_utf8);
  return text.str();
}

// Writes size and flag as given, without comparing the size to `stored`, so a caller can also
// build entries that do not agree with their content.
void PackageWriter::AddRaw(std::uint32_t fileId, std::int32_t storedSize, std::int32_t inUse, const Bytes& stored) {
  PACKAGEENTRY entry{};
  entry.FileId = fileId;
  entry.StoredSize = storedSize;
  entry.InUse = inUse;
  const auto* header = reinterpret_cast<const std::uint8_t*>(&entry);
  m_entries.insert(m_entries.end(), header, header + sizeof entry);
  m_entries.insert(m_entries.end(), stored.begin(), stored.end());
}

void PackageWriter::AddEntry(std::uint32_t fileId, const Bytes& content) {
  const Bytes stored = Compress(content);
  AddRaw(fileId, static_cast<std::int32_t>(stored.size()), 1, stored);
}

// Leaves the collected entries alone, so it can be called again, for instance with another magic
// or version.
PackageWriter::Bytes PackageWriter::Finish(std::uint16_t magic, std::uint16_t version) const {
  PACKAGEHEADER header{};
  header.Magic = magic;
  header.Version = version;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(&header);
  Bytes package(bytes, bytes + sizeof header);
  package.insert(package.end(), m_entries.begin(), m_entries.end());
  return package;
}

PackageWriter::Bytes PackageWriter::Finish() const { return Finish(kPackageMagic, kPackageVersion); }

// Ids count from 1 in list order: two files get 1 and 2, and the package holds three entries, the
// table first.
PackageWriter::Bytes PackFiles(const std::vector<std::pair<std::string, PackageWriter::Bytes>>& files) {
  std::vector<std::pair<std::uint32_t, std::string>> rows;
  for (std::size_t i = 0; i < files.size(); ++i) rows.emplace_back(static_cast<std::uint32_t>(i + 1), files[i].first);
  const std::string table = PackageWriter::FileTable(rows);
  PackageWriter writer;
  writer.AddEntry(kFileTableId, PackageWriter::Bytes(table.begin(), table.end()));
  // `rows` and `files` run in step, so an entry's id is the one the table gives for its name.
  for (std::size_t i = 0; i < files.size(); ++i) writer.AddEntry(rows[i].first, files[i].second);
  return writer.Finish();
}

}  // namespace kestrunesp
