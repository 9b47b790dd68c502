#pragma once
// The ".ktp" container: a header, then entries read one after another until
// the end of the file. Entry 0 is the file table (XML naming each member's
// id); every other entry is one member, stored as a zlib stream.
#include <bit>
#include <cstddef>
#include <cstdint>

namespace kestrunesp {

constexpr std::uint16_t kPackageMagic = 0x544B;  // "KT"
constexpr std::uint16_t kPackageVersion = 2;
constexpr std::uint32_t kFileTableId = 0;
// Most bytes a whole package (file table and members together) may inflate to.
constexpr std::size_t kMaxInflatedSize = 256u * 1024 * 1024;

struct PACKAGEHEADER {
  std::uint16_t Magic;
  std::uint16_t Version;
  std::uint8_t Reserved[1040];
};
static_assert(sizeof(PACKAGEHEADER) == 1044);

struct PACKAGEENTRY {
  std::uint32_t FileId;
  std::int32_t StoredSize;
  std::int32_t InUse;
  std::uint8_t Reserved[64];
};
static_assert(sizeof(PACKAGEENTRY) == 76);

// The format is little-endian; the structures are read and written as bytes.
static_assert(std::endian::native == std::endian::little);

}  // namespace kestrunesp
