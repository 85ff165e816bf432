#pragma once
// The run's files as the load found them: a file that was listed in the run folder and is
// gone when its turn comes (deleted, or the whole folder removed while the run loads) ends
// the load with a message naming it, instead of passing for a log the run never had.
// The loader's thread only.

#include "runfiles.h"

#include <QSet>

namespace runscope {

class ListedRunFiles : public RunFiles {
public:
    ListedRunFiles(const RunFiles &files, const QString &folder) : m_files(files), m_folder(folder) {}

    QString findIgnoringCase(const QString &folder, const QString &name) const override;
    QStringList matching(const QString &folder, const QString &pattern) const override;
    // As the files below answer; FileOpenError for a listed file that is gone.
    std::optional<LogFile> open(const QString &path) const override;

private:
    const RunFiles &m_files;
    QString m_folder;
    mutable QSet<QString> m_listed;
};

} // namespace runscope
