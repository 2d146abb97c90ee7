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

struct Message {
  QString member;
  double time = 0;
  QList<Token> tokens;
};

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
  QString line = lines.at(i).trimmed();
  if (line.startsWith(QLatin1String("variant")))
    line = line.mid(7).trimmed();
  if (!line.startsWith(QLatin1String("string \"")))
    return {line.section(u' ', 0, 0).remove(u'('), line.section(u' ', 1).trimmed()};
  QString text = lines.at(i).mid(lines.at(i).indexOf(QLatin1String("string \"")) + 8);
  while (!(text.endsWith(u'"') && (i + 1 >= lines.size() || startsToken(lines.at(i + 1))))) {
    if (++i >= lines.size())
      break;
    text += u'\n' + lines.at(i);
  }
  text.chop(text.endsWith(u'"') ? 1 : 0);
  return {QStringLiteral("string"), text};
}

QList<Message> messages(const QString& text) {
  static const QRegularExpression header(QStringLiteral("^method call time=([0-9.]+) .*member=(\\w+)"));
  QList<Message> result;
  const QStringList lines = text.split(u'\n');
  for (int i = 0; i < lines.size(); ++i) {
    const QString& line = lines.at(i);
    if (!line.startsWith(u' ')) {
      const QRegularExpressionMatch m = header.match(line);
      if (m.hasMatch())
        result.append(Message{m.captured(2), m.captured(1).toDouble(), {}});
      else
        result.append(Message{});  // a message we do not read; its arguments are skipped
      continue;
    }
    if (!result.isEmpty() && !result.last().member.isEmpty())
      result.last().tokens.append(readToken(lines, i));
  }
  return result;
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
  if (strings.size() == 4) {
    n.appName = strings.at(0);
    n.icon = strings.at(1);
    n.summary = strings.at(2);
    n.body = strings.at(3);
  }
  // The actions array: strings up to its closing bracket.
  for (; i < m.tokens.size() && m.tokens.at(i).type != QLatin1String("array"); ++i) {}
  for (++i; i < m.tokens.size() && m.tokens.at(i).type != QLatin1String("]"); ++i)
    n.actions.append(m.tokens.at(i).value);
  // The hints, then the time-out as the last int32.
  for (; i < m.tokens.size(); ++i) {
    const Token& t = m.tokens.at(i);
    if (t.type == QLatin1String("string") && t.value == QLatin1String("urgency") && i + 1 < m.tokens.size())
      n.urgency = m.tokens.at(i + 1).value.toInt();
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
    if (m.member == QLatin1String("Notify"))
      result.append(notification(m));
  }
  return result;
}

QList<quint32> NotifyLog::parseClosed(const QString& text) {
  QList<quint32> result;
  const QList<Message> all = messages(text);
  for (const Message& m : all) {
    if (m.member == QLatin1String("CloseNotification") && !m.tokens.isEmpty())
      result.append(m.tokens.first().value.toUInt());
  }
  return result;
}

QList<Notification> NotifyLog::notifications() const {
  return parse(newText());
}

QList<quint32> NotifyLog::closedIds() const {
  return parseClosed(newText());
}

bool NotifyLog::waitForNotifications(int count, int timeoutMs) const {
  return waitUntil([&] { return notifications().size() >= count; }, timeoutMs);
}

}  // namespace e2e
