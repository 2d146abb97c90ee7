// Signs installers for the update hand-off, and makes the key pair.
//
//   eterofon-signer keygen <folder>
//       writes <folder>/installer-secret.key (mode 600) and
//       <folder>/installer-public.key, both as hexadecimal text; an existing
//       pair is kept
//   eterofon-signer sign <secret key file> <payload> <version> <output>
//   eterofon-signer verify <public key file> <signed file> <version>
//   eterofon-signer version <signed file>        prints the trailer's version
//   eterofon-signer source <public key file> <output.cpp>
//       writes the source that builds the key into the program
//
// Exit status 0 on success, 1 when a check fails, 2 on wrong use or I/O.

#include "feeds/installersignature.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// Wraps the installer functions in a command line: main() picks a command by its name and exact
// argument count, and the command's return value becomes the exit status. Inputs are read whole
// into memory by readFile(), which gives nullopt when a file cannot be opened or read, and an
// empty string for an empty file. Keys are stored as hexadecimal text and pass through trimmed()
// before they are decoded. Keys, signed files and generated source are all put in place by
// writeFile(), and errors go through fail(), with status 2 unless the caller says otherwise.
std::optional<std::string> readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in)
    return std::nullopt;
  std::ostringstream content;
  content << in.rdbuf();
  return in.bad() ? std::nullopt : std::optional<std::string>(content.str());
}

// Strips the end only, which takes off the newline that keygen() adds, or a CR LF left by an
// editor. Leading blanks stay and reach the hex decoder.
std::string trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
    text.pop_back();
  return text;
}

// Writes beside the target and renames over it, so a failed write leaves the old file as it was.
// The mode set on the temporary file stays with it through the rename.
bool writeFile(const fs::path& path, std::string_view content, fs::perms perms) {
  const fs::path temp = path.string() + ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out)
      return false;
    std::error_code ec;
    fs::permissions(temp, perms, ec);  // before the content goes in
    // The explicit flush brings out write errors while they can still be reported, since the
    // destructor would swallow them. The enclosing scope closes the stream before the rename.
    if (ec || !out.write(content.data(), std::streamsize(content.size())) || !out.flush())
      return false;
  }
  std::error_code ec;
  fs::rename(temp, path, ec);
  return !ec;
}

int fail(const std::string& message, int status = 2) {
  std::cerr << "eterofon-signer: " << message << '\n';
  return status;
}

int keygen(const fs::path& folder) {
  const fs::path secret = folder / "installer-secret.key";
  const fs::path pub = folder / "installer-public.key";
  // Both halves must exist for the pair to be kept. With only one present, a new pair is made and
  // both files are written, as a single new half would not match the old one.
  if (fs::exists(secret) && fs::exists(pub))
    return 0;
  std::error_code ec;
  fs::create_directories(folder, ec);
  fs::permissions(folder, fs::perms::owner_all, ec);
  const auto pair = installer::generateKeyPair();
  if (!pair)
    return fail("the crypto library cannot start");
  const auto owner = fs::perms::owner_read | fs::perms::owner_write;
  // The secret key goes first, and a failure there skips the public one. A first run broken off
  // between the two leaves no complete pair, so the next run starts again.
  if (!writeFile(secret, installer::toHex(pair->secretKey.data(), pair->secretKey.size()) + "\n", owner) ||
      !writeFile(pub, installer::toHex(pair->publicKey.data(), pair->publicKey.size()) + "\n",
                 owner | fs::perms::group_read | fs::perms::others_read))
    return fail("cannot write the keys into " + folder.string());
  return 0;
}

int signFile(const fs::path& secretFile, const fs::path& payloadFile, const std::string& version,
             const fs::path& output) {
  const auto secretHex = readFile(secretFile);
  // A file that cannot be read and one that does not hold a valid key both end as nullopt and
  // share one message.
  const auto key = secretHex ? installer::secretKeyFromHex(trimmed(*secretHex)) : std::nullopt;
  if (!key)
    return fail("no secret key in " + secretFile.string());
  const auto payload = readFile(payloadFile);
  if (!payload)
    return fail("cannot read " + payloadFile.string());
  const auto signedFile = installer::sign(*payload, version, *key);
  if (!signedFile)
    return fail("the version must be 1 to 64 bytes");
  // Mode 755, because the signed file is itself the installer to be run.
  if (!writeFile(output, *signedFile,
                 fs::perms::owner_read | fs::perms::owner_write | fs::perms::owner_exec |
                     fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                     fs::perms::others_exec))
    return fail("cannot write " + output.string());
  return 0;
}

std::optional<installer::PublicKey> readPublicKey(const fs::path& file) {
  const auto hex = readFile(file);
  return hex ? installer::publicKeyFromHex(trimmed(*hex)) : std::nullopt;
}

int verifyFile(const fs::path& publicFile, const fs::path& signedFile, const std::string& version) {
  const auto key = readPublicKey(publicFile);
  if (!key)
    return fail("no public key in " + publicFile.string());
  const auto content = readFile(signedFile);
  if (!content)
    return fail("cannot read " + signedFile.string());
  // Status 1 says that the file was checked and refused, while the status 2 above says that the
  // check could not be made.
  switch (installer::verify(*content, *key, version)) {
  case installer::Verdict::Valid:
    std::cout << "valid\n";
    return 0;
  case installer::Verdict::NoTrailer:
    return fail("no signature trailer", 1);
  case installer::Verdict::BadSignature:
    return fail("the signature does not verify", 1);
  case installer::Verdict::WrongVersion:
    return fail("signed for another version", 1);
  }
  // The switch has no default, so a compiler can warn when a new verdict is not handled. Such a
  // value would count as a failure here.
  return 1;
}

// Takes no key, so the version printed is only what the trailer claims. Use verifyFile() to check
// it against the signature.
int printVersion(const fs::path& signedFile) {
  const auto content = readFile(signedFile);
  const auto version = content ? installer::trailerVersion(*content) : std::nullopt;
  if (!version)
    return fail("no signature trailer", 1);
  std::cout << *version << '\n';
  return 0;
}

int writeSource(const fs::path& publicFile, const fs::path& output) {
  const auto key = readPublicKey(publicFile);
  if (!key)
    return fail("no public key in " + publicFile.string());
  // Only the file name goes into the text, so the same key gives the same source wherever its
  // folder lies. The key is decoded and encoded again, so nothing but hex digits gets into the
  // string literal.
  const std::string source = "// Generated by eterofon-signer from " + publicFile.filename().string() +
                             ".\n#include \"feeds/installerkey.h\"\n\n"
                             "const char* installerPublicKeyHex() {\n  return \"" +
                             installer::toHex(key->data(), key->size()) + "\";\n}\n";
  const auto old = readFile(output);
  // Leaving an identical file untouched keeps its modification time, so a build does not recompile
  // it for nothing.
  if (old && *old == source)
    return 0;
  return writeFile(
             output, source,
             fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read)
             ? 0
             : fail("cannot write " + output.string());
}

}  // namespace

// The counts include the program name and the command, so sign with its four arguments needs argc
// == 6. A known command with a wrong count falls through to the usage text and status 2.
int main(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "keygen" && argc == 3)
    return keygen(argv[2]);
  if (command == "sign" && argc == 6)
    return signFile(argv[2], argv[3], argv[4], argv[5]);
  if (command == "verify" && argc == 5)
    return verifyFile(argv[2], argv[3], argv[4]);
  if (command == "version" && argc == 3)
    return printVersion(argv[2]);
  if (command == "source" && argc == 4)
    return writeSource(argv[2], argv[3]);
  return fail(
      "usage: eterofon-signer keygen <folder> | sign <secret key> <payload> <version> <output> | "
      "verify <public key> <file> <version> | version <file> | source <public key> <output.cpp>");
}
