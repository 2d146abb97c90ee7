/*
 * Cuts texts before escaping them, so the limits count the characters as written and no entity is
 * cut in half.
 */
#include "platform/zasobnik/traytexts.h"

#include <QTextDocument>

namespace zasobnik {

QString cutText(const QString& text, int limit) {
  if (text.size() <= limit) {
    return text;
  }
  int length = limit;
  // With limit 63, a high surrogate at index 62 is dropped too, leaving 62.
  if (length > 0 && text.at(length - 1).isHighSurrogate()) {
    --length;
  }
  return text.left(length);
}

QString hintText(const QString& hint, bool qtDrawsHint) {
  const QString cut = cutText(hint, HintLimit);
  if (!qtDrawsHint || !Qt::mightBeRichText(cut)) {
    return cut;
  }
  return Qt::convertFromPlainText(cut, Qt::WhiteSpacePre);
}

QString balloonBody(const QString& text, bool serviceReadsMarkup) {
  QString body = cutText(text, BalloonTextLimit);
  // Pairs go first; otherwise "\r\n" would become two line breaks.
  body.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  body.replace(u'\r', u'\n');
  return serviceReadsMarkup ? body.toHtmlEscaped() : body;
}

QString fallbackBalloonText(const QString& text, int limit) {
  QString escaped = balloonBody(cutText(text, limit), true);
  // Done after escaping, which would turn the tags into visible text.
  escaped.replace(u'\n', QLatin1String("<br>"));
  return QLatin1String("<qt>") + escaped + QLatin1String("</qt>");
}

}  // namespace zasobnik
