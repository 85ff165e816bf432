/*
 * Each View menu command asks PageSources for the active run folder or the listed runs at the
 * moment it runs. It then hands the work to the page and report functions with the stored
 * environment, modes and style sheets. The Update functions enable a command only when what it
 * needs exists: a run folder, a command log, a style sheet or tree nodes. The latest-three command
 * refills m_errorLogFiles, which errorLogFiles() exposes afterwards.
 */
#include "pagecommands.h"

#include "commandlogpage.h"
#include "pagehere.h"
#include "textreports.h"

#include <utility>

namespace runscope {

PageCommands::PageCommands(PageEnvironment env, PageSources sources, PageModes modes, QString programFolder,
                           StyleSheetPaths styleSheets)
    : m_env(std::move(env)), m_sources(std::move(sources)), m_modes(modes), m_programFolder(std::move(programFolder)),
      m_styleSheets(std::move(styleSheets))
{
}

QString PageCommands::runFolder() const
{
    // An unset callback gives an empty folder, the same as having no single-run graph window
    // active.
    return m_sources.activeRunFolder ? m_sources.activeRunFolder() : QString();
}

bool PageCommands::treeHasNodes() const
{
    return m_sources.treeHasNodes && m_sources.treeHasNodes();
}

void PageCommands::ViewCommands1Execute()
{
    viewCommandLog(m_env, runFolder());
}

bool PageCommands::ViewCommands1Update() const
{
    // Enabled only when commandLogPath finds a log for the run folder; the Execute function itself
    // does not check.
    return !commandLogPath(runFolder()).isEmpty();
}

void PageCommands::OpenCommandLogHere(int job)
{
    viewCommandLogAt(m_env, runFolder(), job);
}

void PageCommands::OpenErrorLogHere(const ErrorEntry *entry)
{
    // Without an active run nothing happens, not even the message below.
    if (runFolder().isEmpty())
        return;
    if (!entry) {
        m_env.showMessage(QStringLiteral("The error logs of this run hold no entry with a time."));
        return;
    }
    viewErrorLogAt(m_env, *entry);
}

void PageCommands::ViewErrorLogs1Execute()
{
    const QString folder = runFolder();
    if (!folder.isEmpty())
        viewErrorLogs(m_env, folder, m_modes.expertMode);
}

bool PageCommands::ViewErrorLogs1Update() const
{
    return !runFolder().isEmpty();
}

void PageCommands::ViewLast3ErrorLogs1Execute()
{
    const QString folder = runFolder();
    if (!folder.isEmpty())
        viewLatestErrorLogs(m_env, folder, m_modes.expertMode, m_errorLogFiles);
}

bool PageCommands::ViewLast3ErrorLogs1Update() const
{
    return !runFolder().isEmpty();
}

void PageCommands::ViewMethodParametersExecute()
{
    const QString folder = runFolder();
    if (!folder.isEmpty())
        viewXmlPage(m_env, folder, XmlPageKind::Method, m_styleSheets.batch);
}

bool PageCommands::ViewMethodParametersUpdate() const
{
    // Needs both a shipped batch style sheet and a run, while the Execute function checks only the
    // run.
    return !m_styleSheets.batch.isEmpty() && !runFolder().isEmpty();
}

void PageCommands::ViewDeviceConfiguration1Execute()
{
    const QString folder = runFolder();
    if (!folder.isEmpty())
        viewXmlPage(m_env, folder, XmlPageKind::Configuration, m_styleSheets.config);
}

bool PageCommands::ViewDeviceConfiguration1Update() const
{
    return !m_styleSheets.config.isEmpty() && !runFolder().isEmpty();
}

void PageCommands::CreateSummeryReport1Execute()
{
    // Without a listing callback, the report is made over an empty folder list.
    createSummaryReport(m_env, m_programFolder,
                        m_sources.listedRunFolders ? m_sources.listedRunFolders() : QStringList{});
}

bool PageCommands::CreateSummeryReport1Update() const
{
    return treeHasNodes();
}

void PageCommands::CreateFlushAirReport1Execute()
{
    createFlushAirReport(m_env, m_sources.listedRunFolders ? m_sources.listedRunFolders() : QStringList{});
}

bool PageCommands::CreateFlushAirReport1Update() const
{
    return treeHasNodes();
}

} // namespace runscope
