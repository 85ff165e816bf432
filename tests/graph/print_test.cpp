// Copy and print of the graph and compare windows: the clipboard picture while a pass
// runs, and real print jobs through Qt's PDF printer (page count and orientation).
#include "graphtestutil.h"

#include "graph/canvas/passgate.h"
#include "graph/widgets/compareform.h"
#include "graph/widgets/mdichild.h"
#include "graph/widgets/printservice.h"
#include "pdfpages.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>

using namespace runscope;
using namespace runscope::test;

namespace {

double level(int c, int)
{
    return 100.0 + 60.0 * c;
}

void showRun(TMDIChild &window, QSize size)
{
    window.resize(size);
    window.show();
    window.ShowChannel(0, true);
    window.SetChannelColor(0, 0x0000FF); // red
    window.SetChannelColor(1, 0xFF0000); // blue
    window.canvas().AdoptRun(syntheticRun(600, {0, 1}, level));
    ASSERT_TRUE(waitDrawn(window.canvas()));
    QCoreApplication::processEvents();
}

} // namespace

TEST(CopyGraph, CopyingWhileAChannelsPassRunsLeavesThatChannelOut)
{
    PassGate gate(true);
    TMDIChild window;
    window.canvas().SetPassGate(&gate);
    showRun(window, QSize(500, 360));
    gate.Close();
    const std::size_t before = gate.Entered().size();
    window.ShowChannel(1, true); // its pass starts and waits at the gate, layer hidden
    ASSERT_TRUE(gate.WaitEntered(before + 1));
    ASSERT_FALSE(window.canvas().LayerVisible(1));
    window.CopyToClipboard();
    const QImage copied = QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32);
    EXPECT_GT(countColor(copied, QColor(255, 0, 0)), 300);
    EXPECT_EQ(countColor(copied, QColor(0, 0, 255)), 0);

    gate.Open();
    ASSERT_TRUE(waitDrawn(window.canvas()));
    window.CopyToClipboard();
    const QImage later = QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32);
    EXPECT_GT(countColor(later, QColor(0, 0, 255)), 300);
}

struct PrintCase {
    const char *name;
    QSize window;
    bool landscape;
};

class PrintGraph : public ::testing::TestWithParam<PrintCase> {};

TEST_P(PrintGraph, OnePageInTheOrientationOfTheWindow)
{
    QTemporaryDir dir;
    ScriptedPrintService printing(dir.path() + QStringLiteral("/job"));
    TMDIChild window;
    window.SetPrintService(&printing);
    showRun(window, GetParam().window);
    window.PrintWithDialog();
    ASSERT_EQ(printing.dialogs, 1);
    ASSERT_EQ(printing.files.size(), 1u);
    const std::vector<QSizeF> pages = pdfPageSizes(printing.files[0]);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].width() > pages[0].height(), GetParam().landscape)
        << pages[0].width() << "x" << pages[0].height();
    // The flattened background is restored by the redraw printing asked for.
    ASSERT_TRUE(waitDrawn(window.canvas()));
    EXPECT_EQ(countColor(window.canvas().LayerImage(GraphCanvas::kBackgroundLayer), QColor(255, 0, 0)), 0);
}

INSTANTIATE_TEST_SUITE_P(Orientation, PrintGraph,
                         ::testing::Values(PrintCase{"wide", QSize(700, 300), true},
                                           PrintCase{"tall", QSize(300, 600), false}),
                         [](const auto &info) { return std::string(info.param.name); });

// Qt's own print dialog, as the program shows it: on a machine without a printer queue its
// only way to print is the "Print to File (PDF)" entry, which must stay. The dialog is
// answered as a user would: that entry, a file name, Print.
TEST(PrintDialog, TheRealDialogOffersPrintToFileAndPrintsThere)
{
    QTemporaryDir dir;
    const QString pdf = dir.path() + QStringLiteral("/picture.pdf");
    PrintService service;
    QStringList entries;
    bool answered = false;
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<QPrintDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        EXPECT_TRUE(dialog->testOption(QAbstractPrintDialog::PrintToFile));
        EXPECT_FALSE(dialog->testOption(QAbstractPrintDialog::PrintPageRange));
        for (QComboBox *combo : dialog->findChildren<QComboBox *>()) {
            const int at = combo->findText(QStringLiteral("Print to File (PDF)"));
            for (int i = 0; i < combo->count(); ++i)
                entries << combo->itemText(i);
            if (at >= 0)
                combo->setCurrentIndex(at);
        }
        for (QLineEdit *edit : dialog->findChildren<QLineEdit *>())
            if (edit->objectName() == QLatin1String("filename"))
                edit->setText(pdf);
        answered = true;
        dialog->accept();
    });
    const bool confirmed = service.ShowDialog(nullptr);
    ASSERT_TRUE(answered);
    EXPECT_TRUE(entries.contains(QStringLiteral("Print to File (PDF)"))) << entries.join(u',').toStdString();
    ASSERT_TRUE(confirmed);
    ASSERT_TRUE(service.PrintPicture(QImage(300, 200, QImage::Format_RGB32)));
    const std::vector<QSizeF> pages = pdfPageSizes(pdf);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_GT(pages[0].width(), pages[0].height());
}

// A job the printer will not start (here, as on a machine without a printer: PDF output
// without a file) is reported, and the window's picture is whole again afterwards.
TEST(PrintGraph, AJobThatCannotStartIsReportedAndLeavesNoFlattenedPicture)
{
    PrintService service;
    service.printer().setOutputFormat(QPrinter::PdfFormat);
    service.printer().setOutputFileName(QString());
    QStringList reports;
    service.SetFailureReport([&](const QString &text) { reports << text; });
    TMDIChild window;
    window.SetPrintService(&service);
    showRun(window, QSize(500, 300));
    EXPECT_FALSE(window.PrintPage());
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports[0].contains(QStringLiteral("Print to File (PDF)"))) << reports[0].toStdString();
    ASSERT_TRUE(waitDrawn(window.canvas()));
    QCoreApplication::processEvents();
    EXPECT_EQ(countColor(window.canvas().LayerImage(GraphCanvas::kBackgroundLayer), QColor(255, 0, 0)), 0);

    // The next job, to a file, prints the run and not a flattened leftover.
    QTemporaryDir dir;
    service.printer().setOutputFileName(dir.path() + QStringLiteral("/after.pdf"));
    EXPECT_TRUE(window.PrintPage());
    EXPECT_EQ(pdfPageSizes(dir.path() + QStringLiteral("/after.pdf")).size(), 1u);
    EXPECT_EQ(reports.size(), 1);
}

TEST(PrintGraph, ACancelledDialogPrintsNothing)
{
    QTemporaryDir dir;
    ScriptedPrintService printing(dir.path() + QStringLiteral("/job"));
    printing.answers = {false};
    TMDIChild window;
    window.SetPrintService(&printing);
    showRun(window, QSize(400, 300));
    window.PrintWithDialog();
    EXPECT_EQ(printing.dialogs, 1);
    EXPECT_TRUE(printing.files.empty());
    EXPECT_EQ(printing.jobsPrinted(), 0);
}

namespace {
// A compare window over two graph windows.
class TwoWindowHost : public CompareHost {
public:
    std::vector<TMDIChild *> windows;
    int memberCount() const override { return int(windows.size()); }
    GraphCanvas *ensureMemberWindow(int i) override { return openMember(i); }
    GraphCanvas *openMember(int i) const override { return &windows[std::size_t(i)]->canvas(); }
    void setMemberChannelColor(int i, int channel, std::uint32_t color) override
    {
        windows[std::size_t(i)]->SetChannelColor(channel, color);
    }
    void sizeMember(int i, QSize size) override { windows[std::size_t(i)]->resize(size); }
    void processEvents() override { QCoreApplication::processEvents(); }
};
} // namespace

TEST(CompareWindow, CopyAndPrintUseTheComposedPicture)
{
    QTemporaryDir dir;
    TMDIChild a, b;
    showRun(a, QSize(600, 300));
    showRun(b, QSize(600, 300));
    TwoWindowHost host;
    host.windows = {&a, &b};
    auto *compare = new TCompareForm(host);
    QObject::connect(&a.canvas(), &GraphCanvas::DrawingFinished, compare, [&] { compare->MemberDrawn(&a.canvas()); });
    QObject::connect(&b.canvas(), &GraphCanvas::DrawingFinished, compare, [&] { compare->MemberDrawn(&b.canvas()); });
    compare->resize(600, 300);
    compare->show();
    compare->Open();
    compare->composition().DrawResizeTimerTimer();
    ASSERT_TRUE(WaitUntilDrawn({&a.canvas(), &b.canvas()}, 10000));
    QCoreApplication::processEvents();
    compare->composition().Compose(nullptr);
    // Member 1's channel 0 took member 0's colour of channel 1 (blue): both runs show.
    const QImage picture = compare->Picture().convertToFormat(QImage::Format_RGB32);
    EXPECT_GT(countColor(picture, QColor(0, 0, 255)), 300);

    compare->CopyToClipboard();
    EXPECT_EQ(QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32), picture);

    ScriptedPrintService printing(dir.path() + QStringLiteral("/compare"));
    compare->SetPrintService(&printing);
    compare->PrintWithDialog();
    ASSERT_EQ(printing.files.size(), 1u);
    const std::vector<QSizeF> pages = pdfPageSizes(printing.files[0]);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_GT(pages[0].width(), pages[0].height());
    compare->close();
}
