#pragma once
// The View menu's page and report commands, without widgets: the main window connects
// its QActions to the Execute functions and applies the Update (enabled) and visibility
// rules in its update pass. Lives on the user-interface thread.

#include "errorentries.h"
#include "errorlogpages.h"
#include "pageenvironment.h"
#include "xmlpages.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace runscope {

struct PageModes {
    bool expertMode = false;
    bool internalMode = false;
    bool debugMode = false;
};

// What the commands ask the window about, each time they run or update.
struct PageSources {
    // The run folder of the active child when it is the graph window of a single run
    // (the run record's folder, no trailing "/"); empty otherwise.
    std::function<QString()> activeRunFolder;
    // The run records' folders in tree order (depth first).
    std::function<QStringList()> listedRunFolders;
    // Whether the tree has any node.
    std::function<bool()> treeHasNodes;
};

class PageCommands {
public:
    // `programFolder`: where the summary report is written. `styleSheets`: the program's own
    // style sheets where they were shipped (findStyleSheets).
    PageCommands(PageEnvironment env, PageSources sources, PageModes modes, QString programFolder,
                 StyleSheetPaths styleSheets);

    void ViewCommands1Execute();
    bool ViewCommands1Update() const;

    // "Open Command Log Here": the active run's command-log page at its `job`-th job.
    void OpenCommandLogHere(int job);
    // "Open Error Log Here": the page of the entry's error log at the entry; nullptr: the
    // run's error logs have no entry with a time.
    void OpenErrorLogHere(const ErrorEntry *entry);

    void ViewErrorLogs1Execute();
    bool ViewErrorLogs1Update() const;
    void ViewLast3ErrorLogs1Execute();
    bool ViewLast3ErrorLogs1Update() const;
    // The "View Error Logs" submenu.
    bool errorLogMenuVisible() const { return m_modes.expertMode; }

    void ViewMethodParametersExecute();
    bool ViewMethodParametersUpdate() const;
    void ViewDeviceConfiguration1Execute();
    bool ViewDeviceConfiguration1Update() const;

    void CreateSummeryReport1Execute();
    bool CreateSummeryReport1Update() const;
    bool summaryReportVisible() const { return m_modes.internalMode; }

    void CreateFlushAirReport1Execute();
    bool CreateFlushAirReport1Update() const;
    // The "Automation" menu.
    bool automationMenuVisible() const { return m_modes.debugMode; }

    // Refilled by every run of the latest-three command.
    const QList<ErrorLogCandidate> &errorLogFiles() const { return m_errorLogFiles; }

private:
    QString runFolder() const;
    bool treeHasNodes() const;

    PageEnvironment m_env;
    PageSources m_sources;
    PageModes m_modes;
    QString m_programFolder;
    StyleSheetPaths m_styleSheets;
    QList<ErrorLogCandidate> m_errorLogFiles;
};

} // namespace runscope
