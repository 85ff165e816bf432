#pragma once
// The method and device configuration pages: the run's XML file copied into the
// temporary folder with a style-sheet instruction, and rendered to HTML beside it with
// the shipped style sheet (browsers no longer apply style sheets to local XML files).

#include "pageenvironment.h"

#include <QString>
#include <QStringList>

namespace runscope {

enum class XmlPageKind { Method, Configuration };

// "vireolc-batch.xsl" or "vireolc-configdump.xsl".
QString styleSheetName(XmlPageKind kind);

// The XML file of the kind in the search folder (the run folder's parent), or empty.
QString findXmlFile(const QString &searchFolder, XmlPageKind kind);

// The folder searched for a run's XML files: the run folder's parent, with trailing "/".
QString xmlSearchFolder(const QString &runFolder);

// The copy's lines: the first line becomes the style-sheet header when it holds the root
// tag and does not name the style sheet already.
QStringList withStyleSheetHeader(QStringList lines, XmlPageKind kind);

// The command: copy, render and open. `styleSheetPath` is the program's own style sheet
// where it was shipped (empty when there is none).
void viewXmlPage(const PageEnvironment &env, const QString &runFolder, XmlPageKind kind, const QString &styleSheetPath);

// The two style sheets in the folder they were shipped in, read there and never copied to
// the temporary folder, where an archive member of the same name could take their place.
// Each path is empty when that sheet is missing.
struct StyleSheetPaths {
    QString batch;
    QString config;
};
StyleSheetPaths findStyleSheets(const QString &folder);

} // namespace runscope
