#pragma once
// Labels and areas a user pinned on a run, kept in the user's data folder so they come back
// when the run is opened again, also from a re-extracted or re-downloaded copy: a run is
// known by its source's name (archive or folder), its run folder inside the source and a
// hash of its log files' contents, never by where it lies on disk.
// Saving is atomic (a crash leaves the old file or the new one); a file that cannot be read
// is set aside under another name and reported, and the run opens without annotations.
// Widget-free; user-interface thread.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

namespace runscope {

struct RunIdentity {
    QString source;         // "DemoRuns.zip", or the folder the run was opened from
    QString run;            // the run folder inside the source ("LogFiles/Run1")
    QByteArray contentHash; // hex SHA-256 over the run's log files
    // The store's file name for the run (hex SHA-256 of the three).
    QString key() const;
};

// Hashes the run folder's files: each name (sorted, ignoring case), its size and its first
// and last 64 KiB, so a week of logs is known without reading it all.
QByteArray runContentHash(const QString &runFolder);
RunIdentity identifyRun(const QString &source, const QString &run, const QString &runFolder);

struct PinnedLabel {
    int channel = 0;
    std::int32_t seconds = 0;
    double value = 0;
    QString text;
    bool above = false;
};

class AnnotationStore {
public:
    // `folder`: where the files go; empty: "Corvane/Runscope2/annotations" in the user's data
    // folder (~/.local/share on Linux).
    explicit AnnotationStore(QString folder = {});
    const QString &folder() const { return m_folder; }

    struct Loaded {
        std::vector<PinnedLabel> labels;
        // Empty when all went well; else the text to show (the damaged file was set aside).
        QString problem;
    };
    Loaded load(const RunIdentity &run) const;
    // Replaces the run's annotations; no labels removes its file. False when writing failed.
    bool save(const RunIdentity &run, const std::vector<PinnedLabel> &labels) const;
    QString pathOf(const RunIdentity &run) const;

private:
    QString m_folder;
};

} // namespace runscope
