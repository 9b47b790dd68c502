/*
 * Reads a gzip-compressed ustar or pax archive as a forward-only stream. Next() parses headers up
 * to the next real member and sets m_remaining and m_padding, the data and filler bytes still
 * ahead in the stream; ReadData() uses up the first, and the following Next() skips what is left
 * of both. A caller may therefore read a member's data or ignore it, but cannot return to it.
 * Errors stay in m_error, and once it is set Next() yields no further member.
 */
#include "TarReader.h"

#include <zlib.h>

#include <algorithm>
#include <charconv>
#include <cstring>

namespace quorzad {
namespace {

constexpr std::size_t kBlock = 512;
constexpr std::uint64_t kPaxLimit = 64 * 1024;

std::string Field(const char* header, std::size_t offset, std::size_t length) {
  const char* start = header + offset;
  // A name that fills its field has no terminating NUL, so the length is bounded by the field's
  // width.
  return std::string(start, strnlen(start, length));
}

// An octal number field (NUL or space ended); false for anything else,
// including the base-256 form, which this reader does not take.
bool Octal(const char* header, std::size_t offset, std::size_t length, std::uint64_t& value) {
  std::size_t i = offset;
  const std::size_t end = offset + length;
  while (i < end && header[i] == ' ') ++i;
  value = 0;
  bool digits = false;
  for (; i < end && header[i] >= '0' && header[i] <= '7'; ++i) {
    // Tested before each multiplication: a value below 2^60 times 8 stays below 2^63, so the sum
    // cannot wrap.
    if (value >> 60) return false;
    value = value * 8 + static_cast<std::uint64_t>(header[i] - '0');
    digits = true;
  }
  for (; i < end; ++i) {
    if (header[i] != ' ' && header[i] != '\0') return false;
  }
  // A blank field is an error, not zero. "0000644" followed by a NUL gives 420.
  return digits;
}

bool ChecksumMatches(const char* header) {
  std::uint64_t stored = 0;
  if (!Octal(header, 148, 8, stored)) return false;
  std::uint64_t sum = 0;
  for (std::size_t i = 0; i < kBlock; ++i) {
    // The checksum field itself counts as eight spaces, because the sum was made before it was
    // filled in. Bytes are added unsigned, or a name with bytes above 127 would give a different
    // sum.
    sum += (i >= 148 && i < 156) ? ' ' : static_cast<unsigned char>(header[i]);
  }
  return sum == stored;
}

TarMember::Type TypeOf(char flag) {
  switch (flag) {
    case '0':
    case '\0':
    case '7':
      return TarMember::Type::File;
    case '5':
      return TarMember::Type::Directory;
    case '2':
      return TarMember::Type::Symlink;
    case '1':
      return TarMember::Type::HardLink;
    case '3':
    case '4':
      return TarMember::Type::Device;
    case '6':
      return TarMember::Type::Fifo;
    // Extensions such as GNU long-name entries ('L') end up here; the installer accepts only files
    // and directories, so it refuses them.
    default:
      return TarMember::Type::Other;
  }
}

}  // namespace

TarReader::TarReader(const std::filesystem::path& archive) {
  gzFile file = gzopen(archive.c_str(), "rb");
  if (!file) {
    m_error = "The package cannot be opened.";
    return;
  }
  // zlib accepts a new buffer size only before the first read.
  gzbuffer(file, 128 * 1024);
  m_file = file;
}

TarReader::~TarReader() {
  if (m_file) gzclose(static_cast<gzFile>(m_file));
}

TarReader::Status TarReader::Fail(std::string error) {
  // The first error is kept, as it is closest to the cause.
  if (m_error.empty()) m_error = std::move(error);
  return Status::Error;
}

bool TarReader::ReadExact(char* buffer, std::size_t size) {
  auto* file = static_cast<gzFile>(m_file);
  std::size_t done = 0;
  while (done < size) {
    // gzread may deliver less than asked for, hence the loop. The cast is harmless because callers
    // ask for at most 64 KiB.
    const int read = gzread(file, buffer + done, static_cast<unsigned>(size - done));
    if (read < 0) {
      int code = 0;
      m_error = std::string("The package's compressed data is damaged (") + gzerror(file, &code) + ").";
      return false;
    }
    if (read == 0) {
      m_error = "The package ends in the middle of a member.";
      return false;
    }
    done += static_cast<std::size_t>(read);
  }
  return true;
}

bool TarReader::SkipRest() {
  char block[kBlock];
  while (m_remaining + m_padding > 0) {
    const std::size_t step = static_cast<std::size_t>(std::min<std::uint64_t>(m_remaining + m_padding, kBlock));
    if (!ReadExact(block, step)) return false;
    // One step may span the end of the data. With 1000 bytes and 24 of padding, the second step of
    // 512 takes 488 from the data and 24 from the padding.
    const std::uint64_t fromData = std::min<std::uint64_t>(step, m_remaining);
    m_remaining -= fromData;
    m_padding -= step - fromData;
  }
  return true;
}

bool TarReader::ReadData(const std::function<bool(std::span<const char>)>& sink) {
  char block[64 * 1024];
  while (m_remaining > 0) {
    const std::size_t step = static_cast<std::size_t>(std::min<std::uint64_t>(m_remaining, sizeof(block)));
    if (!ReadExact(block, step)) return false;
    // Counted before the sink runs, so the position stays right even when the sink refuses the
    // block. In that case m_error is not set: the reason is the sink's to report.
    m_remaining -= step;
    if (!sink(std::span<const char>(block, step))) return false;
  }
  return true;
}

// pax records: "<length> <key>=<value>\n", the length counting the whole record.
bool TarReader::ReadPaxRecords(std::uint64_t size, TarMember& pending, bool& hasPath, bool& hasSize) {
  if (size > kPaxLimit) {
    m_error = "The package has an oversized extended header.";
    return false;
  }
  std::string text(static_cast<std::size_t>(size), '\0');
  m_remaining = size;
  // Fills up to a whole block: 1000 bytes need 24 more. The outer remainder turns 512 into 0 when
  // the size is already a multiple.
  m_padding = (kBlock - size % kBlock) % kBlock;
  if (!ReadExact(text.data(), text.size())) return false;
  // ReadExact does not touch the counters, so the data is marked as read here and SkipRest passes
  // over only the padding.
  m_remaining = 0;
  if (!SkipRest()) return false;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t length = 0;
    const auto [end, ec] = std::from_chars(text.data() + pos, text.data() + text.size(), length);
    const std::size_t headLength = static_cast<std::size_t>(end - (text.data() + pos));
    // Guarantees that the record has room for its blank and newline and lies within the text, so
    // the subtraction below cannot wrap and `pos` always advances. Reading *end at the end of the
    // text meets the string's own NUL.
    if (ec != std::errc() || *end != ' ' || length <= headLength + 1 || length > text.size() - pos ||
        text[pos + length - 1] != '\n') {
      m_error = "The package has a malformed extended header.";
      return false;
    }
    // For "12 path=a/b\n" the head is 2 characters long, so 8 characters are taken from offset 3:
    // "path=a/b".
    const std::string record = text.substr(pos + headLength + 1, length - headLength - 2);
    pos += length;
    const std::size_t equals = record.find('=');
    if (equals == std::string::npos) continue;
    const std::string key = record.substr(0, equals);
    const std::string value = record.substr(equals + 1);
    if (key == "path") {
      pending.path = value;
      hasPath = true;
    } else if (key == "size") {
      const auto [sizeEnd, sizeEc] = std::from_chars(value.data(), value.data() + value.size(), pending.size);
      if (sizeEc != std::errc() || sizeEnd != value.data() + value.size()) {
        m_error = "The package has a malformed extended size.";
        return false;
      }
      hasSize = true;
    }
  }
  return true;
}

TarReader::Status TarReader::Next(TarMember& member) {
  if (!m_file) return Fail("The package cannot be opened.");
  if (!m_error.empty()) return Status::Error;
  if (!SkipRest()) return Status::Error;
  // Local to this call, so values from an extended header apply to the member that follows it and
  // never leak into a later one.
  TarMember pending;
  bool hasPath = false;
  bool hasSize = false;
  for (;;) {
    char header[kBlock];
    if (!ReadExact(header, kBlock)) return Status::Error;
    // zlib passes data that is not gzip through unchanged, and can tell only once it has looked at
    // the input, so this follows the first read.
    if (gzdirect(static_cast<gzFile>(m_file))) return Fail("The package is not gzip-compressed.");
    // An all-zero block marks the end of the archive. It must be recognised before the checksum
    // test, which would reject its blank number field as damage.
    if (std::all_of(header, header + kBlock, [](char c) { return c == '\0'; })) {
      // Read to the end, so the gzip trailer's check sum is tested too.
      auto* file = static_cast<gzFile>(m_file);
      int read = 0;
      while ((read = gzread(file, header, kBlock)) > 0) {
      }
      if (read < 0) {
        int code = 0;
        return Fail(std::string("The package's compressed data is damaged (") + gzerror(file, &code) + ").");
      }
      return Status::End;
    }
    if (!ChecksumMatches(header)) return Fail("The package has a damaged member header.");
    if (std::memcmp(header + 257, "ustar", 5) != 0) return Fail("The package is not a ustar or pax archive.");
    std::uint64_t size = 0;
    std::uint64_t mode = 0;
    if (!Octal(header, 124, 12, size) || !Octal(header, 100, 8, mode)) {
      return Fail("The package has a member header with a malformed number.");
    }
    const char flag = header[156];
    if (flag == 'x') {
      if (!ReadPaxRecords(size, pending, hasPath, hasSize)) return Status::Error;
      continue;
    }
    if (flag == 'g') {  // global pax header: nothing in it changes what is installed
      m_remaining = size;
      m_padding = (kBlock - size % kBlock) % kBlock;
      if (!SkipRest()) return Status::Error;
      continue;
    }
    member.type = TypeOf(flag);
    member.mode = static_cast<std::uint32_t>(mode & 07777);
    // An extended size replaces the header's, but the header's own field must still be a valid
    // octal number.
    member.size = hasSize ? pending.size : size;
    if (hasPath) {
      member.path = pending.path;
    } else {
      const std::string prefix = Field(header, 345, 155);
      const std::string name = Field(header, 0, 100);
      // Long paths are split over two fields: prefix "a/b" and name "c.txt" give "a/b/c.txt".
      member.path = prefix.empty() ? name : prefix + "/" + name;
    }
    // Only regular files carry data; other kinds' size field says nothing to read.
    const std::uint64_t stored = (member.type == TarMember::Type::File || member.type == TarMember::Type::Other)
                                     ? member.size
                                     : 0;
    m_remaining = stored;
    m_padding = (kBlock - stored % kBlock) % kBlock;
    return Status::Member;
  }
}

}  // namespace quorzad
