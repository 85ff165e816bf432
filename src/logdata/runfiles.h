#pragma once
// Where the loader finds a run's files: the folders on disk, or logs already in memory (the
// members of an archive read without unpacking it). The loader asks only these three
// questions, so both give the same run.

#include "textlines.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

namespace runscope {

class RunFiles {
public:
    virtual ~RunFiles() = default;
    // Full path ("folder/entry") of the file in `folder` named `name` ignoring case; an
    // exact match wins. Empty when there is none.
    virtual QString findIgnoringCase(const QString &folder, const QString &name) const = 0;
    // Files in `folder` matching the wildcard pattern ignoring case, in listing order.
    virtual QStringList matching(const QString &folder, const QString &pattern) const = 0;
    // The file's bytes: nothing when it does not exist; FileOpenError when it cannot be read.
    virtual std::optional<LogFile> open(const QString &path) const = 0;
};

// The file system.
const RunFiles &diskRunFiles();

// Files held in memory under made-up paths ("folder/name"), listed in the order added.
class MemoryRunFiles : public RunFiles {
public:
    void add(const QString &path, QByteArray bytes);

    QString findIgnoringCase(const QString &folder, const QString &name) const override;
    QStringList matching(const QString &folder, const QString &pattern) const override;
    std::optional<LogFile> open(const QString &path) const override;

private:
    std::vector<std::pair<QString, QByteArray>> m_files;
};

} // namespace runscope
