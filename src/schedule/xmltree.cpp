/*
 * Turns the token stream of QXmlStreamReader into flat arrays and answers lookups by walking
 * indexes in them. While reading, a stack of open elements supplies the parent of each new node,
 * and character data collects in one buffer until the next markup decides whether it becomes a
 * text node. Nodes are appended in document order, which the lookups rely on when they take the
 * node after an element as its first child. A failed read hands out no partial tree.
 */
#include "schedule/xmltree.h"

#include <QHash>
#include <QXmlStreamReader>

#include <limits>

namespace {

// A schedule spends about fifteen bytes per node, half of them texts. The
// arrays are reserved for more than that, so they never move while they
// fill; what a document leaves unused is address space no page backs.
constexpr qsizetype kBytesPerNode = 8;

bool onlyWhitespace(QStringView text) {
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
  tree.m_nodes.reserve(static_cast<std::size_t>(bytes.size() / kBytesPerNode + 1));
  tree.m_chars.reserve(bytes.size());  // decoded text is never longer, short of entities
  // Views of tree.m_names: a QString keeps its characters where they are when
  // the vector moves it.
  QHash<QStringView, int> names;
  QXmlStreamReader reader(bytes);
  std::vector<Open> open;
  std::optional<qsizetype> pending;  // where the run of character data not yet ended starts
  // Ends the run of character data: it becomes a text of the innermost open element, or is cut off
  // the buffer again when it is whitespace or lies outside the root. With "x" stored and a run of
  // two spaces after it, the buffer shrinks from 3 characters back to 1.
  const auto flush = [&] {
    if (!pending) {
      return;
    }
    if (!open.empty() && !onlyWhitespace(QStringView(tree.m_chars).mid(*pending))) {
      tree.addText(&open.back(), *pending);
    } else {
      tree.m_chars.truncate(*pending);
    }
    pending.reset();
  };
  // Texts are found by int offsets, as nodes are by int indexes.
  const auto appendText = [&](QStringView text) {
    tree.m_chars.append(text);
    // Past the int range an offset could not be stored in a node, so the caller gives up the whole
    // read.
    return tree.m_chars.size() <= std::numeric_limits<int>::max();
  };
  const auto nameId = [&](QStringView name) {
    const auto known = names.constFind(name);
    if (known != names.cend()) {
      return *known;
    }
    const int id = static_cast<int>(tree.m_names.size());
    tree.m_names.push_back(name.toString());
    // The key must view the stored copy, because the reader's own view does not outlast the token.
    names.insert(QStringView(tree.m_names.back()), id);
    return id;
  };
  while (!reader.atEnd()) {
    const QXmlStreamReader::TokenType token = reader.readNext();
    if (token == QXmlStreamReader::Characters && !reader.isCDATA()) {
      if (!pending) {
        pending = tree.m_chars.size();
      }
      if (!appendText(reader.text())) {
        return std::nullopt;
      }
      continue;
    }
    // Any other token ends the run. This has to come before the element stack changes, or the text
    // would go to the wrong parent.
    flush();
    Open* parent = open.empty() ? nullptr : &open.back();
    switch (token) {
    case QXmlStreamReader::StartElement: {
      if (!parent && !tree.m_nodes.empty()) {
        return std::nullopt;  // a second root; the reader says so too
      }
      // The parent pointer points into `open`, so it is used here, before the push_back below can
      // move the elements.
      const int node = tree.add(Kind::Element, parent);
      Node& element = tree.m_nodes[node];
      element.name = nameId(reader.name());
      element.first = static_cast<int>(tree.m_attributes.size());
      for (const QXmlStreamAttribute& a : reader.attributes()) {
        tree.m_attributes.push_back({a.qualifiedName().toString(), a.value().toString()});
      }
      element.count = static_cast<int>(tree.m_attributes.size()) - element.first;
      open.push_back({node});
      break;
    }
    case QXmlStreamReader::EndElement:
      open.pop_back();
      break;
    case QXmlStreamReader::Characters:  // CDATA
      if (parent) {
        const qsizetype start = tree.m_chars.size();
        if (!appendText(reader.text())) {
          return std::nullopt;
        }
        tree.addText(parent, start);
      }
      break;
    case QXmlStreamReader::Comment:
    case QXmlStreamReader::ProcessingInstruction:
    case QXmlStreamReader::EntityReference:
      if (parent) {
        tree.add(Kind::Other, parent);
      }
      break;
    default:
      break;
    }
  }
  if (reader.hasError() || tree.m_nodes.empty()) {
    return std::nullopt;
  }
  return tree;
}

int XmlTree::add(Kind kind, Open* parent) {
  const int node = static_cast<int>(m_nodes.size());
  Node added;
  added.kind = kind;
  m_nodes.push_back(added);
  if (parent) {
    // A later child is linked behind the last one so far; a first child needs no link, since it
    // directly follows its parent.
    if (parent->lastChild >= 0) {
      m_nodes[parent->lastChild].next = node;
    }
    parent->lastChild = node;
    ++m_nodes[parent->node].childCount;
  }
  return node;
}

void XmlTree::addText(Open* parent, qsizetype start) {
  Node& text = m_nodes[add(Kind::Text, parent)];
  text.first = static_cast<int>(start);
  text.count = static_cast<int>(m_chars.size() - start);
}

int XmlTree::childAt(int node, int index) const {
  if (index < 0) {
    return -1;
  }
  int c = firstChild(node);
  // With two children, index 2 steps to the second, then to -1, and the walk stops there.
  for (; c >= 0 && index > 0; --index) {
    c = m_nodes[c].next;
  }
  return c;
}

int XmlTree::child(int node, QStringView name) const {
  for (int c = firstChild(node); c >= 0; c = m_nodes[c].next) {
    if (m_nodes[c].kind == Kind::Element && m_names[m_nodes[c].name] == name) {
      return c;
    }
  }
  return -1;
}

std::optional<QString> XmlTree::attribute(int node, QStringView name) const {
  const Node& n = m_nodes[node];
  if (n.kind == Kind::Element) {
    for (int i = n.first; i < n.first + n.count; ++i) {
      if (m_attributes[i].name == name) {
        return m_attributes[i].value;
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
  // The only child sits right behind its parent; a comment or an element in that place is no text.
  const Node& only = m_nodes[node + 1];
  if (only.kind != Kind::Text) {
    return std::nullopt;
  }
  return chars(only).toString();
}
