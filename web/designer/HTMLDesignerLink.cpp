// The designer's link to the host's page modules: an open ".htm" or
// ".html" module answers IHTMLDesignerModule and IHtmUpdater through the
// host's module-interface providers, with one designer frame per module,
// made when first asked.  It is the part of the module handler that the
// Design view needs: the frame, its activation (reloading the page when the
// source changed since it was loaded), and the write-back when the code
// view comes to the front.  The module handlers with the gauntlet and the
// notifiers take its place.
#include "HTMLDesignerLink.h"

#include "webpagedesigner/HTMLBaseFrame.h"
#include "webpagedesigner/HTMLDesignerIntf.h"

#include "hostcore/RegistrationList.h"
#include "hostcore/Registrations.h"
#include "hostdesign/DocumentModules.h"
#include "hostdesign/EditWindows.h"
#include "hostdesign/EditorSubViews.h"
#include "hostdesign/EditorViews.h"
#include "webbrowser/WebBrowserEx.h"

#include <QFileInfo>
#include <QHash>
#include <QTabWidget>

#include <memory>
#include <utility>

// A using-directive of its own keeps this unit out of the parser's units'
// unity batches: the browser control and the markup parser share type names.
using namespace Qt::Literals::StringLiterals;

namespace {

bool isPageFile(const QString& FileName)
{
    const QString ext = QFileInfo(FileName).suffix();
    return ext.compare(QLatin1String("htm"), Qt::CaseInsensitive) == 0 || ext.compare(QLatin1String("html"), Qt::CaseInsensitive) == 0;
}

class TPageModuleLink : public TInterfacedObject, public IHTMLDesignerModule, public IHtmUpdater {
public:
    KX_INTERFACES(IHTMLDesignerModule, IHtmUpdater)
    explicit TPageModuleLink(TDocumentModule* Module) : FModule(Module), FBuffer(Module->Buffer()) {}
    ~TPageModuleLink() override { FFrame.reset(); }

    THTMLBaseFrameWindow* GetHTMLEditor() override
    {
        if (!FFrame) FFrame = std::make_unique<THTMLEditorFrame>();
        return FFrame.get();
    }
    void DesignerActivating(const IPtr<IInterface>& Context) override
    {
        THTMLBaseFrameWindow* frame = GetHTMLEditor();
        if (FBuffer->GetIsReadOnly() != frame->GetWebBrowserEx1()->UserMode()) {
            FLoadedText.reset();
            frame->GetWebBrowserEx1()->SetUserMode(FBuffer->GetIsReadOnly());
        }
        // The source changed since the page was loaded (or never was).
        if (!FLoadedText || *FLoadedText != FBuffer->Text()) {
            frame->LoadHTMLIntoDesigner(Context, 0);
            FLoadedText = std::make_unique<QString>(FBuffer->Text());
        }
    }
    void Hide() override
    {
        if (!FFrame) return;
        FFrame->LoadHTMLIntoCodeEditor(IPtr<IInterface>(static_cast<IHtmUpdater*>(this)), false, FFrame->WriteOffset());
        if (!FFrame->LastWriteBackFailed()) FFrame->ClearModified();
        // What the designer wrote needs no reload.
        FLoadedText = std::make_unique<QString>(FBuffer->Text());
    }
    bool GetShowTab() override { return true; }

    IPtr<IOTAEditReader> CreateReader() override { return FBuffer->CreateReader(); }
    IPtr<IOTAEditWriter> CreateWriter() override { return FBuffer->CreateUndoableWriter(); }
    IPtr<IOTASourceEditor> GetSourceEditor() override
    {
        return IPtr<IOTASourceEditor>(new TSourceEditor(FBuffer, FModule->FileName()));
    }
    bool GetReadOnly() override { return FBuffer->GetIsReadOnly(); }

    TDocumentModule* FModule;
    IPtr<TEditBuffer> FBuffer;
    std::unique_ptr<THTMLBaseFrameWindow> FFrame;
    std::unique_ptr<QString> FLoadedText;
};

struct LinkState {
    QHash<TDocumentModule*, IPtr<TPageModuleLink>> links;
    kx::RegistrationHandle provider;
    int closing = -1;
    kx::RegistrationHandle switching;
};

LinkState*& state()
{
    static LinkState* s = nullptr;
    return s;
}

IPtr<TPageModuleLink> linkOf(TDocumentModule* Module)
{
    LinkState* s = state();
    if (!s || !Module || !isPageFile(Module->FileName()) || !Module->Buffer()) return nullptr;
    IPtr<TPageModuleLink>& link = s->links[Module];
    if (!link) link = IPtr<TPageModuleLink>(new TPageModuleLink(Module));
    return link;
}

// The code view came to the front of a page's view tabs: the designer's
// changes go into the source.
void viewsSwitched(TEditWindow* Window)
{
    QTabWidget* area = kx::editorArea();
    for (int i = 0; i < area->count(); ++i) {
        auto* tabs = dynamic_cast<kx::TEditorViewTabs*>(area->widget(i));
        if (!tabs || tabs->Window() != Window || tabs->currentIndex() != 0) continue;
        if (const IPtr<IHTMLDesignerModule> module = Supports<IHTMLDesignerModule>(tabs->Context())) module->Hide();
    }
}

} // namespace

namespace HTMLDesignerLink {

void IDERegister()
{
    if (state()) return;
    auto* s = new LinkState;
    state() = s;
    s->provider = kx::addModuleInterfaceProvider([](TDocumentModule* Module, const TGUID& Iid) -> IPtr<IInterface> {
        if (Iid != IHTMLDesignerModule::IID && Iid != IHtmUpdater::IID) return nullptr;
        const IPtr<TPageModuleLink> link = linkOf(Module);
        return link ? IPtr<IInterface>(static_cast<IHTMLDesignerModule*>(link.get())) : nullptr;
    });
    s->closing = kx::EditorClosing().Add([](TEditBuffer* Buffer) {
        LinkState* st = state();
        if (!st) return;
        for (auto it = st->links.begin(); it != st->links.end();) {
            if (it.value()->FBuffer.get() == Buffer) it = st->links.erase(it);
            else ++it;
        }
    });
    s->switching = kx::addHandler(efEditorSwitchViewsEvent(), [](TEditWindow* Window) { viewsSwitched(Window); });
}

void finalization()
{
    LinkState* s = std::exchange(state(), nullptr);
    if (!s) return;
    kx::EditorClosing().Remove(s->closing);
    delete s;
}

} // namespace HTMLDesignerLink
