#pragma once
// Opening the station's addresses with the desktop's default handler.

#include <QString>
#include <QStringList>

namespace links {

// Opens `address` when its scheme is one of `schemes` (lower case); an
// address of any other kind is never handed to the desktop. False when it
// was not opened.
bool open(const QString& address, const QStringList& schemes);

inline const QStringList WebSchemes{QStringLiteral("http"), QStringLiteral("https")};
inline const QStringList CallSchemes{QStringLiteral("skype"), QStringLiteral("callto"),
                                     QStringLiteral("http"), QStringLiteral("https")};

}  // namespace links
