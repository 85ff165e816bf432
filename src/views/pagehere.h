#pragma once
// "Open Command Log Here" and "Open Error Log Here": the command-log page at one job and an
// error-log page at one entry. A file URL's fragment does not survive every launcher (the
// desktop's xdg-open drops it when it hands a local file to the browser, as the Windows shell
// does), so the browser is given a small page beside the page that forwards to the anchor.

#include "errorentries.h"
#include "pageenvironment.h"

#include <QString>

namespace runscope {

// Writes `<page>.here.html` beside `pagePath`, forwarding to the page at `anchor`; returns its
// path, or an empty string when it could not be written.
QString writeForwardPage(const QString &pagePath, const QString &anchor);

// The command-log page (with anchors) opened at the run's `job`-th job (0-based; below 0:
// the page's top).
void viewCommandLogAt(const PageEnvironment &env, const QString &runFolder, int job);

// The page of the entry's error log (with anchors) opened at the entry's line.
void viewErrorLogAt(const PageEnvironment &env, const ErrorEntry &entry);

} // namespace runscope
