#pragma once
// A page environment that records what the commands show, over a temporary folder.

#include "pageenvironment.h"
#include "seams.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace runscope::test {

class RecordingCursor : public BusyCursor {
public:
    void show() override { ++depth; ++shown; }
    void restore() override { --depth; }
    int depth = 0;
    int shown = 0;
};

struct RecordedEnvironment {
    QTemporaryDir root;
    RecordingOpener opener;
    RecordingStatus status;
    ScriptedPrompter prompter;
    RecordingCursor cursor;
    QStringList written;
    QStringList failures;
    PageEnvironment env;

    RecordedEnvironment();
    QString tempFolder() const { return env.tempFolder; }
    // A folder under the temporary root ("runs/R1"), created.
    QString folder(const QString &relative) const;
};

// The page or report text as CR LF lines joined, for byte-exact comparisons.
QByteArray crlf(const QStringList &lines);

} // namespace runscope::test
