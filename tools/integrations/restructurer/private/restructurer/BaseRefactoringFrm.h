// The common base of the refactoring engine's two windows (unit
// BaseRefactoringFrm): a dockable tool window with a tool bar, a status
// label and the tree of the engine's nodes, which the engine drives through
// IBaseRefactoringUserInterface.  The engine builds and owns the nodes; the
// window shows them, lets the user open a result line in the editor and
// remove results.
//
// Each tree node carries three slots: the engine's node, the refactoring
// (root nodes of the Refactorings window only) and the result line (nodes
// with a file name only), which the host's line-buffer list keeps in step
// with edits.  A tree node that goes tells its node (SetTreeNode null),
// closes its refactoring and frees its result line.
//
// The window adds itself to the IDE services as an extension under its
// user-interface interface (an adapter that answers failing statuses once
// the window is gone).  Everything runs on the main thread.
#pragma once

#include "restructurer/Export.h"

#include "hostcontrols/VirtualTrees.h"
#include "hostcore/RegistrationList.h"
#include "hostdesign/DesktopForms.h"
#include "hostdesign/LineBuffers.h"
#include "hostdesign/RegistrationHandles.h"
#include "hostdesign/StudioToolsTLB.h"
#include "loom/Actions.h"
#include "loom/Menus.h"

#include <QMenu>
#include <QPointer>
#include <QTreeView>

#include <memory>

class QAction;
class QLabel;
class QToolBar;

// A result line: the host keeps its place in step with edits.  Owned by
// its tree node (no reference counting).
class RESTRUCTURER_EXPORT TFileEntryLine : public IFileEntryLine {
public:
    TFileEntryLine(const IPtr<IRefactoringFileNode>& Line, const QString& FileName);
    ~TFileEntryLine();
    TFileEntryLine(const TFileEntryLine&) = delete;
    TFileEntryLine& operator=(const TFileEntryLine&) = delete;
    HResult QueryInterface(const TGUID& IID, void** Obj) override;
    int _AddRef() override { return -1; }
    int _Release() override { return -1; }
    TLineFileEntry* GetFileEntry() override { return FFileEntry; }
    void SetFileEntry(TLineFileEntry* Entry) override { FFileEntry = Entry; }
    int GetLine() override;
    int GetColumn() override;
    IInterface* GetIdentifier() override { return this; }
    QString FileName() const { return FFileName; }

private:
    IPtr<IRefactoringFileNode> FLine;
    QString FFileName;
    TLineFileEntry* FFileEntry = nullptr;
};

// The three slots of a tree node.
struct TRefactoringNodeSlots {
    IPtr<IRefactoringNode> Node;
    IPtr<IRefactoring> Refactoring;
    std::shared_ptr<TFileEntryLine> Line;
};

class RESTRUCTURER_EXPORT TBaseRefactoringForm : public TDockableToolbarForm {
public:
    TBaseRefactoringForm(TComponent* Owner, const QString& DeskSection, const QString& Caption);
    ~TBaseRefactoringForm() override;

    // ---- IBaseRefactoringUserInterface (raising; the adapter answers statuses) ----
    void AddChild(const IPtr<IRefactoringNode>& Parent, const IPtr<IRefactoringNode>& Child);
    void InsertChild(const IPtr<IRefactoringNode>& Reference, const IPtr<IRefactoringNode>& Child, int Position);
    void RemoveChild(const IPtr<IRefactoringNode>& Node);
    void ClearChildren(const IPtr<IRefactoringNode>& Node);
    void BeginUpdate();
    void EndUpdate();
    void ExpandNode(const IPtr<IRefactoringNode>& Node);
    void StatusMessage(const QString& Text);

    // ---- the tree ----
    TBaseVirtualTree* RefactoringTree() const { return FTree; }
    // The tree's view: null once the main window that showed it is gone.
    QTreeView* TreeView() const { return FView.data(); }
    TRefactoringNodeSlots* Slots(PVirtualNode Node) const;
    // The tree node that shows an engine node (its TreeNode); null.
    PVirtualNode TreeNodeOf(const IPtr<IRefactoringNode>& Node) const;
    QString NodeText(PVirtualNode Node) const;
    QString NodeHint(PVirtualNode Node) const;
    int NodeImage(PVirtualNode Node) const;
    // A node's text in its three parts: before the highlight, the
    // highlight (drawn in bold), after it.  Without a highlight (or with
    // equal start and end) the text is the first part.
    struct TTextParts {
        QString Before, Bold, After;
    };
    TTextParts TextParts(PVirtualNode Node) const;
    // Selects, scrolls to and focuses the node.
    void SelectNode(PVirtualNode Node);
    // Opening a result (double-click or Enter): the focused node's result
    // line, tracked; ShowInEditor at line 1 when the tracked line is below
    // 1, else ShowError at the tracked place.  Nothing without a line.
    void OpenResult();
    QString Status() const;
    int UpdateDepth() const { return FUpdateDepth; }

    // ---- the engine's face ----
    // The adapter added to the IDE services; -1 when none.
    int ExtensionIndex() const { return FExtension.index(); }

    // Puts the window's View command into the host's View menu: after
    // "ViewToolPaletteItem", else after "ViewPrjMgrItem", else (with the
    // window's "Tool Windows" item put before "ViewDesktopsMenu" when the
    // host has none) after AfterName when it exists, else as the last item
    // of "ViewToolWindowsItem"; adds the menu images to the IDE's.  The
    // insertions go with the window.  Raises what the host raises.
    void insertViewCommand(TAction* Command, TMenuItem* Item, TMenuItem* ToolWindowsItem, const QString& AfterName,
                           TImageList* Images);
    // A window made by its creation routine: its View command put in (as
    // above) and the variable that holds it registered with the desktop
    // under FieldName.  When any of that fails the window is freed and the
    // failure passes on.
    static void installWindow(TBaseRefactoringForm* Form, TAction* Command, TMenuItem* Item, TMenuItem* ToolWindowsItem,
                              const QString& AfterName, TImageList* Images, const QString& FieldName, void* Field);
    // What the window registered with the host; it goes with the window.
    kx::RegistrationList FRegistrations;

    QToolBar* tlbrMain = nullptr;
    QLabel* lblStatus = nullptr;
    TActionList* Actions = nullptr;
    TPopupMenu* PopupMenu1 = nullptr;
    // The images of the tree's nodes, by the engine node's ImageIndex.
    TImageList* imglstRefactoringTree = nullptr;
    // The popup a right click in the tree opens (PopupMenu1's items); null
    // once the view is gone.
    QMenu* PopupWidget() const { return FPopup.data(); }

protected:
    // A root node holding the engine's node (and a refactoring).
    PVirtualNode addRoot(const IPtr<IRefactoringNode>& Node, const IPtr<IRefactoring>& Refactoring);
    // Adds the extension (the derived window's interface object), recorded
    // under the window's class name.
    void addExtension(const IPtr<IInterface>& Face, const QString& Name);
    TAction* makeAction(const QString& Name, const QString& Caption, const QString& Hint, TShortCut Key,
                        std::function<void()> Execute, std::function<bool()> Enabled, bool OnToolBar = true);
    // Ends the popup: a separator, then the host's stay-on-top and
    // dockable commands.
    void addWindowCommands();
    // A tool-bar button of the window's layout that is not shown.
    void addHiddenToolButton(const QString& Name);
    // Runs each action's update.
    void updateActions();
    // The root above (or at) a node.
    PVirtualNode rootOf(PVirtualNode Node) const;
    // The next sibling, else the previous one, of a node; null.
    PVirtualNode neighbourOf(PVirtualNode Node) const;

private:
    void initNode(PVirtualNode TreeNode, const IPtr<IRefactoringNode>& Child);
    void freeNode(PVirtualNode Node);

    TBaseVirtualTree* FTree = nullptr;
    QPointer<QTreeView> FView;
    QPointer<QMenu> FPopup;
    QAction* FStatusAction = nullptr; // the status label's place on the tool bar
    kx::ExtensionHandle FExtension;
    int FUpdateDepth = 0;
};

// The engine's face of a window: the base operations forwarded to the
// window while it lives (a failure, or a window gone, answers E_FAIL).
template <class I, class Form>
class TRefactoringFace : public TStubIDispatch, public I {
public:
    KX_INTERFACES(I)
    KX_STUB_IDISPATCH
    explicit TRefactoringFace(Form* Window) : FForm(Window) {}
    HResult AddChild(const IPtr<IRefactoringNode>& Parent, const IPtr<IRefactoringNode>& Child) override
    {
        return run([&](Form& f) { f.AddChild(Parent, Child); });
    }
    HResult InsertChild(const IPtr<IRefactoringNode>& Reference, const IPtr<IRefactoringNode>& Child,
                        int Position) override
    {
        return run([&](Form& f) { f.InsertChild(Reference, Child, Position); });
    }
    HResult RemoveChild(const IPtr<IRefactoringNode>& Node) override
    {
        return run([&](Form& f) { f.RemoveChild(Node); });
    }
    HResult ClearChildren(const IPtr<IRefactoringNode>& Node) override
    {
        return run([&](Form& f) { f.ClearChildren(Node); });
    }
    HResult BeginUpdate() override
    {
        return run([](Form& f) { f.BeginUpdate(); });
    }
    HResult EndUpdate() override
    {
        return run([](Form& f) { f.EndUpdate(); });
    }
    HResult ExpandNode(const IPtr<IRefactoringNode>& Node) override
    {
        return run([&](Form& f) { f.ExpandNode(Node); });
    }
    HResult StatusMessage(const QString& Text) override
    {
        return run([&](Form& f) { f.StatusMessage(Text); });
    }

protected:
    template <class F>
    HResult run(F&& Body)
    {
        return ToolsGuard([&] {
            if (!FForm) throw Exception(QStringLiteral("The window is gone"));
            Body(*FForm);
        });
    }
    QPointer<Form> FForm;
};
