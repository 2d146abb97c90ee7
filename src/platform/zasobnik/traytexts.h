#pragma once
// Limits and escaping of the texts the tray shows.

#include <QString>

namespace zasobnik {

inline constexpr int HintLimit = 127;         // characters of the icon's hint
inline constexpr int BalloonTextLimit = 255;  // characters of a balloon's text
inline constexpr int BalloonTitleLimit = 63;  // characters of a balloon's title

// The first `limit` characters of `text`, never splitting a surrogate pair.
QString cutText(const QString& text, int limit);

// The icon's hint as handed to QSystemTrayIcon, cut to HintLimit. Where Qt
// draws the hint itself (an XEmbed tray) it guesses rich text from the text,
// so a hint that would be read as markup goes in converted to rich text that
// shows it as written (spaces and line breaks kept). A StatusNotifierItem
// host takes the hint as plain text: there it goes in as it is.
QString hintText(const QString& hint, bool qtDrawsHint);

// A balloon body for a notification service that reads markup: cut first,
// then escaped, so the text is shown as written and never read as markup.
// Line breaks of any kind become "\n".
QString balloonBody(const QString& text, bool serviceReadsMarkup);

// A text for Qt's own balloon, which reads whatever looks like markup as
// markup: cut to `limit`, escaped and marked as rich text, so it is shown as
// written whatever it contains. Line breaks of any kind become "<br>".
QString fallbackBalloonText(const QString& text, int limit);

}  // namespace zasobnik
