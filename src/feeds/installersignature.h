#pragma once
// The signed installer: the installer's own bytes (the payload) followed by a
// trailer
//
//   magic tag (8 bytes) | version text (1 to 64 bytes) | its length (1 byte) |
//   Ed25519 signature (64 bytes)
//
// The signature covers everything before it: the payload, the tag, the
// version text and its length. So the version is bound to the payload, and
// the boundary between them cannot be moved without breaking the signature.
// Plain C++ and libsodium, shared by the program and the signing tool.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace installer {

using PublicKey = std::array<std::uint8_t, 32>;
using SecretKey = std::array<std::uint8_t, 64>;

inline constexpr std::string_view kMagic = "ETFNSIG1";
inline constexpr std::size_t kSignatureBytes = 64;
inline constexpr std::size_t kMaxVersionBytes = 64;

enum class Verdict {
  Valid,
  NoTrailer,     // too short, or no tag where the trailer says it is
  BadSignature,  // not signed by the key (or changed after signing)
  WrongVersion,  // signed, but for another version than the one expected
};

struct KeyPair {
  PublicKey publicKey;
  SecretKey secretKey;
};

// A fresh key pair; none when the crypto library cannot start.
std::optional<KeyPair> generateKeyPair();

// The payload with its trailer appended. `version` must be 1 to 64 bytes.
std::optional<std::string> sign(std::string_view payload, std::string_view version, const SecretKey& key);

// The version text of a signed file's trailer, unchecked; none without one.
std::optional<std::string> trailerVersion(std::string_view file);

// Checks the signature with `key`, then that the signed version equals
// `expectedVersion` exactly.
Verdict verify(std::string_view file, const PublicKey& key, std::string_view expectedVersion);

// Keys as lower-case hexadecimal text, and back (none when malformed).
std::string toHex(const std::uint8_t* bytes, std::size_t size);
std::optional<PublicKey> publicKeyFromHex(std::string_view hex);
std::optional<SecretKey> secretKeyFromHex(std::string_view hex);

}  // namespace installer
