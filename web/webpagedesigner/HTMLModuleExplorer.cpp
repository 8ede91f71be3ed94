// The Structure view of markup files (HTMLModuleExplorer.h).
#include "webpagedesigner/HTMLModuleExplorer.h"

#include "webpagedesigner/HTMLDesignerCommands.h"
#include "webpagedesigner/HTMLModule.h"
#include "webpagedesigner/HTMLUtil.h"
#include "webpagedesigner/HtmlRegions.h"

#include "hostdesign/DocumentModules.h"
#include "hostdesign/EditWindows.h"
#include "hostdesign/ToolPalette.h"
#include "markupcompletion/MLSymbolManager.h"
#include "rtl/Exceptions.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QThread>

#include <utility>

// Named: the package's sources are compiled together.
namespace module_explorer {

IPtr<IExplorerController> gExplorer;

bool onMainThread()
{
    // Without an application object there is no main thread to compare with, and the answer is
    // true.
    const QCoreApplication* app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

// Every structure-context operation answers its failure as its result.
template <class F>
HResult guarded(F&& Body)
{
    // An early return in Body counts as success, so a node that is no DOM node gives S_OK with
    // nothing done. An exception becomes E_FAIL and does not cross the interface.
    try {
        Body();
        return S_OK;
    } catch (...) {
        return E_FAIL;
    }
}

IPtr<IOTAEditView140> firstView(const IPtr<IOTASourceEditor>& Editor)
{
    if (!Editor || Editor->GetEditViewCount() < 1) return {};
    return Supports<IOTAEditView140>(Editor->GetEditView(0));
}

} // namespace module_explorer

using namespace module_explorer;

// What the parse thread hands the main thread; Owner is cleared when the
// explorer goes, so a late delivery finds nothing to deliver to.  Context
// lives on the main thread: deleting it drops the deliveries still posted.
struct THTMLModuleExplorer::TDelivery {
    // Recursive, because a delivery holds it while showTree runs, and code reached from there on
    // the same thread may need it again.
    std::recursive_mutex Lock;
    THTMLModuleExplorer* Owner = nullptr;
    QPointer<QObject> Context;
};

THTMLModuleExplorer::THTMLModuleExplorer()
    : FMLSymbolManager(std::make_unique<TMLSymbolManager>()), FDelivery(std::make_shared<TDelivery>())
{
    // It parses a snapshot of its module's text, not the editor's top view.
    FMLSymbolManager->SetFollowsTopView(false);
    // From here until the destructor a builder is in place, an empty one when there is no tree,
    // because showTree calls through FMLDOMBuilder without a check.
    FMLDOMBuilder = newBuilder();
    FDelivery->Owner = this;
    FDelivery->Context = new QObject;
    // Deliveries run on the main thread, wherever the explorer was made.
    if (const QCoreApplication* app = QCoreApplication::instance()) FDelivery->Context->moveToThread(app->thread());
}

THTMLModuleExplorer::~THTMLModuleExplorer()
{
    // A parse asked for is taken back; one running ends first.
    kx::cancelScheduledParses(static_cast<IParsedExplorer*>(this));
    QObject* context = nullptr;
    {
        // Taking the lock waits for a delivery that is being shown. One that starts later finds
        // Owner null and returns.
        std::lock_guard guard(FDelivery->Lock);
        FDelivery->Owner = nullptr;
        context = FDelivery->Context.data();
    }
    if (context) {
        // A QObject is to be deleted in its own thread, so elsewhere deleteLater leaves that to
        // the main thread's event loop.
        if (onMainThread()) delete context;
        else context->deleteLater();
    }
    // The root nodes belong to the builder's tree, so the references to them go before the builder
    // does.
    FRootNodes.clear();
    FMLDOMBuilder.reset();
}

std::unique_ptr<TMLDOMBuilder> THTMLModuleExplorer::newBuilder() const
{
    auto b = std::make_unique<TMLDOMBuilder>();
    b->SetStructureOnly(true);
    b->SetDOMEncoding(deNone);
    b->SetPreserveFormatting(true);
    return b;
}

// Whoever asks gets this same object, so one explorer serves the modules in turn and NewModule
// sets the file it follows.
IPtr<IModuleExplorer> THTMLModuleExplorer::CreateExplorer() { return IPtr<IModuleExplorer>(this); }

void THTMLModuleExplorer::NewModule(const IPtr<IInterface>& Module)
{
    if (!Module) return;
    if (const auto editors = Supports<IOTAModuleEditors>(Module)) FModuleFileName = editors->GetFileName();
    else if (auto* doc = dynamic_cast<TDocumentModule*>(Module.get())) FModuleFileName = doc->FileName();
    else return;
    // Attached to a module: its text is taken and the host's parse thread
    // parses it.
    takeSnapshot();
    ParseThreadModified(static_cast<IParsedExplorer*>(this));
}

void THTMLModuleExplorer::takeSnapshot()
{
    // The editor is read without the lock, which is taken just to swap the result in, so the parse
    // thread is not held up by the reading. Without an edit view HasView stays false and the parse
    // yields no tree.
    TSnapshot s;
    s.FileName = FModuleFileName;
    const IPtr<IOTASourceEditor> editor = s.FileName.isEmpty() ? nullptr : GetMarkupOTAEditor(s.FileName);
    if (editor && editor->GetEditViewCount() > 0) {
        s.HasView = true;
        if (const auto reader = Supports<IOTAEditReader110>(editor->CreateReader())) {
            QByteArray bytes(reader->GetByteSize(), Qt::Uninitialized);
            // Cuts the buffer to what was really read: with a size of 10 and 8 bytes delivered, 8
            // are decoded and the uninitialized rest is dropped.
            bytes.resize(reader->GetTextBytes(0, bytes.data(), bytes.size()));
            s.Text = QString::fromUtf8(bytes);
        }
    }
    std::lock_guard guard(FSnapshotLock);
    FSnapshot = std::move(s);
}

void THTMLModuleExplorer::Modified()
{
    // Away from the main thread the editor is not read, and the parse works on the last snapshot.
    if (onMainThread()) takeSnapshot();
    ParseThreadModified(static_cast<IParsedExplorer*>(this));
}

void THTMLModuleExplorer::Parse()
{
    if (onMainThread()) parseOnMainThread();
    else parseOnWorker();
}

void THTMLModuleExplorer::parseOnMainThread()
{
    // While the Design view is active, the tree on show is left as it is.
    if (HTMLDesignerActive()) return;
    takeSnapshot();
    std::unique_ptr<TMLDOMBuilder> builder;
    if (const IPtr<IOTASourceEditor> editor = GetMarkupOTAEditor(FModuleFileName);
        editor && editor->GetEditViewCount() > 0) {
        builder = newBuilder();
        // Both parse paths share one symbol manager and set its ASP flag for their own file, so
        // the lock has to cover the whole build. The manager is detached again before the lock
        // goes, and the finished builder keeps no link to it.
        std::lock_guard guard(FBuildLock);
        FMLSymbolManager->SetIsASPEnabled(IsASPMarkupFileExt(u'.' + QFileInfo(FModuleFileName).suffix()));
        builder->SetMLSymbolManager(FMLSymbolManager.get());
        builder->BuildDOM(editor->GetEditView(0), 0);
        builder->SetMLSymbolManager(nullptr);
    }
    // Without an edit view the builder is null here, and showTree then clears the tree.
    showTree(std::move(builder));
}

void THTMLModuleExplorer::parseOnWorker()
{
    TSnapshot s;
    {
        std::lock_guard guard(FSnapshotLock);
        // A copy, so that edits can replace the snapshot during a long parse.
        s = FSnapshot;
    }
    std::unique_ptr<TMLDOMBuilder> builder;
    if (s.HasView) {
        builder = newBuilder();
        std::lock_guard guard(FBuildLock);
        FMLSymbolManager->SetIsASPEnabled(IsASPMarkupFileExt(u'.' + QFileInfo(s.FileName).suffix()));
        builder->SetMLSymbolManager(FMLSymbolManager.get());
        builder->BuildDOM(s.Text, s.FileName);
        builder->SetMLSymbolManager(nullptr);
        // The builder goes to the main thread with its tree.
        builder->moveToThread(QCoreApplication::instance()->thread());
    }
    // Held until the call is posted, so the destructor cannot clear Owner or go on to delete
    // Context between the check and invokeMethod.
    std::lock_guard guard(FDelivery->Lock);
    if (!FDelivery->Owner || !FDelivery->Context) return;
    // The posted call shares TDelivery rather than pointing at the explorer, so its lock and Owner
    // can still be read after the explorer has gone.
    const std::shared_ptr<TDelivery> delivery = FDelivery;
    // Freed with the posted call when it is dropped undelivered.
    const auto held = std::make_shared<std::unique_ptr<TMLDOMBuilder>>(std::move(builder));
    const QString fileName = s.FileName;
    QMetaObject::invokeMethod(
        FDelivery->Context.data(),
        [delivery, held, fileName] {
            // Declared before the guard and so destructed after it: a tree that is not shown is
            // freed once the lock is released.
            std::unique_ptr<TMLDOMBuilder> b = std::move(*held);
            std::lock_guard guard(delivery->Lock);
            THTMLModuleExplorer* owner = delivery->Owner;
            // A tree of another module, or one made while the Design view
            // came up, is not shown.
            if (!owner || owner->FModuleFileName != fileName || HTMLDesignerActive()) return;
            owner->showTree(std::move(b));
        },
        Qt::QueuedConnection);
}

void THTMLModuleExplorer::showTree(std::unique_ptr<TMLDOMBuilder> Builder)
{
    // Takes out just the previous tree's root, and nodes added through AddRootNode stay. This has
    // to happen while the old builder still holds that root.
    if (const IPtr<IDOMNode> old = FMLDOMBuilder->DOM().Root())
        FRootNodes.removeAll(IPtr<IOTAStructureNode>(old.get()));
    // The old tree goes with its builder; without a source view nothing
    // replaces it.
    const bool built = Builder != nullptr;
    FMLDOMBuilder = built ? std::move(Builder) : newBuilder();
    // The built flag was taken before the move, which leaves Builder null. It keeps the root of an
    // empty replacement builder out of the view.
    if (const IPtr<IDOMNode> root = FMLDOMBuilder->DOM().Root(); built && root) {
        if (const TDOMNodeList* children = root->Get_Children())
            for (const IPtr<IDOMNode>& child : *children) child->Set_Expanded(1);
        FRootNodes.append(IPtr<IOTAStructureNode>(root.get()));
    }
    refreshView();
}

void THTMLModuleExplorer::refreshView()
{
    if (const IPtr<IOTAStructureView> view = StructureView()) view->StructureChanged(false);
}

// ---- the structure context ------------------------------------------------------------

HResult THTMLModuleExplorer::get_ContextIdent(QString& Value)
{
    Value = QStringLiteral("HTMLStructure");
    return S_OK;
}

HResult THTMLModuleExplorer::get_StructureType(QString& Value)
{
    Value = QStringLiteral("SourceCode.StructureType");
    return S_OK;
}

HResult THTMLModuleExplorer::get_ViewOptions(int& Value)
{
    Value = 0;
    return S_OK;
}

HResult THTMLModuleExplorer::Get_RootNodeCount(int& Value)
{
    Value = int(FRootNodes.size());
    return S_OK;
}

HResult THTMLModuleExplorer::GetRootStructureNode(int Index, IPtr<IOTAStructureNode>& Node)
{
    // An index out of range is no failure: with one root, index 1 gives a null node and S_OK.
    return guarded([&] { Node = Index >= 0 && Index < FRootNodes.size() ? FRootNodes[Index] : nullptr; });
}

HResult THTMLModuleExplorer::NodeFocused(const IPtr<IOTAStructureNode>& Node)
{
    return guarded([&] {
        const IPtr<IDOMNode> node = Supports<IDOMNode>(Node);
        if (!node) return;
        const IPtr<IOTAEditView140> first = firstView(GetMarkupOTAEditor(FModuleFileName));
        const IPtr<IOTAEditorServices> editors = Supports<IOTAEditorServices>(KestrixIDEServices());
        if (!first || !editors) return;
        THTMLDesignerCommands* commands = HTMLDesignerCommands();
        commands->StopSelectionTimer();
        // Restarts the timer however the lambda is left, by an early return or by an exception.
        struct Restart {
            THTMLDesignerCommands* c;
            ~Restart() { c->StartSelectionTimer(); }
        } restart{commands};
        // Just past the opening angle bracket.
        TOTACharPos charPos = first->PosToCharPos(node->Get_OffsetStart() + 1);
        TOTAEditPos pos;
        first->ConvertPos(false, pos, charPos);
        const IPtr<IOTAEditView140> top = Supports<IOTAEditView140>(editors->GetTopView());
        if (!top) return;
        top->SetCursorPos(pos);
        const IPtr<IOTAEditBlock> block = top->GetBlock();
        block->BeginBlock();
        // Selects the element's name: for "<table>" with its bracket in column 2, pos.Col is 3 and
        // the block reaches to column 8, as the name has 5 characters.
        block->Extend(pos.Line, pos.Col + int(node->NameRef().size()));
        block->EndBlock();
        if (pos.Line < top->GetTopRow() || pos.Line > top->GetBottomRow()) top->SetTopRow(pos.Line);
    });
}

HResult THTMLModuleExplorer::NodeSelected(const IPtr<IOTAStructureNode>&) { return S_OK; }

// Differs from NodeFocused in that it moves the module's first view rather than the top one, puts
// the cursor on the node's start offset itself and selects nothing.
HResult THTMLModuleExplorer::DefaultNodeAction(const IPtr<IOTAStructureNode>& Node)
{
    return guarded([&] {
        const IPtr<IDOMNode> node = Supports<IDOMNode>(Node);
        if (!node) return;
        const IPtr<IOTAEditView140> first = firstView(GetMarkupOTAEditor(FModuleFileName));
        if (!first) return;
        TOTACharPos charPos = first->PosToCharPos(node->Get_OffsetStart());
        TOTAEditPos pos;
        first->ConvertPos(false, pos, charPos);
        first->SetCursorPos(pos);
        if (pos.Line < first->GetTopRow() || pos.Line > first->GetBottomRow()) first->SetTopRow(pos.Line);
    });
}

HResult THTMLModuleExplorer::NodeEdited(const IPtr<IOTAStructureNode>&) { return S_OK; }

HResult THTMLModuleExplorer::SameContext(const IPtr<IOTAStructureContext>&, bool& Same)
{
    Same = false;
    return S_OK;
}

HResult THTMLModuleExplorer::InitPopupMenu(const IPtr<IOTAStructureNode>&, TMenuItem*) { return S_OK; }

HResult THTMLModuleExplorer::AddRootNode(const IPtr<IOTAStructureNode>& Node, int Index)
{
    return guarded([&] {
        // A negative index appends. One past the end is cut to the list's size, as QList does not
        // accept a greater one: with 2 roots, index 5 inserts at 2.
        if (Index < 0) FRootNodes.append(Node);
        else FRootNodes.insert(std::min<qsizetype>(Index, FRootNodes.size()), Node);
    });
}

HResult THTMLModuleExplorer::RemoveRootNode(const IPtr<IOTAStructureNode>& Node)
{
    return guarded([&] { FRootNodes.removeAll(Node); });
}

// ---- the process-wide explorer ----------------------------------------------------------

IPtr<IExplorerController> HTMLModuleExplor()
{
    if (!gExplorer) gExplorer = IPtr<IExplorerController>(new THTMLModuleExplorer);
    return gExplorer;
}

void FreeHTMLModuleExplor()
{
    // The global is emptied first, so a second call returns at once. The local reference keeps the
    // explorer alive through both calls below.
    const IPtr<IExplorerController> gone = std::exchange(gExplorer, nullptr);
    if (!gone) return;
    // Whoever shows the explorer lets it go, and its parse is taken back,
    // while the package's code is still there.
    kx::withdrawExplorerController(gone.get());
    if (const auto parsed = Supports<IParsedExplorer>(gone)) kx::cancelScheduledParses(parsed.get());
}

namespace HTMLModuleExplorer {

void finalization() { FreeHTMLModuleExplor(); }

} // namespace HTMLModuleExplorer
