// Any bytes as a page the browser control loads (the first byte picks the
// commands and the selections), then a run of editing commands on it: the
// text of an element, a caret or the page's controls selected, a command
// run with a value (good or bad).  Every command either fails leaving the
// markup as it was, or succeeds and one undo gives the markup back byte
// for byte.
#include "webbrowser/HTMLWriter.h"
#include "webbrowser/WebBrowserEx.h"

#include "KxFuzzApp.h"

#include <QApplication>

#include <cstdint>
#include <cstdlib>

using namespace kx::web;

namespace {

QString written(TWebBrowserEx& b) { return THTMLWriter::write(b.Document().get(), hdLegacy, true); }

struct TRun {
    int Command;
    const char* Value; // null: none
};
const TRun kRuns[] = {
    {IDM_BOLD, nullptr},
    {IDM_ITALIC, nullptr},
    {IDM_UNDERLINE, nullptr},
    {IDM_SUPERSCRIPT, nullptr},
    {IDM_SUBSCRIPT, nullptr},
    {IDM_FONTNAME, "Serif"},
    {IDM_FONTSIZE, "3"},
    {IDM_FONTSIZE, "12"},
    {IDM_FORECOLOR, "#112233"},
    {IDM_BACKCOLOR, "Teal"},
    {IDM_BACKCOLOR, "nocolour"},
    {IDM_HYPERLINK, "a.html"},
    {IDM_UNLINK, nullptr},
    {IDM_JUSTIFYCENTER, nullptr},
    {IDM_JUSTIFYLEFT, nullptr},
    {IDM_INDENT, nullptr},
    {IDM_OUTDENT, nullptr},
    {IDM_ORDERLIST, nullptr},
    {IDM_UNORDERLIST, nullptr},
    {IDM_BLOCKFMT, "Heading 3"},
    {IDM_BLOCKFMT, "Numbered List"},
    {IDM_BLOCKFMT, "Formatted"},
    {IDM_ABSOLUTE_POSITION, nullptr},
    {IDM_DELETE, nullptr},
};

} // namespace

extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    kxfuzz::application<QApplication>(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2) return 0;
    const std::uint8_t seed = data[0];
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    TWebBrowserEx b;
    if (Failed(b.LoadFromBytes(bytes))) return 0;
    for (int i = 0; i < 50 && b.ReadyState() != READYSTATE_COMPLETE; ++i) QCoreApplication::processEvents();
    if (b.ReadyState() != READYSTATE_COMPLETE || !b.Document()->body()) return 0;
    const std::vector<THTMLElement*> all = b.Document()->body()->all();
    for (int k = 0; k < 6; ++k) {
        const TRun& run = kRuns[(seed + 7 * k) % (sizeof kRuns / sizeof kRuns[0])];
        // The selection: an element's text, a caret in it, or controls.
        if (!all.empty()) {
            THTMLElement* e =
                b.Document()->body()->all().empty()
                    ? nullptr
                    : b.Document()->body()->all()[std::size_t(seed + k) % b.Document()->body()->all().size()];
            if (e) {
                switch ((seed >> 3) % 3) {
                case 0: {
                    auto r = b.CreateTextRange();
                    if (Succeeded(r->moveToElementText(e))) r->select();
                    break;
                }
                case 1: {
                    auto p = b.MarkupServices().CreateMarkupPointer();
                    if (Succeeded(p->MoveAdjacentToElement(e, ELEM_ADJ_AfterBegin))) b.MoveCaretToPointer(p.get());
                    break;
                }
                default: b.SetControlSelection({e}); break;
                }
            }
        }
        const QString before = written(b);
        const int units = b.UndoManager().UndoCount();
        const HRESULT hr = b.Exec(run.Command, run.Value ? QVariant(QString::fromLatin1(run.Value)) : QVariant());
        const QString after = written(b);
        if (Failed(hr) || b.UndoManager().UndoCount() == units) {
            if (after != before) std::abort(); // a change outside an undo unit
            continue;
        }
        if (b.UndoManager().UndoCount() != units + 1) std::abort();
        if (Failed(b.Exec(IDM_UNDO)) || written(b) != before) std::abort();
    }
    return 0;
}
