#include "schedule/wczytajramowke.h"

#include "schedule/timeofday.h"

#include <QXmlStreamReader>

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <utility>
#include <vector>

// The document is read in one pass of the XML reader, straight into the
// programme list and eight slot lists (the seven days and the every-day
// list), with no tree of the document in between. The reader always goes on
// to the end of the bytes, so a document that is not well-formed gives
// nothing whatever was found before the fault. The week is then built from
// those lists in a fixed order (programmes, version, every-day slots, days 0
// to 6): the first trouble in that order ends the build, wherever it stood in
// the document.
//
// Children are counted as a tree of the document would hold them: elements,
// texts, comments, processing instructions and unresolved entities. A run of
// character data between two pieces of markup is one text, and no node at
// all when it holds only whitespace, so an indented document has the same
// children as a packed one; a CDATA section is a text of its own. No external
// entity is ever resolved.

namespace {

constexpr int kDays = 7;
constexpr int kEveryDayChild = 7;
constexpr int kLists = 8;  // the schedule's children that are read

struct ParseError {
  QString what;
};

bool onlyWhitespace(QStringView text) {
  for (const QChar c : text) {
    if (c != u' ' && c != u'\t' && c != u'\n' && c != u'\r') {
      return false;
    }
  }
  return true;
}

QString moreThanOneText(QStringView name) {
  return QStringLiteral("element \"%1\" holds more than one text").arg(name);
}

// Stores the low 8 bits of a decimal number in `out`; the error when the
// text is no number.
std::optional<QString> toNumber(const QString& text, const char* what, std::uint8_t& out) {
  bool ok = false;
  const int value = text.toInt(&ok);
  if (!ok) {
    return QStringLiteral("%1 is not a number: %2").arg(QLatin1String(what), text);
  }
  out = static_cast<std::uint8_t>(value);
  return std::nullopt;
}

// The first child element of a given name, read for its text.
struct Field {
  enum class State : unsigned char { Absent, Text, NoText };
  State state = State::Absent;
  QString text;  // State::Text: "" without children, else the one text child
};
using Fields = std::array<Field, 6>;
using FieldNames = std::array<QStringView, 6>;

constexpr FieldNames kSlotFields{u"start", u"finish", u"title", u"description", u"program", u"link"};
enum SlotField { kStart, kFinish, kTitle, kSlotDescription, kProgram, kSlotLink };

constexpr FieldNames kProgrammeFields{u"name", u"description", u"author", u"link", u"ned", u"live"};
enum ProgrammeField { kName, kProgrammeDescription, kAuthor, kProgrammeLink, kNed, kLive };

// A day's own slots or the every-day slots, in document order, up to the
// first that cannot be read.
struct SlotList {
  QList<TAudycja> slots;
  std::optional<QString> error;  // what stopped the list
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

class Reader {
public:
  Reader(const QByteArray& document, const QString& wersjaRamowki)
      : m_reader(document),
        m_wersjaRamowki(wersjaRamowki) {}

  // False when the bytes are not a well-formed document.
  bool read();
  // Builds the week from what read() found; throws ParseError where the
  // build stops, leaving in `out` what was filled before.
  void build(const QString& harmonogram, ScheduleParse& out);

private:
  // What an open element is to the model.
  enum class Role : unsigned char {
    Root,
    Programs,   // the root's first "programs"
    Programme,  // a child of it
    Schedule,   // the root's first "schedule", when of the expected version
    List,       // one of the schedule's first eight children
    Slot,       // a child of such a list
    Field,      // a slot's or a programme's field, read for its text
    Other,      // nothing the model looks into
  };
  struct Open {
    Role role;
    int index = 0;  // List: its position among the schedule's children; Field: which field
  };

  bool countsChildren() const;
  void startElement();
  void endElement();
  // A child node other than an element of the innermost open element: a text
  // (`isText`, its characters kept only when they are a field's) or a
  // comment, processing instruction or entity.
  void childNode(bool isText, QString characters);
  Open openField(Fields& fields, const FieldNames& names, QStringView name);
  void endField(Fields& fields, int index);
  void endSlot();
  void endProgramme();

  QXmlStreamReader m_reader;
  const QString& m_wersjaRamowki;
  std::vector<Open> m_open;
  bool m_rootSeen = false;

  // The field open now: its child nodes so far and the first one's text.
  int m_fieldNodes = 0;
  bool m_fieldFirstIsText = false;
  QString m_fieldText;

  Fields m_slot;       // the slot open now
  Fields m_programme;  // the programme open now
  std::optional<QString> m_programmeId;

  bool m_programsSeen = false;
  QList<TKanal> m_programmes;  // up to and including the first that failed
  int m_programmeCount = 0;    // every child node of "programs"
  std::optional<QString> m_programmesError;

  bool m_scheduleSeen = false;
  bool m_versionMatches = false;
  int m_scheduleChildren = 0;
  std::array<SlotList, kLists> m_lists;
};

bool Reader::read() {
  while (!m_reader.atEnd()) {
    switch (m_reader.readNext()) {
    case QXmlStreamReader::StartElement:
      if (m_open.empty() && m_rootSeen) {
        return false;  // a second root; the reader says so too
      }
      startElement();
      break;
    case QXmlStreamReader::EndElement:
      endElement();
      break;
    case QXmlStreamReader::Characters:
      // Handed the whole document, the reader gives a run of text between
      // two pieces of markup as one token, its references resolved.
      if (countsChildren() && (m_reader.isCDATA() || !onlyWhitespace(m_reader.text()))) {
        childNode(true, m_open.back().role == Role::Field ? m_reader.text().toString() : QString());
      }
      break;
    case QXmlStreamReader::Comment:
    case QXmlStreamReader::ProcessingInstruction:
    case QXmlStreamReader::EntityReference:
      if (countsChildren()) {
        childNode(false, {});
      }
      break;
    default:
      break;
    }
  }
  return !m_reader.hasError() && m_rootSeen;
}

// Whether the innermost open element's children other than elements matter.
bool Reader::countsChildren() const {
  if (m_open.empty()) {
    return false;
  }
  switch (m_open.back().role) {
  case Role::Programs:
  case Role::Schedule:
  case Role::List:
  case Role::Field:
    return true;
  default:
    return false;
  }
}

void Reader::childNode(bool isText, QString characters) {
  switch (m_open.back().role) {
  case Role::Programs:
    // Every child of "programs" is a programme; one that is no element has
    // no number.
    ++m_programmeCount;
    if (!m_programmesError) {
      m_programmes.append(TKanal{});
      m_programmesError = QStringLiteral("programme id is not a number: ");
    }
    break;
  case Role::Schedule:
    ++m_scheduleChildren;  // a list without slots
    break;
  case Role::List: {
    SlotList& list = m_lists[m_open.back().index];
    if (!list.error) {
      list.slots.append(TAudycja{});  // a slot without fields
    }
    break;
  }
  case Role::Field:
    if (++m_fieldNodes == 1 && isText) {
      m_fieldFirstIsText = true;
      m_fieldText = std::move(characters);
    }
    break;
  default:
    break;
  }
}

Reader::Open Reader::openField(Fields& fields, const FieldNames& names, QStringView name) {
  for (int i = 0; i < int(names.size()); ++i) {
    if (name == names[i]) {
      if (fields[i].state != Field::State::Absent) {
        break;  // only the first of a name counts
      }
      m_fieldNodes = 0;
      m_fieldFirstIsText = false;
      m_fieldText = QString();
      return {Role::Field, i};
    }
  }
  return {Role::Other};
}

void Reader::startElement() {
  if (m_open.empty()) {
    m_rootSeen = true;
    m_open.push_back({Role::Root});
    return;
  }
  const auto attribute = [this](QStringView wanted) -> std::optional<QString> {
    for (const QXmlStreamAttribute& a : m_reader.attributes()) {
      if (a.qualifiedName() == wanted) {
        return a.value().toString();
      }
    }
    return std::nullopt;
  };
  const QStringView name = m_reader.name();
  Open open{Role::Other};
  switch (m_open.back().role) {
  case Role::Root:
    if (!m_programsSeen && name == u"programs") {
      m_programsSeen = true;
      open.role = Role::Programs;
    } else if (!m_scheduleSeen && name == u"schedule") {
      m_scheduleSeen = true;
      // A missing attribute differs from every version; another version
      // reads no slot.
      m_versionMatches = attribute(u"version") == std::optional<QString>(m_wersjaRamowki);
      open.role = m_versionMatches ? Role::Schedule : Role::Other;
    }
    break;
  case Role::Programs:
    ++m_programmeCount;
    if (!m_programmesError) {
      open.role = Role::Programme;
      m_programme = {};
      m_programmeId = attribute(u"id");
    }
    break;
  case Role::Schedule:
    if (m_scheduleChildren < kLists) {
      open = {Role::List, m_scheduleChildren};
    }
    ++m_scheduleChildren;
    break;
  case Role::List:
    if (!m_lists[m_open.back().index].error) {
      open.role = Role::Slot;
      m_slot = {};
    }
    break;
  case Role::Slot:
    open = openField(m_slot, kSlotFields, name);
    break;
  case Role::Programme:
    open = openField(m_programme, kProgrammeFields, name);
    break;
  case Role::Field:
    childNode(false, {});
    break;
  default:
    break;
  }
  m_open.push_back(open);
}

void Reader::endElement() {
  const Open closed = m_open.back();
  m_open.pop_back();
  switch (closed.role) {
  case Role::Field:
    endField(m_open.back().role == Role::Slot ? m_slot : m_programme, closed.index);
    break;
  case Role::Slot:
    endSlot();
    break;
  case Role::Programme:
    endProgramme();
    break;
  default:
    break;
  }
}

// An element's one text: "" without children, the characters of a single
// text child; any other content gives none.
void Reader::endField(Fields& fields, int index) {
  Field& field = fields[index];
  if (m_fieldNodes == 0) {
    field.state = Field::State::Text;
  } else if (m_fieldNodes == 1 && m_fieldFirstIsText) {
    field.state = Field::State::Text;
    field.text = std::move(m_fieldText);
  } else {
    field.state = Field::State::NoText;
  }
}

void Reader::endSlot() {
  SlotList& list = m_lists[m_open.back().index];
  TAudycja a;
  const auto take = [&](SlotField f, QString& into) {
    if (m_slot[f].state == Field::State::NoText) {
      list.error = moreThanOneText(kSlotFields[f]);
      return false;
    }
    into = std::move(m_slot[f].text);
    return true;
  };
  if (!take(kStart, a.Start) || !take(kFinish, a.Koniec) || !take(kTitle, a.Tytul) ||
      !take(kSlotDescription, a.Opis)) {
    return;
  }
  if (m_slot[kProgram].state != Field::State::Absent) {
    QString program;
    if (!take(kProgram, program)) {
      return;
    }
    if (std::optional<QString> error = toNumber(program, "slot programme", a.Program)) {
      list.error = std::move(error);
      return;
    }
  }
  if (!take(kSlotLink, a.Link)) {
    return;
  }
  list.slots.append(std::move(a));
}

// Fills the programme field by field; one that fails keeps the fields filled
// before it and stops the list.
void Reader::endProgramme() {
  TKanal& k = m_programmes.emplace_back();
  if (std::optional<QString> error = toNumber(m_programmeId.value_or(QString()), "programme id", k.Id)) {
    m_programmesError = std::move(error);
    return;
  }
  const auto take = [&](ProgrammeField f, QString& into) {
    if (m_programme[f].state == Field::State::NoText) {
      m_programmesError = moreThanOneText(kProgrammeFields[f]);
      return false;
    }
    into = std::move(m_programme[f].text);
    return true;
  };
  if (!take(kName, k.Nazwa) || !take(kProgrammeDescription, k.Opis) || !take(kAuthor, k.Autor) ||
      !take(kProgrammeLink, k.Link) || !take(kNed, k.Ned)) {
    return;
  }
  k.NaZywo = m_programme[kLive].state != Field::State::Absent;
}

void buildDay(int day, SlotList& own, const QList<TAudycja>& codziennie, const QString& harmonogram,
              ScheduleModel& model) {
  QList<TAudycja>& audycje = model.Ramowka.Dni[day].Audycje;
  audycje = std::move(own.slots);
  if (own.error) {
    throw ParseError{*own.error};
  }
  audycje.reserve(audycje.size() + codziennie.size());
  Collisions held;
  for (const TAudycja& a : audycje) {
    held.add(a);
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

void Reader::build(const QString& harmonogram, ScheduleParse& out) {
  if (!m_programsSeen) {
    throw ParseError{QStringLiteral("no programs")};
  }
  QList<TKanal>& kanaly = out.model.Programy.Kanaly;
  kanaly = std::move(m_programmes);
  kanaly.resize(m_programmeCount);  // blank entries after one that failed
  if (m_programmesError) {
    throw ParseError{*m_programmesError};
  }
  if (!m_scheduleSeen) {
    throw ParseError{QStringLiteral("no schedule")};
  }
  if (!m_versionMatches) {
    out.outcome = ScheduleParse::Outcome::VersionMismatch;
    return;
  }
  if (m_scheduleChildren <= kEveryDayChild) {
    throw ParseError{QStringLiteral("fewer than eight children in the schedule")};
  }
  SlotList& everyDay = m_lists[kEveryDayChild];
  if (everyDay.error) {
    throw ParseError{*everyDay.error};
  }
  const QList<TAudycja> codziennie = std::move(everyDay.slots);
  for (int day = 0; day < kDays; ++day) {
    buildDay(day, m_lists[day], codziennie, harmonogram, out.model);
  }
}

}  // namespace

std::optional<ScheduleParse> WczytajRamowke(const QByteArray& document, const QString& wersjaRamowki,
                                            const QString& harmonogram) {
  Reader reader(document, wersjaRamowki);
  if (!reader.read()) {
    return std::nullopt;
  }
  ScheduleParse out;
  try {
    reader.build(harmonogram, out);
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
