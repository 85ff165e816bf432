#include "renderoptions.h"

#include "profile.h"

#include <logdata/channels.h>

#include <QLocale>
#include <QStringList>

namespace runscope::cli {

QList<int> profileShownChannels()
{
    QList<int> shown;
    const ColorProfile profile = ColorProfile::Defaults();
    for (int c = 0; c < kChannelCount; ++c)
        if (profile.shown[std::size_t(c)])
            shown.append(c);
    return shown;
}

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

} // namespace runscope::cli
