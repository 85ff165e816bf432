/*
 * Runs the frame's openings one at a time. Each request, whether from the Open dialog, a
 * recently-used entry, a drop or a queued follow-up, goes through OpenDataSet. OpenDataSet either
 * starts a DataSetOpener or queues the request in m_waiting while m_opening is set. An opening
 * that finishes at once calls ended() directly; one that goes on in the background reaches ended()
 * through the callback given to StartDataSet. ended() hands the first newly listed run to
 * showListedRun, deletes the opener from the event loop and starts the next waiting request. The
 * OpenHost overrides let the opener disable the tree, repaint the status bar and report unzip
 * progress.
 */
#include "openingcommands.h"

#include "app/keystate.h"
#include "app/profile.h"
#include "app/treenavigation.h"
#include "base/guarded.h"
#include "logdata/seams.h"
#include "statusprogress.h"

#include <QAction>

#include <QCoreApplication>
#include <QFileInfo>
#include <QMenu>
#include <QMetaObject>
#include <QMimeData>
#include <QStatusBar>
#include <QUrl>
#include <QWidget>
#include <algorithm>

namespace runscope {

OpeningCommands::OpeningCommands(OpeningContext context, QWidget *owner, QMenu *fileMenu, QAction *separator,
                                 QAction *before)
    : QObject(owner), m_ctx(std::move(context)), m_separator(separator)
{
    // One hidden action per recently-used slot, with Shift plus a function key counting up from
    // F1; File1Click gives them captions and shows them when the menu opens.
    for (int i = 0; i < MruList::kMaxEntries; ++i) {
        auto *a = new QAction(owner);
        a->setObjectName(QStringLiteral("MRU%1").arg(i + 1));
        a->setShortcut(QKeySequence(Qt::SHIFT | static_cast<Qt::Key>(Qt::Key_F1 + i)));
        a->setVisible(false);
        // The index is captured by value, so each action opens its own slot, and RunGuarded lets
        // an error reach the user as any command's does.
        connect(a, &QAction::triggered, this, [this, i] { RunGuarded(m_ctx.ports, [&] { MRUClick(i); }); });
        owner->addAction(a);
        fileMenu->insertAction(before, a);
        m_mruActions[static_cast<std::size_t>(i)] = a;
    }
    connect(fileMenu, &QMenu::aboutToShow, this, &OpeningCommands::File1Click);
}

void OpeningCommands::OpenDataSet(const QString &path, const QString &entry)
{
    // A request that arrives while another opening runs is queued; ended() starts the queued
    // requests later, oldest first.
    if (m_opening) {
        m_waiting.emplace_back(path, entry);
        return;
    }
    m_opening = true;
    bool background = false;
    // Reset clears m_opening on every exit from this function, exceptions included, unless the
    // opening went into the background; in that case ended() clears it when the work finishes.
    struct Reset {
        OpeningCommands &self;
        bool &background;
        ~Reset()
        {
            if (!background)
                self.m_opening = false;
        }
    } reset{*this, background};
    // Snapshot of the runs before opening; ended() compares against it to find the runs this
    // opening added.
    m_runsBefore = m_ctx.tree.model().runs();
    m_opener = std::make_unique<DataSetOpener>(OpenContext{m_ctx.tree, m_ctx.mru, m_ctx.knownLogFiles,
                                                           m_ctx.modes.expertMode, m_ctx.tempFolder, m_ctx.ports, *this,
                                                           m_ctx.keys.ctrl, m_ctx.limits});
    // A true result means the opener goes on in the background and will call ended() itself; on
    // false the opening is already over, so ended() runs here.
    background = m_opener->StartDataSet(path, entry, [this] { ended(); });
    if (!background)
        ended();
}

// The opening has ended: the first run an archive listed becomes the tree's current node,
// and the next waiting opening starts.
void OpeningCommands::ended()
{
    m_opening = false;
    // ended() can run from inside the opener's own callback, so the opener is released and deleted
    // from the event loop rather than destroyed while its code is still on the stack.
    if (m_opener) // this may be called from inside it
        m_opener.release()->deleteLater();
    // Applies only when nothing is selected: the first run missing from m_runsBefore that has a
    // tree node is shown; with runs A and B before and A, B, C, D after, C is chosen.
    if (showListedRun && !m_ctx.tree.model().selected())
        for (TViewNodeData *run : m_ctx.tree.model().runs())
            if (std::find(m_runsBefore.begin(), m_runsBefore.end(), run) == m_runsBefore.end() && run->node) {
                showListedRun(run->node);
                break;
            }
    m_runsBefore.clear();
    if (!m_waiting.empty()) {
        const auto [path, entry] = m_waiting.front();
        m_waiting.pop_front();
        // Started from the event loop: an error in it reaches the user as any command's does.
        QMetaObject::invokeMethod(
            this, [this, path, entry] { RunGuarded(m_ctx.ports, [&] { OpenDataSet(path, entry); }); },
            Qt::QueuedConnection);
        // Returning here keeps openingsEnded from being emitted until the queue is empty.
        return;
    }
    Q_EMIT openingsEnded();
}

void OpeningCommands::CancelOpening()
{
    if (m_opener)
        m_opener->Cancel();
}

void OpeningCommands::Shutdown()
{
    m_waiting.clear();
    m_opener.reset(); // stops the unzipping and waits for its work; what it wrote goes
    if (m_background)
        EndBackground();
    // Cleared directly, without ended(), so no waiting opening starts and openingsEnded is not
    // emitted.
    m_opening = false;
}

void OpeningCommands::FileOpen1Execute()
{
    // A cancelled dialog gives no value; the chosen path serves both as the file and as the
    // recently-used entry.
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
        // Doubling '&' keeps a path character from becoming a menu mnemonic, so "/data/a&b.zip" in
        // slot 0 reads "1 /data/a&&b.zip".
        shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
        a->setText(QStringLiteral("%1 %2").arg(i + 1).arg(shown));
        a->setVisible(true);
    }
}

void OpeningCommands::MRUClick(int index)
{
    // The list may have changed since the menu was filled, so an index past its end does nothing.
    if (index < 0 || index >= m_ctx.mru.entries().size())
        return;
    const QString entry = m_ctx.mru.entries().at(index);
    // Remote entries are never opened as local files.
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
    // An argument starting with '/' is kept only if such a file exists, which drops switches like
    // /expertMode but keeps absolute paths; anything starting with '-' is dropped. For example,
    // {"/expertMode", "run.zip", "-x"} gives {"run.zip"}.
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
    // Non-local URLs are skipped; each file is guarded on its own, and because the first one is
    // still opening, the later ones queue behind it.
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

void OpeningCommands::RepaintStatusBar()
{
    if (m_ctx.statusBar)
        m_ctx.statusBar->repaint();
}

void OpeningCommands::ProcessEvents()
{
    if (!m_background) // the unzipping reports from the event loop, which runs anyway
        QCoreApplication::processEvents();
}

void OpeningCommands::BeginBackground(const QString &archiveName, std::function<void()> cancel)
{
    m_background = true;
    if (m_ctx.progress)
        m_progressWork =
            m_ctx.progress->begin(QStringLiteral("Cancel unzipping %1").arg(archiveName), std::move(cancel));
}

void OpeningCommands::ShowProgress(const UnzipProgress &p)
{
    if (m_ctx.progress)
        m_ctx.progress->show(m_progressWork, p.bytes, p.byteCount,
                             QStringLiteral("%1 of %2 files, %3 of %4 MB")
                                 .arg(p.members)
                                 .arg(p.memberCount)
                                 .arg(p.bytes >> 20)
                                 .arg((p.byteCount + (1u << 20) - 1) >> 20));
}

void OpeningCommands::EndBackground()
{
    m_background = false;
    if (m_ctx.progress)
        m_ctx.progress->end(m_progressWork);
    // Zero marks that no progress entry is open.
    m_progressWork = 0;
}

} // namespace runscope
