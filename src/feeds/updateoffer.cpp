/*
 * Compares version texts in two ways: as one run-together number to decide on an offer, and part
 * by part to tell which is older. newerVersion() reads the service document and passes on an offer
 * only when both its version and its address hold.
 */
#include "feeds/updateoffer.h"

#include "core/servicedocument.h"
#include "platform/address/webaddress.h"

#include <QStringList>
#include <QUrl>
#include <algorithm>

std::optional<std::int32_t> versionNumber(const QString& text) {
  QString digits = text;
  digits.remove(QLatin1Char('.'));
  if (digits.isEmpty())
    return std::nullopt;
  std::int64_t value = 0;
  for (QChar c : digits) {
    if (c < QLatin1Char('0') || c > QLatin1Char('9'))
      return std::nullopt;
    value = value * 10 + (c.unicode() - '0');
    // Checked after each digit, so the 64-bit value cannot itself overflow, however long the text
    // is.
    if (value > INT32_MAX)
      return std::nullopt;
  }
  return static_cast<std::int32_t>(value);
}

namespace {

// The parts of a version as digit texts without leading zeros ("" is 0);
// none when a part is not all digits.
std::optional<QStringList> versionParts(const QString& text) {
  QStringList parts = text.trimmed().split(QLatin1Char('.'));
  for (QString& part : parts) {
    for (QChar c : part)
      if (c < QLatin1Char('0') || c > QLatin1Char('9'))
        return std::nullopt;
    while (part.startsWith(QLatin1Char('0')))
      part.remove(0, 1);
  }
  return parts;
}

// Two parts compared as numbers of any length.
int compareParts(const QString& a, const QString& b) {
  // Leading zeros are gone by now, so the longer text is the larger number: "10" beats "9", and ""
  // stands for 0. Texts of equal length compare digit by digit.
  if (a.size() != b.size())
    return a.size() < b.size() ? -1 : 1;
  return a.compare(b);
}

}  // namespace

bool olderByParts(const QString& version, const QString& than) {
  const auto mine = versionParts(version);
  const auto theirs = versionParts(than);
  if (!mine || !theirs)
    return !mine;
  for (qsizetype i = 0; i < std::max(mine->size(), theirs->size()); ++i) {
    // Past the end of a list value(i) gives an empty text, so "1.2" and "1.2.0" come out equal.
    const int order = compareParts(mine->value(i), theirs->value(i));
    if (order != 0)
      return order < 0;
  }
  return false;
}

std::optional<UpdateOffer> newerVersion(const QString& ownVersion, const QByteArray& document) {
  const auto doc = readServiceDocument(document);
  const QString serverVersion = doc ? doc->version : QString();
  const auto own = versionNumber(ownVersion);
  // A missing document or version takes our own number, which the test below refuses; past that
  // test doc is set and can be dereferenced.
  const auto server = serverVersion.isEmpty() ? own : versionNumber(serverVersion);
  if (!own || !server || *server <= *own)
    return std::nullopt;
  if (!webaddress::allowed(QUrl(doc->download, QUrl::StrictMode)))
    return std::nullopt;
  return UpdateOffer{doc->version, doc->download};
}
