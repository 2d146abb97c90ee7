// libFuzzer target for the service document and the update decision: any
// bytes either give no offer or an offer with a newer version and an http(s)
// address.
#include "core/servicedocument.h"
#include "feeds/updatecheck.h"

#include <QUrl>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray text(reinterpret_cast<const char*>(data), qsizetype(size));
  const auto doc = readServiceDocument(text);
  // A version is only ever read together with its download element.
  if (doc && !doc->version.isEmpty() && doc->download.isEmpty() && !text.contains("<download"))
    std::abort();
  const auto offer = newerVersion(QStringLiteral("1.0.0.0"), text);
  if (offer) {
    const auto number = versionNumber(offer->version);
    const QString scheme = QUrl(offer->adresPobierania).scheme();
    if (!doc || !number || *number <= 1000 || (scheme != u"http" && scheme != u"https"))
      std::abort();
  }
  return 0;
}
