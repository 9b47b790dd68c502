/*
 * Turns a signed tar package into a new program folder by several passes over one private copy.
 * InstallPackage drives it: the copy's signature is verified first, ScanPackage then walks the
 * whole archive and picks up UPDATE.ini, CheckTrust compares that with the installed program, and
 * Extract reads the archive again into a StagingFolder, which Commit exchanges with the real one.
 * Every pass opens its own TarReader, because the reader only moves forward. A failed step puts
 * its reason in `error` and ends the installation, but an icon that cannot be read does not.
 */
#include "PackageInstaller.h"

#include <stdlib.h>
#include <unistd.h>

#include "FolderSwap.h"
#include "TarReader.h"
#include "platform/folders.h"

namespace fs = std::filesystem;

namespace quorzad {
namespace {

constexpr std::size_t kInfoLimit = 64 * 1024;
constexpr std::size_t kIconLimit = 4 * 1024 * 1024;
constexpr const char* kInfoName = "UPDATE.ini";

// One member, checked: its place in the folder and whether it is a folder.
struct CheckedMember {
  fs::path path;
  bool directory = false;
};

// Both passes call this, so Extract takes its paths from the same rules that ScanPackage applied
// before anything was staged.
bool CheckMember(const TarMember& member, CheckedMember& checked, std::string& error) {
  const auto path = SafeMemberPath(member.path);
  if (!path) {
    error = "The package's member \"" + member.path + "\" lies outside the program folder.";
    return false;
  }
  if (member.type != TarMember::Type::File && member.type != TarMember::Type::Directory) {
    error = "The package's member \"" + member.path + "\" is a link or special file.";
    return false;
  }
  // A directory may have an empty path, since "./" stands for the program folder itself, but a
  // file with that name would have no place to be written.
  if (member.type == TarMember::Type::File && path->empty()) {
    error = "The package has a file member without a name.";
    return false;
  }
  checked.path = *path;
  checked.directory = member.type == TarMember::Type::Directory;
  return true;
}

// Reads a member's data whole into `data` (up to `limit` bytes).
bool ReadWhole(TarReader& reader, const TarMember& member, std::size_t limit, std::vector<char>& data,
               std::string& error) {
  // The declared size is tested before any data is read. ReadData delivers no more than that size,
  // so `data` cannot grow past `limit`.
  if (member.size > limit) {
    error = "The package's member \"" + member.path + "\" is too large.";
    return false;
  }
  data.clear();
  if (!reader.ReadData([&](std::span<const char> block) {
        data.insert(data.end(), block.begin(), block.end());
        return true;
      })) {
    error = reader.Error();
    return false;
  }
  return true;
}

// First pass: every member checked, the total size, and UPDATE.ini.
bool ScanPackage(const fs::path& package, std::uint64_t& total, std::vector<char>& info, std::string& error) {
  TarReader reader(package);
  TarMember member;
  total = 0;
  bool haveInfo = false;
  for (;;) {
    const auto status = reader.Next(member);
    if (status == TarReader::Status::End) break;
    if (status == TarReader::Status::Error) {
      error = reader.Error();
      return false;
    }
    CheckedMember checked;
    if (!CheckMember(member, checked, error)) return false;
    total += member.size;
    if (total > kMaxUnpackedBytes) {
      error = "The package unpacks to more than 1 GiB.";
      return false;
    }
    // The data has to be taken now: the next call of Next() skips whatever is left of this member.
    if (!haveInfo && checked.path == kInfoName) {
      if (!ReadWhole(reader, member, kInfoLimit, info, error)) return false;
      haveInfo = true;
    }
  }
  if (!haveInfo) {
    error = "The package has no UPDATE.ini.";
    return false;
  }
  return true;
}

// The data of the member named `name`; empty when there is none.
std::vector<char> ReadMember(const fs::path& package, const fs::path& name) {
  TarReader reader(package);
  TarMember member;
  std::vector<char> data;
  std::string ignored;
  while (reader.Next(member) == TarReader::Status::Member) {
    const auto path = SafeMemberPath(member.path);
    if (path && *path == name && member.type == TarMember::Type::File) {
      // A partly read icon is dropped, so the caller gets either the whole image or an empty
      // vector. The reason goes to `ignored` because the icon is only for display.
      if (!ReadWhole(reader, member, kIconLimit, data, ignored)) data.clear();
      break;
    }
  }
  return data;
}

// Must run after the signature check, since it relies on what the package says about itself. A
// valid signature alone is not enough: the package must also fit this architecture and be newer.
bool CheckTrust(const UpdateInfo& info, const InstallRequest& request, std::string& error) {
  const auto version = ParseVersion(info.version);
  if (!version) {
    error = "The package's version \"" + info.version + "\" is not a dotted version number.";
    return false;
  }
  if (info.architecture != request.architecture) {
    error = "The package is for the " + info.architecture + " architecture, not " + request.architecture + ".";
    return false;
  }
  const auto installedText = ReadSmallFile(request.programFolder / kInfoName, kInfoLimit);
  // A missing or unreadable UPDATE.ini in the program folder ends in the same refusal as a
  // malformed version, because without an installed version "newer" cannot be decided.
  const auto installed = installedText ? ParseVersion(ParseUpdateInfo(*installedText).version) : std::nullopt;
  if (!installed) {
    error = "The installed program's version cannot be read from its UPDATE.ini.";
    return false;
  }
  // Equal versions are refused too: with 1.4.0 installed, a signed 1.4.0 or 1.3.9 package is
  // turned away, so an old package cannot be used to go back.
  if (CompareVersions(*version, *installed) <= 0) {
    error = "The package's version " + info.version + " is not newer than the installed one.";
    return false;
  }
  return true;
}

bool CheckFolder(const fs::path& folder, std::string& error) {
  std::error_code ec;
  // symlink_status does not follow a final link, so a program folder that is itself a symbolic
  // link is refused like a missing one.
  if (!fs::is_directory(fs::symlink_status(folder, ec))) {
    error = "The program folder " + folder.string() + " does not exist.";
    return false;
  }
  // The staging folder is made beside it, and the two are swapped.
  if (access(folder.c_str(), W_OK | X_OK) != 0 || access(folder.parent_path().c_str(), W_OK | X_OK) != 0) {
    error = "The program folder " + folder.string() + " cannot be changed by this user.";
    return false;
  }
  return true;
}

bool Extract(const fs::path& package, StagingFolder& staging, InstallObserver& observer, std::string& error) {
  TarReader reader(package);
  TarMember member;
  for (;;) {
    const auto status = reader.Next(member);
    if (status == TarReader::Status::End) return true;
    if (status == TarReader::Status::Error) {
      error = reader.Error();
      return false;
    }
    CheckedMember checked;
    if (!CheckMember(member, checked, error)) return false;
    // The text passed here is a temporary that lives only for this call; an observer that wants to
    // keep it must copy it.
    observer.OnStep("Extracting files", checked.path.string());
    if (checked.directory) {
      if (!staging.MakeDirectory(checked.path, error)) return false;
      continue;
    }
    const bool written = staging.WriteFile(
        checked.path, member.mode,
        [&](const StagingFolder::DataSink& sink) {
          return reader.ReadData([&](std::span<const char> block) {
            if (!sink(block)) return false;
            // Progress counts unpacked bytes, the same unit as the total from ScanPackage, and
            // only after the sink has accepted the block.
            observer.OnProgressAdd(static_cast<std::int32_t>(block.size()));
            return true;
          });
        },
        error);
    if (!written) {
      // WriteFile may fail because the reader inside the callback did. The reason is then held by
      // the reader, so it is fetched when `error` is still empty.
      if (error.empty()) error = reader.Error();
      return false;
    }
  }
}

}  // namespace

PrivateFolder::PrivateFolder() {
  std::string pattern = (plat::TempFolder() / "quorzad-XXXXXX").string();
  // mkdtemp writes the final name into `pattern` itself. On failure m_path stays empty, which is
  // what Valid() reports and what makes the destructor do nothing.
  if (mkdtemp(pattern.data())) m_path = pattern;  // mkdtemp makes it 0700
}

PrivateFolder::~PrivateFolder() {
  if (m_path.empty()) return;
  std::error_code ec;
  fs::remove_all(m_path, ec);
}

bool InstallPackage(const InstallRequest& request, InstallObserver& observer, std::string& error) {
  observer.OnStep("Checking the package", request.package.filename().string());
  if (!CheckFolder(request.programFolder, error)) return false;
  if (!request.key) {
    error = "This updater has no publisher key and installs no package.";
    return false;
  }
  std::error_code ec;
  const auto size = fs::file_size(request.package, ec);
  // Tested before the copy, so an oversized file does not fill the temporary folder. The limit on
  // the unpacked size is separate and applied in ScanPackage.
  if (ec || size > kMaxUnpackedBytes) {
    error = ec ? "The package " + request.package.string() + " cannot be read." : "The package is larger than 1 GiB.";
    return false;
  }
  // What is checked is what gets extracted: a private copy nobody else can change.
  PrivateFolder work;
  const fs::path copy = work.Path() / "package.tar.gz";
  const fs::path signature = work.Path() / "package.tar.gz.sig";
  // Valid() comes first, so no copy is tried with an empty work path. `ec` is still clear in that
  // case, which selects the "no private folder" text.
  if (!work.Valid() || !fs::copy_file(request.package, copy, ec)) {
    error = "The package cannot be copied: " + (ec ? ec.message() : std::string("no private folder"));
    return false;
  }
  if (!fs::copy_file(request.signature, signature, ec)) {
    error = "The package has no readable signature file.";
    return false;
  }
  // Has to precede ScanPackage: no decompression or tar parsing happens on data whose signature
  // has not been verified.
  if (!VerifyFileSignature(copy, signature, *request.key, error)) return false;

  observer.OnStep("Reading the package", request.package.filename().string());
  std::uint64_t total = 0;
  std::vector<char> infoText;
  if (!ScanPackage(copy, total, infoText, error)) return false;
  const UpdateInfo info = ParseUpdateInfo(std::string_view(infoText.data(), infoText.size()));
  if (!CheckTrust(info, request, error)) return false;
  const auto iconPath = SafeMemberPath(info.icon);
  observer.OnProduct(info, iconPath && !iconPath->empty() ? ReadMember(copy, *iconPath) : std::vector<char>());

  observer.OnStep("Preparing the program folder", request.programFolder.string());
  // From here on each early return destroys `staging` without a commit, which removes the staging
  // folder again.
  StagingFolder staging(request.programFolder);
  if (!staging.Create(error)) return false;
  // The cast cannot overflow: ScanPackage has limited the total to 2^30, below the 2^31 - 1 that
  // fits.
  observer.OnProgressReset(static_cast<std::int32_t>(total));
  if (!Extract(copy, staging, observer, error)) return false;
  observer.OnStep("Replacing the program folder", request.programFolder.string());
  return staging.Commit(error);
}

}  // namespace quorzad
