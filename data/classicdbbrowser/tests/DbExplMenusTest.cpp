// The main window's menus and commands over a small explore-object model:
// the items in their order, the enable rules, the object actions after the
// marker, the confirmations and Save As.
#include "classicdbbrowser/DbExplMenus.h"
#include "classicdbbrowser/DbFmMisc.h"
#include "classicdbbrowser/ExplDx.h"

#include "ClassicUnits.h"
#include "kxtest/QtPrinters.h"
#include "loom/Dialogs.h"
#include "loom/ExceptionHandler.h"
#include "rtl/Exceptions.h"

#include <gtest/gtest.h>

#include <QTreeWidget>

using namespace DbExplIF;
using DbExplFm::TDbExplorerForm;
using DbExplFm::TRuDForm;
using DbExplMenus::TExplorerCommands;

namespace dbexplmenustest {

// A leaf that can be renamed, deleted and, unless told otherwise, saved;
// its save fails when asked to.
class TMenuLeaf : public TExploreObject {
public:
    // With saveable false the leaf lacks eaSave but keeps the other attributes, so one class gives
    // both a leaf that Apply can save in place and one that can only be kept through Save As.
    TMenuLeaf(TExploreObject* parent, const QString& name, bool saveable = true) : TExploreObject(parent)
    {
        SetName(name);
        TExploreAttributes attrs{eaModify, eaRename, eaDelete, eaCancel, eaText};
        if (saveable) attrs += TExploreAttributes{eaSave};
        SetStaticAttrs(attrs);
    }
    static TExploreObjectClass StaticClass()
    {
        // The local static gives the class one descriptor with a lasting address. Registration and
        // class checks work on that pointer, so it must be the same on each call.
        static const TExploreClass cls{"TMenuLeaf", TExploreObject::StaticClass()};
        return &cls;
    }
    TExploreObjectClass ClassType() const override { return StaticClass(); }
    void DoSave() override
    {
        // Thrown before the inherited save runs, so the leaf is still esModified afterwards.
        if (failSave) throw Exception(QStringLiteral("disk full"));
        TExploreObject::DoSave();
    }
    static inline bool failSave = false;
};

// The branch: new leaves, and copies of its leaves by acceptance.
class TMenuBranch : public TExploreObject {
public:
    explicit TMenuBranch(TExploreObject* parent) : TExploreObject(parent)
    {
        SetName(QStringLiteral("Branch"));
        // There is no eaRename or eaDelete here, so those commands stay disabled on the branch
        // while New and Refresh are enabled.
        SetStaticAttrs({eaModify, eaNew, eaSave, eaCancel, eaRefresh});
    }
    static TExploreObjectClass StaticClass()
    {
        static const TExploreClass cls{"TMenuBranch", TExploreObject::StaticClass()};
        return &cls;
    }
    TExploreObjectClass ClassType() const override { return StaticClass(); }
    void DoLoadChildren() override
    {
        // The new leaves are not stored here: passing this as parent is what puts them among the
        // branch's children. The tests count on exactly two after loading.
        new TMenuLeaf(this, QStringLiteral("alpha"));
        new TMenuLeaf(this, QStringLiteral("fixed"), false);
    }
    void DoNew(TExploreObject*& result, const QString& parameter) override
    {
        // An empty parameter gives the name "leaf", which is what the New command ends up with.
        // The result is set before the inherited call, which is handed the finished object.
        result = new TMenuLeaf(this, parameter.isEmpty() ? QStringLiteral("leaf") : parameter);
        TExploreObject::DoNew(result, parameter);
    }
    TEAcceptTypes CanAccept(TExploreObject* object) override
    {
        // Only a direct child can be copied. Null, or an object with another owner, gets the empty
        // set, and Save As is enabled only where the owner offers atCopy.
        return object && object->Owner() == this ? TEAcceptTypes{atCopy} : TEAcceptTypes{};
    }
    // The source object and the accept type are ignored, and the copy starts out named "copy". A
    // test that finds another name on it therefore knows the Save As command has set it.
    void DoAccept(TExploreObject*& result, TEAcceptType) override { result = New(QStringLiteral("copy")); }
};

// A saved root that can be renamed but not saved in place: its rename is
// asked at once.  It loads nothing of its own.
class TMenuRoot : public ExplDx::TERoot {
public:
    explicit TMenuRoot(TExploreObject* parent) : TERoot(parent)
    {
        SetName(QStringLiteral("Store"));
        SetStaticAttrs({eaModify, eaRename, eaDelete});
    }
    // Left empty on purpose: without this override the inherited loading would run for a root that
    // has nothing behind it.
    void DoLoadChildren() override {}
};

// An action registered for the leaves with a fixed state; it counts its runs.
class TFixedAction : public TERegisteredAction {
public:
    // The action is bound to TMenuLeaf, so it applies to leaves and not to the branch. The 7 is
    // the help context that the menu item made from it must carry.
    TFixedAction(const QString& text, TEnabledState state)
        : TERegisteredAction(TMenuLeaf::StaticClass(), QString(), text, 7), state_(state)
    {}
    TEnabledState EnabledState(TExploreObject* object) override
    {
        // The inherited check comes first, since it decides whether the action fits the object at
        // all. Only then does the fixed state count: an enEnabled action still answers
        // enNotPresent for the branch.
        return TERegisteredAction::EnabledState(object) == enNotPresent ? enNotPresent : state_;
    }
    void DoExecute(TExploreObject* object) override { ran << object->Name(); }
    QStringList ran;

private:
    TEnabledState state_;
};

// Builds the root and its window around one registered branch and tears both down after each test.
// Dialogs are never shown: a test pushes the answers before it runs a command, then reads from the
// script which questions were asked. Errors that reach the application's handler are gathered in
// shown.
class DbExplMenusTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        DbFmMisc::finalization();
        // This flag and the dialog script are static and outlive a test, so both are reset before
        // the window is built.
        TMenuLeaf::failSave = false;
        kx::DialogScript::clear();
        // The handler captures this fixture, so TearDown has to remove it before the fixture is
        // gone.
        kx::applicationExceptionHandler() = [this](const std::exception& e) { shown << QString::fromUtf8(e.what()); };
        // Registered ahead of the root's creation, so that the root finds the class and branch()
        // can rely on its first child.
        RudCtrl::RegisterExplorer(TMenuBranch::StaticClass(), [](TExploreObject* p) { return new TMenuBranch(p); });
        root = new TRuDForm();
        form = new TDbExplorerForm({});
        root->SetForm(form);
        commands = TExplorerCommands::Of(form);
        // A fatal failure here keeps the test body from running with a null commands pointer;
        // TearDown still runs.
        ASSERT_NE(commands, nullptr);
        form->CurrentTree()->topLevelItem(0)->setExpanded(true);
    }
    void TearDown() override
    {
        // Only the root is released. The form was handed to it through SetForm and is not deleted
        // here.
        root->Release();
        // The registry outlives the fixture too. Emptying it lets the next SetUp register its
        // branch class again and find it in first place.
        for (TExploreObjectClass cls : RudCtrl::RegisteredExplorers()) RudCtrl::UnregisterExplorer(cls);
        kx::applicationExceptionHandler() = nullptr;
        kx::DialogScript::clear();
    }
    TExploreObject* branch() { return root->Children()->Items(0); }
    // Gives null when the branch has no child of that name, which is how the tests see that a leaf
    // is gone.
    TExploreObject* leaf(const char* name) { return branch()->Children()->FindByName(QString::fromLatin1(name)); }
    // Lists hidden items as well, since visibility is not looked at. An unknown menu name gives an
    // empty list, so the comparison fails instead of the test crashing.
    QStringList captions(const char* menu) const
    {
        QStringList texts;
        TMenuItem* m = form->MenuItem(QString::fromLatin1(menu));
        for (int i = 0; m && i < m->Count(); ++i) texts << m->Items(i)->Caption();
        return texts;
    }
    QStringList popupCaptions(const char* popup) const
    {
        QStringList texts;
        // The cast gives null for a missing component as well as for one of another type; both end
        // in an empty list.
        auto* menu = dynamic_cast<TPopupMenu*>(form->FindComponent(QString::fromLatin1(popup)));
        for (int i = 0; menu && i < menu->Items()->Count(); ++i) texts << menu->Items()->Items(i)->Caption();
        return texts;
    }
    // Unlike the caption helpers this does not check for null, so the name must be that of an
    // existing item.
    bool enabled(const char* name) const { return form->MenuItem(QString::fromLatin1(name))->Enabled(); }
    // Calls the handler that runs when the menu opens, without showing a menu. The enabled states
    // and the object actions are brought up to date there, so it must come before they are read.
    void openObjectMenu() { form->MenuItem(QStringLiteral("MObject"))->OnPopup(nullptr); }
    // The questions in the order they were asked since the script was last cleared. Tests that ask
    // more than once clear it in between to compare one question at a time.
    QStringList askedTexts() const
    {
        QStringList texts;
        for (const kx::DialogRecord& r : kx::DialogScript::asked()) texts << r.text;
        return texts;
    }

    // Being a member, it is constructed before SetUp and destroyed after TearDown, so it spans the
    // whole life of the window.
    classictest::ClassicUnits units;
    TRuDForm* root = nullptr;
    TDbExplorerForm* form = nullptr;
    TExplorerCommands* commands = nullptr;
    QStringList shown;
};

// Pins captions, separators and order as literal lists, because other tests address items by
// position: in the Object menu index 9 is the marker and index 10 the first place after it.
TEST_F(DbExplMenusTest, TheMenusHoldTheirItemsInOrder)
{
    const struct {
        const char* menu;
        QStringList items;
    } cases[] = {
        {"MObject",
         {"&Open", "&Close", "-", "&New...", "&Delete", "Rena&me", "&Apply", "Cance&l", "&Save As...", "-", "-",
          "E&xit"}},
        {"MDictionary",
         {"&Select...", "&Register...", "&Unregister...", "&New...", "&Delete...", "I&mport from Database...",
          "&Import from File...", "&Export to File..."}},
        {"MEdit",
         {"&Undo", "-", "Cu&t", "&Copy", "&Paste", "&Delete", "Se&lect All", "-", "&Text", "OldCut", "OldCopy",
          "OldPaste", "OtherCut"}},
        {"MView", {"&Toolbar",       "Status &Bar",
                   "Blob &Explorer", "&Object View",
                   "&System Data",   "&Complete Text",
                   "Cha&nge Text",   "-",
                   "Text &Font...",  "-",
                   "Lar&ge Icons",   "S&mall Icons",
                   "&List",          "&Detail",
                   "&Auto Arrange",  "-",
                   "&Previous",      "&Refresh",
                   "Refres&h All",   "Switch View"}},
        {"MOptions",
         {"&Query...", "&Transaction Isolation", "W&ord Wrap", "Show &Confirmations", "Show &Warnings", "&Sync Pages"}},
        {"MHelp", {"&Contents", "&About..."}},
    };
    for (const auto& c : cases) EXPECT_EQ(captions(c.menu), c.items) << c.menu;
    auto* menu = dynamic_cast<TMainMenu*>(form->FindComponent(QStringLiteral("MainMenu")));
    QStringList tops;
    for (int i = 0; i < menu->Items()->Count(); ++i) tops << menu->Items()->Items(i)->Caption();
    EXPECT_EQ(tops, (QStringList{"&Object", "&Dictionary", "&Edit", "&View", "O&ptions", "&Help"}));
    // Hidden, yet present in both lists above, since those are read without regard to visibility.
    EXPECT_FALSE(form->MenuItem(QStringLiteral("MDictionary"))->Visible());
    EXPECT_EQ(popupCaptions("BasePopupMenu"),
              (QStringList{"&View", "-", "&Open", "&Close", "&Refresh", "-", "&New...", "&Delete", "Rena&me", "&Apply",
                           "Cance&l", "&Save As...", "Save &Text to File...", "HotKey", "_Rename", "-"}));
    EXPECT_EQ(popupCaptions("DataPopupMenu"),
              (QStringList{"&Undo", "-", "Cu&t", "&Copy", "&Paste", "&Delete", "Se&lect All", "-", "&Begin Transaction",
                           "Co&mmit Transaction", "&Rollback Transaction", "-", "&Order...", "&Range...", "&Filter...",
                           "Grid Editor Mode", "Delete", "HotKey"}));
    EXPECT_EQ(popupCaptions("QueryPopupMenu"), (QStringList{"&Undo",
                                                            "-",
                                                            "Cu&t",
                                                            "&Copy",
                                                            "&Paste",
                                                            "&Delete",
                                                            "Se&lect All",
                                                            "-",
                                                            "Load from File...",
                                                            "Save to File...",
                                                            "-",
                                                            "E&xecute",
                                                            "Previous Query",
                                                            "Next Query",
                                                            "-",
                                                            "&Begin Transaction",
                                                            "Co&mmit Transaction",
                                                            "&Rollback Transaction",
                                                            "-",
                                                            "&Filter...",
                                                            "Grid Editor Mode",
                                                            "Delete",
                                                            "HotKey"}));
    // Shortcuts as the tables give them; hidden items wait for add-ons.
    EXPECT_EQ(form->MenuItem(QStringLiteral("MCancel"))->ShortCut(), ShortCut(Qt::Key_Backspace, Qt::AltModifier));
    EXPECT_EQ(form->MenuItem(QStringLiteral("MSwitchView"))->ShortCut(), ShortCut(Qt::Key_F12));
    EXPECT_FALSE(form->MenuItem(QStringLiteral("PMTOrder"))->Visible());
    // View options are checked as the window has them.
    EXPECT_TRUE(form->MenuItem(QStringLiteral("MDetail"))->Checked());
    EXPECT_TRUE(form->MenuItem(QStringLiteral("MShowConfirms"))->Checked());
    EXPECT_FALSE(form->MenuItem(QStringLiteral("MWordWrap"))->Checked());
}

// Selects each object in turn, opens the menus and compares every item with the row. The rows
// share one set of objects, so their order matters: alpha is checked as saved before a later row
// marks it modified.
TEST_F(DbExplMenusTest, ObjectItemsFollowTheActiveObjectsAttributes)
{
    const struct {
        const char* object;
        bool modified;
        bool open, close, create, remove, rename, apply, cancel, saveAs, refresh;
    } cases[] = {
        // The branch, saved: new and refresh; the root takes no copy of it.
        {"Branch", false, false, false, true, false, false, false, false, false, true},
        // A saved leaf: rename and delete; its owner takes a copy of it.
        {"alpha", false, false, false, false, true, true, false, false, true, false},
        // With edits: apply and cancel as well.
        {"alpha", true, false, false, false, true, true, true, true, true, false},
        // One that cannot be saved in place, with edits.
        {"fixed", true, false, false, false, true, true, false, true, true, false},
    };
    for (const auto& c : cases) {
        TExploreObject* object = QLatin1String(c.object) == QLatin1String("Branch") ? branch() : leaf(c.object);
        // The state is only ever set, never put back. A row for the unmodified object must
        // therefore stand before the modified one.
        if (c.modified) object->SetState(esModified);
        form->Select(object);
        ASSERT_EQ(form->ActiveObject(), object) << c.object;
        openObjectMenu();
        // Refresh belongs to the View menu, so opening the Object menu alone would not be enough
        // for the checks on it.
        form->MenuItem(QStringLiteral("MView"))->OnPopup(nullptr);
        EXPECT_EQ(enabled("MOpen"), c.open) << c.object;
        EXPECT_EQ(enabled("MClose"), c.close) << c.object;
        EXPECT_EQ(enabled("MNew"), c.create) << c.object;
        EXPECT_EQ(enabled("MDelete"), c.remove) << c.object;
        EXPECT_EQ(enabled("MRename"), c.rename) << c.object;
        EXPECT_EQ(enabled("MApply"), c.apply) << c.object;
        EXPECT_EQ(enabled("MCancel"), c.cancel) << c.object;
        EXPECT_EQ(enabled("MSaveAs"), c.saveAs) << c.object;
        EXPECT_EQ(enabled("MRefresh"), c.refresh) << c.object;
        EXPECT_EQ(enabled("PMRefresh"), c.refresh) << c.object;
    }
    // Nothing active: every object item is disabled.
    form->CurrentTree()->setCurrentItem(nullptr);
    openObjectMenu();
    for (const char* name : {"MOpen", "MClose", "MNew", "MDelete", "MRename", "MApply", "MCancel", "MSaveAs"})
        EXPECT_FALSE(enabled(name)) << name;
}

// Follows the part of the Object menu from index 9 on, where the items for the object actions are
// inserted between the marker and the last separator. The menu is rebuilt at each opening, so the
// test opens it again after every change to the actions or the selection.
TEST_F(DbExplMenusTest, ObjectActionsGoAfterTheMarkerAndRunOnTheActiveObject)
{
    // Constructing the action is enough to register it: nothing is passed to the form, and the
    // menu finds it at the next opening.
    auto* hidden = new TFixedAction(QStringLiteral("Hidden"), enNotPresent);
    form->Select(leaf("alpha"));
    openObjectMenu();
    // Only an action that is not present: nothing added, the marker stays hidden.
    EXPECT_EQ(captions("MObject").mid(9), (QStringList{"-", "-", "E&xit"}));
    EXPECT_FALSE(form->MenuItem(QStringLiteral("MActionsSep"))->Visible());

    auto* run = new TFixedAction(QStringLiteral("Run..."), enEnabled);
    auto* greyed = new TFixedAction(QStringLiteral("Greyed"), enDisabled);
    openObjectMenu();
    // The order is that of creation. A disabled action is still listed, only greyed, while the one
    // that is not present is left out.
    EXPECT_EQ(captions("MObject").mid(9), (QStringList{"-", "Run...", "Greyed", "-", "E&xit"}));
    EXPECT_TRUE(form->MenuItem(QStringLiteral("MActionsSep"))->Visible());
    TMenuItem* object = form->MenuItem(QStringLiteral("MObject"));
    EXPECT_TRUE(object->Items(10)->Enabled());
    EXPECT_FALSE(object->Items(11)->Enabled());
    EXPECT_EQ(object->Items(10)->HelpContext(), 7);
    // Opening again rebuilds, without doubling; the popup has them at its end.
    openObjectMenu();
    // Twelve fixed items and two actions make 14. If the earlier ones were not removed first, this
    // opening would give 16.
    EXPECT_EQ(captions("MObject").size(), 14);
    // The popup has 16 fixed items, so index 15 is its closing separator and the actions follow
    // it.
    EXPECT_EQ(popupCaptions("BasePopupMenu").mid(15), (QStringList{"-", "Run...", "Greyed"}));
    // Index 10 is "Run...". The click must run it once, on the selected leaf, and leave no update
    // open on the form.
    object->Items(10)->Click();
    EXPECT_EQ(run->ran, QStringList{QStringLiteral("alpha")});
    EXPECT_EQ(form->UpdateCount(), 0);
    // The branch has none of them.
    form->Select(branch());
    openObjectMenu();
    // The actions are bound to the leaf class, so for the branch they are all not present and the
    // menu falls back to its fixed items.
    EXPECT_EQ(captions("MObject").mid(9), (QStringList{"-", "-", "E&xit"}));
    // The test owns the actions and deletes them itself, after the last menu opening that uses
    // them.
    delete hidden;
    delete run;
    delete greyed;
}

// Walks one leaf through deletion, cancelling and saving, and a new leaf through creation and
// cancelling. The wording of the question depends on the object's state: the same Cancel command
// asks about edits for a deleted leaf and about deletion for a new one.
TEST_F(DbExplMenusTest, ApplyAndCancelAskWhatTheyWillDo)
{
    TExploreObject* alpha = leaf("alpha");
    // Deleting a leaf is not asked: the change is confirmed when applied.
    form->Select(alpha);
    commands->DeleteObject();
    EXPECT_TRUE(kx::DialogScript::asked().isEmpty());
    // DeleteObject only marks the leaf. It stays in the branch until the change is applied, which
    // is why it can still be brought back below.
    EXPECT_EQ(alpha->State(), esDeleted);
    // Refusing leaves it as it was.
    kx::DialogScript::push(mrCancel);
    // Selected again so that the command surely acts on alpha, whatever the deletion did to the
    // selection.
    form->Select(alpha);
    commands->ApplyObject();
    EXPECT_EQ(askedTexts(), QStringList{QStringLiteral("Delete alpha?")});
    EXPECT_EQ(alpha->State(), esDeleted);
    // Cancel of a deleted leaf asks to cancel the edits.
    kx::DialogScript::clear();
    kx::DialogScript::push(mrOk);
    commands->CancelObject();
    EXPECT_EQ(askedTexts(), QStringList{QStringLiteral("Cancel all edits to alpha?")});
    EXPECT_EQ(alpha->State(), esOld);
    // A new, unsaved leaf: cancelling it asks "Delete %s?".
    kx::DialogScript::clear();
    // New is asked of the branch, as the leaves have no eaNew. The created leaf then becomes the
    // active object, and CancelObject below acts on it.
    form->Select(branch());
    commands->NewObject();
    TExploreObject* created = form->ActiveObject();
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->Name(), QStringLiteral("leaf"));
    EXPECT_EQ(created->State(), esNew);
    kx::DialogScript::push(mrOk);
    commands->CancelObject();
    EXPECT_EQ(askedTexts(), QStringList{QStringLiteral("Delete leaf?")});
    // Looked up by name and not through created, because the leaf has left the branch and the old
    // pointer should no longer be relied on.
    EXPECT_EQ(leaf("leaf"), nullptr);
    // A modified leaf: "Save all edits to %s?".
    kx::DialogScript::clear();
    alpha->SetState(esModified);
    form->Select(alpha);
    kx::DialogScript::push(mrOk);
    commands->ApplyObject();
    EXPECT_EQ(askedTexts(), QStringList{QStringLiteral("Save all edits to alpha?")});
    EXPECT_EQ(alpha->State(), esOld);
}

// Runs the same commands with the option off and then on again. Off, the commands go ahead as if
// the answer had been yes; only the confirmations change, and the warnings option keeps its own
// check mark.
TEST_F(DbExplMenusTest, WithConfirmationsOffNothingIsAskedButWarningsStayTheirOwn)
{
    // The click toggles the option, which starts out on; the second click further down turns it on
    // again.
    form->MenuItem(QStringLiteral("MShowConfirms"))->Click();
    EXPECT_FALSE(form->ShowConfirms());
    form->MenuItem(QStringLiteral("MOptions"))->OnPopup(nullptr);
    EXPECT_FALSE(form->MenuItem(QStringLiteral("MShowConfirms"))->Checked());
    EXPECT_TRUE(form->MenuItem(QStringLiteral("MShowWarnings"))->Checked());
    TExploreObject* alpha = leaf("alpha");
    form->Select(alpha);
    commands->DeleteObject();
    commands->ApplyObject();
    // Without questions, deleting and applying in a row really removes the leaf.
    EXPECT_EQ(leaf("alpha"), nullptr);
    EXPECT_TRUE(kx::DialogScript::asked().isEmpty());
    // Each confirmation text, answered at once.
    EXPECT_TRUE(commands->ConfirmAction(leaf("fixed"), eaCustom));
    // On again: the same question is asked, with its own text for an unknown attribute.
    form->MenuItem(QStringLiteral("MShowConfirms"))->Click();
    kx::DialogScript::push(mrCancel);
    EXPECT_FALSE(commands->ConfirmAction(leaf("fixed"), eaCustom));
    // A single entry, although ConfirmAction was called twice: the first call, with confirmations
    // off, recorded nothing.
    EXPECT_EQ(askedTexts(), QStringList{QStringLiteral("Internal error")});
    // The inserted name holds a %s of its own, which must not be filled in turn. Scanning the
    // result again would put "c" inside the name and leave the real second place open.
    EXPECT_EQ(DbExplMenus::FormatText(DbExplMenus::SConfirmRename, {"a%sb", "c"}), QStringLiteral("Rename a%sb to c?"));
}

// Lets the save throw after the question has been answered with OK, once through the menu item and
// once by a direct call. The two differ in where the error ends up, but both must bring the update
// count back to 0, or the window would stay in an update.
TEST_F(DbExplMenusTest, AFailingCommandClosesTheUpdateAndChangesNothing)
{
    TExploreObject* alpha = leaf("alpha");
    alpha->SetState(esModified);
    form->Select(alpha);
    TMenuLeaf::failSave = true;
    // Through the menu item the error goes to the application's handler.
    kx::DialogScript::push(mrOk);
    form->MenuItem(QStringLiteral("MApply"))->Click();
    EXPECT_EQ(shown, QStringList{QStringLiteral("disk full")});
    EXPECT_EQ(form->UpdateCount(), 0);
    EXPECT_EQ(alpha->State(), esModified);
    // Called directly it propagates; the update is closed all the same.
    kx::DialogScript::push(mrOk);
    EXPECT_THROW(commands->ApplyObject(), Exception);
    EXPECT_EQ(form->UpdateCount(), 0);
}

// Save As under the object's own name has two outcomes: a leaf without eaSave gets a copy beside
// it, and one with eaSave is saved where it is. The child count tells them apart: 2 after loading,
// 3 after the copy, and still 3 after the save in place.
TEST_F(DbExplMenusTest, SaveAsWithItsOwnNameCopiesAnObjectThatCannotBeSavedInPlace)
{
    TExploreObject* fixed = leaf("fixed");
    fixed->SetState(esModified);
    form->Select(fixed);
    // Cancelled: nothing happens.
    kx::DialogScript::push(mrCancel);
    commands->SaveObjectAs();
    EXPECT_EQ(branch()->Children()->Count(), 2);
    // OK with the name as the dialog offers it: a copy of that name.
    kx::DialogScript::push(mrOk);
    commands->SaveObjectAs();
    const QList<kx::DialogRecord> asked = kx::DialogScript::asked();
    // The script is not cleared between the two calls, so entry 0 is the cancelled dialog and
    // entry 1 the accepted one.
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[1].caption, QStringLiteral("Save fixed as"));
    EXPECT_EQ(asked[1].helpContext, 2040);
    EXPECT_EQ(branch()->Children()->Count(), 3);
    TExploreObject* copy = form->ActiveObject();
    // The copy has become the active object. It has the same name as its source, so only the
    // pointer tells the two apart.
    ASSERT_NE(copy, fixed);
    // The branch makes its copies under the name "copy", so this name was given afterwards by the
    // command.
    EXPECT_EQ(copy->Name(), QStringLiteral("fixed"));
    // A saveable leaf under its own name with edits is saved in place.
    TExploreObject* alpha = leaf("alpha");
    alpha->SetState(esModified);
    form->Select(alpha);
    kx::DialogScript::push(mrOk);
    commands->SaveObjectAs();
    EXPECT_EQ(alpha->State(), esOld);
    EXPECT_EQ(branch()->Children()->Count(), 3);
}

// Sets the text of a tree item as an edit in its label would, and follows it to the object. For
// the root the question comes before the rename, so a refusal has to put the label back; a leaf
// takes the name at once.
TEST_F(DbExplMenusTest, RenamingARootInItsLabelIsAskedFirstAndANoKeepsTheOldName)
{
    auto* store = new TMenuRoot(branch());
    store->CheckUnlock(lsCreating); // made outside a load: its owner holds it now
    QTreeWidgetItem* node = form->EOToNode(store);
    ASSERT_NE(node, nullptr);
    // Refused: the object and its label keep the old name.
    kx::DialogScript::push(mrCancel);
    node->setText(0, QStringLiteral("Depot"));
    // Putting the old label back changes the item once more. The single entry shows that this does
    // not count as another rename.
    EXPECT_EQ(askedTexts(), QStringList{QStringLiteral("Rename Store to Depot?")});
    EXPECT_EQ(store->Name(), QStringLiteral("Store"));
    EXPECT_EQ(node->text(0), QStringLiteral("Store"));
    EXPECT_EQ(form->UpdateCount(), 0);
    // Accepted: renamed.
    kx::DialogScript::clear();
    kx::DialogScript::push(mrOk);
    node->setText(0, QStringLiteral("Depot"));
    EXPECT_EQ(askedTexts(), QStringList{QStringLiteral("Rename Store to Depot?")});
    EXPECT_EQ(store->Name(), QStringLiteral("Depot"));
    EXPECT_EQ(node->text(0), QStringLiteral("Depot"));
    // A leaf is renamed without a question: its change is confirmed when applied.
    kx::DialogScript::clear();
    TExploreObject* alpha = leaf("alpha");
    form->EOToNode(alpha)->setText(0, QStringLiteral("omega"));
    EXPECT_TRUE(kx::DialogScript::asked().isEmpty());
    EXPECT_EQ(alpha->Name(), QStringLiteral("omega"));
    // With confirmations off the root is renamed without a question.
    form->SetShowConfirms(false);
    node->setText(0, QStringLiteral("Shed"));
    EXPECT_TRUE(kx::DialogScript::asked().isEmpty());
    EXPECT_EQ(store->Name(), QStringLiteral("Shed"));
    // None of the renames, refused or accepted, sent an error to the application's handler.
    EXPECT_TRUE(shown.isEmpty());
}

} // namespace dbexplmenustest
