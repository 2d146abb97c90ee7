/*
 * Extracts titles and stream addresses from raw station data; the functions share no state, and
 * absent data gives an empty result, not an error.
 */
#include "playback/streamtext.h"

#include <QFile>
#include <QStringDecoder>
#include <QXmlStreamReader>

std::optional<QByteArray> titleFromMetadata(const QByteArray& block) {
  static const QByteArray key = "StreamTitle='";
  const qsizetype start = block.indexOf(key);
  if (start < 0)
    return std::nullopt;
  const qsizetype from = start + key.size();
  // Only a quote followed by a semicolon ends the title, so the apostrophe in StreamTitle='Don't
  // Stop'; is kept.
  const qsizetype end = block.indexOf("';", from);
  if (end >= 0)
    return block.mid(from, end - from);
  QByteArray rest = block.mid(from);
  // The zero padding goes first, as it would hide the closing quote from the next check.
  while (rest.endsWith('\0'))
    rest.chop(1);
  if (rest.endsWith('\''))
    rest.chop(1);
  return rest;
}

QString decodeStatus(const QByteArray& raw) {
  // Stateless makes a sequence cut off at the end count as an error. The conversion runs on
  // assignment to the QString, so hasError is asked after it.
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString text = decoder.decode(raw);
  return decoder.hasError() ? QString() : text;
}

QString streamAddressFromPlaylist(const QByteArray& playlist) {
  // Lowercasing keeps the length, so the offset also holds in the original bytes.
  const qsizetype at = playlist.toLower().indexOf("file1=");
  if (at < 0)
    return {};
  const qsizetype from = at + 6;
  qsizetype end = from;
  while (end < playlist.size() && playlist[end] != '\n' && playlist[end] != '\r')
    ++end;
  return QString::fromUtf8(playlist.mid(from, end - from)).trimmed();
}

namespace {

// Moves the reader into the first child element named `name` of the current
// element; false when the current element ends without one.
bool enterChild(QXmlStreamReader& xml, const QString& name) {
  while (xml.readNextStartElement()) {
    if (xml.name() == name)
      return true;
    // Skipping the whole element keeps the search among direct children.
    xml.skipCurrentElement();
  }
  return false;
}

// The whole document must be well-formed, as a DOM load would demand.
bool readToEnd(QXmlStreamReader& xml) {
  while (!xml.atEnd())
    xml.readNext();
  return !xml.hasError();
}

}  // namespace

QString streamAddressFromServiceDocument(const QString& fileName) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly))
    return {};
  QXmlStreamReader xml(&file);
  QString address;
  if (xml.readNextStartElement() && enterChild(xml, QStringLiteral("stream")) &&
      enterChild(xml, QStringLiteral("address")))
    address = xml.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
  // An address already found is still dropped if the rest is malformed.
  return readToEnd(xml) ? address : QString();
}
