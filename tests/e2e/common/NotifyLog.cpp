/*
 * Reconstructs desktop notifications from the text of dbus-monitor. messages() groups the lines
 * into headers and argument tokens, notification() reads a Notify call's arguments by position,
 * and answeredId() finds the id in the server's reply. Nothing parsed is cached: a query rereads
 * the log from the offset set by mark(), so results accumulate until the next mark().
 */
#include "NotifyLog.h"

#include "Desktop.h"

#include <QFile>
#include <QRegularExpression>

namespace e2e {

namespace {

struct Token {
  QString type;  // "string", "uint32", "int32", "byte", "array", "]", "dict", ")" ...
  QString value;
};

// A method call we read (member set) or a method return (replySerial set).
struct Message {
  QString member;
  double time = 0;
  QString sender;
  QString destination;
  quint32 serial = 0;
  quint32 replySerial = 0;
  QList<Token> tokens;
  bool read() const { return !member.isEmpty() || replySerial != 0; }
};

// Tells a new line of output from a line inside a quoted text: it must be an indented type or the
// start of a message.
bool startsToken(const QString& line) {
  static const QRegularExpression token(
      QStringLiteral("^(\\s+(string|uint32|int32|uint16|int16|uint64|int64|byte|boolean|double|"
                     "object path|signature|array|dict entry|variant|struct|\\]|\\))(\\s|\\(|\\[|$)|"
                     "(method call|method return|signal|error) )"));
  return token.match(line).hasMatch();
}

// One argument line of dbus-monitor's output; a string may run over several
// lines when the text itself holds line breaks.
Token readToken(const QStringList& lines, int& i) {
  // `i` is left on the last line used, so the caller's loop does not take the rest of a multi-line
  // text for headers.
  QString line = lines.at(i).trimmed();
  // Unwrapped, so a hint's value has its own type: "variant byte 2" becomes type "byte" with value
  // "2".
  if (line.startsWith(QLatin1String("variant")))
    line = line.mid(7).trimmed();
  if (!line.startsWith(QLatin1String("string \"")))
    return {line.section(u' ', 0, 0).remove(u'('), line.section(u' ', 1).trimmed()};
  QString text = lines.at(i).mid(lines.at(i).indexOf(QLatin1String("string \"")) + 8);
  // A quote at a line's end closes the text only if a new token or message follows, or the lines
  // end; the text itself may have a quote before a line break.
  while (!(text.endsWith(u'"') && (i + 1 >= lines.size() || startsToken(lines.at(i + 1))))) {
    if (++i >= lines.size())
      break;
    text += u'\n' + lines.at(i);
  }
  text.chop(text.endsWith(u'"') ? 1 : 0);
  return {QStringLiteral("string"), text};
}

// A call with serial=9 and member=Notify gives member "Notify" and serial 9; a return with
// reply_serial=9 sets replySerial to 9 and leaves the member empty.
Message header(const QString& line) {
  static const QRegularExpression re(
      QStringLiteral("^method (call|return) time=([0-9.]+) sender=(\\S+) -> destination=(\\S+) "
                     "serial=([0-9]+)(?: reply_serial=([0-9]+))?(?:.*member=(\\w+))?"));
  const QRegularExpressionMatch f = re.match(line);
  if (!f.hasMatch())
    return {};  // a message we do not read; its arguments are skipped
  Message m;
  m.time = f.captured(2).toDouble();
  m.sender = f.captured(3);
  m.destination = f.captured(4);
  m.serial = f.captured(5).toUInt();
  if (f.captured(1) == QLatin1String("call"))
    m.member = f.captured(7);
  else
    m.replySerial = f.captured(6).toUInt();
  return m;
}

QList<Message> messages(const QString& text) {
  QList<Message> result;
  const QStringList lines = text.split(u'\n');
  for (int i = 0; i < lines.size(); ++i) {
    const QString& line = lines.at(i);
    if (!line.startsWith(u' ')) {
      // Messages we do not read are appended too, so that their arguments are not added to the
      // message before.
      result.append(header(line));
      continue;
    }
    if (!result.isEmpty() && result.last().read())
      result.last().tokens.append(readToken(lines, i));
  }
  return result;
}

// The server's answer to a call: a return to the caller naming its serial.
quint32 answeredId(const QList<Message>& all, const Message& call) {
  for (const Message& m : all) {
    // Serials are unique just within one sender, so the destination must match as well.
    if (m.replySerial == call.serial && m.destination == call.sender && !m.tokens.isEmpty() &&
        m.tokens.first().type == QLatin1String("uint32"))
      return m.tokens.first().value.toUInt();
  }
  // 0 is no valid notification id, so it can mean that no answer was found.
  return 0;
}

Notification notification(const Message& m) {
  Notification n;
  n.time = m.time;
  QStringList strings;
  int i = 0;
  // app_name, replaces_id, app_icon, summary, body come first, flat.
  for (; i < m.tokens.size() && strings.size() < 4; ++i) {
    const Token& t = m.tokens.at(i);
    if (t.type == QLatin1String("string"))
      strings.append(t.value);
    else if (t.type == QLatin1String("uint32"))
      n.replacesId = t.value.toUInt();
  }
  // With fewer than four strings the call is incomplete, and the text fields stay empty rather
  // than shifted.
  if (strings.size() == 4) {
    n.appName = strings.at(0);
    n.icon = strings.at(1);
    n.summary = strings.at(2);
    n.body = strings.at(3);
  }
  // The actions array: strings up to its closing bracket.
  for (; i < m.tokens.size() && m.tokens.at(i).type != QLatin1String("array"); ++i) {}
  // Starts after the opening bracket; an empty array stops at once, on "]".
  for (++i; i < m.tokens.size() && m.tokens.at(i).type != QLatin1String("]"); ++i)
    n.actions.append(m.tokens.at(i).value);
  // The hints, then the time-out as the last int32.
  for (; i < m.tokens.size(); ++i) {
    const Token& t = m.tokens.at(i);
    if (t.type == QLatin1String("string") && t.value == QLatin1String("urgency") && i + 1 < m.tokens.size())
      n.urgency = m.tokens.at(i + 1).value.toInt();
    // An int32 among the hints is overwritten later, because the time-out comes after them.
    if (t.type == QLatin1String("int32"))
      n.expireTimeout = t.value.toInt();
  }
  return n;
}

}  // namespace

NotifyLog::NotifyLog(const QString& path)
    : m_path(path) {
  mark();
}

void NotifyLog::mark() {
  // A missing file has size 0, so the log is then read from its start once it exists.
  m_offset = QFile(m_path).size();
}

QString NotifyLog::newText() const {
  QFile file(m_path);
  if (!file.open(QIODevice::ReadOnly) || !file.seek(m_offset))
    return {};
  return QString::fromUtf8(file.readAll());
}

QList<Notification> NotifyLog::parse(const QString& text) {
  QList<Notification> result;
  const QList<Message> all = messages(text);
  for (const Message& m : all) {
    if (m.member == QLatin1String("Notify")) {
      result.append(notification(m));
      // The call may be logged before its answer, so the id can be 0 until a later read.
      result.last().id = answeredId(all, m);
    }
  }
  return result;
}

QList<Closing> NotifyLog::parseClosings(const QString& text) {
  QList<Closing> result;
  const QList<Message> all = messages(text);
  for (const Message& m : all) {
    if (m.member == QLatin1String("CloseNotification") && !m.tokens.isEmpty())
      result.append({m.time, m.tokens.first().value.toUInt()});
  }
  return result;
}

QList<quint32> NotifyLog::parseClosed(const QString& text) {
  QList<quint32> result;
  const QList<Closing> all = parseClosings(text);
  for (const Closing& c : all)
    result.append(c.id);
  return result;
}

QList<Notification> NotifyLog::notifications() const {
  return parse(newText());
}

QStringList NotifyLog::bodies() const {
  // The member hides the free function of the same name, so the call is qualified.
  return e2e::bodies(notifications());
}

QStringList bodies(const QList<Notification>& all) {
  QStringList out;
  out.reserve(all.size());
  for (const Notification& n : all)
    out.append(n.body);
  return out;
}

QList<quint32> NotifyLog::closedIds() const {
  return parseClosed(newText());
}

QList<Closing> NotifyLog::closings() const {
  return parseClosings(newText());
}

bool NotifyLog::waitForNotifications(int count, int timeoutMs) const {
  // Counts from the last mark(), not from this call.
  return waitUntil([&] { return notifications().size() >= count; }, timeoutMs);
}

}  // namespace e2e
