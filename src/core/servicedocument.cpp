/*
 * Collects three texts in one forward pass over the XML. readServiceDocument walks the root's
 * children and hands `app` and `stream` to readChildren, which consumes the element up to its end,
 * so the outer loop resumes at the next sibling. An error anywhere discards what was found.
 */
#include "core/servicedocument.h"

#include <QXmlStreamReader>

namespace {

// Inside the current element: the text of the first direct child `name` of
// each wanted child, the rest skipped. Leaves the reader after the element.
void readChildren(QXmlStreamReader& xml, const QString& first, QString* firstText, const QString& second,
                  QString* secondText, bool* sawFirst, bool* sawSecond) {
  while (xml.readNextStartElement()) {
    if (xml.name() == first && !*sawFirst) {
      *sawFirst = true;
      *firstText = xml.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
    } else if (!second.isEmpty() && xml.name() == second && !*sawSecond) {
      *sawSecond = true;
      *secondText = xml.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
    } else {
      // Consumes the whole subtree; otherwise the loop would step into it and take a nested
      // element for a direct child.
      xml.skipCurrentElement();
    }
  }
}

}  // namespace

std::optional<ServiceDocument> readServiceDocument(const QByteArray& text) {
  QXmlStreamReader xml(text);
  ServiceDocument doc;
  bool sawApp = false, sawStream = false;
  if (xml.readNextStartElement()) {
    while (xml.readNextStartElement()) {
      if (xml.name() == u"app" && !sawApp) {
        // Set before the children are read, so an incomplete first `app` still shuts out later
        // ones.
        sawApp = true;
        bool sawVersion = false, sawDownload = false;
        readChildren(xml, QStringLiteral("version"), &doc.version, QStringLiteral("download"), &doc.download,
                     &sawVersion, &sawDownload);
        if (!sawVersion || !sawDownload)
          doc.version.clear(), doc.download.clear();
      } else if (xml.name() == u"stream" && !sawStream) {
        sawStream = true;
        bool sawAddress = false, unused = false;
        readChildren(xml, QStringLiteral("address"), &doc.streamAddress, QString(), nullptr, &sawAddress,
                     &unused);
      } else {
        xml.skipCurrentElement();
      }
    }
  }
  // Reads on past the root, since an error behind it shows only when the reader gets there.
  while (!xml.atEnd())
    xml.readNext();
  if (xml.hasError())
    return std::nullopt;
  return doc;
}
