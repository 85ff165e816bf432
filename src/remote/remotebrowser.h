#pragma once
// What the remote dialog shows and how it orders it, without widgets: the connection IDs of
// a remote root, the log archives of one connection ID with their sorting, the customer
// message file that belongs to an archive, and the safe local name of a downloaded file.

#include "sftpsession.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace runscope {

// True when the text converts to a whole number ("0012", "12", "-3"); "" and "12a" do not.
bool IsInteger(const QString &text);

// The connection IDs among the entries of a remote root, sorted as text ("100" before "99").
QStringList ConnectionIds(const std::vector<SftpEntry> &listing);

// The archives among the entries of a connection ID's folder: names ending in ".zip",
// compared without regard to case.
std::vector<SftpEntry> LogArchives(const std::vector<SftpEntry> &listing);

// "Size [KB]": the size divided by 1024, remainder dropped.
QString SizeInKb(std::uint64_t size);

// The list's order. Column 0 compares the names by character codes, column 1 the sizes;
// below 0 puts `a` first.
struct LogListSort {
    int sortColumn = 0;
    int sortDirection = 1;

    int compare(const SftpEntry &a, const SftpEntry &b) const;
    // A click on the column captioned `caption` ("Name" or "Size [KB]", any case) picks the
    // column; the direction changes on every click.
    void columnClick(const QString &caption);
    void sort(std::vector<SftpEntry> &items) const;
};

// "UserMessage-" + the last 19 characters of the archive's base name + ".txt"; empty when
// the base name is shorter than 19 characters.
QString MessageFileName(const QString &archiveName);

// The name a server-side file gets in the temporary folder: its part after the last "/" or
// "\"; empty (not to be downloaded) when that is "", "." or "..".
QString LocalNameOf(const QString &remoteName);

} // namespace runscope
