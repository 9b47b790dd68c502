// kzsign: makes and checks the signatures of update packages.
//   kzsign keygen PRIVATE-FILE PUBLIC-FILE   a new key pair (the private file 0600)
//   kzsign sign PRIVATE-FILE PACKAGE         writes PACKAGE.sig
//   kzsign verify PUBLIC-FILE PACKAGE        checks PACKAGE.sig; exit 0 when valid
#include <sys/stat.h>

#include <fstream>
#include <iostream>
#include <string>
#include <string_view>

#include "Ed25519.h"

namespace {

using namespace quorzad;

int Usage() {
  std::cerr << "usage: kzsign keygen PRIVATE-FILE PUBLIC-FILE\n"
               "       kzsign sign PRIVATE-FILE PACKAGE\n"
               "       kzsign verify PUBLIC-FILE PACKAGE\n";
  return 2;
}

bool WriteText(const std::string& file, const std::string& text, mode_t mode) {
  // The umask limits the mode from the moment the file is created: for 0600 it is 0177, which
  // turns the usual 0666 into 0600. It applies to the whole process, so it is put back once the
  // file is open. The chmod below also covers a file that already existed, which keeps its old
  // mode when truncated.
  const mode_t old = umask(0777 & ~mode);
  std::ofstream stream(file, std::ios::trunc);
  stream << text << '\n';
  umask(old);
  // Closing before the check lets an error in the final flush count as a failure.
  stream.close();
  return stream.good() && chmod(file.c_str(), mode) == 0;
}

// A failed read and a failed decode both give an empty optional, so callers report them alike. Key
// appears only in the return type and must be named in the call.
template <class Key, class Decode>
std::optional<Key> ReadKey(const std::string& file, Decode decode) {
  const auto text = ReadSmallFile(file, 4096);
  if (!text) return std::nullopt;
  return decode(*text);
}

}  // namespace

// Each command takes exactly two file names, hence four arguments. The exit code is 0 on success,
// 1 when the command fails and 2 for wrong usage, including an unknown command.
int main(int argc, char** argv) {
  if (argc != 4) return Usage();
  const std::string_view command = argv[1];
  const std::string keyFile = argv[2];
  const std::string target = argv[3];
  if (command == "keygen") {
    PrivateKey privateKey;
    PublicKey publicKey;
    GenerateKeyPair(privateKey, publicKey);
    if (!WriteText(keyFile, EncodeBase64(privateKey.data(), privateKey.size()), 0600) ||
        !WriteText(target, EncodeBase64(publicKey.data(), publicKey.size()), 0644)) {
      std::cerr << "kzsign: cannot write the key files\n";
      return 1;
    }
    return 0;
  }
  if (command == "sign") {
    const auto key = ReadKey<PrivateKey>(keyFile, DecodePrivateKey);
    if (!key) {
      std::cerr << "kzsign: " << keyFile << " holds no private key\n";
      return 1;
    }
    const std::string signature = SignFile(target, *key);
    // An empty signature means signing failed, and the test stops there before a .sig file is
    // touched.
    if (signature.empty() || !WriteText(target + ".sig", signature, 0644)) {
      std::cerr << "kzsign: cannot sign " << target << "\n";
      return 1;
    }
    return 0;
  }
  if (command == "verify") {
    const auto key = ReadKey<PublicKey>(keyFile, DecodePublicKey);
    if (!key) {
      std::cerr << "kzsign: " << keyFile << " holds no public key\n";
      return 1;
    }
    std::string error;
    if (!VerifyFileSignature(target, target + ".sig", *key, error)) {
      std::cerr << "kzsign: " << error << "\n";
      return 1;
    }
    std::cout << "kzsign: " << target << ": signature valid\n";
    return 0;
  }
  return Usage();
}
