/*
 * Names the anchors of the command-log and error-log pages and builds the empty tag that carries
 * one. Also finds the line of each job a command log starts, and turns a page path plus an anchor
 * into a file URL.
 */
#include "pageanchors.h"

#include "logdata/commandlogreader.h"

#include <QUrl>

namespace runscope {

QString jobAnchor(int job)
{
    return QLatin1String("job-") + QString::number(job);
}

QString entryAnchor(qsizetype lineNumber)
{
    return QLatin1String("line-") + QString::number(lineNumber);
}

QString anchorTag(const QString &name)
{
    return QLatin1String("<a id=\"") + name + QLatin1String("\"></a>");
}

std::vector<qsizetype> jobStartLines(const QStringList &lines)
{
    std::vector<qsizetype> starts;
    // The same test the activity reader makes on the first line.
    if (lines.isEmpty() || (!lines.first().contains(QLatin1String("Starting job")) &&
                            !lines.first().contains(QLatin1String("(halden-vireo-spray, column-heating)"))))
        return starts;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (!lines[i].contains(QLatin1String("Starting job")))
            continue;
        // A line adds its index once per item QuotedItems returns, so the K-th entry matches the
        // K-th job: a line at index 5 with two quoted names adds 5 twice.
        const qsizetype names = QuotedItems(lines[i]).size();
        for (qsizetype n = 0; n < names; ++n)
            starts.push_back(i);
    }
    return starts;
}

QString pageUrl(const QString &pagePath, const QString &anchor)
{
    QUrl url = QUrl::fromLocalFile(pagePath);
    if (!anchor.isEmpty())
        url.setFragment(anchor);
    return url.toString(QUrl::FullyEncoded);
}

} // namespace runscope
