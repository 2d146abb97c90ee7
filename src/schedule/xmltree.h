#pragma once
// A compact read-only tree of an XML document, read in one pass over the
// bytes: elements, texts and the other nodes (comments, processing
// instructions, unresolved entities), each with its children by position.
//
// Text that holds only whitespace between two pieces of markup is not a node,
// so an indented document has the same children as a packed one. Adjacent
// pieces of character data form one text; a CDATA section is a text of its
// own. No external entity is ever resolved.
//
// Nodes are small fixed records in one array; element names are stored once
// per distinct name and every text lies in one shared character buffer, so
// reading allocates a handful of growing arrays rather than strings per node.

#include <QByteArray>
#include <QString>
#include <QStringView>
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
  // The node's first child and the next child of the same parent; -1 when
  // there is none. Walking these visits the children in document order.
  int firstChild(int node) const { return m_nodes[node].childCount > 0 ? node + 1 : -1; }
  int nextSibling(int node) const { return m_nodes[node].next; }
  // The child at `index` among all of the node's children, found by walking
  // them; -1 past the end.
  int childAt(int node, int index) const;
  // The first child element named `name`; -1 when there is none.
  int child(int node, QStringView name) const;
  // nullopt when the node has no such attribute (or is no element).
  std::optional<QString> attribute(int node, QStringView name) const;
  // The element's one text: "" without children, the text of a single text
  // child, nullopt for any other content.
  std::optional<QString> text(int node) const;

private:
  // Nodes lie in document order, so an element's first child is the node
  // right after it.
  struct Node {
    int next = -1;  // the next sibling
    int childCount = 0;
    int name = -1;  // elements: index into m_names
    // Elements: their attributes, side by side in m_attributes. Texts: their
    // characters in m_chars.
    int first = 0;
    int count = 0;
    Kind kind;
  };
  struct Attribute {
    QString name;  // as written, with any prefix
    QString value;
  };

  // An element open while the document is read, and its last child so far.
  struct Open {
    int node;
    int lastChild = -1;
  };

  int add(Kind kind, Open* parent);
  void addText(Open* parent, qsizetype start);
  QStringView chars(const Node& text) const { return QStringView(m_chars).mid(text.first, text.count); }

  std::vector<Node> m_nodes;
  std::vector<QString> m_names;
  std::vector<Attribute> m_attributes;
  QString m_chars;  // every text, one after another; int offsets reach all of it
};
