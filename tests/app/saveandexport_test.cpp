// "Save Picture As..." and "Export Visible Data..." in the real frame: the file dialog
// answered by the script, real files read back from disk, and the messages when there is
// nothing to export or the file cannot be written.
#include "mainformfixture.h"

#include "graph/render/timeformat.h"
#include "graph/widgets/compareform.h"
#include "graphtestutil.h"

#include <QClipboard>
#include <QDateTime>
#include <QFile>
#include <QStandardPaths>
#include <QTime>

#include <set>

using namespace runscope;
using namespace runscope::test;

namespace {

struct SaveExportFixture : MainFormFixture {
    // Builds a run folder, starts the frame and opens the run's "Pump A.txt". Returns the run's
    // first graph window once its canvas has drawn, or nullptr when the tree node is missing or
    // drawing never finishes, so callers ASSERT on the result.
    TMDIChild *openRun()
    {
        const QString run = makeRun(QStringLiteral("d/LogFiles/Run1"), 300);
        start();
        open(run + QStringLiteral("/Pump A.txt"));
        TreeNode *node = runNode("LogFiles", "Run1");
        if (!node)
            return nullptr;
        // windows[0] is the first window recorded on the run's view node; graph() maps it to the
        // child window, which may be null.
        TMDIChild *w = form->windows().graph(node->record<TViewNodeData>()->windows[0]);
        if (w && !waitDrawn(w->canvas()))
            return nullptr;
        // Called after drawing, so the enabled state of the actions reflects the open window
        // before trigger checks it.
        form->UpdateActions();
        return w;
    }
    void trigger(Act act)
    {
        // A disabled action fails here under its name instead of being triggered silently. ASSERT
        // in a void helper returns only from the helper, so the test goes on.
        ASSERT_TRUE(form->action(act)->isEnabled()) << EntryOf(act).name;
        form->action(act)->trigger();
        // Lets the work started by the action, such as dialogs answered by the script and
        // messages, run before the test looks at script.
        QApplication::processEvents();
    }
    QStringList csvLines(const QString &path)
    {
        QFile f(path);
        // An unreadable file gives an empty list, which the callers' size checks catch.
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QString text = QString::fromUtf8(f.readAll());
        // Every line, the last included, ends in CRLF; chopping the final pair first keeps split
        // from adding an empty entry, e.g. "a\r\nb\r\n" becomes "a\r\nb" and splits into two
        // lines.
        EXPECT_TRUE(text.endsWith(QStringLiteral("\r\n")));
        text.chop(2);
        return text.split(QStringLiteral("\r\n"));
    }
};

} // namespace

TEST_F(SaveExportFixture, SavePictureWritesTheCopiedPictureAsPng)
{
    TMDIChild *w = openRun();
    ASSERT_TRUE(w);
    const QString target = dir.filePath(QStringLiteral("picture")); // ".png" is added
    // Each queued answer is taken by the next save dialog; a trigger with none queued is a
    // cancelled dialog.
    script.saveAnswers.push_back(target);
    trigger(Act::FileSavePicture);
    ASSERT_EQ(script.saveSuggestions.size(), 1);
    EXPECT_TRUE(script.saveSuggestions[0].endsWith(QStringLiteral(".png")));
    EXPECT_TRUE(script.messages.isEmpty()) << script.messages.join(QLatin1Char('|')).toStdString();
    // Reading it back checks that a decodable image exists under the name with the extension
    // added.
    const QImage saved(target + QStringLiteral(".png"));
    ASSERT_FALSE(saved.isNull());

    // Waiting again ensures the clipboard picture comes from a finished drawing, so it can be
    // compared with the saved file.
    ASSERT_TRUE(waitDrawn(w->canvas()));
    trigger(Act::CopyGraph);
    const QImage copied = QGuiApplication::clipboard()->image();
    ASSERT_FALSE(copied.isNull());
    // Both sides are converted to RGB32, so a difference in pixel format alone does not fail the
    // comparison.
    EXPECT_EQ(saved.convertToFormat(QImage::Format_RGB32), copied.convertToFormat(QImage::Format_RGB32));

    // Cancelling writes nothing; an unwritable name is reported.
    trigger(Act::FileSavePicture);
    EXPECT_TRUE(script.messages.isEmpty());
    // The parent folders do not exist, so the write fails; only one message is expected because
    // the cancelled attempt added none.
    script.saveAnswers.push_back(dir.filePath(QStringLiteral("missing/folder/x.png")));
    trigger(Act::FileSavePicture);
    ASSERT_EQ(script.messages.size(), 1);
    EXPECT_TRUE(script.messages[0].startsWith(QStringLiteral("Could not write \"")))
        << script.messages[0].toStdString();
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("missing/folder/x.png"))));
}

TEST_F(SaveExportFixture, SaveDialogsStartInTheDocumentsFolderThenWhereTheUserLastSaved)
{
    ASSERT_TRUE(openRun());
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    trigger(Act::FileSavePicture); // cancelled
    ASSERT_EQ(script.saveSuggestions.size(), 1);
    // Only the folder of the suggestion is compared, not the file name the dialog proposes.
    EXPECT_EQ(QFileInfo(script.saveSuggestions[0]).absolutePath(), QFileInfo(documents).absoluteFilePath());
    EXPECT_FALSE(script.saveSuggestions[0].startsWith(program));

    const QString pictures = dir.filePath(QStringLiteral("pictures"));
    QDir().mkpath(pictures);
    script.saveAnswers.push_back(pictures + QStringLiteral("/first.png"));
    trigger(Act::FileSavePicture);
    ASSERT_TRUE(QFileInfo::exists(pictures + QStringLiteral("/first.png")));
    trigger(Act::FileExportVisibleData); // cancelled
    // Three suggestions so far: the cancelled picture, the saved one and the cancelled export. The
    // third already starts where the picture was saved, even though it suggests a different kind
    // of file.
    ASSERT_EQ(script.saveSuggestions.size(), 3);
    EXPECT_EQ(QFileInfo(script.saveSuggestions[2]).absolutePath(), pictures);
    EXPECT_TRUE(script.saveSuggestions[2].endsWith(QStringLiteral(".csv")));

    // Kept in the settings: the next start begins there too.
    closeForm();
    start();
    open(dir.filePath(QStringLiteral("d/LogFiles/Run1/Pump A.txt")));
    form->UpdateActions();
    trigger(Act::FileSavePicture);
    // The script's counters carry over across the restart, so this is the fourth suggestion.
    ASSERT_EQ(script.saveSuggestions.size(), 4);
    EXPECT_EQ(QFileInfo(script.saveSuggestions[3]).absolutePath(), pictures);
}

TEST_F(SaveExportFixture, ExportWritesTheShownChannelsOverTheVisibleRange)
{
    TMDIChild *w = openRun();
    ASSERT_TRUE(w);
    std::vector<int> shown;
    // Columns are expected in channel order, for channels that hold samples and are shown.
    for (int ch = 0; ch < kChannelCount; ++ch)
        if (isSampleChannel(ch) && w->ChannelShown(ch) && !w->canvas().run().samples(ch).empty())
            shown.push_back(ch);
    ASSERT_FALSE(shown.empty());
    for (int ch = 0; ch < kChannelCount; ++ch)
        if (isSampleChannel(ch) && w->ChannelShown(ch) && w->canvas().run().samples(ch).empty())
            w->ShowChannel(ch, false); // only channels with samples, so every column can be checked

    const QString target = dir.filePath(QStringLiteral("visible.csv"));
    script.saveAnswers.push_back(target);
    trigger(Act::FileExportVisibleData);
    EXPECT_TRUE(script.messages.isEmpty()) << script.messages.join(QLatin1Char('|')).toStdString();
    ASSERT_EQ(script.saveSuggestions.size(), 1);
    EXPECT_TRUE(script.saveSuggestions[0].endsWith(QStringLiteral(".csv")));
    const QStringList lines = csvLines(target);
    ASSERT_GT(lines.size(), 2);
    // Two fixed columns first, then each shown channel's caption, joined by commas without
    // quoting.
    QStringList heading{QStringLiteral("Date and time"), QStringLiteral("Run time")};
    for (int ch : shown)
        heading << w->canvas().host().channelCaptionOf(ch);
    EXPECT_EQ(lines[0], heading.join(QLatin1Char(',')));
    // The pumps log once a second at milliseconds of their own: every row holds every
    // shown channel, the rows lie one second apart, dated from the logs (the generated
    // run's first day), with the run time as the axis writes it.
    QDateTime previous;
    for (int i = 1; i < lines.size(); ++i) {
        const QStringList cells = lines[i].split(QLatin1Char(','));
        ASSERT_EQ(cells.size(), heading.size()) << lines[i].toStdString();
        const QDateTime at = QDateTime::fromString(cells[0], QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
        ASSERT_TRUE(at.isValid()) << cells[0].toStdString();
        EXPECT_EQ(at.date(), QDate(2026, 12, 13));
        // The first row has no previous row, so the one-second step is checked from the second row
        // on.
        if (previous.isValid()) {
            EXPECT_EQ(previous.msecsTo(at), 1000) << cells[0].toStdString();
        }
        previous = at;
        // Cells from index 2 on are the channel values; the first two are the date and the run
        // time.
        for (int c = 2; c < cells.size(); ++c)
            EXPECT_FALSE(cells[c].isEmpty()) << lines[i].toStdString();
    }
    // The last row's run time is the view's right edge capped at the run's total seconds,
    // formatted as FormatSeconds writes it; a view reaching past the end of the run gives
    // totalSeconds.
    const DataRect view = w->ViewRect();
    EXPECT_EQ(lines[lines.size() - 1].split(QLatin1Char(','))[1],
              FormatSeconds(std::min<std::int64_t>(std::int64_t(view.right), w->canvas().run().totalSeconds)));

    // An unwritable target: a message, nothing under the name.
    script.saveAnswers.push_back(dir.filePath(QStringLiteral("missing/out.csv")));
    trigger(Act::FileExportVisibleData);
    // Messages accumulate across the test; this is the first, since the earlier export succeeded.
    ASSERT_EQ(script.messages.size(), 1);
    EXPECT_TRUE(script.messages[0].startsWith(QStringLiteral("Could not write \"")));

    // Nothing shown: the message, and no dialog.
    for (int ch = 0; ch < kChannelCount; ++ch)
        w->ShowChannel(ch, false);
    trigger(Act::FileExportVisibleData);
    ASSERT_EQ(script.messages.size(), 2);
    EXPECT_EQ(script.messages[1], QStringLiteral("No channel is shown."));
    // Still two suggestions: with nothing shown the export stops before it opens the dialog.
    EXPECT_EQ(script.saveSuggestions.size(), 2);
}
