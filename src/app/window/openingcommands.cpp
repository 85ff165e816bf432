#include "openingcommands.h"

#include "app/keystate.h"
#include "app/profile.h"
#include "app/treenavigation.h"
#include "base/guarded.h"
#include "logdata/seams.h"

#include <QAction>

#include <QCoreApplication>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QProgressBar>
#include <QStatusBar>
#include <QUrl>
#include <QWidget>
#include <algorithm>

namespace runscope {

OpeningCommands::OpeningCommands(OpeningContext context, QWidget *owner, QMenu *fileMenu, QAction *separator,
                                 QAction *before)
    : QObject(owner), m_ctx(std::move(context)), m_separator(separator)
{
    for (int i = 0; i < MruList::kMaxEntries; ++i) {
        auto *a = new QAction(owner);
        a->setObjectName(QStringLiteral("MRU%1").arg(i + 1));
        a->setShortcut(QKeySequence(Qt::SHIFT | static_cast<Qt::Key>(Qt::Key_F1 + i)));
        a->setVisible(false);
        connect(a, &QAction::triggered, this, [this, i] { RunGuarded(m_ctx.ports, [&] { MRUClick(i); }); });
        owner->addAction(a);
        fileMenu->insertAction(before, a);
        m_mruActions[static_cast<std::size_t>(i)] = a;
    }
    connect(fileMenu, &QMenu::aboutToShow, this, &OpeningCommands::File1Click);
}

void OpeningCommands::OpenDataSet(const QString &path, const QString &entry)
{
    if (m_opening)
        return;
    m_opening = true;
    struct Reset {
        bool &flag;
        ~Reset() { flag = false; }
    } reset{m_opening};
    const std::vector<TViewNodeData *> before = m_ctx.tree.model().runs();
    DataSetOpener opener(OpenContext{m_ctx.tree, m_ctx.mru, m_ctx.knownLogFiles, m_ctx.modes.expertMode,
                                     m_ctx.tempFolder, m_ctx.ports, *this, m_ctx.keys.ctrl, m_ctx.limits});
    opener.OpenDataSet(path, entry);
    if (!showListedRun || m_ctx.tree.model().selected())
        return;
    for (TViewNodeData *run : m_ctx.tree.model().runs())
        if (std::find(before.begin(), before.end(), run) == before.end() && run->node) {
            showListedRun(run->node);
            return;
        }
}

void OpeningCommands::FileOpen1Execute()
{
    if (const auto path =
            m_ctx.ports.openFileName(QStringLiteral("Open log files"), QStringLiteral("Log files (*.txt *.zip)")))
        OpenDataSet(*path, *path);
}

void OpeningCommands::File1Click()
{
    const QStringList &entries = m_ctx.mru.entries();
    if (entries.isEmpty())
        return;
    m_separator->setVisible(true);
    for (qsizetype i = 0; i < entries.size() && i < MruList::kMaxEntries; ++i) {
        QAction *a = m_mruActions[static_cast<std::size_t>(i)];
        QString shown = entries.at(i);
        shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
        a->setText(QStringLiteral("%1 %2").arg(i + 1).arg(shown));
        a->setVisible(true);
    }
}

void OpeningCommands::MRUClick(int index)
{
    if (index < 0 || index >= m_ctx.mru.entries().size())
        return;
    const QString entry = m_ctx.mru.entries().at(index);
    if (MruList::IsRemote(entry)) {
        if (reopenRemote)
            reopenRemote(entry);
        return;
    }
    OpenDataSet(entry, entry);
}

QStringList OpeningCommands::PathArguments(const QStringList &arguments)
{
    QStringList paths;
    for (const QString &arg : arguments)
        if (!arg.startsWith(QLatin1Char('/')) || QFileInfo::exists(arg))
            if (!arg.startsWith(QLatin1Char('-')))
                paths << arg;
    return paths;
}

QString OpeningCommands::PathArgument(const QStringList &arguments)
{
    const QStringList paths = PathArguments(arguments);
    return paths.isEmpty() ? QString() : paths.first();
}

bool OpeningCommands::AcceptsDrop(const QMimeData *data)
{
    return data && data->hasUrls();
}

void OpeningCommands::OpenDropped(const QMimeData *data)
{
    for (const QUrl &url : data->urls())
        if (url.isLocalFile()) {
            const QString path = url.toLocalFile();
            RunGuarded(m_ctx.ports, [&] { OpenDataSet(path, path); });
        }
}

void OpeningCommands::SetTreeEnabled(bool enabled)
{
    if (m_ctx.treeView)
        m_ctx.treeView->setEnabled(enabled);
}

void OpeningCommands::SetProgressMax(int max)
{
    if (m_ctx.progressBar)
        m_ctx.progressBar->setMaximum(std::max(1, max));
}

void OpeningCommands::SetProgress(int position)
{
    if (m_ctx.progressBar)
        m_ctx.progressBar->setValue(position);
}

void OpeningCommands::RepaintStatusBar()
{
    if (m_ctx.statusBar)
        m_ctx.statusBar->repaint();
}

void OpeningCommands::ProcessEvents()
{
    QCoreApplication::processEvents();
}

} // namespace runscope
