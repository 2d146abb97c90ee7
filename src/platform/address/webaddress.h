#pragma once
// Whether an address that came from outside may be opened. Addresses reach
// the program from servers and documents it does not control: the playlist's
// entry, the service document's stream and installer addresses, a redirect's
// Location, an HLS playlist's segments. Each of them opens only over http or
// https, to a named host; a file, a pipe, a raw socket or any other scheme
// never does. Every layer that opens such an address asks here, for the
// first address and again for each redirect it would follow.

#include <QUrl>

namespace webaddress {

// True for a valid http:// or https:// address with a host.
bool allowed(const QUrl& url);

// Whether following a redirect from `from` to `to` is allowed: `to` must be
// allowed, and an https address never leads to a plain http one.
bool redirectAllowed(const QUrl& from, const QUrl& to);

}  // namespace webaddress
