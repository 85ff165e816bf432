#pragma once
// Anchors on the command-log and error-log pages, so a link with a fragment opens a page at
// one job or one entry. The names depend only on the log file, never on what the page
// shows, so a link made from the graph stays valid whatever the page left out.

#include <QString>
#include <QStringList>

#include <vector>

namespace runscope {

// "job-K": the line that starts the run's K-th job (0-based, the order of the activity list).
QString jobAnchor(int job);
// "line-N": line N (1-based) of an error log file.
QString entryAnchor(qsizetype lineNumber);
// `<a id="NAME"></a>`: an anchor that takes no room on the page.
QString anchorTag(const QString &name);

// For each job the command log starts, in the order the activity reader makes them, the
// index of the line that starts it. A log that does not begin as a job log starts none.
std::vector<qsizetype> jobStartLines(const QStringList &lines);

// A file URL of `pagePath` with `anchor` as its fragment ("" leaves the fragment out).
QString pageUrl(const QString &pagePath, const QString &anchor);

} // namespace runscope
