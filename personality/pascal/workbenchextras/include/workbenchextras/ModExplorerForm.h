// The Code Explorer of the editor windows: a dockable tree of the
// declarations of the file an edit window shows, over the model that the
// source module's explorer controller hands out.  One explorer per edit
// window (TExplorerData), the frame with its tree, actions and incremental
// search (TPasModExpFrame), the editor side offered to the controller
// (TExplorerEditor), the model listener, and the hooks that create and
// refresh the explorers from the editor services and the Structure view.
#pragma once

#include "workbenchextras/Export.h"

#include "hostdesign/EditWindows.h"
#include "hostdesign/ExplorerController.h"
#include "hostdesign/GraphModel.h"
#include "hostdesign/ItemPainters.h"
#include "loom/Actions.h"
#include "loom/Component.h"
#include "loom/Menus.h"

#include <QHash>
#include <QPointer>
#include <QString>

#include <functional>

class QTreeWidget;
class QTreeWidgetItem;

namespace ModExplorerForm {

inline const QString sCodeExplorerFormName = QStringLiteral("KestrixEditorCodeExplorer");
inline const QString sCodeExplorerCaption = QStringLiteral("Code Explorer");
// The host's caption of an explorer showing a file ("%s": the file name).
inline const QString sModExpTitle = QStringLiteral("Code Explorer - %s");

// The explorer's part of the painter chain: with the Code Explorer option
// for declaration texts on, an item that has a declaration form is shown
// in it; the wrapped painter paints with that text.
class WORKBENCHEXTRAS_EXPORT TExplorerItemPainter : public TInterfacedObject, public IItemPainter {
public:
    KX_INTERFACES(IItemPainter)
    explicit TExplorerItemPainter(IPtr<IItemPainter> Painter) : FPainter(std::move(Painter)) {}
    void PaintItem(QPainter* Painter, const QStyleOptionViewItem& Option, const IPtr<IInterface>& Item,
                   const QString& Text) override;
    QSize MeasureItem(const QStyleOptionViewItem& Option, const IPtr<IInterface>& Item, const QString& Text) override;
    // The text the wrapped painter gets for Item.
    static QString ShownText(const IPtr<IInterface>& Item, const QString& Text);
    IPtr<IItemPainter> FPainter;
};

// The frame: the tree over a model, its actions and its incremental search.
class WORKBENCHEXTRAS_EXPORT TPasModExpFrame : public TComponent {
public:
    explicit TPasModExpFrame(TComponent* Owner);
    ~TPasModExpFrame() override;

    static constexpr int HelpContext = 1395;
    QWidget* Widget() const { return FWidget; }
    // Puts the frame on a dock form's area (null: takes it off) and binds
    // the window menu items to the parent window's actions.
    void SetParent(TDockableForm* Form);
    TDockableForm* ParentForm() const { return FParent.data(); }

    IPtr<IGraphLocation> GetFocusedLocation() const { return FFocused; }
    IPtr<IGraphModel> GetModel() const { return FModel; }
    void FocusNode(const IPtr<IGraphLocation>& Location);
    void NewModel(const QString& Name, const IPtr<IGraphModel>& Model);
    // Builds the tree again from the model.
    void Refresh();
    void Disable();
    void Enable();
    bool Disabled = false;

    // The frame's location event (a node got the focus) and action event
    // (Enter or a double click on a node).
    std::function<void(const IPtr<IGraphLocation>&, const IPtr<IGraphModel>&)> OnLocation;
    std::function<void()> OnAction;

    // Keys: Escape closes an undocked window and clears the search; other
    // text goes to the incremental search.
    void ExplorerKeyPressed(int Key, const QString& Text);
    void ExplorerExit() { ClearSearch(); }
    void ExplorerActionPerformed();
    QString SearchText() const { return FSearch; }
    void ClearSearch() { FSearch.clear(); }
    // Cancels an in-place edit; the frame calls it on the compiler's
    // before-compile event while it exists.
    void BeforeCompile();
    bool Editing() const { return FEditing; }
    // Starts in-place editing on the focused node; the text typed commits.
    void BeginEdit();
    void CommitEdit(const QString& Text);

    void NewActionUpdate();
    void NewActionExecute();
    void RenameActionUpdate();
    void RenameActionExecute();

    QTreeWidget* Explorer = nullptr;
    TActionList* Actions = nullptr;
    TAction* NewAction = nullptr;
    TAction* RenameAction = nullptr;
    TAction* PropertiesAction = nullptr;
    TAction* ViewEditorCmd = nullptr;
    TPopupMenu* PopupMenu1 = nullptr;
    TMenuItem* StayOnTopItem = nullptr;
    TMenuItem* DockableItem = nullptr;
    TMenuItem* ViewEditorMenuItem = nullptr;

    // What paints the tree's items: the explorer's painter around the
    // selectable-text painter (each item's location is the painted item).
    IPtr<IItemPainter> ItemPainter;

    // The tree item of a location (null when not shown).
    QTreeWidgetItem* ItemOf(const IPtr<IGraphLocation>& Location) const;
    IPtr<IGraphLocation> LocationOf(QTreeWidgetItem* Item) const;

private:
    void addItems(QTreeWidgetItem* Parent, const IPtr<IGraphLocation>& Location, int Depth);
    void currentChanged(QTreeWidgetItem* Item);
    QWidget* FWidget;
    QPointer<TDockableForm> FParent;
    IPtr<IGraphModel> FModel;
    IPtr<IGraphLocation> FFocused;
    QHash<QTreeWidgetItem*, IPtr<IGraphLocation>> FLocations;
    QString FSearch;
    bool FEditing = false;
    bool FFilling = false;
    int FBeforeCompileCookie = 0;
};

class TExplorerData;

// The editor side of one explorer.
class WORKBENCHEXTRAS_EXPORT TExplorerEditor : public TInterfacedObject, public IExplorerEditorFile {
public:
    KX_INTERFACES(IExplorerEditorFile)
    explicit TExplorerEditor(TExplorerData* Data) : FExplorerData(Data) {}
    void FocusNode(const IPtr<IGraphLocation>& Location) override;
    IPtr<IOTAEditView> GetEditView() override;
    int GetCaretOffset() override;
    void ShowText(int Start, int End) override;
    void Disable() override;
    void Enable() override;
    QString GetFileName() override;
    TEditWindow* GetEditWindow() override;
    // The window's data goes before the editor object.
    TExplorerData* FExplorerData;
};

class WORKBENCHEXTRAS_EXPORT TModelListener : public TInterfacedObject,
                                              public IGraphModelListener,
                                              public IEventListener {
public:
    KX_INTERFACES(IGraphModelListener, IEventListener)
    explicit TModelListener(TExplorerData* Data) : FExplorerData(Data) {}
    void BeginUpdate() override {}
    void EndUpdate() override { changed(); }
    void ModelChanged(const TGraphModelEvent&) override {}
    void EventFired(const TGraphModelEvent&) override { changed(); }
    TExplorerData* FExplorerData;

private:
    void changed();
    void apply();
};

// One explorer per edit window.
class WORKBENCHEXTRAS_EXPORT TExplorerData {
public:
    TExplorerData(TDockableForm* ExplorerForm, const IPtr<INTAEditWindow>& EditWindow);
    ~TExplorerData();
    TDockableForm* ExplorerForm() const { return FExplorerForm; }
    TEditWindow* EditWindow() const { return FEditWindow; }
    IPtr<INTAEditWindow> NTAEditWindow() const { return FNTAEditWindow; }
    TPasModExpFrame* ExplorerFrame() const { return FExplorerFrame.data(); }
    IPtr<IExplorerEditor> ExplorerEditor() const { return FExplorerEditor; }
    IPtr<IExplorerController> ExplorerController;
    void InstallCaretLineHook();
    // Takes the current view's controller and model; sets the caption.
    void Update();
    void DetachListener();

private:
    friend class TModelListener;
    QPointer<TDockableForm> FExplorerForm;
    TEditWindow* FEditWindow;
    IPtr<INTAEditWindow> FNTAEditWindow;
    QPointer<TPasModExpFrame> FExplorerFrame;
    IPtr<IExplorerEditor> FExplorerEditor;
    bool FViewLineHooked = false;
    int FViewLineCookie = -1;
    IPtr<TModelListener> FModelListener;
    IPtr<IGraphModel> FListenedModel;
};

// The editor-services and Structure-view notifier that keeps the explorers.
class WORKBENCHEXTRAS_EXPORT TCodeExplorerEditorHooks : public TInterfacedObject,
                                                        public INTAEditServicesNotifier,
                                                        public IOTAStructureNotifier {
public:
    KX_INTERFACES(INTAEditServicesNotifier, IOTAStructureNotifier)
    ~TCodeExplorerEditorHooks() override;
    void AfterSave() override {}
    void BeforeSave() override {}
    void Destroyed() override {}
    void Modified() override {}
    void WindowShow(const IPtr<INTAEditWindow>&, bool, bool) override {}
    void WindowNotification(const IPtr<INTAEditWindow>& Window, int Operation) override;
    void WindowActivated(const IPtr<INTAEditWindow>&) override {}
    void WindowCommand(const IPtr<INTAEditWindow>& Window, int Command, int Param, bool& Handled) override;
    void EditorViewActivated(const IPtr<INTAEditWindow>& Window, const IPtr<IOTAEditView>& View) override;
    void EditorViewModified(const IPtr<INTAEditWindow>& Window, const IPtr<IOTAEditView>& View) override;
    void DockFormVisibleChanged(const IPtr<INTAEditWindow>& Window, TDockableForm* Form) override;
    void DockFormUpdated(const IPtr<INTAEditWindow>& Window, TDockableForm* Form) override;
    void DockFormRefresh(const IPtr<INTAEditWindow>& Window, TDockableForm* Form) override;
    void StructureChanged(const IPtr<IOTAStructureContext>& Context, bool Flag) override;
    void NodeEdited(const IPtr<IInterface>&) override {}
    void NodeFocused(const IPtr<IInterface>& Node) override;
    void NodeSelected(const IPtr<IInterface>&) override {}
    void DefaultNodeAction(const IPtr<IInterface>& Node) override;
    void VisibleChanged(bool Visible) override;
    // Every controller releases its editor, every explorer is refreshed.
    void OptionsChanged();

    TExplorerData* DataOf(TEditWindow* Window) const;
    const QList<TExplorerData*>& ExplorerViews() const { return FExplorerViews; }

private:
    TExplorerData* firstData() const;
    QList<TExplorerData*> FExplorerViews;
    bool FIgnoreStructureChange = false;
};

// Installs the hooks once (editor services and, when it exists, the Structure view).
WORKBENCHEXTRAS_EXPORT void InitializeEditorWindowHooks();
// The installed hooks (null before InitializeEditorWindowHooks and after finalization).
WORKBENCHEXTRAS_EXPORT TCodeExplorerEditorHooks* EditorWindowHooks();

// Every explorer that shows a model of this controller lets it go (the
// controller's package is about to unload).
WORKBENCHEXTRAS_EXPORT void DropController(IExplorerController* Controller);

WORKBENCHEXTRAS_EXPORT void IDERegister();
WORKBENCHEXTRAS_EXPORT void finalization();

} // namespace ModExplorerForm
