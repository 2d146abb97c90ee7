#include "ui/widgets/shelllinks.h"

#include <QDesktopServices>
#include <QUrl>

namespace shelllinks {

bool open(const QString& address, const QStringList& schemes) {
  const QUrl url(address.trimmed(), QUrl::StrictMode);
  if (!url.isValid() || !schemes.contains(url.scheme().toLower())) {
    return false;
  }
  return QDesktopServices::openUrl(url);
}

}  // namespace shelllinks
