#pragma once
// Writes ".ktp" packages: the packing tool's core, also used by the tests to
// build packages entry by entry (including damaged ones).
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace kestrunesp {

class PackageWriter {
public:
  using Bytes = std::vector<std::uint8_t>;

  // One zlib stream of the bytes; throws std::runtime_error when the
  // utilities component cannot compress.
  static Bytes Compress(const Bytes& content);
  // The file-table XML naming each (id, file name) row.
  static std::string FileTable(const std::vector<std::pair<std::uint32_t, std::string>>& rows);

  // Appends an entry header followed by `stored` as its stored bytes.
  void AddRaw(std::uint32_t fileId, std::int32_t storedSize, std::int32_t inUse, const Bytes& stored);
  // Appends an in-use entry with the content compressed.
  void AddEntry(std::uint32_t fileId, const Bytes& content);

  // The header (with this magic and version) followed by the entries.
  Bytes Finish(std::uint16_t magic, std::uint16_t version) const;
  Bytes Finish() const;

private:
  Bytes m_entries;
};

// A whole package from named files: the file table first, then the members
// with ids from 1 in the given order.
PackageWriter::Bytes PackFiles(const std::vector<std::pair<std::string, PackageWriter::Bytes>>& files);

}  // namespace kestrunesp
