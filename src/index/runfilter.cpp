/*
 * Turns filter strings such as `seconds>=600` or `ch3.mean<2` into SQL conditions on the runs
 * table with positional "?" parameters. parseFilter matches the whole string against one pattern
 * and looks up the field. A plain field goes through the kFields table; a dotted field goes
 * through channelSlot and statisticColumn. It then builds one of four shapes: the cross-table text
 * search, a LIKE contains test, a start comparison that leaves out undated runs, or a plain typed
 * comparison. parseFilters joins the pieces with AND and appends their values in the same order,
 * so each "?" keeps its value. Column names come only from fixed tables; the filter text reaches
 * SQL only as bound values.
 */
#include "runfilter.h"

#include "logdata/channels.h"

#include <QRegularExpression>

namespace runscope::index {

namespace {

// Text fields accept ~ and bind the value as a string; Number fields reject ~ and bind a parsed
// double that SQL casts.
enum class Kind { Text, Number };

struct Field {
    const char *name;
    const char *column;
    Kind kind;
};

// Filter spellings and their SQL columns; a name missing here is reported by parseFilter as an
// unknown field.
constexpr Field kFields[] = {
    {"run", "run", Kind::Text},
    {"source", "source", Kind::Text},
    {"start", "start", Kind::Text},
    {"fileSet", "file_set", Kind::Text},
    {"method", "method", Kind::Text},
    {"seconds", "seconds", Kind::Number},
    {"missingPercent", "missing_percent", Kind::Number},
    {"jobs", "jobs", Kind::Number},
    {"errors", "errors", Kind::Number},
    {"flushAir", "flush_air", Kind::Number},
};

// "%text%" for LIKE, with the pattern characters of the text taken literally.
QString containsPattern(const QString &text)
{
    QString escaped = text.toLower();
    // The backslash is doubled first, so the escapes added for % and _ are not doubled themselves.
    // "50%_a" becomes "%50\%\_a%", lowercased to match the LOWER() applied to the column side.
    escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    escaped.replace(QLatin1Char('%'), QLatin1String("\\%"));
    escaped.replace(QLatin1Char('_'), QLatin1String("\\_"));
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}

QString unquoted(QString text)
{
    text = text.trimmed();
    // Only one enclosing pair of quotes is stripped; a lone quote or inner quotes stay.
    if (text.size() >= 2 && text.startsWith(QLatin1Char('"')) && text.endsWith(QLatin1Char('"')))
        return text.mid(1, text.size() - 2);
    return text;
}

} // namespace

int channelSlot(const QString &name)
{
    QString n = unquoted(name);
    // "ch3" and "3" both give 3, while "chA" keeps its prefix and is tried as a caption. A number
    // that names no sample channel gives -1 and is not tried against the captions.
    if (n.startsWith(QLatin1String("ch"), Qt::CaseInsensitive) && n.size() > 2 && n.at(2).isDigit())
        n = n.mid(2);
    bool ok = false;
    const int slot = n.toInt(&ok);
    if (ok)
        return isSampleChannel(slot) ? slot : -1;
    for (int ch = 0; ch < kChannelCount; ++ch)
        if (isSampleChannel(ch) && n.compare(QLatin1String(channelCaption(ch)), Qt::CaseInsensitive) == 0)
            return ch;
    return -1;
}

QString statisticColumn(int slot, const QString &statistic)
{
    if (!isSampleChannel(slot))
        throw IndexError(QStringLiteral("Unknown channel"));
    // The column takes its lowercase spelling from this list, so "MEAN" for slot 3 gives
    // "ch3_mean".
    for (const char *stat : {"min", "max", "mean"})
        if (statistic.compare(QLatin1String(stat), Qt::CaseInsensitive) == 0)
            return QStringLiteral("ch%1_%2").arg(slot).arg(QLatin1String(stat));
    throw IndexError(QStringLiteral("Unknown statistic: ") + statistic + QStringLiteral(" (min, max or mean)"));
}

RunCondition parseFilter(const QString &filter)
{
    // The field: a name, ch<N>.stat or "caption".stat; then the operator and the value.
    static const QRegularExpression shape(
        QStringLiteral(R"(^\s*("[^"]*"\.\w+|[A-Za-z][\w.]*)\s*(<=|>=|!=|=|<|>|~)\s*(.*?)\s*$)"));
    // The operator alternatives list "<=", ">=" and "!=" before "<", ">" and "=", so "a<=5" reads
    // as <= with value 5 rather than < with "=5". The value capture is lazy, so trailing blanks
    // fall outside it.
    const QRegularExpressionMatch m = shape.match(filter);
    if (!m.hasMatch())
        throw IndexError(QStringLiteral("Bad filter: ") + filter);
    const QString field = m.captured(1);
    const QString op = m.captured(2);
    const QString value = unquoted(m.captured(3));

    QString column;
    Kind kind = Kind::Number;
    bool textSearch = false;
    const qsizetype dot = field.lastIndexOf(QLatin1Char('.'));
    // The last dot splits field from statistic, so a quoted caption with dots of its own, as in
    // "A.B".max, still passes "A.B" on to channelSlot.
    if (dot > 0) {
        const int slot = channelSlot(field.left(dot));
        if (slot < 0)
            throw IndexError(QStringLiteral("Unknown channel in filter: ") + filter);
        column = statisticColumn(slot, field.mid(dot + 1));
    } else if (field == QLatin1String("text")) {
        textSearch = true;
        kind = Kind::Text;
    } else {
        for (const Field &f : kFields) {
            if (field == QLatin1String(f.name)) {
                column = QLatin1String(f.column);
                kind = f.kind;
            }
        }
        if (column.isEmpty())
            throw IndexError(QStringLiteral("Unknown field in filter: ") + filter);
    }

    RunCondition c;
    if (textSearch) {
        if (op != QLatin1String("~"))
            throw IndexError(QStringLiteral("text takes only ~: ") + filter);
        // One pattern is matched against run, source, method and the detail row's job names and
        // error texts joined by blanks, for the detail row with the same hash and run.
        c.sql = QStringLiteral("EXISTS (SELECT 1 FROM run_details t WHERE t.detail_hash = runs.hash AND "
                               "t.detail_run = runs.run AND LOWER(runs.run || ' ' || runs.source || ' ' || "
                               "runs.method || ' ' || t.job_names || ' ' || t.error_texts) LIKE ? ESCAPE '\\')");
        c.values.push_back(containsPattern(value));
        return c;
    }
    if (op == QLatin1String("~")) {
        if (kind != Kind::Text)
            throw IndexError(QStringLiteral("~ needs a text field: ") + filter);
        c.sql = QStringLiteral("LOWER(%1) LIKE ? ESCAPE '\\'").arg(column);
        c.values.push_back(containsPattern(value));
        return c;
    }
    const QString sqlOp = op == QLatin1String("!=") ? QStringLiteral("<>") : op;
    // A start without a date ("T08:00:00") lies on no calendar: a date range leaves it out.
    if (column == QLatin1String("start") && op != QLatin1String("=") && op != QLatin1String("!=")) {
        // start is compared as text, and "YYYY-MM-DDTHH:MM:SS" sorts like time, so
        // start>=2024-03-01 keeps runs from that day on. = and != still see undated values.
        c.sql = QStringLiteral("(start NOT LIKE 'T%' AND start ") + sqlOp + QStringLiteral(" ?)");
        c.values.push_back(value);
        return c;
    }
    // The value's type is spelled out: a server would otherwise take it for the column's.
    c.sql = column + QLatin1Char(' ') + sqlOp +
            (kind == Kind::Number ? QStringLiteral(" CAST(? AS DOUBLE PRECISION)") : QStringLiteral(" ?"));
    if (kind == Kind::Number) {
        bool ok = false;
        // The whole value must be a number: "5" passes, while "5s" or "" is rejected.
        const double number = value.toDouble(&ok);
        if (!ok)
            throw IndexError(QStringLiteral("Not a number in filter: ") + filter);
        c.values.push_back(number);
    } else {
        c.values.push_back(value.isNull() ? QStringLiteral("") : value); // "run=" asks for an empty run folder
    }
    return c;
}

RunCondition parseFilters(const QStringList &filters)
{
    RunCondition all;
    for (const QString &filter : filters) {
        RunCondition c = parseFilter(filter);
        if (!all.sql.isEmpty())
            all.sql += QStringLiteral(" AND ");
        all.sql += c.sql;
        // Values are appended in filter order, matching the order in which the "?" marks were
        // joined. An empty list gives "" and no values, and the first bad filter throws.
        all.values.insert(all.values.end(), c.values.begin(), c.values.end());
    }
    return all;
}

} // namespace runscope::index
