#pragma once
// XSLT 1.0 with libxslt, locked down: the transform may not read or write files, create
// folders or reach the network, and the XML parser loads no DTDs, external entities or
// network resources. Only the two documents given are ever read, by us.

#include <QByteArray>
#include <QString>

namespace runscope {

struct XsltResult {
    bool ok = false;
    QByteArray output; // the serialised result document
    QString error;     // what went wrong, for the trace
};

// Applies the style sheet file to the XML file. Call from one thread at a time.
XsltResult transformXmlFile(const QString &xmlPath, const QString &styleSheetPath);

} // namespace runscope
