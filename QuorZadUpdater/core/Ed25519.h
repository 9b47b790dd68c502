#pragma once
// Detached Ed25519 signatures over a file's exact bytes. Keys and signatures
// travel as Base64 text: a public key of 32 bytes, a private key as its
// 32-byte seed, a signature of 64 bytes.
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quorzad {

using PublicKey = std::array<std::uint8_t, 32>;
using PrivateKey = std::array<std::uint8_t, 32>;

// The key from its Base64 text (surrounding white space allowed); nothing
// when the text is not 32 bytes of Base64.
std::optional<PublicKey> DecodePublicKey(std::string_view base64);
std::optional<PrivateKey> DecodePrivateKey(std::string_view base64);
std::string EncodeBase64(const std::uint8_t* data, std::size_t size);

// A fresh key pair from the operating system's random source.
void GenerateKeyPair(PrivateKey& privateKey, PublicKey& publicKey);
PublicKey PublicKeyOf(const PrivateKey& privateKey);

// The Base64 signature of the file's bytes; empty when the file cannot be read.
std::string SignFile(const std::filesystem::path& file, const PrivateKey& key);

// True when `signatureFile` holds the Base64 of a valid signature by `key`
// over the bytes of `file`; otherwise false with the reason in `error`.
bool VerifyFileSignature(const std::filesystem::path& file, const std::filesystem::path& signatureFile,
                         const PublicKey& key, std::string& error);

// Reads a small text file whole (at most `limit` bytes); nothing when it is
// missing, unreadable or larger.
std::optional<std::string> ReadSmallFile(const std::filesystem::path& file, std::size_t limit);

}  // namespace quorzad
