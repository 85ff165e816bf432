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

// Records the message boxes; the page commands ask nothing else.
class RecordingPrompter : public Prompter {
public:
    void message(const QString &text) override { asked.append(text); }
    bool confirm(const QString &text) override { asked.append(text); return true; }
    bool warnOkCancel(const QString &text) override { asked.append(text); return true; }
    std::optional<QString> inputText(const QString &, const QString &, const QString &) override { return std::nullopt; }
    std::optional<std::uint32_t> pickColor(std::uint32_t) override { return std::nullopt; }
    std::optional<QString> openFileName(const QString &, const QString &) override { return std::nullopt; }
    QStringList asked;
};

struct RecordedEnvironment {
    QTemporaryDir root;
    RecordingOpener opener;
    RecordingStatus status;
    RecordingPrompter prompter;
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
