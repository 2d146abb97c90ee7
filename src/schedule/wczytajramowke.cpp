#include "schedule/wczytajramowke.h"

#include "schedule/timeofday.h"
#include "schedule/xmltree.h"

#include <algorithm>
#include <map>
#include <set>
#include <utility>
#include <vector>

namespace {

constexpr int kDays = 7;
constexpr int kEveryDayChild = 7;

struct ParseError {
  QString what;
};

class Builder {
public:
  Builder(const XmlTree& tree, ScheduleParse& out)
      : m_tree(tree),
        m_out(out) {}

  void run(const QString& wersjaRamowki, const QString& harmonogram);

private:
  QString text(int parent, QStringView name) const;
  std::uint8_t number(const QString& text, const char* what) const;
  void readProgrammes();
  TAudycja readSlot(int node) const;
  QList<TAudycja> readSlots(int parent) const;
  void buildDay(int day, int node, const QList<TAudycja>& codziennie, const QString& harmonogram);

  const XmlTree& m_tree;
  ScheduleParse& m_out;
};

// The every-day merge's collision test: an every-day slot is left out when a
// slot already held starts at the same moment or covers its start. Starts are
// kept in a set and the covered spans as disjoint intervals, so each test and
// each addition costs O(log n).
class Collisions {
public:
  void add(const TAudycja& slot) {
    if (slot.Start.isEmpty() || slot.Koniec.isEmpty()) {
      return;
    }
    const auto start = parseTimeOfDay(slot.Start);
    const auto finish = parseTimeOfDay(slot.Koniec);
    if (!start || !finish) {
      m_broken = true;  // the comparison with this slot fails
      return;
    }
    m_any = true;
    m_starts.insert(*start);
    if (*start < *finish) {
      cover(*start, *finish);
    }
  }

  bool collides(const TAudycja& slot) const {
    if (m_broken) {
      throw ParseError{QStringLiteral("a start or finish that is no time of day")};
    }
    if (!m_any) {
      return false;
    }
    const auto start = parseTimeOfDay(slot.Start);
    if (!start) {
      throw ParseError{QStringLiteral("an every-day start that is no time of day: ") + slot.Start};
    }
    if (m_starts.contains(*start)) {
      return true;
    }
    auto after = m_spans.upper_bound(*start);
    return after != m_spans.begin() && *start < std::prev(after)->second;
  }

private:
  void cover(int start, int finish) {
    auto it = m_spans.upper_bound(start);
    if (it != m_spans.begin() && std::prev(it)->second >= start) {
      --it;
      start = it->first;
      finish = std::max(finish, it->second);
    }
    while (it != m_spans.end() && it->first <= finish) {
      finish = std::max(finish, it->second);
      it = m_spans.erase(it);
    }
    m_spans.emplace(start, finish);
  }

  std::set<int> m_starts;
  std::map<int, int> m_spans;  // start -> finish, disjoint
  bool m_any = false;
  bool m_broken = false;
};

QString Builder::text(int parent, QStringView name) const {
  const int node = m_tree.child(parent, name);
  if (node < 0) {
    return {};
  }
  std::optional<QString> value = m_tree.text(node);
  if (!value) {
    throw ParseError{QStringLiteral("element \"%1\" holds more than one text").arg(name)};
  }
  return *value;
}

std::uint8_t Builder::number(const QString& text, const char* what) const {
  bool ok = false;
  const int value = text.toInt(&ok);
  if (!ok) {
    throw ParseError{QStringLiteral("%1 is not a number: %2").arg(QLatin1String(what), text)};
  }
  return static_cast<std::uint8_t>(value);
}

void Builder::readProgrammes() {
  const int programs = m_tree.child(m_tree.root(), u"programs");
  if (programs < 0) {
    throw ParseError{QStringLiteral("no programs")};
  }
  QList<TKanal>& kanaly = m_out.model.Programy.Kanaly;
  kanaly.resize(m_tree.childCount(programs));
  int node = m_tree.firstChild(programs);
  for (TKanal& k : kanaly) {
    const std::optional<QString> id = m_tree.attribute(node, u"id");
    k.Id = number(id.value_or(QString()), "programme id");
    k.Nazwa = text(node, u"name");
    k.Opis = text(node, u"description");
    k.Autor = text(node, u"author");
    k.Link = text(node, u"link");
    k.Ned = text(node, u"ned");
    k.NaZywo = m_tree.child(node, u"live") >= 0;
    node = m_tree.nextSibling(node);
  }
}

TAudycja Builder::readSlot(int node) const {
  TAudycja a;
  a.Start = text(node, u"start");
  a.Koniec = text(node, u"finish");
  a.Tytul = text(node, u"title");
  a.Opis = text(node, u"description");
  if (m_tree.child(node, u"program") >= 0) {
    a.Program = number(text(node, u"program"), "slot programme");
  }
  a.Link = text(node, u"link");
  return a;
}

QList<TAudycja> Builder::readSlots(int parent) const {
  QList<TAudycja> list;
  list.reserve(m_tree.childCount(parent));
  for (int node = m_tree.firstChild(parent); node >= 0; node = m_tree.nextSibling(node)) {
    list.append(readSlot(node));
  }
  return list;
}

void Builder::buildDay(int day, int node, const QList<TAudycja>& codziennie, const QString& harmonogram) {
  QList<TAudycja>& audycje = m_out.model.Ramowka.Dni[day].Audycje;
  audycje.reserve(m_tree.childCount(node) + codziennie.size());
  for (int slot = m_tree.firstChild(node); slot >= 0; slot = m_tree.nextSibling(slot)) {
    audycje.append(readSlot(slot));
  }
  Collisions held;
  for (const TAudycja& own : audycje) {
    held.add(own);
  }
  for (const TAudycja& e : codziennie) {
    if (!held.collides(e)) {
      audycje.append(e);
      held.add(e);
    }
  }
  SortujDzien(audycje);
  QString key = QString::number(day) + u',';  // "d,Start", built in one reused buffer
  const qsizetype prefix = key.size();
  for (qsizetype i = 0; i < audycje.size(); ++i) {
    TAudycja& a = audycje[i];
    key.truncate(prefix);
    key += a.Start;
    // A slot without a start has no moment to mark.
    a.Zaznaczona = !a.Start.isEmpty() && harmonogram.contains(key);
    if (i + 1 < audycje.size()) {
      a.Koniec = audycje[i + 1].Start;
    }
  }
}

void Builder::run(const QString& wersjaRamowki, const QString& harmonogram) {
  readProgrammes();
  const int schedule = m_tree.child(m_tree.root(), u"schedule");
  if (schedule < 0) {
    throw ParseError{QStringLiteral("no schedule")};
  }
  if (m_tree.attribute(schedule, u"version") != std::optional<QString>(wersjaRamowki)) {
    m_out.outcome = ScheduleParse::Outcome::VersionMismatch;
    return;
  }
  const int everyDay = m_tree.childAt(schedule, kEveryDayChild);
  if (everyDay < 0) {
    throw ParseError{QStringLiteral("fewer than eight children in the schedule")};
  }
  const QList<TAudycja> codziennie = readSlots(everyDay);
  for (int day = 0; day < kDays; ++day) {
    buildDay(day, m_tree.childAt(schedule, day), codziennie, harmonogram);
  }
}

}  // namespace

std::optional<ScheduleParse> WczytajRamowke(const QByteArray& document, const QString& wersjaRamowki,
                                            const QString& harmonogram) {
  const std::optional<XmlTree> tree = XmlTree::read(document);
  if (!tree) {
    return std::nullopt;
  }
  ScheduleParse out;
  try {
    Builder(*tree, out).run(wersjaRamowki, harmonogram);
  } catch (const ParseError& e) {
    out.outcome = ScheduleParse::Outcome::Error;
    out.error = e.what;
  }
  return out;
}

// Sorts small keys and moves every slot once, into its place: a slot is
// several strings wide, and a merge sort would move each one log n times.
void SortujDzien(QList<TAudycja>& audycje) {
  struct Key {
    QStringView start;
    qsizetype index;
  };
  std::vector<Key> keys;
  keys.reserve(static_cast<std::size_t>(audycje.size()));
  for (qsizetype i = 0; i < audycje.size(); ++i) {
    keys.push_back({std::as_const(audycje)[i].Start, i});
  }
  std::stable_sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) { return a.start < b.start; });
  QList<TAudycja> sorted;
  sorted.reserve(audycje.size());
  for (const Key& key : keys) {
    sorted.append(std::move(audycje[key.index]));
  }
  audycje = std::move(sorted);
}

QString buildHarmonogram(const TRamowka& ramowka) {
  QStringList entries;
  for (int day = 0; day < kDays; ++day) {
    for (const TAudycja& a : ramowka.Dni[day].Audycje) {
      if (a.Zaznaczona) {
        entries.append(QString::number(day) + u',' + a.Start);
      }
    }
  }
  return entries.join(u'|');
}
