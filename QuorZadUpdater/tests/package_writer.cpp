/*
 * Turns lists of TarEntry values into update packages and reads folders back for comparison. The
 * entry builders feed Ustar, whose bytes go through Gzip, and WriteSignedPackage stores the result
 * and signs the stored file. Each stage hands on a plain string, so a test can stop early, for
 * example to leave a package unsigned.
 */
#include "package_writer.h"

#include <sys/stat.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

#include "Ed25519.h"

namespace fs = std::filesystem;

namespace quorzad_test {
namespace {

void Put(char* header, std::size_t offset, std::size_t length, const std::string& text) {
  std::memcpy(header + offset, text.data(), std::min(length, text.size()));
}

// Writes length - 1 zero-padded octal digits and leaves the field's last byte as it was: mode 0644
// in an 8-byte field becomes "0000644" and the header's zero byte.
void PutOctal(char* header, std::size_t offset, std::size_t length, std::uint64_t value) {
  char text[32];
  std::snprintf(text, sizeof(text), "%0*llo", static_cast<int>(length - 1), static_cast<unsigned long long>(value));
  std::memcpy(header + offset, text, length - 1);
}

// Fills up to the next 512-byte boundary: 700 bytes get 324 zeros. The outer remainder keeps a
// size already on the boundary from gaining a whole empty block.
void Pad(std::string& out) { out.append((512 - out.size() % 512) % 512, '\0'); }

void AppendHeader(std::string& out, const std::string& name, char type, std::uint32_t mode, std::uint64_t size,
                  const std::string& link) {
  char header[512] = {};
  Put(header, 0, 100, name);
  PutOctal(header, 100, 8, mode);
  PutOctal(header, 108, 8, 0);
  PutOctal(header, 116, 8, 0);
  PutOctal(header, 124, 12, size);
  PutOctal(header, 136, 12, 0);
  header[156] = type;
  Put(header, 157, 100, link);
  std::memcpy(header + 257, "ustar\0" "00", 8);
  // The checksum counts its own field as eight spaces, so this must follow the other fields and
  // precede the sum. The six digits written later leave the last two spaces standing.
  std::memset(header + 148, ' ', 8);
  unsigned sum = 0;
  for (const char c : header) sum += static_cast<unsigned char>(c);
  PutOctal(header, 148, 7, sum);
  out.append(header, sizeof(header));
}

}  // namespace

TarEntry File(std::string name, std::string data, std::uint32_t mode) {
  TarEntry entry;
  entry.name = std::move(name);
  entry.data = std::move(data);
  entry.mode = mode;
  return entry;
}

TarEntry Folder(std::string name) {
  TarEntry entry = File(std::move(name), {}, 0755);
  entry.type = '5';
  return entry;
}

TarEntry PaxFile(std::string name, std::string data) {
  TarEntry entry = File(std::move(name), std::move(data));
  entry.pax = true;
  return entry;
}

TarEntry Special(std::string name, char type, std::string link) {
  TarEntry entry = File(std::move(name), {});
  entry.type = type;
  entry.link = std::move(link);
  return entry;
}

TarEntry Info(const std::string& version, const std::string& architecture, const std::string& icon) {
  return File("UPDATE.ini", "[Update]\nProduct=Kestrune\nVersion=" + version +
                                "\nManufacturer=Kestrune developers\nArchitecture=" + architecture + "\nIcon=" + icon +
                                "\n");
}

std::string Ustar(const std::vector<TarEntry>& entries) {
  std::string out;
  for (const TarEntry& entry : entries) {
    std::string name = entry.name;
    if (entry.pax) {
      std::string record = " path=" + entry.name + "\n";
      // The record starts with its own total length, digits included, so the length is searched
      // for upward. For the name "ab" the rest is 9 bytes: 10 fails because 2 + 9 is 11, and 11
      // fits.
      std::size_t length = record.size() + 1;
      while (std::to_string(length).size() + record.size() != length) ++length;
      record = std::to_string(length) + record;
      AppendHeader(out, "PaxHeader", 'x', 0644, record.size(), {});
      out += record;
      Pad(out);
      name = "placeholder";
    }
    // A declared size changes only the header; the data and padding below follow the true length,
    // so the two can disagree.
    AppendHeader(out, name, entry.type, entry.mode, entry.declaredSize.value_or(entry.data.size()), entry.link);
    out += entry.data;
    Pad(out);
  }
  out.append(1024, '\0');
  return out;
}

std::string Gzip(const std::string& data) {
  z_stream stream{};
  if (deflateInit2(&stream, 6, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) throw std::runtime_error("gzip");
  // deflateBound gives the worst case, so one deflate call with Z_FINISH has room to end the
  // stream; the string is then cut to what was produced.
  std::string out(deflateBound(&stream, data.size()), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

void WriteFile(const fs::path& file, const std::string& data, unsigned mode) {
  {
    std::ofstream stream(file, std::ios::binary | std::ios::trunc);
    stream << data;
  }
  fs::permissions(file, static_cast<fs::perms>(mode));
}

// A file that cannot be opened reads as an empty string, which UpdaterTest::Starts relies on
// before the first start is recorded.
std::string ReadFile(const fs::path& file) {
  std::ifstream stream(file, std::ios::binary);
  std::ostringstream text;
  text << stream.rdbuf();
  return text.str();
}

fs::path TestDataFolder() { return fs::path(KESTRUNE_TESTDATA_DIR) / "update"; }

// Signs the bytes on disk, so the package must be fully written first.
void SignWithTestKey(const fs::path& package) {
  const auto key = quorzad::DecodePrivateKey(ReadFile(TestDataFolder() / "test.key"));
  if (!key) throw std::runtime_error("no test key");
  WriteFile(package.string() + ".sig", quorzad::SignFile(package, *key));
}

void WriteSignedPackage(const fs::path& package, const std::string& bytes) {
  WriteFile(package, bytes);
  SignWithTestKey(package);
}

std::string TreeDigest(const fs::path& folder) {
  std::map<std::string, std::string> lines;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    struct stat info {};
    // lstat describes a link itself rather than its target. Timestamps stay out of the digest, so
    // rewriting a file with equal bytes, mode and owner does not show.
    lstat(entry.path().c_str(), &info);
    std::string line = std::to_string(info.st_mode) + " " + std::to_string(info.st_size) + " " +
                       std::to_string(info.st_uid);
    if (S_ISREG(info.st_mode)) line += " " + ReadFile(entry.path());
    if (S_ISLNK(info.st_mode)) line += " -> " + fs::read_symlink(entry.path()).string();
    lines[entry.path().lexically_relative(folder).string()] = line;
  }
  std::string digest;
  for (const auto& [path, line] : lines) digest += path + ": " + line + "\n";
  return digest;
}

}  // namespace quorzad_test
