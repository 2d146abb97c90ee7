/*
 * Writes and reads a trailer at the end of the installer, so parsing runs backwards from the last
 * byte. sign() appends tag, version, length and signature in that order, and findTrailer() undoes
 * this for trailerVersion() and verify(). Signing, verifying and making keys start libsodium
 * first; when that fails they give an empty result or a refusing verdict.
 */
#include "feeds/installersignature.h"

#include <sodium.h>

namespace installer {

namespace {

bool cryptoReady() {
  return sodium_init() >= 0;  // safe to call again and from any thread
}

// The version and the signature point into the caller's file bytes, so a Trailer must not outlive
// them.
struct Trailer {
  std::size_t signedBytes;  // payload, tag, version and its length
  std::string_view version;
  const unsigned char* signature;
};

std::optional<Trailer> findTrailer(std::string_view file) {
  if (file.size() < kMagic.size() + 1 + kSignatureBytes)
    return std::nullopt;
  const std::size_t signedBytes = file.size() - kSignatureBytes;
  const auto length = static_cast<unsigned char>(file[signedBytes - 1]);
  // Without the last test, a length larger than the file has room for would wrap the unsigned
  // subtractions below.
  if (length == 0 || length > kMaxVersionBytes || signedBytes < kMagic.size() + 1 + length)
    return std::nullopt;
  const std::size_t versionAt = signedBytes - 1 - length;
  if (file.substr(versionAt - kMagic.size(), kMagic.size()) != kMagic)
    return std::nullopt;
  return Trailer{signedBytes, file.substr(versionAt, length),
                 reinterpret_cast<const unsigned char*>(file.data() + signedBytes)};
}

template <std::size_t N>
std::optional<std::array<std::uint8_t, N>> fromHex(std::string_view hex) {
  std::array<std::uint8_t, N> out{};
  std::size_t written = 0;
  if (hex.size() != 2 * N ||
      sodium_hex2bin(out.data(), N, hex.data(), hex.size(), nullptr, &written, nullptr) != 0 || written != N)
    return std::nullopt;
  return out;
}

}  // namespace

std::optional<KeyPair> generateKeyPair() {
  if (!cryptoReady())
    return std::nullopt;
  KeyPair pair;
  crypto_sign_keypair(pair.publicKey.data(), pair.secretKey.data());
  return pair;
}

std::optional<std::string> sign(std::string_view payload, std::string_view version, const SecretKey& key) {
  if (!cryptoReady() || version.empty() || version.size() > kMaxVersionBytes)
    return std::nullopt;
  std::string file;
  file.reserve(payload.size() + kMagic.size() + version.size() + 1 + kSignatureBytes);
  file.append(payload).append(kMagic).append(version).push_back(static_cast<char>(version.size()));
  unsigned char signature[kSignatureBytes];
  crypto_sign_detached(signature, nullptr, reinterpret_cast<const unsigned char*>(file.data()), file.size(),
                       key.data());
  file.append(reinterpret_cast<const char*>(signature), kSignatureBytes);
  return file;
}

std::optional<std::string> trailerVersion(std::string_view file) {
  const auto trailer = findTrailer(file);
  return trailer ? std::optional<std::string>(trailer->version) : std::nullopt;
}

Verdict verify(std::string_view file, const PublicKey& key, std::string_view expectedVersion) {
  const auto trailer = findTrailer(file);
  if (!trailer)
    return Verdict::NoTrailer;
  // The signature is checked before the version, so WrongVersion is reported only for a file the
  // key really signed.
  if (!cryptoReady() ||
      crypto_sign_verify_detached(trailer->signature, reinterpret_cast<const unsigned char*>(file.data()),
                                  trailer->signedBytes, key.data()) != 0)
    return Verdict::BadSignature;
  return trailer->version == expectedVersion ? Verdict::Valid : Verdict::WrongVersion;
}

std::string toHex(const std::uint8_t* bytes, std::size_t size) {
  // One character more than the digits, for the terminating zero that sodium_bin2hex writes; it is
  // dropped again below.
  std::string hex(2 * size + 1, '\0');
  sodium_bin2hex(hex.data(), hex.size(), bytes, size);
  hex.pop_back();
  return hex;
}

std::optional<PublicKey> publicKeyFromHex(std::string_view hex) {
  return fromHex<32>(hex);
}

std::optional<SecretKey> secretKeyFromHex(std::string_view hex) {
  return fromHex<64>(hex);
}

}  // namespace installer
