#include "feeds/updateoffer.h"

#include "core/servicedocument.h"
#include "platform/address/webaddress.h"

#include <QUrl>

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
    if (value > INT32_MAX)
      return std::nullopt;
  }
  return static_cast<std::int32_t>(value);
}

std::optional<UpdateOffer> newerVersion(const QString& ownVersion, const QByteArray& document) {
  const auto doc = readServiceDocument(document);
  const QString serverVersion = doc ? doc->version : QString();
  const auto own = versionNumber(ownVersion);
  const auto server = serverVersion.isEmpty() ? own : versionNumber(serverVersion);
  if (!own || !server || *server <= *own)
    return std::nullopt;
  if (!webaddress::allowed(QUrl(doc->download, QUrl::StrictMode)))
    return std::nullopt;
  return UpdateOffer{doc->version, doc->download};
}
