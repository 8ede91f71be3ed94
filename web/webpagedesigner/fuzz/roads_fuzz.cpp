// libFuzzer harness of the designer's load and write-back roads with the
// browser control between them, as the design frame takes a page: the
// input (laid out as the document builder's harness reads it: a kind byte
// picking ".html" or ".aspx", three skipped bytes, the page) is built with
// the marker encoding and formatting kept and written by the plain writer
// (the load road); the browser control parses that, text holding markup is
// typed into its text areas, and its markup comes back (the control); the
// builder decodes it and FormatMarkup's writer formats it with the text
// areas' texts escaped (the write-back).  What was typed into a text area
// stays that text area's text (up to the form of its line breaks) when the
// written page is read again, and the control shows the written page with
// the text it showed before (blanks aside) when that page takes the load
// road again: nothing of it is lost.  No marker shows as text.
#include "RoadsBrowser.h"

#include "webpagedesigner/HTMLUtil.h"
#include "webpagedesigner/MLDOMBuilder.h"
#include "webpagedesigner/MLDOMUtils.h"

#include "HTMLFormatMarkup.h"

#include "markupcompletion/MLSymbolManager.h"

#include <QByteArray>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// No schema file is loaded: the parser's own knowledge serves.
class NoSchemas : public TMLSymbolManager {
public:
    void SetSchemaFile(const QString&) override {}
};

TMLSymbolManager* gRoadsManager = nullptr;

QStringList oneLineBreak(QStringList Texts)
{
    for (QString& t : Texts) t.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(u'\r', u'\n');
    return Texts;
}

// The control writes a control character it read from a reference bare,
// and reads a bare one as U+FFFD: its markup cannot tell the two apart, so
// neither can the texts compared.
QString controlsFolded(QString Text)
{
    for (QChar& c : Text) {
        const char16_t u = c.unicode();
        if ((u >= 0x01 && u <= 0x08) || u == 0x0B || (u >= 0x0E && u <= 0x1F) || u == 0x7F) c = QChar(0xFFFD);
    }
    return Text;
}

// The load road's markup of a page: built with the marker encoding and
// formatting kept, and written; null when the page does not load.
QString loadRoad(const QString& Text, const QString& FileName)
{
    TMLDOMBuilder load;
    load.SetMLSymbolManager(gRoadsManager);
    load.SetStructureOnly(false);
    load.SetPreserveFormatting(true);
    load.SetDOMEncoding(deEncode);
    if (load.BuildDOM(Text, FileName) != ParserContext(pcNone)) return QString();
    THTMLWriter writer(&load.DOM());
    QString loaded = writer.GetOutputText();
    return loaded.isNull() ? QStringLiteral("") : loaded;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    gRoadsManager = new NoSchemas;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 4) return 0;
    const QString fileName = QString::fromLatin1((data[0] & 1) ? "f.aspx" : "f.html");
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data) + 4, qsizetype(size - 4));
    const QString loaded = loadRoad(text, fileName);
    if (loaded.isNull()) return 0;
    QStringList typed;
    const QString control = roadsBrowserPage(loaded, &typed);
    if (control.isEmpty()) return 0;
    int caret = 0;
    const QByteArray written = kx::designer::formatMarkupText(fileName, control, &typed, caret);
    if (caret < 0 || caret > written.size()) std::abort();
    const QString shown = controlsFolded(roadsBrowserText(control));
    const QString loadedAgain = loadRoad(QString::fromUtf8(written), fileName);
    const QString shownAgain = loadedAgain.isNull() ? QString() : controlsFolded(roadsBrowserText(loadedAgain));
    // KX_ROADS_TRACE shows each stage when a finding is replayed.
    if (std::getenv("KX_ROADS_TRACE"))
        std::fprintf(stderr,
                     "loaded:\n%s\ncontrol:\n%s\nwritten:\n%s\nloaded again:\n%s\nshown:\n%s\nshown again:\n%s\n",
                     qPrintable(loaded), qPrintable(control), written.constData(), qPrintable(loadedAgain),
                     qPrintable(shown), qPrintable(shownAgain));
    // The markers the load road adds never show as text: what the control
    // shows of the design shows "kest_" only where it shows it of the page.
    if (shown.contains(QLatin1String("kest_"), Qt::CaseInsensitive)
        && !roadsBrowserText(text).contains(QLatin1String("kest_"), Qt::CaseInsensitive))
        std::abort();
    if (!shown.isNull() && !shownAgain.isNull() && shown != shownAgain) std::abort();
    // A page whose text areas all came back as text areas keeps what was
    // typed into each.  A page's text cannot tell CR LF from LF (its reader
    // makes both LF), and the control's text of a line break is CR LF.
    QStringList again;
    if (roadsBrowserTextAreaCount(QString::fromUtf8(written), &again) == typed.size()
        && oneLineBreak(again) != oneLineBreak(typed)) {
        for (const QString& t : typed)
            if (t.contains(u'\0')) return 0;
        std::abort();
    }
    return 0;
}
