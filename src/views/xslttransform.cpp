/*
 * Runs one XSLT transform with libxslt under process-wide restrictions that securityPrefs sets up
 * once. The transform may not read or write files, create directories or use the network, and a
 * loader refuses external entities, only recording a message. transformXmlFile parses and compiles
 * the style sheet, then parses the XML with a Latin-1 fallback, applies the sheet through a
 * context carrying the same preferences and serialises the result. Messages from libxml and
 * libxslt are gathered in g_errors by collectError and added to a failed step's error text. The
 * handlers are set on each call and stay installed afterwards.
 */
#include "xslttransform.h"

#include <QFile>
#include <QFileInfo>

#include <libxml/parser.h>
#include <libxml/xmlerror.h>
#include <libxslt/security.h>
#include <libxslt/transform.h>
#include <libxslt/xslt.h>
#include <libxslt/xsltInternals.h>
#include <libxslt/xsltutils.h>

#include <cstdarg>
#include <cstdio>
#include <memory>
#include <mutex>

namespace runscope {

namespace {

// Parser options: no network, no DTD loading, no entity substitution, no XInclude.
constexpr int kParseOptions = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;

// Cleared at the start of each transform; shared and not guarded, hence one thread at a time.
QString g_errors; // collected messages of the running transform (one thread at a time)

void collectError(void *, const char *format, ...)
{
    // vsnprintf cuts each message to 511 bytes plus the terminator.
    char buffer[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    // Checked before appending, so the text stops growing once it holds 4000 characters, though it
    // may end up to one message longer.
    if (g_errors.size() < 4000)
        g_errors += QString::fromUtf8(buffer);
}

xmlParserInputPtr refuseExternalEntity(const char *url, const char *, xmlParserCtxtPtr)
{
    // Returning no input makes the parser fail on that entity instead of loading it.
    collectError(nullptr, "external resource refused: %s\n", url ? url : "");
    return nullptr;
}

xsltSecurityPrefsPtr lockedDownPrefs()
{
    xsltSecurityPrefsPtr prefs = xsltNewSecurityPrefs();
    xsltSetSecurityPrefs(prefs, XSLT_SECPREF_READ_FILE, xsltSecurityForbid);
    xsltSetSecurityPrefs(prefs, XSLT_SECPREF_WRITE_FILE, xsltSecurityForbid);
    xsltSetSecurityPrefs(prefs, XSLT_SECPREF_CREATE_DIRECTORY, xsltSecurityForbid);
    xsltSetSecurityPrefs(prefs, XSLT_SECPREF_READ_NETWORK, xsltSecurityForbid);
    xsltSetSecurityPrefs(prefs, XSLT_SECPREF_WRITE_NETWORK, xsltSecurityForbid);
    return prefs;
}

xsltSecurityPrefsPtr securityPrefs()
{
    static xsltSecurityPrefsPtr prefs = nullptr;
    static std::once_flag once;
    // The parser setup, the shared preferences and the entity loader are installed once per
    // process, on the first transform. Later calls return the same preferences.
    std::call_once(once, [] {
        xmlInitParser();
        prefs = lockedDownPrefs();
        // Also for anything resolved while a style sheet is compiled (imports, includes).
        xsltSetDefaultSecurityPrefs(prefs);
        // This loader applies to every libxml parse in the process, not only to these transforms.
        xmlSetExternalEntityLoader(refuseExternalEntity);
    });
    return prefs;
}

struct DocFree {
    void operator()(xmlDocPtr d) const { xmlFreeDoc(d); }
};
struct StyleFree {
    void operator()(xsltStylesheetPtr s) const { xsltFreeStylesheet(s); }
};
struct ContextFree {
    void operator()(xsltTransformContextPtr c) const { xsltFreeTransformContext(c); }
};

// `fallbackEncoding`: tried when the bytes do not parse as declared, for instrument files
// whose 8-bit text sits under a UTF-8 declaration.
xmlDocPtr parseFile(const QString &path, QString &error, const char *fallbackEncoding = nullptr)
{
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) { // no named pipes: they block
        error = QLatin1String("cannot read ") + path;
        return nullptr;
    }
    const QByteArray bytes = file.readAll();
    const QByteArray url = QFile::encodeName(path);
    // The file path is passed as the base URL, so relative references and messages refer to the
    // file.
    xmlDocPtr doc =
        xmlReadMemory(bytes.constData(), static_cast<int>(bytes.size()), url.constData(), nullptr, kParseOptions);
    // Only the XML file is given a fallback; a style sheet that does not parse as declared fails.
    if (!doc && fallbackEncoding)
        doc = xmlReadMemory(bytes.constData(), static_cast<int>(bytes.size()), url.constData(), fallbackEncoding,
                            kParseOptions);
    if (!doc) {
        const xmlError *last = xmlGetLastError();
        error = QLatin1String("cannot parse ") + path +
                (last && last->message ? QLatin1String(": ") + QString::fromUtf8(last->message).trimmed() : QString());
    }
    return doc;
}

} // namespace

XsltResult transformXmlFile(const QString &xmlPath, const QString &styleSheetPath)
{
    XsltResult result;
    xsltSecurityPrefsPtr prefs = securityPrefs();
    g_errors.clear();
    // Set on every call, so this run's messages go into the freshly cleared g_errors.
    xmlSetGenericErrorFunc(nullptr, collectError);
    xsltSetGenericErrorFunc(nullptr, collectError);

    QString error;
    xmlDocPtr styleDoc = parseFile(styleSheetPath, error);
    if (!styleDoc) {
        result.error = error;
        return result;
    }
    // The compiled style sheet owns its document from here on.
    std::unique_ptr<xsltStylesheet, StyleFree> style(xsltParseStylesheetDoc(styleDoc));
    if (!style) {
        // On failure the parsed document is still owned here and must be freed. On success the
        // sheet frees it.
        xmlFreeDoc(styleDoc);
        result.error = QLatin1String("not a style sheet: ") + styleSheetPath + QLatin1Char(' ') + g_errors;
        return result;
    }
    // The declaration order makes output, context, doc and style be freed in reverse, so the
    // context goes before the documents and the sheet it refers to.
    std::unique_ptr<xmlDoc, DocFree> doc(parseFile(xmlPath, error, "ISO-8859-1"));
    if (!doc) {
        result.error = error;
        return result;
    }
    std::unique_ptr<xsltTransformContext, ContextFree> context(xsltNewTransformContext(style.get(), doc.get()));
    // The context gets the same locked-down preferences; a nonzero return means they could not be
    // applied.
    if (!context || xsltSetCtxtSecurityPrefs(prefs, context.get()) != 0) {
        result.error = QStringLiteral("cannot set up the transform");
        return result;
    }
    std::unique_ptr<xmlDoc, DocFree> output(
        xsltApplyStylesheetUser(style.get(), doc.get(), nullptr, nullptr, nullptr, context.get()));
    // A result document may come back even after the transform stopped with an error, so the
    // context state is checked as well.
    if (!output || context->state == XSLT_STATE_ERROR || context->state == XSLT_STATE_STOPPED) {
        result.error = QLatin1String("transform failed: ") + g_errors;
        return result;
    }
    xmlChar *buffer = nullptr;
    int length = 0;
    // Serialised according to the sheet's output settings.
    if (xsltSaveResultToString(&buffer, &length, output.get(), style.get()) != 0) {
        result.error = QStringLiteral("cannot serialise the result");
        return result;
    }
    result.output = QByteArray(reinterpret_cast<const char *>(buffer), length);
    // The buffer was allocated by libxml and is freed with xmlFree once it has been copied.
    xmlFree(buffer);
    result.ok = true;
    return result;
}

} // namespace runscope
