/*
 * Decides by validity, host and scheme whether an address may be opened, and refuses a redirect
 * that would drop from https to http.
 */
#include "platform/address/webaddress.h"

namespace webaddress {

bool allowed(const QUrl& url) {
  if (!url.isValid() || url.host().isEmpty())
    return false;
  const QString scheme = url.scheme().toLower();
  return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

bool redirectAllowed(const QUrl& from, const QUrl& to) {
  if (!allowed(to))
    return false;
  return !(from.scheme().toLower() == QLatin1String("https") &&
           to.scheme().toLower() == QLatin1String("http"));
}

}  // namespace webaddress
