// libFuzzer harness of the designer's paste: the first byte picks the body's
// layout and the selection (a caret or a control among the elements of a
// page of our own in grid and flow layout, grid snapping on or off); the
// rest is the clipboard's HTML (text/html, UTF-8) with its text beside it.
// After the paste no undo unit is open; when the page changed, the one new
// undo unit is the paste's and one undo gives the markup back byte for byte.
#include "webpagedesigner/HTMLUtil.h"

#include "webbrowser/HTMLWriter.h"
#include "webbrowser/WebBrowserEx.h"

#include "KxFuzzApp.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>

#include <cstdint>
#include <cstdlib>

namespace {

const char kPage[] =
    "<html><body ms_positioning=\"%1\"><form id=\"main\"><p id=\"t\">text here</p>"
    "<span id=\"ba\" style=\"position: absolute; left: 300px; top: 300px; width: 20px; height: 20px\">a</span>"
    "<span id=\"bf\" style=\"width: 20px\">f</span>"
    "<div id=\"g\" ms_positioning=\"GridLayout\" style=\"position: absolute; left: 100px; top: 100px; width: 180px; "
    "height: 100px\">"
    "<p id=\"gt\">in grid</p>"
    "<span id=\"ga\" style=\"position: absolute; left: 10px; top: 10px; width: 20px; height: 20px\">a</span>"
    "<span id=\"gf\" style=\"width: 20px\">f</span></div>"
    "<div id=\"f\" style=\"width: 200px; height: 60px\"><p id=\"ft\">in flow</p>"
    "<span id=\"fa\" style=\"position: absolute; left: 5px; top: 5px; width: 20px; height: 20px\">a</span>"
    "<span id=\"ff\" style=\"width: 20px\">f</span></div></form></body></html>";

const char* const kTargets[] = {"t", "ba", "bf", "g", "gt", "ga", "gf", "f", "ft", "fa", "ff", "main"};

QString written(TWebBrowserEx& b) { return THTMLWriter::write(b.Document().get(), b.Document()->dialect(), true); }

} // namespace

extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    kxfuzz::application<QApplication>(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1) return 0;
    const std::uint8_t pick = data[0];
    const QString html = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    TWebBrowserEx b;
    if (kx::web::Failed(
            b.LoadFromString(QString::fromLatin1(kPage).arg(QLatin1String((pick & 1) ? "GridLayout" : "FlowLayout")))))
        std::abort();
    for (int i = 0; i < 200 && b.ReadyState() != READYSTATE_COMPLETE; ++i) QCoreApplication::processEvents();
    if (b.ReadyState() != READYSTATE_COMPLETE) std::abort();
    THTMLElement* target = nullptr;
    const QString id = QLatin1String(kTargets[(pick >> 2) % (sizeof kTargets / sizeof kTargets[0])]);
    for (THTMLElement* e : b.Document()->all())
        if (e->id() == id) target = e;
    if (!target) std::abort();
    if (pick & 2) {
        b.SetControlSelection({target});
    } else {
        auto p = b.MarkupServices().CreateMarkupPointer();
        p->MoveAdjacentToElement(target, ELEM_ADJ_AfterBegin);
        b.MoveCaretToPointer(p.get());
    }
    auto* mime = new QMimeData;
    if (pick & 0x40) mime->setText(html);
    else mime->setHtml(html), mime->setText(QStringLiteral("text"));
    QApplication::clipboard()->setMimeData(mime);
    const QString before = written(b);
    const int undos = b.UndoManager().UndoCount();
    const TSnapFunc snap = (pick & 0x80) ? TSnapFunc([](int v) { return v / 8 * 8; }) : TSnapFunc();
    PasteFromClipboard(&b, {}, IsHtmlDropContainer, snap, snap);
    if (b.UndoManager().OpenUnits() != 0) std::abort();
    if (written(b) == before) return 0;
    if (b.UndoManager().UndoCount() != undos + 1) std::abort();
    if (b.UndoManager().Undo() != kx::web::S_OK) std::abort();
    if (written(b) != before) std::abort();
    return 0;
}
