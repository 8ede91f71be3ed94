// libFuzzer harness of the designer's drop target.  The first byte picks the
// drag (a drag of one of the page's controls started by BeginOleDrag, or
// markup dragged in from elsewhere), the control, whether the drag leaves
// instead of dropping, and grid snapping; the next four bytes are the client
// points the drag passes and drops at; the rest is markup: the dragged-in
// data, or for a control drag content put into the page's flow container
// first.  After the drag no undo unit is open and no drag state is left;
// when the page changed, the drag made one undo unit and one undo gives the
// markup back byte for byte.
#include "webpagedesigner/HTMLOleDropTarget.h"

#include "webbrowser/EditDesigners.h"
#include "webbrowser/HTMLWriter.h"
#include "webbrowser/WebBrowserEx.h"

#include "KxFuzzApp.h"

#include <QApplication>
#include <QMimeData>

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

const char kPage[] =
    "<html><body ms_positioning=\"GridLayout\"><form id=\"main\"><p id=\"t\">text here</p>"
    "<span id=\"ba\" style=\"position: absolute; left: 300px; top: 300px; width: 20px; height: 20px\">a</span>"
    "<span id=\"bf\" style=\"width: 20px\">f</span>"
    "<div id=\"g\" ms_positioning=\"GridLayout\" style=\"position: absolute; left: 100px; top: 100px; width: 180px; "
    "height: 100px\">"
    "<p id=\"gt\">in grid</p>"
    "<span id=\"ga\" style=\"position: absolute; left: 10px; top: 10px; width: 20px; height: 20px\">a</span></div>"
    "<div id=\"f\" style=\"width: 200px; height: 60px\"><p id=\"ft\">in flow</p>"
    "<span id=\"fr\" style=\"position: relative; left: 5px; top: 5px\">r</span></div></form></body></html>";

const char* const kControls[] = {"ba", "bf", "g", "ga", "f", "fr", "gt", "t"};

QString written(TWebBrowserEx& b) { return THTMLWriter::write(b.Document().get(), b.Document()->dialect(), true); }

// The base frame's answers.
class TFrame : public TInterfacedObject, public IHTMLEditorDropAccess {
public:
    KX_INTERFACES(IHTMLEditorDropAccess)
    TFrame(TWebBrowserEx* b, bool snap) : B(b) { Host.SnapToGrid = snap; }
    TWebBrowserEx* GetWebBrowserEx1() override { return B; }
    bool InsertCustomItem(bool, const IPtr<IHTMLEditorDropCustomItem>&, THTMLElement*, int, int, bool&) override
    {
        return true;
    }
    void ToolSelected() override {}
    void DisplayFocusRect(THTMLElement*) override {}
    void HideFocusRect() override {}
    void HideEditFocusRect() override {}
    bool IsDropContainer(THTMLElement* e, bool& grid) override { return IsHtmlDropContainer(e, grid); }
    bool ElementSupportsAbsolutePosition(THTMLElement*) override { return true; }
    int SnapLeft(int v) override { return Host.Snap(QPoint(v, 0)).x(); }
    int SnapTop(int v) override { return Host.Snap(QPoint(0, v)).y(); }
    void OnDragEnter() override {}
    void OnBeforeDrop(THTMLEditorDropTarget*) override {}
    void OnAfterDrop(THTMLEditorDropTarget*) override {}
    void OnBeginDragMove() override {}
    void OnEndDragMove() override {}
    IPtr<IHTMLEditorExternalStateBag> CreateExternalStateBag() override { return nullptr; }
    bool AllowDropAtPoint(const QPoint&) override { return true; }
    TWebBrowserEx* B;
    THTMLEditHost Host;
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
    if (size < 5) return 0;
    const std::uint8_t pick = data[0];
    const QPoint over(data[1] * 2, data[2] * 2), at(data[3] * 2, data[4] * 2);
    const QString markup = QString::fromUtf8(reinterpret_cast<const char*>(data + 5), qsizetype(size - 5));
    const bool controlDrag = pick & 1, leave = pick & 2, snap = pick & 4;
    TWebBrowserEx b;
    if (kx::web::Failed(b.LoadFromString(QString::fromLatin1(kPage)))) std::abort();
    for (int i = 0; i < 200 && b.ReadyState() != READYSTATE_COMPLETE; ++i) QCoreApplication::processEvents();
    if (b.ReadyState() != READYSTATE_COMPLETE) std::abort();
    auto byId = [&](const char* id) -> THTMLElement* {
        for (THTMLElement* e : b.Document()->all())
            if (e->id() == QLatin1String(id)) return e;
        return nullptr;
    };
    IPtr<TFrame> frame(new TFrame(&b, snap));
    THTMLEditorDropTarget target(IPtr<IHTMLEditorDropAccess>(frame.get()), b.DropTarget());
    std::unique_ptr<QMimeData> mime;
    if (controlDrag) {
        if (!markup.isEmpty()) byId("f")->setInnerHTML(markup + QStringLiteral("<span id=\"fr\">r</span>"));
        THTMLElement* control = byId(kControls[(pick >> 3) % (sizeof kControls / sizeof kControls[0])]);
        if (!control) return 0;
        b.SetControlSelection({control});
        b.UndoManager().Clear();
        const QRect r = b.getBoundingClientRect(control);
        TDropSource::SetDragLoop([&](QMimeData* d, Qt::DropActions) {
            mime.reset(d);
            return Qt::IgnoreAction;
        });
        const QPoint s = ClientToScreen(&b, r.topLeft());
        BeginOleDrag(&b, s.x(), s.y(), IPtr<IHTMLEditorDropAccess>(frame.get()));
        TDropSource::SetDragLoop({});
        if (!mime) return 0;
    } else {
        mime = std::make_unique<QMimeData>();
        mime->setHtml(markup);
        mime->setText(markup);
    }
    const QString before = written(b);
    const int undos = b.UndoManager().UndoCount();
    Qt::DropActions effect = Qt::CopyAction | Qt::MoveAction;
    const QPoint start = controlDrag ? b.getBoundingClientRect(b.SelectionControls()->item(0)).topLeft() : over;
    target.DragEnter(mime.get(), Qt::NoModifier, ClientToScreen(&b, start), effect);
    effect = Qt::CopyAction | Qt::MoveAction;
    target.DragOver(Qt::NoModifier, ClientToScreen(&b, over), effect);
    effect = Qt::CopyAction | Qt::MoveAction;
    target.DragOver(Qt::NoModifier, ClientToScreen(&b, at), effect);
    effect = Qt::CopyAction | Qt::MoveAction;
    if (leave) target.DragLeave();
    else target.Drop(mime.get(), Qt::NoModifier, ClientToScreen(&b, at), effect);
    if (b.UndoManager().OpenUnits() != 0 || target.InDrag()) std::abort();
    if (written(b) == before) return 0;
    if (leave) std::abort(); // a drag that leaves puts everything back
    if (b.UndoManager().UndoCount() != undos + 1) std::abort();
    if (b.UndoManager().Undo() != kx::web::S_OK) std::abort();
    if (written(b) != before) std::abort();
    return 0;
}
