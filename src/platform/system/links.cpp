/*
 * Parses the trimmed address strictly and passes it to the desktop only if its scheme is in the
 * caller's list.
 */
#include "platform/system/links.h"

#include <QDesktopServices>
#include <QUrl>

namespace links {

bool open(const QString& address, const QStringList& schemes) {
  const QUrl url(address.trimmed(), QUrl::StrictMode);
  if (!url.isValid() || !schemes.contains(url.scheme().toLower())) {
    return false;
  }
  return QDesktopServices::openUrl(url);
}

}  // namespace links
