#pragma once
// Reading the texts a station sends: the title in a metadata block, the
// display form of a status, the stream address in a playlist.

#include <QByteArray>
#include <QString>
#include <optional>

// The title of a metadata block (StreamTitle='Artist - Song';StreamUrl='';):
// everything between "StreamTitle='" and the next "';", or the end of the
// block when no "';" follows (a closing quote there is dropped). The bytes
// are kept as received. None when the block has no "StreamTitle='".
std::optional<QByteArray> titleFromMetadata(const QByteArray& block);

// A status as shown to the listener: the bytes decoded as UTF-8, or the empty
// text when they are not valid UTF-8.
QString decodeStatus(const QByteArray& raw);

// The stream address in a playlist: the value of its first "file1=" entry
// (the key matched without regard to case), up to the end of that line,
// trimmed. Empty when there is no such entry.
QString streamAddressFromPlaylist(const QByteArray& playlist);

// The stream address in the service document file: the text of the root's
// first child element `stream` and, in it, of the first child `address`
// (names compared with regard to case), trimmed. Empty when the file cannot
// be read, is not well-formed XML, or lacks either element. External entities
// are never resolved.
QString streamAddressFromServiceDocument(const QString& fileName);
