#pragma once
// A compact read-only tree of an XML document, read in one pass over the
// bytes: elements, texts and the other nodes (comments, processing
// instructions, unresolved entities), each with its children by position.
//
// Text that holds only whitespace between two pieces of markup is not a node,
// so an indented document has the same children as a packed one. Adjacent
// pieces of character data form one text; a CDATA section is a text of its
// own. No external entity is ever resolved.

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <QXmlStreamAttributes>
#include <optional>
#include <vector>

class XmlTree {
public:
  enum class Kind : unsigned char { Element, Text, Other };

  // nullopt when the bytes are not a well-formed document.
  static std::optional<XmlTree> read(const QByteArray& bytes);

  int root() const { return 0; }
  Kind kind(int node) const { return m_nodes[node].kind; }
  int childCount(int node) const { return m_nodes[node].childCount; }
  // The child at `index` among all of the node's children; -1 past the end.
  int childAt(int node, int index) const;
  // The first child element named `name`; -1 when there is none.
  int child(int node, QStringView name) const;
  // nullopt when the node has no such attribute (or is no element).
  std::optional<QString> attribute(int node, QStringView name) const;
  // The element's one text: "" without children, the text of a single text
  // child, nullopt for any other content.
  std::optional<QString> text(int node) const;

private:
  struct Node {
    Kind kind;
    int parent;
    int firstChild = 0;  // index into m_children
    int childCount = 0;
    QString name;  // elements
    QString text;  // texts
    QXmlStreamAttributes attributes;
  };

  void add(Kind kind, int parent, QString name, QString text, QXmlStreamAttributes attributes);
  void linkChildren();

  std::vector<Node> m_nodes;
  std::vector<int> m_children;  // every node's children, parent by parent
};
