/*
 * Shows a run's method or device configuration XML in the default web browser. viewXmlPage finds
 * the XML file in the run folder's parent with findXmlFile and copies it into the temporary
 * folder, where withStyleSheetHeader puts a style-sheet instruction on its first line. It then
 * renders the copy to HTML with transformXmlFile and the shipped sheet found by findStyleSheets,
 * and opens the page, or the copy when rendering fails. Each file written is reported to the
 * environment through noteWritten.
 */
#include "xmlpages.h"

#include "textfile.h"
#include "xslttransform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace runscope {

namespace {

// Matched without regard to case. This name alone marks the configuration file; any other XML file
// counts as the method file.
const QLatin1String kConfigDump("configdump.xml");

QString rootTag(XmlPageKind kind)
{
    return kind == XmlPageKind::Method ? QStringLiteral("<batch>") : QStringLiteral("<configuration>");
}

QString headerLine(XmlPageKind kind)
{
    // The declaration, the style-sheet instruction and the root tag on one line. This replaces the
    // file's whole first line, so no other text on that line is kept.
    return QLatin1String("<?xml version=\"1.0\" encoding=\"UTF-8\"?><?xml-stylesheet type='text/xsl' href='") +
           styleSheetName(kind) + QLatin1String("'?>") + rootTag(kind);
}

} // namespace

QString styleSheetName(XmlPageKind kind)
{
    return kind == XmlPageKind::Method ? QStringLiteral("vireolc-batch.xsl") : QStringLiteral("vireolc-configdump.xsl");
}

QString xmlSearchFolder(const QString &runFolder)
{
    // Keeps everything up to and including the last '/': "/data/runs/R1" gives "/data/runs/", and
    // a path without '/' gives "".
    return runFolder.left(runFolder.lastIndexOf(QLatin1Char('/')) + 1);
}

QString findXmlFile(const QString &searchFolder, XmlPageKind kind)
{
    QDir dir(searchFolder);
    // Hidden and system files are listed too. Unsorted means that when several method candidates
    // exist, the first one in the directory listing is taken.
    const QFileInfoList entries =
        dir.entryInfoList(QStringList{QStringLiteral("*.xml")},
                          QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QFileInfo &entry : entries) {
        // Folders whose names end in ".xml" are skipped.
        if (entry.isDir())
            continue;
        const bool isConfigDump = entry.fileName().compare(kConfigDump, Qt::CaseInsensitive) == 0;
        if (isConfigDump == (kind == XmlPageKind::Configuration))
            return searchFolder + entry.fileName();
    }
    return {};
}

QStringList withStyleSheetHeader(QStringList lines, XmlPageKind kind)
{
    // The line is replaced only when it holds the exact root tag and does not already name the
    // sheet, so a copy that already carries the header stays unchanged.
    if (!lines.isEmpty() && lines.first().contains(rootTag(kind)) && !lines.first().contains(styleSheetName(kind)))
        lines.first() = headerLine(kind);
    return lines;
}

void viewXmlPage(const PageEnvironment &env, const QString &runFolder, XmlPageKind kind, const QString &styleSheetPath)
{
    const bool method = kind == XmlPageKind::Method;
    // An empty run folder is reported as no XML data found.
    const QString found = runFolder.isEmpty() ? QString() : findXmlFile(xmlSearchFolder(runFolder), kind);
    if (found.isEmpty()) {
        env.showMessage(method ? QStringLiteral("No XML data found for Method!")
                               : QStringLiteral("No XML data found for Device!"));
        return;
    }
    const QString name = QFileInfo(found).fileName();
    // The shipped sheet must be an existing regular file; only this path is handed to the
    // transform.
    if (styleSheetPath.isEmpty() || !QFileInfo(styleSheetPath).isFile()) {
        env.showMessage(QLatin1String("No XSL formatter found for ") + name);
        return;
    }

    const QString copy = env.tempFolder + QLatin1Char('/') + name;
    // When the found file already is the copy (its folder is the temporary folder), it is used as
    // it stands and not rewritten.
    if (QDir::cleanPath(copy) != QDir::cleanPath(found)) {
        // The old copy is removed first, so a failed read leaves no earlier copy under that name.
        QFile::remove(copy);
        const std::optional<QStringList> lines = readTextLines(found);
        if (!lines) {
            env.showMessage(QLatin1String("Cannot open file \"") + shownPath(found) + QLatin1String("\"."));
            return;
        }
        // Both calls map bytes to characters as Latin-1, so the copy keeps every byte of the
        // original apart from the first line and the CR LF line ends.
        if (!writeTextLines(copy, withStyleSheetHeader(*lines, kind))) {
            env.setFailureStatus(QLatin1String("Could not save: ") + shownPath(copy));
            return;
        }
    }
    // Noted even when the copy was not rewritten.
    env.noteWritten(copy);

    BusyScope busy(*env.ports);
    env.setStatus(QLatin1String("Trying to open '") + name + QLatin1String("' in default web browser, please wait..."));
    // The rendered page opens where it can be made; otherwise the copy, for browsers that
    // still apply its style-sheet instruction.
    QString shown = copy;
    // The copy, which carries the header, is transformed rather than the original file.
    const XsltResult rendered = transformXmlFile(copy, styleSheetPath);
    const QString page = copy + QLatin1String(".html");
    if (!rendered.ok)
        traceLine(QLatin1String("XSLT: ") + rendered.error);
    else if (!writeBytesReplacing(page, rendered.output))
        traceLine(QLatin1String("XSLT: cannot write ") + page);
    else {
        env.noteWritten(page);
        shown = page;
    }
    const int result = env.open(shown);
    busy.end();
    // A result of 32 or less counts as failure; the text names the file that was tried, the page
    // or the copy.
    if (result <= 32)
        env.setFailureStatus(noBrowserText(name, shown, result));
    else
        env.setStatus((method ? QLatin1String("XML method file '") : QLatin1String("XML configdump file '")) + name +
                      QLatin1String("' opened in default web browser."));
}

StyleSheetPaths findStyleSheets(const QString &folder)
{
    const auto find = [&](XmlPageKind kind) -> QString {
        const QString path = QDir(folder).filePath(styleSheetName(kind));
        // The returned path is absolute and cleaned, so it does not depend on the working
        // directory.
        return QFileInfo(path).isFile() ? QDir::cleanPath(QFileInfo(path).absoluteFilePath()) : QString();
    };
    return StyleSheetPaths{find(XmlPageKind::Method), find(XmlPageKind::Configuration)};
}

} // namespace runscope
