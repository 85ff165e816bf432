#pragma once
// Pieces of the command-log reader that other code and tests use on their own.

#include "rundata.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace runscope {

// The n-th (0-based) quoted job name of a line: the pieces between single quotes count,
// and so does non-blank text between two quoted names; a name whose closing quote ends
// the line is not found.
// Every such name of a line, in order (QuotedItem(line, n) is the n-th of them).
QStringList QuotedItems(const QString &line);
std::optional<QString> QuotedItem(const QString &line, int n);

// The last activity of the list with exactly this name (finished ones included).
TaskData *FindLastTask(ActivityList &list, const QString &name);

} // namespace runscope
