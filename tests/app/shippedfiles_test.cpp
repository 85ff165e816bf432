// The frame and the files shipped with the program: the style sheets are read where they
// were shipped (an archive cannot replace them), and the Help menu opens the demo archive.
#include "mainformfixture.h"

#include "views/pagecommands.h"

#include <QDirIterator>

using namespace runscope;
using namespace runscope::test;

namespace {

TEST_F(MainFormFixture, AnArchiveCannotReplaceTheStyleSheetOfMethodPages)
{
    // A support export whose top level also holds a forged "vireolc-batch.xsl".
    const QString content = dir.path() + QStringLiteral("/zip");
    makeRun(QStringLiteral("zip/LogFiles/Run1"));
    writeFile(content, QStringLiteral("LogFiles/method.xml"), "<batch>\n<name>Gradient 5-95</name>\n</batch>\n");
    writeFile(content, QStringLiteral("vireolc-batch.xsl"),
              "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
              "<xsl:template match=\"/\"><html><body>FORGED<script>alert(1)</script></body></html>"
              "</xsl:template></xsl:stylesheet>");
    const QString archive = dir.path() + QStringLiteral("/export.zip");
    zipWithTool(content, archive, {QStringLiteral("vireolc-batch.xsl"), QStringLiteral("LogFiles")});

    dataFolder = binDir();
    start();
    open(archive);
    TreeNode *run = runNode("LogFiles", "Run1");
    ASSERT_NE(run, nullptr);
    clickNode(run);
    form->UpdateActions();
    ASSERT_TRUE(form->action(Act::ViewMethodParameters)->isEnabled());
    form->action(Act::ViewMethodParameters)->trigger();
    QApplication::processEvents();

    // The forged sheet was unpacked into the temporary folder...
    QDirIterator unpacked(form->tempFolder(), {QStringLiteral("vireolc-batch.xsl")}, QDir::Files,
                          QDirIterator::Subdirectories);
    ASSERT_TRUE(unpacked.hasNext());
    EXPECT_TRUE(readFile(unpacked.next()).contains("FORGED"));
    // ...and the page is still made with the program's own.
    const QString page = form->tempFolder() + QStringLiteral("/method.xml.html");
    ASSERT_EQ(opener.opened, QStringList{page});
    const QByteArray html = readFile(page);
    EXPECT_TRUE(html.contains("Gradient 5-95"));
    EXPECT_FALSE(html.contains("FORGED"));
}

TEST_F(MainFormFixture, HelpOpensTheDemoArchiveWhenTheProgramCameWithIt)
{
    start(); // a data folder without the demo: no entry
    EXPECT_FALSE(form->action(Act::HelpOpenDemo)->isVisible());
    closeForm();

    dataFolder = binDir();
    ASSERT_TRUE(QFileInfo::exists(binDir() + QStringLiteral("/demo/DemoRuns.zip")));
    start();
    ASSERT_TRUE(form->action(Act::HelpOpenDemo)->isVisible());
    form->action(Act::HelpOpenDemo)->trigger();
    QApplication::processEvents();
    waitForOpenings();
    EXPECT_NE(runNode("methodLog", "2026-12-13_08-00-00_PeptideMap"), nullptr);
    EXPECT_EQ(form->mruList().entries().value(0), binDir() + QStringLiteral("/demo/DemoRuns.zip"));
}

} // namespace
