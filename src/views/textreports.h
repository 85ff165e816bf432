#pragma once
// The plain-text reports over the listed runs' command logs: the summary report (one
// line per run: start, minutes, method or script, name) and the flush-air report (the
// pump lines logged while "flush air" ran).

#include "pageenvironment.h"

#include <QString>
#include <QStringList>

#include <stdexcept>

namespace runscope {

// A command-log stamp that is no date and time: "'<text>' is not a valid date and time".
class DateTimeError : public std::runtime_error {
public:
    explicit DateTimeError(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

// Seconds since a fixed day of a stamp: "YYYY-MM-DD HH:MM:SS", or else the system locale's
// short date and time. Raises DateTimeError.
long long stampSeconds(const QString &stamp);

// The instrument named by the first run's folder ("" when the path names none).
QString summaryInstrument(const QString &runFolder);
// programFolder + "SummaryReport_" + instrument + ".txt".
QString summaryReportPath(const QString &programFolder, const QString &instrument);

// Appends the summary line of the run, when its command log has lines. Raises DateTimeError.
void SummarizeRun(const QString &runFolder, QStringList &lines);
// Appends the flush-air lines of the run, when its folder path mentions a flush.
void ScanFlushAir(const QString &runFolder, QStringList &lines);

// The two commands over the runs in tree order. The summary report is opened in the
// default editor; the flush-air reports are written into the runs' folders, and the status
// then names the last one written ("No report created !" when none was).
void createSummaryReport(const PageEnvironment &env, const QString &programFolder, const QStringList &runFolders);
void createFlushAirReport(const PageEnvironment &env, const QStringList &runFolders);

} // namespace runscope
