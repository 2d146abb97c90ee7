#include "schedule/xmltree.h"

#include <QXmlStreamReader>

namespace {

// Character data waiting for the token that ends its run.
struct PendingText {
  QString text;
  bool active = false;
};

bool onlyWhitespace(const QString& text) {
  for (const QChar c : text) {
    if (c != u' ' && c != u'\t' && c != u'\n' && c != u'\r') {
      return false;
    }
  }
  return true;
}

}  // namespace

std::optional<XmlTree> XmlTree::read(const QByteArray& bytes) {
  XmlTree tree;
  QXmlStreamReader reader(bytes);
  std::vector<int> open;
  PendingText pending;
  const auto flush = [&] {
    if (pending.active && !open.empty() && !onlyWhitespace(pending.text)) {
      tree.add(Kind::Text, open.back(), {}, std::move(pending.text), {});
    }
    pending = {};
  };
  while (!reader.atEnd()) {
    const QXmlStreamReader::TokenType token = reader.readNext();
    if (token == QXmlStreamReader::Characters && !reader.isCDATA()) {
      pending.text += reader.text();
      pending.active = true;
      continue;
    }
    flush();
    const int parent = open.empty() ? -1 : open.back();
    switch (token) {
    case QXmlStreamReader::StartElement:
      if (parent < 0 && !tree.m_nodes.empty()) {
        return std::nullopt;  // a second root; the reader says so too
      }
      tree.add(Kind::Element, parent, reader.name().toString(), {}, reader.attributes());
      open.push_back(static_cast<int>(tree.m_nodes.size()) - 1);
      break;
    case QXmlStreamReader::EndElement:
      open.pop_back();
      break;
    case QXmlStreamReader::Characters:  // CDATA
      if (parent >= 0) {
        tree.add(Kind::Text, parent, {}, reader.text().toString(), {});
      }
      break;
    case QXmlStreamReader::Comment:
    case QXmlStreamReader::ProcessingInstruction:
    case QXmlStreamReader::EntityReference:
      if (parent >= 0) {
        tree.add(Kind::Other, parent, {}, {}, {});
      }
      break;
    default:
      break;
    }
  }
  if (reader.hasError() || tree.m_nodes.empty()) {
    return std::nullopt;
  }
  tree.linkChildren();
  return tree;
}

void XmlTree::add(Kind kind, int parent, QString name, QString text, QXmlStreamAttributes attributes) {
  m_nodes.push_back(Node{kind, parent, 0, 0, std::move(name), std::move(text), std::move(attributes)});
}

// Nodes are stored in document order, so one counting pass lays every node's
// children out side by side, in order.
void XmlTree::linkChildren() {
  for (const Node& node : m_nodes) {
    if (node.parent >= 0) {
      ++m_nodes[node.parent].childCount;
    }
  }
  int next = 0;
  for (Node& node : m_nodes) {
    node.firstChild = next;
    next += node.childCount;
  }
  m_children.assign(next, -1);
  std::vector<int> filled(m_nodes.size(), 0);
  for (int i = 0; i < static_cast<int>(m_nodes.size()); ++i) {
    const int parent = m_nodes[i].parent;
    if (parent >= 0) {
      m_children[m_nodes[parent].firstChild + filled[parent]++] = i;
    }
  }
}

int XmlTree::childAt(int node, int index) const {
  const Node& n = m_nodes[node];
  return index >= 0 && index < n.childCount ? m_children[n.firstChild + index] : -1;
}

int XmlTree::child(int node, QStringView name) const {
  const Node& n = m_nodes[node];
  for (int i = 0; i < n.childCount; ++i) {
    const Node& c = m_nodes[m_children[n.firstChild + i]];
    if (c.kind == Kind::Element && c.name == name) {
      return m_children[n.firstChild + i];
    }
  }
  return -1;
}

std::optional<QString> XmlTree::attribute(int node, QStringView name) const {
  const Node& n = m_nodes[node];
  if (n.kind == Kind::Element) {
    for (const QXmlStreamAttribute& a : n.attributes) {
      if (a.qualifiedName() == name) {
        return a.value().toString();
      }
    }
  }
  return std::nullopt;
}

std::optional<QString> XmlTree::text(int node) const {
  const Node& n = m_nodes[node];
  if (n.kind != Kind::Element || n.childCount > 1) {
    return std::nullopt;
  }
  if (n.childCount == 0) {
    return QString();
  }
  const Node& only = m_nodes[m_children[n.firstChild]];
  if (only.kind != Kind::Text) {
    return std::nullopt;
  }
  return only.text;
}
