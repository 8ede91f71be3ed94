// The Refactorings window (see RefactoringFrm.h).
#include "restructurer/RefactoringFrm.h"

#include "loom/Dialogs.h"

#include <QTreeView>

namespace {

// Set by CreateRefactoringForm once the window is installed and cleared by the window's
// destructor, so it does not dangle when the window is freed elsewhere.
TRefactoringForm* gRefactoringForm = nullptr;
kx::RegistrationList gRefactoringUnit;
const QString sRefactoringSection = QStringLiteral("RefactoringForm");
constexpr int kConfirmHelpContext = 13400;

class TRefactoringsFace : public TRefactoringFace<IRefactoringUserInterface, TRefactoringForm> {
public:
    using TRefactoringFace<IRefactoringUserInterface, TRefactoringForm>::TRefactoringFace;
    HResult AddRootRefactoringNode(const IPtr<IRefactoringNode>& Node, const IPtr<IRefactoring>& Refactoring) override
    {
        return run([&](TRefactoringForm& f) { f.AddRootRefactoringNode(Node, Refactoring); });
    }
};

// A null refactoring counts as not pending; a failing IsPending raises through ToolsCheck instead
// of answering false.
bool pending(const IPtr<IRefactoring>& Refactoring)
{
    bool value = false;
    if (Refactoring) ToolsCheck(Refactoring->IsPending(value), "IsPending");
    return value;
}

bool confirmClose()
{
    return MessageDlg(sRefactoringNotApplied, mtConfirmation, mbYesNo, kConfirmHelpContext) == mrYes;
}

} // namespace

TRefactoringForm::TRefactoringForm(TComponent* Owner)
    : TBaseRefactoringForm(Owner, sRefactoringSection, QStringLiteral("Refactorings"))
{
    SetName(QStringLiteral("RefactoringForm"));
    HelpContext = 13402;
    actnRefactor = makeAction(
        QStringLiteral("actnRefactor"), QStringLiteral("Apply Refactoring"), QStringLiteral("Apply Refactoring"),
        ShortCut(Qt::Key_R, Qt::ControlModifier),
        [this] {
            // The refactoring is looked up again on each run, so the command follows the focused
            // node and does nothing without one.
            if (const auto r = CurrentRefactoring()) ToolsCheck(r->Apply(), "Apply");
        },
        [this] { return pending(CurrentRefactoring()); });
    actnUndo = makeAction(
        QStringLiteral("actnUndo"), QStringLiteral("Undo/Redo"), QStringLiteral("Undo Refactoring"),
        ShortCut(Qt::Key_Z, Qt::ControlModifier),
        [this] {
            if (const auto r = CurrentRefactoring()) ToolsCheck(r->Undo(), "Undo");
        },
        [this] {
            bool can = false;
            if (const auto r = CurrentRefactoring()) ToolsCheck(r->CanUndo(can), "CanUndo");
            return can;
        });
    actnDelete = makeAction(
        QStringLiteral("actnDelete"), QStringLiteral("Remove"), QStringLiteral("Remove Refactoring"),
        ShortCut(Qt::Key_Delete), [this] { removeCurrent(); }, [this] { return bool(CurrentRefactoring()); });
    // ChildCount(nullptr) counts the root nodes, so the command is enabled as soon as one
    // refactoring is listed, focused or not.
    actnDeleteAll = makeAction(
        QStringLiteral("actnDeleteAll"), QStringLiteral("Remove All"), QStringLiteral("Remove All Refactorings"), 0,
        [this] { removeAll(); }, [this] { return RefactoringTree()->ChildCount(nullptr) > 0; });
    addWindowCommands();

    actnViewRefactorings = new TAction(this);
    actnViewRefactorings->SetName(QStringLiteral("actnViewRefactorings"));
    actnViewRefactorings->SetCaption(QStringLiteral("Refactorings"));
    actnViewRefactorings->SetCategory(QStringLiteral("View"));
    actnViewRefactorings->SetHelpContext(13804);
    actnViewRefactorings->OnExecute = [this](TComponent*) { FocusWindow(this); };
    menuViewRefactorings = new TMenuItem(this);
    menuViewRefactorings->SetName(QStringLiteral("menuViewRefactorings"));
    menuViewRefactorings->SetAction(actnViewRefactorings);
    // A spare submenu: insertViewCommand puts it into the View menu only when it needs one and the
    // host has none.
    ViewToolWindowsItem = new TMenuItem(this);
    ViewToolWindowsItem->SetName(QStringLiteral("ViewToolWindowsItem"));
    ViewToolWindowsItem->SetCaption(QStringLiteral("&Tool Windows"));
    imglstMenuBarIcon = new TImageList(this);

    // The adapter holds the window through a QPointer, so a caller that keeps it longer than the
    // window gets a failing status.
    addExtension(IPtr<IInterface>(static_cast<IRefactoringUserInterface*>(new TRefactoringsFace(this))),
                 QStringLiteral("TRefactoringForm"));
}

TRefactoringForm::~TRefactoringForm()
{
    // The check matters because a window whose installation fails is destroyed before it was ever
    // stored here.
    if (gRefactoringForm == this) gRefactoringForm = nullptr;
}

// Climbs from the focused node until a node holds a refactoring. Only root nodes do, so focus on a
// result two levels down takes two steps up. Null when nothing is focused.
PVirtualNode TRefactoringForm::CurrentRefactoringNode() const
{
    for (PVirtualNode n = RefactoringTree()->FocusedNode(); n; n = RefactoringTree()->NodeParent(n))
        if (Slots(n)->Refactoring) return n;
    return nullptr;
}

IPtr<IRefactoring> TRefactoringForm::CurrentRefactoring() const
{
    const PVirtualNode n = CurrentRefactoringNode();
    return n ? Slots(n)->Refactoring : nullptr;
}

// Only the last root is tested, not the earlier ones. With roots A (pending) and B (applied),
// adding C deletes B and keeps A; had B been pending, all three would stay.
void TRefactoringForm::AddRootRefactoringNode(const IPtr<IRefactoringNode>& Node, const IPtr<IRefactoring>& Refactoring)
{
    TBaseVirtualTree* tree = RefactoringTree();
    // Taken before addRoot, since afterwards the last child would be the new node itself.
    const PVirtualNode previous = tree->GetLastChild(nullptr);
    const PVirtualNode n = addRoot(Node, Refactoring);
    // The previous refactoring stays only while it is pending.
    if (previous && !pending(Slots(previous)->Refactoring)) tree->DeleteNode(previous);
    SelectNode(n);
    ShowDockableForm(this);
}

void TRefactoringForm::removeCurrent()
{
    const PVirtualNode n = CurrentRefactoringNode();
    if (!n) return;
    // Only a pending refactoring asks for confirmation; any answer but Yes leaves the tree as it
    // was.
    if (pending(Slots(n)->Refactoring) && !confirmClose()) return;
    // Found before the deletion, while the node still has its siblings.
    const PVirtualNode next = neighbourOf(n);
    RefactoringTree()->DeleteNode(n);
    SelectNode(next);
}

void TRefactoringForm::removeAll()
{
    TBaseVirtualTree* tree = RefactoringTree();
    // Asks once at most: the first pending root brings up the question, and Yes ends the search.
    // With three roots, two of them pending, the user sees one question, and No keeps all three.
    for (PVirtualNode n = tree->GetFirstChild(nullptr); n; n = tree->GetNextSibling(n))
        if (pending(Slots(n)->Refactoring)) {
            if (!confirmClose()) return;
            break;
        }
    tree->Clear();
}

TRefactoringForm* RefactoringForm() { return gRefactoringForm; }

TRefactoringForm* CreateRefactoringForm()
{
    auto* form = new TRefactoringForm;
    // On failure installWindow frees the form and passes the exception on, so the assignment below
    // is reached only with a living window. The address of gRefactoringForm is registered while
    // the variable is still null.
    TBaseRefactoringForm::installWindow(form, form->actnViewRefactorings, form->menuViewRefactorings,
                                        form->ViewToolWindowsItem, QStringLiteral("mnuViewFindReferences"),
                                        form->imglstMenuBarIcon, sRefactoringSection, &gRefactoringForm);
    gRefactoringForm = form;
    return form;
}

namespace RefactoringFrm {

void initialization()
{
    gRefactoringUnit << kx::addDesktopForm(QStringLiteral("TRefactoringForm"), sRefactoringSection, sRefactoringSection)
                     << kx::addDefaultForm(QStringLiteral("TRefactoringForm"));
}

void finalization()
{
    // The desktop registrations go first, then the window. Its destructor nulls gRefactoringForm,
    // and deleting a null pointer is harmless when no window was made.
    gRefactoringUnit.reset();
    delete gRefactoringForm;
}

} // namespace RefactoringFrm
