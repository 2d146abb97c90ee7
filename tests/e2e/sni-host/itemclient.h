#pragma once
// Reads the newest registered tray item's properties and calls its methods.

#include <QString>

namespace itemclient {

// "service/path" of the newest item, empty when none.
QString newestItem();

// Prints the property; false when there is no item or no such property.
bool printProperty(const QString& property);

// Calls `method` `count` times in a row; true when the last call was answered.
bool call(const QString& method, int x, int y, int count = 1);

}  // namespace itemclient
