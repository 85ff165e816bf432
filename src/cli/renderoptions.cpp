/*
 * Parses the options shared by the drawing commands into a RenderOptions and applies the chosen
 * first view to a canvas. parseRenderArgs makes one pass: each argument is offered first to the
 * caller's own-option hook, then to the common options. After the pass it checks, in order, the
 * folder, the caller's extra checks, that only one view option was given, and that the folder
 * exists. It returns the first error text, or an empty string on success. The size, channel and
 * view parsers are its helpers.
 */
#include "renderoptions.h"

#include <QFileInfo>

#include "app/profile.h"
#include "graph/canvas/graphcanvas.h"

#include <logdata/channels.h>

#include <QLocale>
#include <QStringList>

namespace runscope::cli {

// Channel numbers, in ascending order, whose shown flag is set in the default color profile.
QList<int> profileShownChannels()
{
    QList<int> shown;
    const ColorProfile profile = ColorProfile::Defaults();
    for (int c = 0; c < kChannelCount; ++c)
        if (profile.shown[std::size_t(c)])
            shown.append(c);
    return shown;
}

// Splits on a lowercase 'x': "800x600" gives QSize(800, 600). Each side must be 1..20000, so
// "0x600" and "800x600x2" fail and leave size unchanged.
bool parseSize(const QString &text, QSize &size)
{
    const QStringList parts = text.split(QLatin1Char('x'));
    if (parts.size() != 2)
        return false;
    bool okW = false, okH = false;
    const int w = parts[0].toInt(&okW);
    const int h = parts[1].toInt(&okH);
    if (!okW || !okH || w <= 0 || h <= 0 || w > 20000 || h > 20000)
        return false;
    size = QSize(w, h);
    return true;
}

// Empty text gives an empty list and success. Duplicates are dropped, keeping first-seen order, so
// " 3,1,3" gives [3,1]. On a bad part it fails after keeping the channels parsed before that part.
bool parseChannels(const QString &text, QList<int> &channels)
{
    channels.clear();
    if (text.isEmpty())
        return true;
    for (const QString &part : text.split(QLatin1Char(','))) {
        bool ok = false;
        const int c = part.trimmed().toInt(&ok);
        if (!ok || c < 0 || c >= kChannelCount)
            return false;
        if (!channels.contains(c))
            channels.append(c);
    }
    return true;
}

// Parses four numbers in the C locale, so '.' is the decimal point: "0,-5.5,2,1" is accepted. The
// x offset must be at least 0 and both scales above 0; the y offset is unrestricted. view is
// written only on success.
bool parseView(const QString &text, ViewParams &view)
{
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 4)
        return false;
    double v[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        v[i] = QLocale::c().toDouble(parts[i].trimmed(), &ok);
        if (!ok)
            return false;
    }
    if (v[0] < 0 || v[2] <= 0 || v[3] <= 0)
        return false;
    view = ViewParams{v[0], v[1], v[2], v[3]};
    return true;
}

QString parseRenderArgs(const QStringList &args, const QString &command, RenderOptions &o, const OwnOption &own,
                        const std::function<QString()> &ownChecks)
{
    int viewOptions = 0;
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        auto value = [&](QString &out) {
            if (i + 1 >= args.size())
                return false;
            out = args[++i];
            return true;
        };
        QString v;
        // own returns nullopt for an option it does not take, an empty string when it took the
        // option without error, and any other string as the error text.
        if (std::optional<QString> taken = own(a, value)) {
            if (!taken->isEmpty())
                return *taken;
        } else if (a == QLatin1String("--out")) {
            if (!value(o.out))
                return QStringLiteral("--out needs a file name");
        } else if (a == QLatin1String("--size")) {
            if (!value(v) || !parseSize(v, o.size))
                return QStringLiteral("--size needs WIDTHxHEIGHT");
        } else if (a == QLatin1String("--channels")) {
            if (!value(v) || !parseChannels(v, o.channels))
                return QStringLiteral("--channels needs channel numbers 0..15 separated by commas");
        } else if (a == QLatin1String("--view")) {
            if (!value(v) || !parseView(v, o.given))
                return QStringLiteral("--view needs xOffset,yOffset,xScale,yScale");
            o.view = ViewChoice::Given;
            ++viewOptions;
        } else if (a == QLatin1String("--fit")) {
            o.view = ViewChoice::Fit;
            ++viewOptions;
        } else if (a == QLatin1String("--max-y")) {
            o.view = ViewChoice::MaxY;
            ++viewOptions;
        } else if (a == QLatin1String("--expert")) {
            o.expert = true;
        } else if (a.startsWith(QLatin1String("--")) || !o.folder.isEmpty()) {
            return QStringLiteral("unexpected argument '%1'").arg(a);
        } else {
            o.folder = a;
        }
    }
    if (o.folder.isEmpty())
        return QStringLiteral("%1 needs a run folder").arg(command);
    if (const QString error = ownChecks(); !error.isEmpty())
        return error;
    // Counted over the whole pass, so "--fit --max-y" fails whichever comes first.
    if (viewOptions > 1)
        return QStringLiteral("--view, --fit and --max-y exclude each other");
    if (!QFileInfo(o.folder).isDir())
        return QStringLiteral("'%1' is not a folder").arg(o.folder);
    return QString();
}

void ApplyFirstView(GraphCanvas &canvas, const RenderOptions &o)
{
    switch (o.view) {
    // Default leaves the canvas with the view it already has.
    case ViewChoice::Default:
        break;
    case ViewChoice::Given:
        canvas.SetRequestedView(o.given);
        break;
    case ViewChoice::Fit:
        canvas.ScaleToFitWindow();
        break;
    case ViewChoice::MaxY:
        canvas.ScaleToMaxY();
        break;
    }
}

} // namespace runscope::cli
