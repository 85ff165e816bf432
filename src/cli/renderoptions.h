#pragma once
// The options render and interact share: panel size, shown channels and the first view.

#include "graph/render/viewparams.h"

#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace runscope {
class GraphCanvas;
}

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

// Reads a command line of render's options into `o`. `own` takes the command's own options:
// given the option and a reader of its value, it returns std::nullopt when the option is not
// its own, "" when taken, else the usage error. `ownChecks` runs after the run folder is
// known to be given. Returns "" on success, else the usage error.
using OwnOption =
    std::function<std::optional<QString>(const QString &option, const std::function<bool(QString &)> &value)>;
QString parseRenderArgs(const QStringList &args, const QString &command, RenderOptions &o, const OwnOption &own,
                        const std::function<QString()> &ownChecks);

// Asks a loaded window for the first view the options choose; its first redraw draws it.
void ApplyFirstView(GraphCanvas &canvas, const RenderOptions &o);

} // namespace runscope::cli
