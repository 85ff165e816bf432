/*
 * Checks the XML pages: how the style-sheet header is put on a copied XML file, and where method
 * and configuration files are found. It also checks how a copy is rendered to HTML with a program
 * style sheet and opened, and what is shown when a file, a sheet or the browser is missing. The
 * last tests check that only the style sheet passed in is used, and that a transform can neither
 * pull in other files nor write any.
 */
#include "testfiles.h"
#include "views/xmlpages.h"
#include "views/xslttransform.h"
#include "viewstestsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace runscope;

namespace {

// The expected first line of a method copy: declaration, style-sheet instruction and root element.
const QByteArray kMethodHeader =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><?xml-stylesheet type='text/xsl' href='vireolc-batch.xsl'?><batch>";

// The style sheets the build placed beside the programs.
StyleSheetPaths shippedSheets(const test::RecordedEnvironment &)
{
    // The sheets are looked up in the folder of the test binaries.
    return findStyleSheets(test::binDir());
}

} // namespace

TEST(XmlHeader, ReplacesTheFirstLineOnlyWhenItHoldsTheRootAndNoStyleSheet)
{
    // The whole first line is replaced when it starts with the root element, so any content after
    // the root on that line is lost. A first line already holding a declaration or style-sheet
    // instruction, a root in other case, or an empty list is left alone.
    struct Case {
        QStringList in;
        QStringList out;
    } cases[] = {
        {{"<batch>", "<a>1</a>"}, {QString::fromLatin1(kMethodHeader), "<a>1</a>"}},
        {{"<batch><a>lost</a>", "</batch>"}, {QString::fromLatin1(kMethodHeader), "</batch>"}},
        {{"<?xml-stylesheet href='vireolc-batch.xsl'?><batch>", "x"},
         {"<?xml-stylesheet href='vireolc-batch.xsl'?><batch>", "x"}},
        {{"<?xml version=\"1.0\"?>", "<batch>"}, {"<?xml version=\"1.0\"?>", "<batch>"}},
        {{"<Batch>"}, {"<Batch>"}},
        {{}, {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(withStyleSheetHeader(c.in, XmlPageKind::Method), c.out) << c.in.join('|').toStdString();
    // Configuration pages get the configdump sheet and the configuration root.
    EXPECT_EQ(withStyleSheetHeader({"<configuration>"}, XmlPageKind::Configuration).first(),
              QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><?xml-stylesheet type='text/xsl' "
                             "href='vireolc-configdump.xsl'?><configuration>"));
}

TEST(XmlFiles, SearchedInTheRunFolderParent)
{
    test::RecordedEnvironment rec;
    const QString runs = rec.folder("runs");
    const QString run = rec.folder("runs/run7");
    test::writeFile(run, "inside.xml", "<batch>\r\n");
    // XML files are searched in the parent of the run folder, returned with a trailing slash, so a
    // file inside the run folder itself is not found.
    EXPECT_EQ(xmlSearchFolder(run), runs + "/");
    EXPECT_TRUE(findXmlFile(xmlSearchFolder(run), XmlPageKind::Method).isEmpty());

    test::writeFile(runs, "CONFIGDUMP.XML", "<configuration>\r\n");
    EXPECT_TRUE(findXmlFile(runs + "/", XmlPageKind::Method).isEmpty());
    // The configuration file is found whatever the case of its name, and it is not taken as a
    // method file.
    EXPECT_EQ(findXmlFile(runs + "/", XmlPageKind::Configuration), runs + "/CONFIGDUMP.XML");
    // A directory named like an XML file is passed over.
    QDir().mkpath(runs + "/folder.xml");
    test::writeFile(runs, "method.xml", "<batch>\r\n");
    EXPECT_EQ(findXmlFile(runs + "/", XmlPageKind::Method), runs + "/method.xml");
}

TEST(MethodPage, CopyGetsTheHeaderAndTheRenderedPageOpens)
{
    test::RecordedEnvironment rec;
    const QString runs = rec.folder("runs");
    const QString run = rec.folder("runs/run7");
    test::writeFile(runs, "configdump.xml", "<configuration/>\r\n");
    test::writeFile(
        runs, "Gradient.xml",
        "<batch>\n<name>Gradient &amp; wash</name>\n<step><flow unit=\"ul/min\">1.5</flow></step>\n</batch>\n");
    viewXmlPage(rec.env, run, XmlPageKind::Method, shippedSheets(rec).batch);

    const QString copy = rec.tempFolder() + "/Gradient.xml";
    const QString page = copy + ".html";
    // The copy goes to the temp folder and the page sits beside it with .html appended. Both are
    // recorded as written, and only the page is opened.
    EXPECT_EQ(rec.written, (QStringList{copy, page}));
    EXPECT_EQ(rec.opener.opened, QStringList{page});
    // The copy's lines end in CR LF, and its first line is replaced by the header.
    EXPECT_EQ(test::readFile(copy), kMethodHeader + "\r\n<name>Gradient &amp; wash</name>\r\n<step><flow "
                                                    "unit=\"ul/min\">1.5</flow></step>\r\n</batch>\r\n");
    const QByteArray html = test::readFile(page);
    EXPECT_TRUE(html.contains("Gradient &amp; wash")) << html.constData();
    EXPECT_TRUE(html.contains("1.5")) << html.constData();
    EXPECT_TRUE(html.contains("<table")) << html.constData();
    EXPECT_EQ(rec.ports.status, (QStringList{"Trying to open 'Gradient.xml' in default web browser, please wait...",
                                             "XML method file 'Gradient.xml' opened in default web browser."}));
    // The busy cursor is set and cleared in pairs.
    EXPECT_EQ(rec.ports.busyDepth, 0);
}

TEST(ConfigurationPage, ParametersInNameAndValueAttributesBecomeRows)
{
    test::RecordedEnvironment rec;
    const QString run = rec.folder("runs/run7");
    test::writeFile(rec.root.path() + "/runs", "configdump.xml",
                    "<configuration>\n<device><param name=\"maxPressure\" value=\"400\" unit=\"bar\"/></device>\n"
                    "</configuration>\n");
    viewXmlPage(rec.env, run, XmlPageKind::Configuration, shippedSheets(rec).config);
    const QByteArray html = test::readFile(rec.tempFolder() + "/configdump.xml.html");
    // The name and value attributes of a parameter become cells, and the unit attribute appears as
    // unit=bar.
    EXPECT_TRUE(html.contains("<td class=\"name\">maxPressure</td>")) << html.constData();
    EXPECT_TRUE(html.contains("<td class=\"value\">400 <span class=\"unit\">unit=bar</span>")) << html.constData();
}

TEST(ConfigurationPage, BrokenXmlFallsBackToTheCopy)
{
    test::RecordedEnvironment rec;
    const QString run = rec.folder("runs/run7");
    // The file is not well formed, so no page is made: only the copy is written, and the copy
    // itself is opened with the usual status.
    test::writeFile(rec.root.path() + "/runs", "configdump.xml", "<configuration>\r\n<open>\r\n");
    viewXmlPage(rec.env, run, XmlPageKind::Configuration, shippedSheets(rec).config);
    const QString copy = rec.tempFolder() + "/configdump.xml";
    EXPECT_EQ(rec.written, QStringList{copy});
    EXPECT_EQ(rec.opener.opened, QStringList{copy});
    EXPECT_EQ(rec.ports.status.last(),
              QStringLiteral("XML configdump file 'configdump.xml' opened in default web browser."));
}

TEST(MethodPage, EightBitTextUnderTheUtf8HeaderIsRenderedAsLatin1)
{
    test::RecordedEnvironment rec;
    const QString run = rec.folder("runs/run7");
    test::writeFile(rec.root.path() + "/runs", "m.xml", "<batch>\n<flow unit=\"\xB5l/min\">2</flow>\n</batch>\n");
    viewXmlPage(rec.env, run, XmlPageKind::Method, shippedSheets(rec).batch);
    ASSERT_EQ(rec.opener.opened, QStringList{rec.tempFolder() + "/m.xml.html"});
    // The byte under the UTF-8 header is read as Latin-1, so the page holds the two-byte UTF-8
    // form of that character.
    EXPECT_TRUE(test::readFile(rec.tempFolder() + "/m.xml.html").contains("unit=\xC2\xB5l/min"));
    EXPECT_TRUE(test::readFile(rec.tempFolder() + "/m.xml").contains("\xB5l/min")); // the copy keeps its bytes
}

TEST(XmlPages, MessagesWhenFileOrStyleSheetIsMissing)
{
    test::RecordedEnvironment rec;
    const QString run = rec.folder("runs/run7");
    test::writeFile(rec.root.path() + "/runs", "configdump.xml", "<configuration/>\r\n");
    const StyleSheetPaths sheets = shippedSheets(rec);
    // A missing method file, an empty sheet path and a sheet path that does not exist each give a
    // message and write nothing.
    viewXmlPage(rec.env, run, XmlPageKind::Method, sheets.batch);
    viewXmlPage(rec.env, run, XmlPageKind::Configuration, QString());
    viewXmlPage(rec.env, run, XmlPageKind::Configuration,
                rec.tempFolder() + "/vireolc-configdump.xsl"); // deleted since
    EXPECT_EQ(rec.ports.asked,
              (QStringList{"No XML data found for Method!", "No XSL formatter found for configdump.xml",
                           "No XSL formatter found for configdump.xml"}));
    test::RecordedEnvironment other;
    // Without a configdump file the message names Device.
    viewXmlPage(other.env, other.folder("r/run"), XmlPageKind::Configuration, shippedSheets(other).config);
    EXPECT_EQ(other.ports.asked, QStringList{"No XML data found for Device!"});
    EXPECT_TRUE(rec.written.isEmpty());
}

TEST(XmlPages, RunUnpackedIntoTheTempFolderOpensItsFileUnchanged)
{
    test::RecordedEnvironment rec;
    // The run lies under the temp folder, so its parent is the temp folder itself, and the XML
    // file is used where it is, with no header and no copy over itself.
    const QString run = rec.folder("temp/run7");
    const QByteArray original = "<batch>\n<a>1</a>\n</batch>";
    test::writeFile(rec.tempFolder(), "m.xml", original);
    viewXmlPage(rec.env, run, XmlPageKind::Method, shippedSheets(rec).batch);
    EXPECT_EQ(test::readFile(rec.tempFolder() + "/m.xml"), original);
    EXPECT_EQ(rec.opener.opened, QStringList{rec.tempFolder() + "/m.xml.html"});
}

TEST(XmlPages, ShellFailureGivesThePagesPath)
{
    test::RecordedEnvironment rec;
    const QString run = rec.folder("runs/run7");
    test::writeFile(rec.root.path() + "/runs", "configdump.xml", "<configuration/>\r\n");
    // The opener is set to fail, so the failure status gives the page path for opening by hand.
    rec.opener.result = 2;
    viewXmlPage(rec.env, run, XmlPageKind::Configuration, shippedSheets(rec).config);
    ASSERT_EQ(rec.opener.opened.size(), 1);
    EXPECT_EQ(rec.failures, QStringList{"No web browser could be started to show 'configdump.xml'. Open it yourself: " +
                                        rec.opener.opened[0]});
}

TEST(StyleSheets, AreReadWhereShippedAndMissingSheetsGiveEmptyPaths)
{
    test::RecordedEnvironment rec;
    const StyleSheetPaths sheets = findStyleSheets(test::binDir());
    EXPECT_EQ(sheets.batch, test::binDir() + "/vireolc-batch.xsl");
    EXPECT_EQ(sheets.config, test::binDir() + "/vireolc-configdump.xsl");
    // A folder without the sheets gives empty paths rather than paths to missing files.
    const StyleSheetPaths none = findStyleSheets(rec.folder("empty"));
    EXPECT_TRUE(none.batch.isEmpty());
    EXPECT_TRUE(none.config.isEmpty());
}

// An archive unpacked into the temporary folder may hold a member named like the program's
// style sheet, next to the XML copy; the page is still made with the program's own sheet.
TEST(StyleSheets, AStyleSheetOfTheSameNameInTheTempFolderIsNotUsed)
{
    // Sheets of the same name sit at the temp root and beside the XML copy. The page must come
    // from the sheet path passed in, and the copy at the temp root must stay untouched.
    test::RecordedEnvironment rec;
    const QString run = rec.folder("temp/LogFiles/run7");
    test::writeFile(rec.tempFolder() + "/LogFiles", "m.xml", "<batch>\n<name>Gradient</name>\n</batch>\n");
    const QByteArray forged = "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
                              "<xsl:template match=\"/\"><html><body>FORGED<script>alert(1)</script></body></html>"
                              "</xsl:template></xsl:stylesheet>";
    test::writeFile(rec.tempFolder(), "vireolc-batch.xsl", forged);
    test::writeFile(rec.tempFolder() + "/LogFiles", "vireolc-batch.xsl", forged);
    viewXmlPage(rec.env, run, XmlPageKind::Method, findStyleSheets(test::binDir()).batch);
    ASSERT_EQ(rec.opener.opened, QStringList{rec.tempFolder() + "/m.xml.html"});
    const QByteArray page = test::readFile(rec.tempFolder() + "/m.xml.html");
    EXPECT_FALSE(page.contains("FORGED"));
    EXPECT_TRUE(page.contains("Gradient"));
    EXPECT_EQ(test::readFile(rec.tempFolder() + "/vireolc-batch.xsl"), forged); // left as the archive wrote it
}

TEST(Xslt, TransformCannotReadOrWriteFilesNorExpandExternalEntities)
{
    test::RecordedEnvironment rec;
    const QString dir = rec.folder("x");
    test::writeFile(dir, "secret.xml", "<s>TOPSECRET</s>");
    test::writeFile(dir, "input.xml",
                    "<?xml version=\"1.0\"?>\n<!DOCTYPE batch [<!ENTITY x SYSTEM \"file://" + dir.toUtf8() +
                        "/secret.xml\">]>\n<batch><a>&x;</a></batch>\n");
    test::writeFile(dir, "reader.xsl",
                    "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
                    "<xsl:template match=\"/\"><out><xsl:value-of select=\"document('secret.xml')\"/>|<xsl:value-of "
                    "select=\"batch/a\"/></out></xsl:template></xsl:stylesheet>");
    const XsltResult read = transformXmlFile(dir + "/input.xml", dir + "/reader.xsl");
    EXPECT_FALSE(read.output.contains("TOPSECRET")) << read.output.constData();

    // A sheet using xsl:document must fail and leave no file behind.
    test::writeFile(dir, "writer.xsl",
                    "<xsl:stylesheet version=\"1.1\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
                    "<xsl:template match=\"/\"><xsl:document href=\"" +
                        dir.toUtf8() +
                        "/written.txt\" method=\"text\">x</xsl:document></xsl:template></xsl:stylesheet>");
    const XsltResult write = transformXmlFile(dir + "/input.xml", dir + "/writer.xsl");
    EXPECT_FALSE(write.ok);
    EXPECT_FALSE(QFileInfo::exists(dir + "/written.txt"));

    // The shipped batch sheet still transforms the same input, without expanding the entity.
    const XsltResult good = transformXmlFile(dir + "/input.xml", test::binDir() + "/vireolc-batch.xsl");
    EXPECT_TRUE(good.ok) << good.error.toStdString();
    EXPECT_FALSE(good.output.contains("TOPSECRET"));
}
