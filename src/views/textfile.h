#pragma once
// 8-bit text files as lists of lines. Bytes map to QString characters one to one
// (Latin-1 both ways), so every byte of a log survives a round trip.

#include <QString>
#include <QStringList>

#include <optional>

namespace runscope {

// Splits the file at CR LF, LF or a lone CR; a last line without a line end counts.
// Nothing when the file is missing or cannot be read.
std::optional<QStringList> readTextLines(const QString &path);
QStringList splitTextLines(const QByteArray &bytes);

// Writes every line followed by CR LF, replacing the file. False when it cannot be written.
bool writeTextLines(const QString &path, const QStringList &lines);
// The bytes as the file's whole content, replacing it only once all are written.
bool writeBytesReplacing(const QString &path, const QByteArray &bytes);

// Lower case of the ASCII letters only: positions and lengths never change.
QString asciiLower(const QString &text);

// Removes characters up to and including the blank from both ends (tabs and other
// control characters too).
QString trimBlanks(const QString &text);

// Case-insensitive order in the way of a user-locale word list: punctuation and blanks
// (among them "_") before digits, digits before letters. Returns <0, 0 or >0.
int compareTextIgnoringCase(const QString &a, const QString &b);

} // namespace runscope
