#pragma once
// Drives the real main window for a picture: once the path given on the command line is
// open, select a run (the first whose name holds wantedRun, else the first), maximize its
// window, fit the view, wait until every shown layer is drawn, save a picture of the whole
// window into file and quit (exit code 0, or 3 when the picture could not be saved or
// nothing was drawn within a minute). With compare it opens up to three runs, compares them
// and takes the picture with the compare window maximized once its members have drawn. With
// whileOpening it takes the picture while the archive on the command line still unzips, once
// the status bar's progress has moved (a tenth of the way), and closes the window meanwhile.
// With contextMenu it opens the graph window's context menu and takes the whole screen, menu and all.

#include <QObject>
#include <QString>

namespace runscope {

class TMainForm;

class ScreenshotRun : public QObject {
    Q_OBJECT
public:
    ScreenshotRun(TMainForm &form, QString file, QString wantedRun, bool compare, bool whileOpening = false,
                  bool contextMenu = false);

private:
    void pickRun();
    void waitForProgress();
    void compareRuns();
    void waitForCompare(int quietTicks);
    void finish(bool drawn);

    TMainForm &m_form;
    QString m_file;
    QString m_wanted;
    bool m_fitted = false;
    bool m_done = false;
    bool m_compare = false;
    bool m_whileOpening = false;
    bool m_contextMenu = false;

public:
    // The picture is taken while the picked run loads: its window's progress line.
    bool whileLoading = false;
};

} // namespace runscope
