#pragma once
// Whether the service document offers a newer version than ours.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>

struct UpdateOffer {
  QString version;          // the version text as the service wrote it
  QString adresPobierania;  // the installer's http(s) address
};

// A version text as one number: the dots removed, then nothing but digits
// (no sign, no blanks), at most 2147483647. None otherwise, and for "".
std::optional<std::int32_t> versionNumber(const QString& text);

// Whether `version` is older than `than` when compared part by part, as
// numbers (1.0.10.0 is older than 1.1.0.0); a missing part counts as 0. A
// `version` that is not digits and dots is older; nothing is older than a
// `than` that is not.
bool olderByParts(const QString& version, const QString& than);

// The offer in a service document, when its version is newer than ours
// (digits run together: 1.10.0.0 is 11000 and so newer than 2.0.0.0) and its
// download address is http(s). None otherwise.
std::optional<UpdateOffer> newerVersion(const QString& ownVersion, const QByteArray& document);
