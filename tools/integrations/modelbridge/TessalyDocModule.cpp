// Diagram document modules, their edit view and open handler (see
// TessalyDocModule.h).
#include "modelbridge/TessalyDocModule.h"

#include "modelbridge/Tessaly.h"

#include "hostdesign/EditorViews.h"
#include "hostdesign/IDEUtils.h"
#include "hostdesign/ToolsAPI.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QVBoxLayout>

namespace {

// Keeps the open diagram documents and shows them in editor pages. The open handler and the form
// handler look in gModules first and open a new module only if the file has none there. The module
// holds the engine's document and makes its view on the first ShowEditor; the view passes editing,
// searching and state questions back to the module or its document. Closing from either side ends
// in forgetModule, which takes the module off the list and tells the host.
QList<IPtr<TTessalyDocModule>> gModules;
kx::RegistrationHandle gOpenHandler;
kx::RegistrationHandle gEditViewClass;
kx::RegistrationHandle gFormHandler;
kx::RegistrationHandle gClosedFileType;

// Makes names comparable: relative names become absolute and dot segments are folded, so
// "/work/a/../b.abc" and "/work/b.abc" match. Symbolic links are not resolved.
QString normalName(const QString& fileName) { return QDir::cleanPath(QFileInfo(fileName).absoluteFilePath()); }

IPtr<IOTAEditorViewServices> viewServices()
{
    if (auto s = Supports<IOTAEditorViewServices>(KestrixIDEServices())) return s;
    return kx::hostEditorViewServices();
}

IPtr<IOTAModuleEditors> hostFace(TTessalyDocModule* m) { return IPtr<IOTAModuleEditors>(m); }

// The module leaves the open diagrams; the host lists it as closed.
void forgetModule(TTessalyDocModule* m)
{
    // The list may hold the last reference, so keep holds the module until ModuleClosed has
    // returned. removeAll counts what it removed; a second call for the same module finds nothing
    // and does not notify the host again.
    const IPtr<TTessalyDocModule> keep(m);
    if (gModules.removeAll(keep) > 0) ModuleClosed(hostFace(m));
}

bool insideOf(const QWidget* w, const QWidget* root)
{
    // The walk starts at the widget itself, so root counts as inside itself; a null widget, as
    // when focus leaves the application, gives false.
    for (; w; w = w->parentWidget())
        if (w == root) return true;
    return false;
}

template <class F>
bool query(const IPtr<IKPXDiagramDocument>& d, F f, const char* operation)
{
    bool value = false;
    TslCheck(((*d).*f)(value), operation);
    return value;
}

} // namespace

// ---- the module --------------------------------------------------------------------------------

TTessalyDocModule::TTessalyDocModule(const QString& FileName) : FFileName(normalName(FileName))
{
    const QString openError =
        QStringLiteral("Cannot open file \"%1\". The modeling engine cannot open it as a diagram.")
            .arg(QDir::toNativeSeparators(FFileName));
    const IPtr<ITessalyInterop2> interop = TslInterop();
    if (!interop) throw EFOpenError(openError);
    // An Exception from the engine call is replaced by the same EFOpenError as a missing engine.
    // The document is cleared so that the test below covers a failed call as well as one that gave
    // no document.
    try {
        TslCheck(interop->OpenDiagramDocument(FFileName, FDiagramDocument), "OpenDiagramDocument");
    } catch (const Exception&) {
        FDiagramDocument = nullptr;
    }
    if (!FDiagramDocument) throw EFOpenError(openError);
}

TTessalyDocModule::~TTessalyDocModule()
{
    // The page can still be held elsewhere when the module goes, and its methods reach back
    // through FModule, so it is detached first.
    if (FView) FView->Detach();
}

void TTessalyDocModule::Close()
{
    // Closing the page can lead back into TTessalyEditView::Close, which drops the module from the
    // list; self keeps it alive to the end. In that case the forgetModule below finds nothing left
    // to do.
    const IPtr<TTessalyDocModule> self(this);
    if (FView) {
        viewServices()->CloseEditorView(IPtr<INTACustomEditorView>(FView.get()));
        FView->Detach();
        FView = nullptr;
    }
    forgetModule(this);
}

void TTessalyDocModule::SourceActivated() {}

QString TTessalyDocModule::GetFileName()
{
    QString name;
    if (FDiagramDocument) TslCheck(FDiagramDocument->FileName(name), "FileName");
    // The engine's current name wins over the one the file was opened under, which serves only
    // when the engine gives none.
    return name.isEmpty() ? FFileName : name;
}

bool TTessalyDocModule::GetIsModified()
{
    const bool modified = FDiagramDocument && query(FDiagramDocument, &IKPXDiagramDocument::Modified, "Modified");
    FModified = modified;
    return modified;
}

bool TTessalyDocModule::SaveAndClose()
{
    // Nothing is lost: a modified diagram is saved before it closes.
    if (GetIsModified()) SaveFile();
    // If saving throws, this line is not reached and the diagram stays open.
    Close();
    return true;
}

QString TTessalyDocModule::GetName()
{
    QString name;
    if (FDiagramDocument) TslCheck(FDiagramDocument->Name(name), "Name");
    return name;
}

unsigned TTessalyDocModule::GetEditState()
{
    if (!FDiagramDocument || !TslInterop()) return 0;
    using D = IKPXDiagramDocument;
    const IPtr<D>& d = FDiagramDocument;
    unsigned state = 0;
    // Bits 0 to 5, 7 and 8 of the host's edit state.
    const std::pair<HResult (D::*)(bool&), unsigned> bits[] = {
        {&D::CanUndo, 1u << 0},  {&D::CanRedo, 1u << 1},   {&D::CanCut, 1u << 2},   {&D::CanCopy, 1u << 3},
        {&D::CanPaste, 1u << 4}, {&D::CanDelete, 1u << 5}, {&D::CanPrint, 1u << 7}, {&D::CanSelectAll, 1u << 8},
    };
    // Each true answer sets its bit: a diagram that can only undo, copy and select all gives 1 + 8
    // + 256 = 265. Bit 6 is never set here.
    for (const auto& [q, bit] : bits)
        if (query(d, q, "edit state")) state |= bit;
    return state;
}

bool TTessalyDocModule::EditAction(int Action)
{
    if (Action < 0 || Action > 7 || !FDiagramDocument || !TslInterop()) return false;
    using D = IKPXDiagramDocument;
    // Action numbers are indexes into this table, which the range test above protects. They do not
    // follow the bits of GetEditState: Select All is action 6 but bit 8, while Print is 7 in both.
    static constexpr HResult (D::*ops[8])() = {&D::Undo,  &D::Redo,   &D::Cut,       &D::Copy,
                                               &D::Paste, &D::Delete, &D::SelectAll, &D::Print};
    TslCheck(((*FDiagramDocument).*ops[Action])(), "edit action");
    return true;
}

void TTessalyDocModule::SaveFile()
{
    if (!FDiagramDocument) return;
    TslCheck(FDiagramDocument->Save(), "Save");
    FModified = false;
    Modified();
}

void TTessalyDocModule::Modified()
{
    // Called for its side effect: it brings FModified up to date with the engine.
    GetIsModified();
    // The page takes its caption and overlay again.
    if (FView) kx::refreshEditorView(IPtr<INTACustomEditorView>(static_cast<INTACustomEditorView150*>(FView.get())));
}

void TTessalyDocModule::ShowEditor(bool Activate)
{
    Q_UNUSED(Activate);
    // The view is made on the first showing and used again until Close lets it go, so a module has
    // at most one page.
    if (!FView) FView = IPtr<TTessalyEditView>(new TTessalyEditView(this));
    viewServices()->ShowEditorView(IPtr<INTACustomEditorView>(FView.get()));
}

TTessalyEditView* TTessalyDocModule::View() const { return FView.get(); }
bool TTessalyDocModule::HasEditView() const { return bool(FView); }

// ---- the edit view -----------------------------------------------------------------------------

TTessalyEditView::TTessalyEditView(TTessalyDocModule* Module) : FModule(Module) {}

TTessalyEditView::~TTessalyEditView()
{
    // Deleting the control also ends the focus connection made in CreateFrame, whose lambda uses
    // this view. If the frame has already destroyed the control, the pointer is null and the
    // delete does nothing.
    delete FDiagram.data();
    SetDiagramsShowing(false);
    SetDesignerPaletteState(false);
}

QString TTessalyEditView::GetCaption() { return FModule ? FModule->GetFileName() : QString(); }
void TTessalyEditView::SaveViewState(const QString& DesktopFile, const QString& Section)
{
    if (!FModule) return;
    QSettings desktop(DesktopFile, QSettings::IniFormat);
    // LoadTessalyViewState reads this same key back; with section "View1" it is "View1/Module".
    desktop.setValue(Section + QStringLiteral("/Module"), FModule->GetFileName());
}

QString TTessalyEditView::GetEditorWindowCaption() { return GetCaption(); }
QString TTessalyEditView::GetTabText() { return FModule ? FModule->GetName() : QString(); }

QWidget* TTessalyEditView::CreateFrame(QWidget* Parent)
{
    auto* frame = new QWidget(Parent);
    frame->setObjectName(QStringLiteral("TessalyFrame"));
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    FDiagram = new TDotNetWinControl(frame);
    FDiagram->setObjectName(QStringLiteral("Diagram"));
    layout->addWidget(FDiagram);
    if (FModule && FModule->GetDiagramDocument()) {
        QWidget* window = nullptr;
        TslCheck(FModule->GetDiagramDocument()->Window(window), "Window");
        FDiagram->SetNetHandle(window);
    }
    // Only focus coming from outside counts as entering; a move between two widgets inside the
    // diagram is ignored. The control is the connection's context object, so the connection ends
    // with it.
    QObject::connect(qApp, &QApplication::focusChanged, FDiagram.data(), [this](QWidget* Old, QWidget* Now) {
        if (insideOf(Now, FDiagram) && !insideOf(Old, FDiagram)) DiagramEnter();
    });
    return frame;
}

void TTessalyEditView::FrameCreated(QWidget* Frame) { Frame->setVisible(true); }

void TTessalyEditView::Close(bool& Allowed)
{
    Allowed = true;
    if (FModule) {
        // The module closes the page itself; the person's close ends here.
        TTessalyDocModule* module = FModule;
        // Saving comes while the module is still attached; if it throws, the module stays on the
        // list and the view keeps it.
        if (module->GetIsModified()) module->SaveFile();
        IPtr<TTessalyDocModule> keep(module);
        // Cleared before the host is told, so that calls back into the view during forgetModule
        // find no module.
        FModule = nullptr;
        forgetModule(module);
    }
}

void TTessalyEditView::SelectView()
{
    if (!FModule) return;
    FModule->SourceActivated();
    SetDesignerPaletteState(true);
    if (const IPtr<ITessalyInterop2> i = TslInterop())
        TslCheck(i->DiagramViewActivated(FModule->GetFileName()), "DiagramViewActivated");
    SetDiagramsShowing(true);
    if (FDiagram) FDiagram->setVisible(true);
}

void TTessalyEditView::DeselectView()
{
    // Hiding and the palette do not depend on the module, so a page whose module is gone can still
    // be deselected; SelectView does nothing in that state.
    SetDesignerPaletteState(false);
    if (FModule)
        if (const IPtr<ITessalyInterop2> i = TslInterop())
            TslCheck(i->DiagramViewDeactivated(FModule->GetFileName()), "DiagramViewDeactivated");
    if (FDiagram) FDiagram->setVisible(false);
    SetDiagramsShowing(false);
}

int TTessalyEditView::GetImageIndex()
{
    return FModule ? DefaultImageIndex(QLatin1Char('.') + QFileInfo(FModule->GetFileName()).suffix()) : -1;
}

// Once the module is gone these answer 0 or false, so the host sees an unmodified page with
// nothing to edit.
unsigned TTessalyEditView::GetEditState() { return FModule ? FModule->GetEditState() : 0; }
bool TTessalyEditView::EditAction(int Action) { return FModule && FModule->EditAction(Action); }
bool TTessalyEditView::GetModified() { return FModule && FModule->GetIsModified(); }
int TTessalyEditView::GetOverlayImageIndex() { return GetModified() ? 15 : -1; }

void TTessalyEditView::ConfigurePanel(int Index, TStatusPanel& Panel)
{
    if (Index != 0) return;
    Panel.Text.clear();
    Panel.Alignment = Qt::AlignLeft | Qt::AlignVCenter;
    Panel.Width = 350;
}

void TTessalyEditView::DiagramEnter()
{
    // Focus arriving in the diagram does not itself run SelectView, so the palette and the
    // engine's active diagram are set again here.
    SetDesignerPaletteState(true);
    if (FModule)
        if (const IPtr<ITessalyInterop2> i = TslInterop())
            TslCheck(i->DiagramViewActivated(FModule->GetFileName()), "DiagramViewActivated");
}

bool TTessalyEditView::Find(const QString& Text)
{
    bool found = false;
    if (FModule && FModule->GetDiagramDocument() && TslInterop())
        TslCheck(FModule->GetDiagramDocument()->Find(Text, found), "Find");
    return found;
}

bool TTessalyEditView::FindNext()
{
    bool found = false;
    if (FModule && FModule->GetDiagramDocument() && TslInterop())
        TslCheck(FModule->GetDiagramDocument()->FindNext(found), "FindNext");
    return found;
}

// ---- modules, open handler, desktop ------------------------------------------------------------

TTessalyDocModule* FindTessalyDocModule(const QString& FileName)
{
    // Both sides are normalized and the module's current name is used, so a diagram whose name
    // changed in the engine is found under the new one. The result is a plain pointer, valid only
    // while something holds the module.
    const QString name = normalName(FileName);
    for (const IPtr<TTessalyDocModule>& m : gModules)
        if (normalName(m->GetFileName()) == name) return m.get();
    return nullptr;
}

// Returns a copy with its own references, so a caller can close modules while walking it.
QList<IPtr<TTessalyDocModule>> TessalyDocModules() { return gModules; }

IPtr<TTessalyDocModule> OpenExistingTessalyDocModule(const QString& FileName)
{
    // No search for an open module is done here; callers do that first, or the file would get two.
    // A failed open throws before the list is touched.
    IPtr<TTessalyDocModule> m(new TTessalyDocModule(FileName));
    // Listed before the pages load, because LoadTessalyViewState finds modules only through
    // gModules.
    gModules.append(m);
    LoadEditorViews(hostFace(m.get()), true, {});
    return m;
}

IPtr<TTessalyDocModule> TessalyDocOpenFile(const QString& FileName, bool Show)
{
    IPtr<TTessalyDocModule> m(FindTessalyDocModule(FileName));
    if (!m) m = OpenExistingTessalyDocModule(FileName);
    if (Show) m->ShowEditor(true);
    return m;
}

bool TTessalyDocOpenHandler::CanOpen(int FilterId, const QString& FileName)
{
    Q_UNUSED(FilterId);
    const IPtr<ITessalyInterop2> interop = TslInterop();
    bool diagram = false;
    if (interop) TslCheck(interop->IsDiagramFile(FileName, diagram), "IsDiagramFile");
    return diagram;
}

IPtr<IInterface> TTessalyDocOpenHandler::FileOpen(int FilterId, const QString& FileName, bool Show)
{
    Q_UNUSED(FilterId);
    const IPtr<TTessalyDocModule> m = TessalyDocOpenFile(FileName, Show);
    return IPtr<IInterface>(static_cast<ITessalyDocModule*>(m.get()));
}

void TTessalyDocOpenHandler::GetFilters(QStringList& Filters, bool ProjectOnly)
{
    Q_UNUSED(ProjectOnly);
    Filters << QString();
}

bool LoadTessalyViewState(const QString& DesktopFile, const QString& Section)
{
    QSettings desktop(DesktopFile, QSettings::IniFormat);
    const QString file = desktop.value(Section + QStringLiteral("/Module")).toString();
    if (file.isEmpty()) return false;
    // Restoring a page does not open its file: a diagram that is not already open gives false.
    TTessalyDocModule* m = FindTessalyDocModule(file);
    if (!m) return false;
    // One page per diagram: a page that shows this diagram already stays.
    for (const IPtr<INTACustomEditorView>& v : kx::shownEditorViews())
        if (m->View() && v.get() == static_cast<INTACustomEditorView*>(m->View())) return false;
    m->ShowEditor(false);
    return true;
}

bool TTessalyDocModuleFormHandler::HandlesModule(const IPtr<IOTAModuleEditors>& Module)
{
    return dynamic_cast<TTessalyDocModule*>(Module.get()) != nullptr;
}

IPtr<IOTAModuleEditors> TTessalyDocModuleFormHandler::CreateModule(const QString& FileName, const QString& FileSystem)
{
    Q_UNUSED(FileSystem);
    // One module per file.
    if (TTessalyDocModule* open = FindTessalyDocModule(FileName)) return hostFace(open);
    return hostFace(OpenExistingTessalyDocModule(FileName).get());
}

IPtr<IOTAModuleEditors> TTessalyDocModuleFormHandler::OpenFile(const QString& FileName, bool IsProject)
{
    // A request to open the file as a project is declined with an empty pointer.
    if (IsProject) return {};
    const IPtr<IOTAModuleEditors> m = CreateModule(FileName, QString());
    if (auto* module = dynamic_cast<TTessalyDocModule*>(m.get())) module->ShowEditor(false);
    return m;
}

bool TClosedTessalyDocModule::HandlesModule(const IPtr<IOTAModuleEditors>& Module)
{
    return dynamic_cast<TTessalyDocModule*>(Module.get()) != nullptr;
}

void RegisterTessalyDocOpenHandler()
{
    gOpenHandler = kx::addFileOpenHandler(IPtr<IOTAFileOpenHandler>(new TTessalyDocOpenHandler),
                                          QStringLiteral("TTessalyDocOpenHandler"));
}

void UnregisterTessalyDocOpenHandler() { gOpenHandler.reset(); }

void RegisterTessalyDocModuleSupport()
{
    SetDiagramsShowing(false);
    // The factory gives an empty pointer because a view needs a module; pages come from
    // ShowEditor, also when a desktop is restored.
    gEditViewClass = kx::addEditView(
        {TTessalyEditView::GetDefaultEditViewName(), [] { return IPtr<INTACustomEditorView>(); }, &LoadTessalyViewState,
         [](const IPtr<INTACustomEditorView>& View, const QString& DesktopFile, const QString& Section) {
             if (auto* v = dynamic_cast<TTessalyEditView*>(View.get())) v->SaveViewState(DesktopFile, Section);
         }});
    gFormHandler = kx::addModuleFormHandler(IPtr<TModuleFormHandler>(new TTessalyDocModuleFormHandler));
    gClosedFileType = kx::addClosedFileType(
        {QStringLiteral("TTessalyDocModule"), &TClosedTessalyDocModule::HandlesModule,
         [](const QString& FileName) { return std::make_unique<TClosedTessalyDocModule>(FileName); }});
}

void UnregisterTessalyDocModuleSupport()
{
    // The page restorer and the form handler go first, so neither can bring a module back during
    // the closing.
    gEditViewClass.reset();
    gFormHandler.reset();
    CloseAllTessalyDocModules();
    // The records of the diagrams just closed go with the type.
    gClosedFileType.reset();
}

void CloseAllTessalyDocModules()
{
    while (!gModules.isEmpty()) {
        // Takes the first entry each time because closing shrinks the list, and holds its own
        // reference across the calls. The forgetModule after Close makes sure that the entry is
        // gone and the loop ends.
        const IPtr<TTessalyDocModule> m = gModules.first();
        m->Close();
        forgetModule(m.get());
    }
}
