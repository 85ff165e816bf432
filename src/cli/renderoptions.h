#pragma once
// The options render and interact share: panel size, shown channels and the first view.

#include <viewparams.h>

#include <QList>
#include <QSize>
#include <QString>

namespace runscope::cli {

// The channels the built-in colour profile shows, in channel order.
QList<int> profileShownChannels();

enum class ViewChoice { Default, Given, Fit, MaxY };

struct RenderOptions {
    QString folder;
    QString out;
    QSize size{1200, 700};
    QList<int> channels = profileShownChannels();
    ViewChoice view = ViewChoice::Default;
    ViewParams given = kDefaultView;
    bool expert = false;
};

bool parseSize(const QString &text, QSize &size);
bool parseChannels(const QString &text, QList<int> &channels);
bool parseView(const QString &text, ViewParams &view);

} // namespace runscope::cli
