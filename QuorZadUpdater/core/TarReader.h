#pragma once
// Reads a gzip-compressed ustar or pax archive one member at a time, straight
// from the file: headers are checked (checksum, magic, octal fields), pax
// extended headers supply long paths and sizes, and a damaged gzip stream is
// an error, never a silent end.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>

namespace quorzad {

struct TarMember {
  enum class Type { File, Directory, Symlink, HardLink, Device, Fifo, Other };
  std::string path;  // as stored, after any pax "path"
  Type type = Type::Other;
  std::uint64_t size = 0;
  std::uint32_t mode = 0;
};

class TarReader {
public:
  enum class Status { Member, End, Error };

  explicit TarReader(const std::filesystem::path& archive);
  ~TarReader();
  TarReader(const TarReader&) = delete;
  TarReader& operator=(const TarReader&) = delete;

  // The next member's header (any unread data of the previous one is skipped).
  Status Next(TarMember& member);
  // Hands the current member's data to `sink` in blocks; false on a read
  // error or when the sink answers false.
  bool ReadData(const std::function<bool(std::span<const char>)>& sink);
  const std::string& Error() const { return m_error; }

private:
  bool ReadExact(char* buffer, std::size_t size);
  bool SkipRest();
  bool ReadPaxRecords(std::uint64_t size, TarMember& pending, bool& hasPath, bool& hasSize);
  Status Fail(std::string error);

  void* m_file = nullptr;  // gzFile
  std::uint64_t m_remaining = 0;  // data bytes of the current member not read yet
  std::uint64_t m_padding = 0;
  std::string m_error;
};

}  // namespace quorzad
