// The Find References window (see FindReferencesFrm.h).
#include "restructurer/FindReferencesFrm.h"

#include <QTreeView>

namespace {

// Builds the dockable window that lists reference search results as root nodes of a tree, and
// registers it with the desktop. A search reaches it through the face object, which passes each
// root node on to the form; the form adds it, selects it and brings the window forward. Creation
// and teardown share one global pointer: CreateFindReferencesForm sets it, the destructor clears
// it, and finalization deletes whatever it still points to.
TFindReferencesForm* gFindReferencesForm = nullptr;
kx::RegistrationList gFindReferencesUnit;
const QString sFindReferencesSection = QStringLiteral("FindReferencsForm");
const QString sFindReferencesInstance = QStringLiteral("FindReferencesForm");

// Exposes the form through IFindReferenceUserInterface. The call goes through the base's run(),
// which supplies the form to the lambda, so this class keeps no tree state of its own.
class TFindReferencesFace : public TRefactoringFace<IFindReferenceUserInterface, TFindReferencesForm> {
public:
    using TRefactoringFace<IFindReferenceUserInterface, TFindReferencesForm>::TRefactoringFace;
    HResult AddRootReferenceNode(const IPtr<IRefactoringNode>& Node) override
    {
        return run([&](TFindReferencesForm& f) { f.AddRootReferenceNode(Node); });
    }
};

} // namespace

TFindReferencesForm::TFindReferencesForm(TComponent* Owner)
    : TBaseRefactoringForm(Owner, sFindReferencesSection, QStringLiteral("Find References"))
{
    SetName(sFindReferencesInstance);
    HelpContext = 13401;
    // Enabled only while a node has focus, since removeFocused() starts from the focused node.
    // Remove All depends instead on the tree having at least one root.
    actnDelete = makeAction(
        QStringLiteral("actnDelete"), QStringLiteral("Remove"), QStringLiteral("Remove Find Results"),
        ShortCut(Qt::Key_Delete), [this] { removeFocused(); },
        [this] { return RefactoringTree()->FocusedNode() != nullptr; });
    acntRemoveAll = makeAction(
        QStringLiteral("acntRemoveAll"), QStringLiteral("Remove All"), QStringLiteral("Remove All References"), 0,
        [this] { RefactoringTree()->Clear(); }, [this] { return RefactoringTree()->ChildCount(nullptr) > 0; });
    addWindowCommands();
    // The layout's other two buttons are not shown in this window.
    addHiddenToolButton(QStringLiteral("ToolButton3"));
    addHiddenToolButton(QStringLiteral("ToolButton4"));
    actnSearchFindReferences = new TAction(this);
    actnSearchFindReferences->SetCaption(QStringLiteral("Find References"));
    actnSearchFindReferences->SetCategory(QStringLiteral("Search"));
    actnSearchFindLocalReferences = new TAction(this);
    actnSearchFindLocalReferences->SetCaption(QStringLiteral("Find Local References"));
    actnSearchFindLocalReferences->SetCategory(QStringLiteral("Search"));

    actnViewFindReferences = new TAction(this);
    actnViewFindReferences->SetName(QStringLiteral("actnViewFindReferences"));
    actnViewFindReferences->SetCaption(QStringLiteral("Find Reference Results"));
    actnViewFindReferences->SetCategory(QStringLiteral("View"));
    actnViewFindReferences->SetHelpContext(13803);
    actnViewFindReferences->SetImageIndex(2);
    actnViewFindReferences->OnExecute = [this](TComponent*) { FocusWindow(this); };
    mnuViewFindReferences = new TMenuItem(this);
    mnuViewFindReferences->SetName(QStringLiteral("mnuViewFindReferences"));
    mnuViewFindReferences->SetAction(actnViewFindReferences);
    ViewToolWindowsItem = new TMenuItem(this);
    ViewToolWindowsItem->SetName(QStringLiteral("ViewToolWindowsItem"));
    ViewToolWindowsItem->SetCaption(QStringLiteral("&Tool Windows"));
    imglstToolbar = new TImageList(this);

    // The cast to IFindReferenceUserInterface comes first, so that the IInterface pointer is taken
    // from that base of the face.
    addExtension(IPtr<IInterface>(static_cast<IFindReferenceUserInterface*>(new TFindReferencesFace(this))),
                 QStringLiteral("TFindReferencesForm"));
}

TFindReferencesForm::~TFindReferencesForm()
{
    if (gFindReferencesForm == this) gFindReferencesForm = nullptr;
}

// Adds the node at the top level and selects it before the window is shown, so the newest result
// is current when the tree takes the focus.
void TFindReferencesForm::AddRootReferenceNode(const IPtr<IRefactoringNode>& Node)
{
    const PVirtualNode n = addRoot(Node, nullptr);
    SelectNode(n);
    ShowDockableForm(this);
    if (TreeView()) TreeView()->setFocus();
}

// Removes a whole search result, not just the focused line: with a reference three levels down
// focused, rootOf() climbs to its root and that root goes with all its children.
void TFindReferencesForm::removeFocused()
{
    const PVirtualNode root = rootOf(RefactoringTree()->FocusedNode());
    if (!root) return;
    // The neighbour must be found before DeleteNode, because afterwards root no longer has a place
    // in the tree to search from.
    const PVirtualNode next = neighbourOf(root);
    RefactoringTree()->DeleteNode(root);
    SelectNode(next);
}

TFindReferencesForm* FindReferencesForm() { return gFindReferencesForm; }

TFindReferencesForm* CreateFindReferencesForm()
{
    auto* form = new TFindReferencesForm;
    TBaseRefactoringForm::installWindow(form, form->actnViewFindReferences, form->mnuViewFindReferences,
                                        form->ViewToolWindowsItem, QStringLiteral("miShowDockableForm"),
                                        form->imglstToolbar, sFindReferencesInstance, &gFindReferencesForm);
    gFindReferencesForm = form;
    return form;
}

namespace FindReferencesFrm {

void initialization()
{
    gFindReferencesUnit << kx::addDesktopForm(QStringLiteral("TFindReferencesForm"), sFindReferencesSection,
                                              sFindReferencesInstance)
                        << kx::addDefaultForm(QStringLiteral("TFindReferencesForm"));
}

void finalization()
{
    // The registrations go before the form they describe. The destructor then resets the global,
    // and deleting a null pointer does nothing if no form was made.
    gFindReferencesUnit.reset();
    delete gFindReferencesForm;
}

} // namespace FindReferencesFrm
