/*
 * Signs files and checks detached signatures with Crypto++, and converts keys and signatures to
 * and from Base64. Decoding returns an empty string on failure, so the callers' length checks
 * reject bad text. Verification goes from the signature file to its decoded bytes and only then
 * opens the package, setting a separate error for each stage.
 */
#include "Ed25519.h"

#include <crypto++/base64.h>
#include <crypto++/filters.h>
#include <crypto++/osrng.h>
#include <crypto++/xed25519.h>

#include <fstream>
#include <iterator>

namespace quorzad {
namespace {

std::string Decode(std::string_view base64) {
  std::string clean;
  for (const char c : base64) {
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') clean += c;
  }
  std::string decoded;
  try {
    // The source owns the chained decoder and sink, so nothing here is deleted by hand. The
    // argument true pumps all input within the constructor, which makes the output complete once
    // the statement ends.
    CryptoPP::StringSource source(clean, true, new CryptoPP::Base64Decoder(new CryptoPP::StringSink(decoded)));
  } catch (const CryptoPP::Exception&) {
    return {};
  }
  return decoded;
}

template <class Key>
std::optional<Key> DecodeKey(std::string_view base64) {
  const std::string bytes = Decode(base64);
  // The size must match exactly before the copy into the fixed array; an empty result from a
  // failed decode stops here too.
  if (bytes.size() != Key().size()) return std::nullopt;
  Key key;
  std::copy(bytes.begin(), bytes.end(), key.begin());
  return key;
}

}  // namespace

std::optional<PublicKey> DecodePublicKey(std::string_view base64) { return DecodeKey<PublicKey>(base64); }
std::optional<PrivateKey> DecodePrivateKey(std::string_view base64) { return DecodeKey<PrivateKey>(base64); }

std::string EncodeBase64(const std::uint8_t* data, std::size_t size) {
  std::string text;
  // The false turns off line breaks, so a 64-byte signature becomes one line of 88 characters.
  CryptoPP::StringSource source(data, size, true, new CryptoPP::Base64Encoder(new CryptoPP::StringSink(text), false));
  return text;
}

void GenerateKeyPair(PrivateKey& privateKey, PublicKey& publicKey) {
  CryptoPP::AutoSeededRandomPool rng;
  // Any 32 bytes can serve as an Ed25519 seed, so the random block is used as it is and the public
  // key is derived from it.
  rng.GenerateBlock(privateKey.data(), privateKey.size());
  publicKey = PublicKeyOf(privateKey);
}

PublicKey PublicKeyOf(const PrivateKey& privateKey) {
  const CryptoPP::ed25519Signer signer(privateKey.data());
  const auto& key = static_cast<const CryptoPP::ed25519PrivateKey&>(signer.GetPrivateKey());
  PublicKey publicKey;
  std::copy_n(key.GetPublicKeyBytePtr(), publicKey.size(), publicKey.begin());
  return publicKey;
}

std::string SignFile(const std::filesystem::path& file, const PrivateKey& key) {
  std::ifstream stream(file, std::ios::binary);
  if (!stream) return {};
  const CryptoPP::ed25519Signer signer(key.data());
  CryptoPP::AutoSeededRandomPool rng;
  std::uint8_t signature[CryptoPP::ed25519PrivateKey::SIGNATURE_LENGTH];
  // Ed25519 signatures are deterministic: the same file and key give the same text, and the
  // generator is passed because the interface asks for one.
  signer.SignStream(rng, stream, signature);
  return EncodeBase64(signature, sizeof(signature));
}

bool VerifyFileSignature(const std::filesystem::path& file, const std::filesystem::path& signatureFile,
                         const PublicKey& key, std::string& error) {
  const auto text = ReadSmallFile(signatureFile, 4096);
  if (!text) {
    error = "The package has no readable signature file.";
    return false;
  }
  const std::string signature = Decode(*text);
  // Checked before verifying, so a truncated signature is reported as malformed and not as a
  // mismatch.
  if (signature.size() != CryptoPP::ed25519PrivateKey::SIGNATURE_LENGTH) {
    error = "The package's signature file is malformed.";
    return false;
  }
  std::ifstream stream(file, std::ios::binary);
  if (!stream) {
    error = "The package cannot be read.";
    return false;
  }
  const CryptoPP::ed25519Verifier verifier(key.data());
  if (!verifier.VerifyStream(stream, reinterpret_cast<const CryptoPP::byte*>(signature.data()), signature.size())) {
    error = "The package's signature does not match: it was not made by the publisher or it was altered.";
    return false;
  }
  return true;
}

std::optional<std::string> ReadSmallFile(const std::filesystem::path& file, std::size_t limit) {
  std::ifstream stream(file, std::ios::binary);
  if (!stream) return std::nullopt;
  std::string text;
  char block[4096];
  // The last, short block makes read fail but still counts its bytes: a file of 5000 bytes arrives
  // as 4096 and then 904.
  while (stream.read(block, sizeof(block)) || stream.gcount() > 0) {
    text.append(block, static_cast<std::size_t>(stream.gcount()));
    // Checked after each block, so a file of exactly the limit passes and a larger one is given up
    // early.
    if (text.size() > limit) return std::nullopt;
  }
  return text;
}

}  // namespace quorzad
