// Diagram files of the modeling engine as document modules of the IDE:
// each open diagram is a TTessalyDocModule that holds the engine's diagram
// document (one module per file), shown in the editor area as one page with
// the tab "Diagram" (TTessalyEditView, which hosts the engine's diagram
// window).  The open handler (a pre-filter) opens the files the engine
// calls diagrams; the desktop restores one view per window.  The host's
// edit actions 0 to 7 go to the document's eight edit operations.
//
// Kept as the engine defines diagrams: a diagram is never reloaded because
// its file changed on disk, and renaming the file does nothing.
#pragma once

#include "modelbridge/Export.h"
#include "modelbridge/TessalyTLB.h"

#include "hostdesign/EditorViewsIntf.h"
#include "hostdesign/FileOpenHandlers.h"
#include "hostdesign/ModuleForms.h"
#include "hostdotnet/ManagedAddIns.h"

#include <QPointer>

class TTessalyEditView;

struct ITessalyDocModule : IInterface {
    KX_INTERFACE(ITessalyDocModule, IInterface, "{9278BAE8-251A-4C0A-B87B-69C000C4D6FB}");
    virtual void Close() = 0;
    virtual void SourceActivated() = 0;
    virtual QString GetFileName() = 0;
    virtual void MarkModified() = 0;
    virtual bool GetIsModified() = 0;
    virtual bool SaveAndClose() = 0;
    virtual QString GetProjectDir() = 0;
    virtual QString GetName() = 0;
    virtual IPtr<IKPXDiagramDocument> GetDiagramDocument() = 0;
    virtual unsigned GetEditState() = 0;
    virtual bool EditAction(int Action) = 0;
};

// The module is also the host's module interface (IOTAModuleEditors: its
// file name; a diagram has no source editors).
class MODELBRIDGE_EXPORT TTessalyDocModule : public TInterfacedObject,
                                             public ITessalyDocModule,
                                             public IOTAModuleEditors {
public:
    KX_INTERFACES(ITessalyDocModule, IOTAModuleEditors)
    // Opens the diagram through the engine; raises EFOpenError naming the
    // file when the engine cannot open it (or is not there).
    explicit TTessalyDocModule(const QString& FileName);
    ~TTessalyDocModule() override;

    // ITessalyDocModule
    void Close() override;
    void SourceActivated() override;
    QString GetFileName() override;
    void MarkModified() override { FModified = true; }
    bool GetIsModified() override;
    bool SaveAndClose() override;
    QString GetProjectDir() override { return FProjectDir; }
    QString GetName() override;
    IPtr<IKPXDiagramDocument> GetDiagramDocument() override { return FDiagramDocument; }
    unsigned GetEditState() override;
    bool EditAction(int Action) override;

    // IOTAModuleEditors
    int GetModuleFileCount() override { return 0; }
    IPtr<IOTASourceEditor> GetModuleFileEditor(int) override { return {}; }
    IPtr<IOTASourceEditor> GetCurrentEditor() override { return {}; }

    // False: the host never reloads a diagram because its file changed.
    bool CheckFileDate() const { return false; }
    // The document saves itself.
    void SaveFile();
    // The engine's modified notification: the tab shows the state again.
    void Modified();
    // Makes the edit view when there is none and shows it (in front when
    // activating).
    void ShowEditor(bool Activate);
    TTessalyEditView* View() const;
    bool HasEditView() const;
    // Renaming the file does nothing.
    void RenameFile(const QString&) {}
    void SetProjectDir(const QString& Dir) { FProjectDir = Dir; }

private:
    QString FFileName;
    QString FProjectDir;
    IPtr<IKPXDiagramDocument> FDiagramDocument;
    IPtr<TTessalyEditView> FView;
    bool FModified = false;
};

// The edit view: one page with one tab, "Diagram", and one status panel.
class MODELBRIDGE_EXPORT TTessalyEditView : public TInterfacedObject,
                                            public INTACustomEditorView150,
                                            public INTACustomEditorViewDisplay {
public:
    KX_INTERFACES(INTACustomEditorView150, INTACustomEditorViewDisplay)
    explicit TTessalyEditView(TTessalyDocModule* Module);
    ~TTessalyEditView() override;

    QString GetCaption() override;
    QString GetEditorWindowCaption() override;
    QString GetViewIdentifier() override { return GetDefaultEditViewName(); }
    QWidget* CreateFrame(QWidget* Parent) override;
    void FrameCreated(QWidget* Frame) override;
    bool GetCanCloneView() override { return false; }
    IPtr<INTACustomEditorView> CloneEditorView() override { return IPtr<INTACustomEditorView>(this); }
    void Close(bool& Allowed) override;
    void SelectView() override;
    void DeselectView() override;
    int GetImageIndex() override;
    QString GetTabHintText() override { return GetCaption(); }
    void CloseAllCalled(bool& ShouldClose) override { ShouldClose = false; }

    static QString GetDefaultEditViewName() { return QStringLiteral("tessaly.designer"); }
    QString GetTabText();
    QStringList GetViewTabNames() override { return {QStringLiteral("Diagram")}; }
    unsigned GetEditState();
    bool EditAction(int Action);
    bool GetModified();
    // 15 while modified, else -1.
    int GetOverlayImageIndex() override;
    int GetStatusPanelCount() override { return 1; }
    // Panel 0: no text, left aligned, 350 wide.
    void ConfigurePanel(int Index, TStatusPanel& Panel) override;
    // The desktop's save: the module's file name under "Module" in the
    // section (what LoadTessalyViewState reads); nothing without a module.
    void SaveViewState(const QString& DesktopFile, const QString& Section);
    // The diagram control got the focus.
    void DiagramEnter();
    // The edit-event handler's two searches and its search features (5).
    bool Find(const QString& Text);
    bool FindNext();
    static int SearchFeatures() { return 5; }
    TDotNetWinControl* Diagram() const { return FDiagram.data(); }
    void Detach() { FModule = nullptr; }

private:
    TTessalyDocModule* FModule;
    QPointer<TDotNetWinControl> FDiagram;
};

// The desktop's form handler of diagram modules: reopens a diagram the
// desktop lists (not a project) and shows its editor without activating it.
class MODELBRIDGE_EXPORT TTessalyDocModuleFormHandler : public TModuleFormHandler {
public:
    bool HandlesModule(const IPtr<IOTAModuleEditors>& Module) override;
    QString HandledClassName() override { return QStringLiteral("TTessalyDocModule"); }
    // The module of the file: the open one, else one opened from the file
    // (diagrams are read through the engine, whatever the file system).
    IPtr<IOTAModuleEditors> CreateModule(const QString& FileName, const QString& FileSystem) override;
    IPtr<IOTAModuleEditors> OpenFile(const QString& FileName, bool IsProject) override;
};

// The closed-file record of a diagram: it keeps nothing beyond the file,
// which the host's closed-file list reopens.
class MODELBRIDGE_EXPORT TClosedTessalyDocModule : public TClosedFile {
public:
    using TClosedFile::TClosedFile;
    static bool HandlesModule(const IPtr<IOTAModuleEditors>& Module);
};

// The open module of that file (file names compared as the system does).
MODELBRIDGE_EXPORT TTessalyDocModule* FindTessalyDocModule(const QString& FileName);
MODELBRIDGE_EXPORT QList<IPtr<TTessalyDocModule>> TessalyDocModules();
MODELBRIDGE_EXPORT IPtr<TTessalyDocModule> OpenExistingTessalyDocModule(const QString& FileName);
// The engine's OpenDiagram: the module of the file (the open one, or a new
// one), its editor shown when asked.
MODELBRIDGE_EXPORT IPtr<TTessalyDocModule> TessalyDocOpenFile(const QString& FileName, bool Show);

class MODELBRIDGE_EXPORT TTessalyDocOpenHandler : public TInterfacedObject, public IOTAFileOpenHandler {
public:
    KX_INTERFACES(IOTAFileOpenHandler)
    bool CanOpen(int FilterId, const QString& FileName) override;
    IPtr<IInterface> FileOpen(int FilterId, const QString& FileName, bool Show) override;
    void GetFilters(QStringList& Filters, bool ProjectOnly) override;
    bool IsPrefilter() override { return true; }
};

// The open handler (a pre-filter of the host's file open handlers).
MODELBRIDGE_EXPORT void RegisterTessalyDocOpenHandler();
MODELBRIDGE_EXPORT void UnregisterTessalyDocOpenHandler();
// The desktop's view restore and the edit-view class, the form handler and
// the closed-file type "TTessalyDocModule"; the unregistration closes every
// diagram.
MODELBRIDGE_EXPORT void RegisterTessalyDocModuleSupport();
MODELBRIDGE_EXPORT void UnregisterTessalyDocModuleSupport();
// Closes every diagram module (the unregistration, tests).
MODELBRIDGE_EXPORT void CloseAllTessalyDocModules();
// The desktop's restore of a view from a desktop file's section ("Module"
// names the file): a view is made only when the module is open and no page
// shows a diagram of that file.  True when a view was made.
MODELBRIDGE_EXPORT bool LoadTessalyViewState(const QString& DesktopFile, const QString& Section);
