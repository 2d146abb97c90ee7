#include "feeds/updateoffer.h"

#include "core/servicedocument.h"

#include <QUrl>

std::optional<std::int32_t> versionNumber(const QString& tekst) {
  QString cyfry = tekst;
  cyfry.remove(QLatin1Char('.'));
  if (cyfry.isEmpty())
    return std::nullopt;
  std::int64_t value = 0;
  for (QChar c : cyfry) {
    if (c < QLatin1Char('0') || c > QLatin1Char('9'))
      return std::nullopt;
    value = value * 10 + (c.unicode() - '0');
    if (value > INT32_MAX)
      return std::nullopt;
  }
  return static_cast<std::int32_t>(value);
}

std::optional<UpdateOffer> newerVersion(const QString& wlasnaWersja, const QByteArray& dokument) {
  const auto doc = readServiceDocument(dokument);
  const QString wersjaSerwera = doc ? doc->version : QString();
  const auto lokalna = versionNumber(wlasnaWersja);
  const auto serwera = wersjaSerwera.isEmpty() ? lokalna : versionNumber(wersjaSerwera);
  if (!lokalna || !serwera || *serwera <= *lokalna)
    return std::nullopt;
  const QUrl adres(doc->download, QUrl::StrictMode);
  if (!adres.isValid() || (adres.scheme() != u"http" && adres.scheme() != u"https") || adres.host().isEmpty())
    return std::nullopt;
  return UpdateOffer{doc->version, doc->download};
}
