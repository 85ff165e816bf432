#pragma once
// The filter language of the run index: `field op value`, op one of = != < <= > >= ~
// ("~": contains, ignoring case). Fields: run, source, start, seconds, missingPercent, jobs,
// errors, flushAir, fileSet, method, text (run, source, method, job names and error texts),
// and ch<N>.min|max|mean or "<channel caption>".min|max|mean. Several filters all hold.

#include "indexerror.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

namespace runscope::index {

struct RunCondition {
    QString sql; // with one "?" per value
    std::vector<QVariant> values;
};

// Raises IndexError naming the filter that does not parse.
RunCondition parseFilter(const QString &filter);
// All filters joined with AND; "" for none.
RunCondition parseFilters(const QStringList &filters);

// The slot of a channel named as ch<N>, <N> or its caption (ignoring case); -1 when none.
int channelSlot(const QString &name);
// The column of a channel statistic (min, max or mean); raises IndexError otherwise.
QString statisticColumn(int slot, const QString &statistic);

} // namespace runscope::index
