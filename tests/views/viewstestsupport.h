#pragma once
// A page environment that records what the commands show, over a temporary folder.

#include "logdata/seams.h"
#include "views/pageenvironment.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace runscope::test {

struct RecordedEnvironment {
    QTemporaryDir root;
    RecordingOpener opener;
    ScriptedPorts ports; // status texts, message boxes, the busy cursor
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
