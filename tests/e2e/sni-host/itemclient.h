#pragma once
// Reads the newest registered tray item's properties and calls its methods.

#include <QString>

namespace itemclient {

// "service/path" of the newest item, empty when none.
QString newestItem();

// Prints the property; false when there is no item or no such property.
bool printProperty(const QString& property);

bool call(const QString& method, int x, int y);

}  // namespace itemclient
