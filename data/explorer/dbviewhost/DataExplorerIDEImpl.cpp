// The IDE's data-explorer service and its data tabs (see
// DataExplorerIDEImpl.h).
#include "dbviewhost/DataExplorerIDEImpl.h"

#include "hostdesign/ObjectInspector.h"
#include "hostdesign/ToolsAPI.h"

namespace {
// Asked for anew at each use, and null when the host offers no such service, so callers test the
// result.
IPtr<IOTAEditorViewServices> viewServices() { return Supports<IOTAEditorViewServices>(KestrixIDEServices()); }
} // namespace

// ---- a data tab ---------------------------------------------------------------------------------

TRetrieveDataWindow::TRetrieveDataWindow(TDataExplorerIDEService* Service, const QString& Caption,
                                         TFrameClass FrameClass, std::function<void(QWidget*)> Callback)
    : FService(Service), FFrameClass(std::move(FrameClass)), FCaption(Caption), FCallback(std::move(Callback))
{}

TRetrieveDataWindow::~TRetrieveDataWindow()
{
    // The host let go of the window: its tab is closed.
    // Only its own entry: the caption may be another tab's by now.
    if (FService && FService->TabWindow(FCaption) == this) FService->RemoveTab(FCaption);
    kx::forgetRegistration(FRecord);
}

void TRetrieveDataWindow::ServiceGone()
{
    // The service is going while the host may still hold this window. Without the service pointer,
    // the destructor and FrameCreated leave it alone, and the zeroed record keeps the destructor
    // from forgetting the same id twice.
    FService = nullptr;
    kx::forgetRegistration(FRecord);
    FRecord = 0;
}

QWidget* TRetrieveDataWindow::CreateFrame(QWidget* Parent)
{
    // Without a frame class the tab still gets a widget, an empty one.
    return FFrameClass ? FFrameClass(Parent) : new QWidget(Parent);
}

void TRetrieveDataWindow::FrameCreated(QWidget* Frame)
{
    FFrame = Frame;
    // The frame is named only while this service is the one the host currently offers. The
    // callback runs last, so it sees the final object name.
    const auto current = Supports<IOTADataExplorerService>(KestrixIDEServices());
    if (Frame && FService && current.get() == static_cast<IOTADataExplorerService*>(FService))
        Frame->setObjectName(FService->NextFrameName(FCaption));
    if (FCallback) FCallback(Frame);
}

int TRetrieveDataWindow::GetEditState()
{
    // A frame need not implement IDataExplorerFrame. The cast then gives null, which reads as edit
    // state 0 and, in EditAction, as an action not handled.
    auto* f = dynamic_cast<IDataExplorerFrame*>(FFrame.data());
    return f ? f->GetEditState() : 0;
}

bool TRetrieveDataWindow::EditAction(int Action)
{
    auto* f = dynamic_cast<IDataExplorerFrame*>(FFrame.data());
    return f && f->EditAction(Action);
}

// ---- the service --------------------------------------------------------------------------------

TDataExplorerIDEService::~TDataExplorerIDEService()
{
    // FFrames holds plain pointers to windows that can outlive the service, so each is told to
    // drop its pointer back.
    for (TRetrieveDataWindow* w : std::as_const(FFrames)) w->ServiceGone();
}

QString TDataExplorerIDEService::NextFrameName(const QString& Caption)
{
    // The counter keeps names apart even when two captions look the same after cleaning. With the
    // counter at 3, "Orders (1)" becomes "Orders__1__3".
    QString name = Caption + QLatin1Char('_') + QString::number(++FCounter);
    for (QChar& c : name)
        if (!(c.unicode() < 128 && c.isLetterOrNumber())) c = QLatin1Char('_');
    return name;
}

void TDataExplorerIDEService::DeleteGroup(int GroupNum)
{
    // Tabs are not tied to a group, so all of them are closed here; GroupNum selects only the root
    // nodes removed at the end.
    if (const auto views = viewServices()) {
        // Closing a view may free its window, which takes its entry out.
        const QList<QString> captions = FFrames.keys();
        for (const QString& caption : captions) {
            // Looked up again in each round, because closing an earlier tab may already have
            // removed this one; the null is then skipped.
            TRetrieveDataWindow* w = FFrames.value(caption);
            if (w) views->CloseEditorView(IPtr<INTACustomEditorView>(w));
        }
    }
    deleteCommonGroup(GroupNum);
}

void TDataExplorerIDEService::AddTab(const QString& TabCaption, const TFrameClass& FrameClass,
                                     const std::function<void(QWidget*)>& FrameCreatedProc)
{
    if (FFrames.contains(TabCaption))
        throw EListError(QStringLiteral("Duplicates not allowed: a data tab \"%1\" is open").arg(TabCaption));
    IPtr<TRetrieveDataWindow> window(new TRetrieveDataWindow(this, TabCaption, FrameClass, FrameCreatedProc));
    // Entered before the window is shown, so code that runs during the showing finds the tab by
    // its caption. The map does not own the window; the local IPtr holds it until the host does.
    FFrames.insert(TabCaption, window.get());
    // The package that opened the tab answers for it: the loader closes it
    // if the package goes without doing so.
    TRetrieveDataWindow* w = window.get();
    // The plain pointer in the callback stays valid because the window forgets this record in its
    // destructor.
    window->SetRecord(kx::recordRegistration(QStringLiteral("data tab"), TabCaption, [w] {
        if (const auto views = viewServices()) views->CloseEditorView(IPtr<INTACustomEditorView>(w));
    }));
    try {
        if (const auto views = viewServices()) views->ShowEditorView(IPtr<INTACustomEditorView>(window.get()));
    } catch (...) {
        // Removes the entry only if it is still this window's, then passes the exception on.
        if (FFrames.value(TabCaption) == window.get()) FFrames.remove(TabCaption);
        throw;
    }
}

void TDataExplorerIDEService::RenameTab(const QString& OldCaption, const QString& NewCaption)
{
    // An unknown old caption or an unchanged one is ignored. A taken new caption throws before the
    // map is touched, so a failed rename changes nothing.
    TRetrieveDataWindow* w = FFrames.value(OldCaption);
    if (!w) return;
    if (OldCaption == NewCaption) return;
    if (FFrames.contains(NewCaption))
        throw EListError(QStringLiteral("Duplicates not allowed: a data tab \"%1\" is open").arg(NewCaption));
    FFrames.remove(OldCaption);
    FFrames.insert(NewCaption, w);
    // The window's caption must match its key in FFrames, as its destructor finds its entry by
    // that caption.
    w->SetCaption(NewCaption);
    if (const auto views = viewServices()) views->ShowEditorView(IPtr<INTACustomEditorView>(w));
}

void TDataExplorerIDEService::ActivateTab(const QString& TabCaption)
{
    TRetrieveDataWindow* w = FFrames.value(TabCaption);
    // Unlike RenameTab, an unknown caption is an error here.
    if (!w) throw EListError(QStringLiteral("Item not found: no data tab \"%1\"").arg(TabCaption));
    if (const auto views = viewServices()) views->ShowEditorView(IPtr<INTACustomEditorView>(w));
}

void TDataExplorerIDEService::ObjInspectorSelect(QObject* Obj)
{
    // Only persistent objects have published properties to show; anything
    // else, like nil, leaves the inspector's selection as it is.
    auto* persistent = dynamic_cast<TPersistent*>(Obj);
    if (!persistent) return;
    if (const auto inspector = Supports<IOTAInspectorSelectionService>(KestrixIDEServices()))
        inspector->SelectPersistents({persistent});
}
