#pragma once
// The program's service document: a small XML document whose root (any name)
// holds `app` with `version` and `download`, and `stream` with `address`.
// Each step takes the first direct child with exactly that name; other
// elements, their order and all attributes are ignored; values are the
// elements' text, trimmed. External entities are never resolved.

#include <QByteArray>
#include <QString>
#include <optional>

struct ServiceDocument {
  // Both empty unless `app`, `version` and `download` are all there.
  QString version;
  QString download;
  QString streamAddress;  // empty without `stream`/`address`
};

// None when the text is not a well-formed XML document.
std::optional<ServiceDocument> readServiceDocument(const QByteArray& text);
