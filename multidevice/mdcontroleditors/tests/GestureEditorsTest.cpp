// The gesture rows of a touch manager: the filter's "Gestures" row, the
// "Custom" and "Standard" rows, checking gestures, their actions and the
// drop-down, their drawing, and the gesture id and touch manager editors.
#include "mdcontroleditors/ZuvGestureEditors.h"

#include "mdcontroleditors/ZuvCommonEditors.h"

#include "hostcontrols/InspListBox.h"
#include "hostdesign/ComponentRoot.h"
#include "hostdesign/DesignRegistry.h"
#include "hostdesign/ObjectInspector.h"
#include "zuv/Catalog.h"
#include "zuv/Registration.h"

#include <QApplication>
#include <QHelpEvent>
#include <QImage>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <gtest/gtest.h>

namespace gesture_rows_test {
using namespace Zuv;

// This host shows nothing: it keeps the last control handed to it and counts the closes. It
// implements IPropertyHost and gives no width, so the width test can use it as the host that
// leaves the list at its own size.
struct TTestDropDownHost : TInterfacedObject, IPropertyHost {
    KX_INTERFACES(IPropertyHost)
    QWidget* shown = nullptr;
    // The drop-down test expects one close for each choice, 1 after the first Choose and 2 after
    // the second.
    int closes = 0;
    void DropDownControl(QWidget* control) override { shown = control; }
    void CloseDropDown() override { ++closes; }
};

// A host that tells the width of its drop-downs.
struct TTestSizedHost : TInterfacedObject, IPropertyHost20 {
    KX_INTERFACES(IPropertyHost20)
    QWidget* shown = nullptr;
    void DropDownControl(QWidget* control) override { shown = control; }
    void CloseDropDown() override {}
    // The value differs from 200, the width the list has under a plain host, so finding 333 proves
    // that the width came from here.
    int GetDropDownWidth() override { return 333; }
};

// Another open form, as the host designs it.
class TOtherFormRoot : public TComponentRoot {
public:
    TOtherFormRoot()
        : TComponentRoot({}, {}, QStringLiteral("/src/Form2.zuv"), false, {}, {}, QStringLiteral("Form2"), {}, {}, {},
                         {})
    {}
    // The form is created without an owner because the unique_ptr hands it to the caller.
    // FindZuvClass is used unchecked, so the classes must already be registered when the root is
    // opened.
    std::unique_ptr<TComponent> NewRoot() override
    {
        return std::unique_ptr<TComponent>(FindZuvClass(QStringLiteral("TForm"))->Create(nullptr));
    }
};

// A touch manager of a class of another name.
struct TOtherTouchManager : TTouchManager {
    using TTouchManager::TTouchManager;
};
// A holder of a gesture id.
struct TGestureHolder : TPersistent {
    // The type matches the property functions set up in the last test, which read the field into a
    // QVariant and write it back with toLongLong.
    qint64 Gesture = 0;
};

// Each test gets a fresh form with one selected rectangle, a designer built directly on that form
// and the gesture filter registered. The class and gesture registrations are global, so whatever a
// test adds to them must be undone before the next one runs.
class GestureRows : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Registration comes first, since the form and every component after it are created
        // through FindZuvClass.
        RegisterZuvClasses();
        form_.reset(FindZuvClass(QStringLiteral("TForm"))->Create(nullptr));
        form_->SetName(QStringLiteral("Form1"));
        rectangle_ = dynamic_cast<TRectangle*>(make("TRectangle", "Rectangle1"));
        designer_ = IPtr<TRootDesigner>(new TRootDesigner(form_.get()));
        // The gesture rows work on the control selected in the designer, not just on the touch
        // manager they are given. With nothing selected the filter throws "No control selected".
        designer_->SelectComponent(rectangle_);
        // The filter is registered for TZuvObject and applies for as long as the handle is held.
        // Without it the "Touch" row would expand without its "Gestures" row.
        filter_ =
            kx::addSelectionEditor(FindZuvClass(QStringLiteral("TZuvObject")), &TTouchManagerPropertyFilter::Class);
    }
    void TearDown() override
    {
        // Teardown runs against the order of setup: the filter goes first, then the designer
        // before the form it was built on, and the form before the classes it was created from are
        // unregistered.
        filter_ = {};
        designer_ = nullptr;
        form_.reset();
        // These three containers are static and outlive the fixture. Left filled, the "Zap"
        // gesture of the custom gesture test would give later tests a "Custom" row where they
        // expect "Standard" alone.
        TCustomGestureManager::RegisteredGestures().Clear();
        TGestureSelectionEditor::GestureUnits().clear();
        TGestureSelectionEditor::UnitList().clear();
        UnregisterZuvClasses();
    }
    TComponent* make(const char* cls, const char* name)
    {
        // The form becomes the owner, so callers keep plain pointers and never delete what they
        // get. The name is set as given, so the caller must pick one that is still free in the
        // form.
        TComponent* c = FindZuvClass(QString::fromLatin1(cls))->Create(form_.get());
        c->SetName(QString::fromLatin1(name));
        // Components such as actions, timers and gesture managers are not visual, so the cast
        // yields null and they get an owner but no parent.
        if (auto* o = dynamic_cast<TZuvObject*>(c)) o->SetParent(dynamic_cast<TZuvObject*>(form_.get()));
        return c;
    }
    // This makes a second counted pointer to the designer that designer_ holds, typed as the
    // interface the editors take.
    IPtr<IDesigner> designer() { return IPtr<IDesigner>(designer_.get()); }
    // The rows of the rectangle's "Touch" row, as the inspector expands it.
    std::vector<IPtr<IProperty>> touchRows()
    {
        IPtr<IDesignerSelections> selection(new TDesignerSelections);
        selection->Add(rectangle_);
        IPtr<IProperty> touch;
        // The callback receives every row of the rectangle and keeps the one named "Touch". If
        // there is none, the result is an empty vector, which the callers' assertions catch.
        GetComponentProperties(selection, designer(), [&](const IPtr<IProperty>& p) {
            if (p->GetName() == QStringLiteral("Touch")) touch = p;
        });
        std::vector<IPtr<IProperty>> rows;
        if (touch) touch->GetProperties([&](const IPtr<IProperty>& p) { rows.push_back(p); });
        return rows;
    }
    static std::vector<IPtr<IProperty>> subRows(const IPtr<IProperty>& row)
    {
        // The row is asked anew on each call. The vector holds counted pointers, so the rows stay
        // alive as long as it does.
        std::vector<IPtr<IProperty>> rows;
        row->GetProperties([&](const IPtr<IProperty>& p) { rows.push_back(p); });
        return rows;
    }
    static IPtr<IProperty> named(const std::vector<IPtr<IProperty>>& rows, const QString& name)
    {
        for (const IPtr<IProperty>& p : rows)
            if (p->GetName() == name) return p;
        // A missing name gives a null pointer, so tests check the result before they use it.
        return {};
    }
    // The "Standard" row of the rectangle's gestures (with a manager).
    IPtr<IProperty> standardRow()
    {
        IPtr<IProperty> gestures = named(touchRows(), QStringLiteral("Gestures"));
        // Without a gesture manager the "Gestures" row has no sub rows, and the result is then
        // null just as when the row itself is missing.
        return gestures ? named(subRows(gestures), QStringLiteral("Standard")) : IPtr<IProperty>();
    }
    // The returned pointer does not own the row; keep does. Calling again with the same keep
    // releases the earlier row, so a test that works with two rows at once needs two keeps. The
    // result is null when the name is not found or the row is of another type.
    TGestureProperty* gestureRow(const IPtr<IProperty>& list, const QString& name, IPtr<IProperty>& keep)
    {
        keep = named(subRows(list), name);
        return dynamic_cast<TGestureProperty*>(keep.get());
    }

    std::unique_ptr<TComponent> form_;
    // The form owns the rectangle, so this pointer is valid until form_ is reset in TearDown.
    TRectangle* rectangle_ = nullptr;
    IPtr<TRootDesigner> designer_;
    kx::RegistrationHandle filter_;
};

TEST_F(GestureRows, TheFilterPutsGesturesSecondAndAsksForAManagerUntilThereIsOne)
{
    std::vector<IPtr<IProperty>> rows = touchRows();
    ASSERT_GE(rows.size(), 2u);
    EXPECT_EQ(rows[0]->GetName(), QStringLiteral("GestureManager"));
    EXPECT_EQ(rows[1]->GetName(), QStringLiteral("Gestures"));
    EXPECT_EQ(rows[1]->GetValue(), QStringLiteral("(Assign GestureManager)"));
    // With no manager the row is a read-only prompt: paSubProperties is absent, and the row indeed
    // yields no sub rows.
    EXPECT_EQ(rows[1]->GetAttributes(), (TPropertyAttributes{paReadOnly, paVolatileSubProperties, paNotNestable}));
    EXPECT_TRUE(subRows(rows[1]).empty());

    auto* manager = dynamic_cast<TGestureManager*>(make("TGestureManager", "GestureManager1"));
    rectangle_->Touch.GestureManager = manager;
    // The rows are fetched again after the manager is assigned, because the test compares what the
    // filter builds before and after.
    rows = touchRows();
    EXPECT_EQ(rows[1]->GetValue(), QString());
    EXPECT_TRUE(rows[1]->GetAttributes().contains(paSubProperties));
    const std::vector<IPtr<IProperty>> lists = subRows(rows[1]);
    ASSERT_EQ(lists.size(), 1u) << "no custom gestures: Standard alone";
    EXPECT_EQ(lists[0]->GetName(), QStringLiteral("Standard"));
    const std::vector<IPtr<IProperty>> standard = subRows(lists[0]);
    ASSERT_EQ(standard.size(), size_t(kStandardGestureCount));
    for (int i = 0; i < kStandardGestureCount; ++i) {
        auto* row = dynamic_cast<TGestureProperty*>(standard[size_t(i)].get());
        ASSERT_TRUE(row);
        // Standard gesture ids start at 1 and have no gaps, so the row at index 0 has id 1 and the
        // last row has id kStandardGestureCount.
        EXPECT_EQ(row->Gesture()->GestureID, i + 1);
        EXPECT_EQ(row->GetName(), FindStandardGesture(i + 1)->DisplayName());
        EXPECT_FALSE(row->Checked());
        EXPECT_EQ(row->GetAttributes(), TPropertyAttributes{paCustomDropDown});
        EXPECT_EQ(row->GetKind(), tkEnumeration);
    }
}

TEST_F(GestureRows, OnlyAClassNamedExactlyTTouchManagerGetsTheRowAndOnlyWithASelection)
{
    TPersistentClassInfo other;
    other.ClassName = "TOtherTouchManager";
    // The class is a true descendant of the touch manager's class, so the missing row can come
    // from the name alone and not from the ancestry.
    other.Parent = ClassOf(rectangle_->Touch);
    RegisterClass<TOtherTouchManager>(&other);
    TOtherTouchManager touch(rectangle_);
    IPtr<IDesignerSelections> selection(new TDesignerSelections);
    selection->Add(&touch);
    TPropertyList rows;
    IPtr<TTouchManagerPropertyFilter> filter(new TTouchManagerPropertyFilter(designer()));
    filter->FilterProperties(selection, rows);
    EXPECT_TRUE(rows.empty());
    // The class info is a local variable, so it must leave the registry before the test ends and
    // the registered pointer dangles.
    UnRegisterClass(&other);

    // The same filter now gets a real TTouchManager, whose class name does pass. The call
    // therefore gets as far as looking for the selected control and fails there.
    designer_->ClearSelection();
    IPtr<IDesignerSelections> plain(new TDesignerSelections);
    plain->Add(&rectangle_->Touch);
    // The exception is caught by hand because its message is checked as well as its type.
    try {
        filter->FilterProperties(plain, rows);
        FAIL() << "no control selected";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("No control selected"));
    }
}

TEST_F(GestureRows, CheckingAddsUncheckingAsksTheManagerAndTheListShowsTheChosenNames)
{
    rectangle_->Touch.GestureManager = dynamic_cast<TGestureManager*>(make("TGestureManager", "GestureManager1"));
    IPtr<IProperty> standard = standardRow();
    ASSERT_TRUE(standard);
    EXPECT_EQ(standard->GetValue(), QStringLiteral("[]"));
    // Both rows are used side by side, so each has its own owning pointer.
    IPtr<IProperty> leftKeep, circleKeep;
    TGestureProperty* left = gestureRow(standard, QStringLiteral("Left"), leftKeep);
    TGestureProperty* circle = gestureRow(standard, QStringLiteral("Circle"), circleKeep);
    ASSERT_TRUE(left && circle);
    left->SetChecked(true);
    circle->SetChecked(true);
    EXPECT_TRUE(left->Checked());
    EXPECT_EQ(standard->GetValue(), QStringLiteral("[Left,Circle]"));
    left->SetChecked(false);
    // Unchecking removes the gesture from the control's touch manager; it is not kept there with a
    // cleared flag.
    EXPECT_EQ(rectangle_->Touch.FindGesture(zgLeft), nullptr);
    EXPECT_EQ(standard->GetValue(), QStringLiteral("[Circle]"));

    // A release on the check box (right of the name cell) toggles the row
    // and marks the form modified; elsewhere it does nothing.
    const QRect nameCell(0, 40, 100, 18);
    // The name cell covers x 0 to 99. A release at 50 falls on the name and is refused, while one
    // at 105 lies 5 pixels into the value cell, on the check box.
    EXPECT_FALSE(left->MouseUp(nameCell, QPoint(50, 45)));
    // The SetChecked calls above have changed the gestures and the form still counts as
    // unmodified. It is the accepted mouse release that marks it.
    EXPECT_FALSE(designer_->IsModified());
    EXPECT_TRUE(left->MouseUp(nameCell, QPoint(105, 45)));
    EXPECT_TRUE(left->Checked());
    EXPECT_TRUE(designer_->IsModified());
    EXPECT_EQ(left->HintText(), QStringLiteral("Name: Left  ID: zgLeft"));
}

TEST_F(GestureRows, CustomGesturesComeHighestIdFirstAndARegisteredOneRequiresItsUnit)
{
    auto* manager = dynamic_cast<TGestureManager*>(make("TGestureManager", "GestureManager1"));
    rectangle_->Touch.GestureManager = manager;
    // A recorded gesture belongs to this one manager, while the registered one below goes into a
    // list shared by all managers. The "Custom" row has to merge both sources.
    TCustomGestureCollectionItem* swirl = manager->RecordedGestures().Add();
    swirl->GestureID = 300;
    swirl->GestureType = TGestureType::Recorded;
    swirl->GestureName = QStringLiteral("Swirl");
    swirl->Points = {{0, 0}, {10, 10}};
    TCustomGestureCollectionItem* zap = TCustomGestureManager::RegisteredGestures().Add();
    zap->GestureID = 500;
    zap->GestureType = TGestureType::Registered;
    zap->GestureName = QStringLiteral("Zap");
    zap->UnitName = QStringLiteral("ZapGestures");
    // Registering the gesture does not by itself tell which unit it needs. This call makes it
    // known to the selection editor, which later reports "ZapGestures".
    TGestureSelectionEditor::AddGesture(zap);

    IPtr<IProperty> gestures = named(touchRows(), QStringLiteral("Gestures"));
    ASSERT_TRUE(gestures);
    const std::vector<IPtr<IProperty>> lists = subRows(gestures);
    ASSERT_EQ(lists.size(), 2u);
    EXPECT_EQ(lists[0]->GetName(), QStringLiteral("Custom"));
    const std::vector<IPtr<IProperty>> custom = subRows(lists[0]);
    ASSERT_EQ(custom.size(), 2u);
    // The ids are 500 for "Zap" and 300 for "Swirl", so "Zap" leads although it was added last.
    EXPECT_EQ(custom[0]->GetName(), QStringLiteral("Zap"));
    EXPECT_EQ(custom[1]->GetName(), QStringLiteral("Swirl"));
    EXPECT_EQ(dynamic_cast<TGestureProperty*>(custom[1].get())->PreviewPoints(), swirl->Points);

    // The recorded gesture is checked first, while the unit list is still empty, so the next line
    // can show that it adds nothing there.
    dynamic_cast<TGestureProperty*>(custom[1].get())->SetChecked(true);
    EXPECT_TRUE(TGestureSelectionEditor::UnitList().isEmpty()) << "a recorded gesture needs no unit";
    dynamic_cast<TGestureProperty*>(custom[0].get())->SetChecked(true);
    // The rows run "Zap", "Swirl", but the value lists the names in the order they were checked
    // here.
    EXPECT_EQ(lists[0]->GetValue(), QStringLiteral("[Swirl,Zap]"));
    EXPECT_EQ(lists[1]->GetValue(), QStringLiteral("[]"));
    // The editor is created after the gesture was checked and still reports the unit, because the
    // list of units is static and not kept in an editor object.
    IPtr<TGestureSelectionEditor> units(new TGestureSelectionEditor(designer()));
    QStringList required;
    units->RequiresUnits([&](const QString& u) { required << u; });
    EXPECT_EQ(required, QStringList{QStringLiteral("ZapGestures")});
}

TEST_F(GestureRows, AnActionChecksTheGestureFirstAndAnotherFormsActionShowsItsOwner)
{
    rectangle_->Touch.GestureManager = dynamic_cast<TGestureManager*>(make("TGestureManager", "GestureManager1"));
    TComponent* action = make("TAction", "Action1");
    IPtr<IProperty> standard = standardRow();
    IPtr<IProperty> keep;
    TGestureProperty* up = gestureRow(standard, QStringLiteral("Up"), keep);
    ASSERT_TRUE(up);
    // The row is unchecked at this point, so there is no gesture yet to hold the action. Setting
    // the value must add the gesture first and then assign the action to it.
    up->SetValue(QStringLiteral("Action1"));
    EXPECT_TRUE(up->Checked());
    ASSERT_TRUE(rectangle_->Touch.FindGesture(zgUp));
    EXPECT_EQ(rectangle_->Touch.FindGesture(zgUp)->Action.data(), action);
    EXPECT_EQ(up->GetValue(), QStringLiteral("Action1"));
    EXPECT_TRUE(designer_->IsModified());
    // "Rectangle1" does exist in the form but is not an action. The name is refused and the
    // earlier action stays in place.
    EXPECT_THROW(up->SetValue(QStringLiteral("Rectangle1")), EPropertyError);
    EXPECT_EQ(up->GetValue(), QStringLiteral("Action1"));

    // A new row shows the action the control has for its gesture; one of
    // another form is named with its form.
    std::unique_ptr<TComponent> other(FindZuvClass(QStringLiteral("TForm"))->Create(nullptr));
    other->SetName(QStringLiteral("Form2"));
    TComponent* foreign = FindZuvClass(QStringLiteral("TAction"))->Create(other.get());
    foreign->SetName(QStringLiteral("Action2"));
    // The action is assigned to the gesture directly, past the row, so the row fetched next must
    // read it from the control.
    rectangle_->Touch.FindGesture(zgUp)->Action = foreign;
    // Reusing keep releases the row behind up, which is not used from here on.
    TGestureProperty* again = gestureRow(standard, QStringLiteral("Up"), keep);
    EXPECT_EQ(again->GetValue(), QStringLiteral("Form2.Action2"));
    // Empty text takes the action away but leaves the gesture checked.
    again->SetValue(QString());
    EXPECT_EQ(rectangle_->Touch.FindGesture(zgUp)->Action.data(), nullptr);
    EXPECT_TRUE(again->Checked());
}

TEST_F(GestureRows, TheDropDownListsActionsAndMakesNewOnesOnlyInTheDesignedForm)
{
    rectangle_->Touch.GestureManager = dynamic_cast<TGestureManager*>(make("TGestureManager", "GestureManager1"));
    auto* list = dynamic_cast<TActionList*>(make("TActionList", "ActionList1"));
    TComponent* action = make("TAction", "Action1");
    IPtr<IProperty> standard = standardRow();
    IPtr<IProperty> keep;
    TGestureProperty* down = gestureRow(standard, QStringLiteral("Down"), keep);
    ASSERT_TRUE(down);
    IPtr<TTestDropDownHost> host(new TTestDropDownHost);
    down->Edit(IPtr<IPropertyHost>(host.get()), false);
    TActionListView* view = down->ActionListView();
    ASSERT_TRUE(view);
    EXPECT_EQ(host->shown, view);
    // The list holds one "New Action" entry for the action list, followed by the existing action.
    ASSERT_EQ(view->count(), 2);
    EXPECT_EQ(view->item(0)->text(), QStringLiteral("New Action (ActionList1)"));
    EXPECT_EQ(view->item(1)->text(), QStringLiteral("Action1"));
    view->Choose(1);
    EXPECT_EQ(host->closes, 1);
    EXPECT_EQ(rectangle_->Touch.FindGesture(zgDown)->Action.data(), action);

    // The test host hides nothing and frees nothing, so the same view can be used for a second
    // choice.
    view->Choose(0);
    EXPECT_EQ(host->closes, 2);
    auto* made = dynamic_cast<TCustomAction*>(rectangle_->Touch.FindGesture(zgDown)->Action.data());
    ASSERT_TRUE(made);
    // "Action1" is taken in the form, so the new action gets the next free number.
    EXPECT_EQ(made->Name(), QStringLiteral("Action2"));
    EXPECT_EQ(made->Owner(), form_.get());
    EXPECT_EQ(made->ActionList.data(), list);
    EXPECT_EQ(made->Category, QString());

    // An action list of another form: no designer names the action there,
    // so it is freed and the error reaches the caller.
    std::unique_ptr<TComponent> other(FindZuvClass(QStringLiteral("TForm"))->Create(nullptr));
    other->SetName(QStringLiteral("Form2"));
    auto* foreignList = dynamic_cast<TActionList*>(FindZuvClass(QStringLiteral("TActionList"))->Create(other.get()));
    try {
        // CreateAction is called directly, because a form that is not open has no entry in the
        // drop-down to choose.
        down->CreateAction(SActionCategoryNone, foreignList, FindZuvClass(QStringLiteral("TAction")));
        FAIL() << "the other form has no designer";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Unable to locate form/component, 'Form2'"));
    }
    // The one remaining component is the action list itself, so the action created before the
    // failure is gone from the form.
    EXPECT_EQ(other->ComponentList().size(), 1);
    // The failed creation leaves the gesture with the action it had before.
    EXPECT_EQ(rectangle_->Touch.FindGesture(zgDown)->Action.data(), made);
}

// With another form open, the drop-down lists its action lists and actions
// under the form's name; its action is chosen and shown as
// "Form2.Action1", and "New Action" in its list makes the action there,
// named by that form's designer.
TEST_F(GestureRows, TheDropDownListsTheActionsOfOtherOpenFormsAndMakesNewOnesThere)
{
    rectangle_->Touch.GestureManager = dynamic_cast<TGestureManager*>(make("TGestureManager", "GestureManager1"));
    make("TActionList", "ActionList1");
    IPtr<TOtherFormRoot> other(new TOtherFormRoot);
    // Opening creates the root form through NewRoot, so it must come before GetRootComponent.
    other->Open();
    TComponent* form2 = other->GetRootComponent();
    ASSERT_TRUE(form2);
    EXPECT_EQ(form2->Name(), QStringLiteral("Form2"));
    EXPECT_EQ(FindRootDesigner(form2).get(), static_cast<IDesigner*>(other.get()));
    // The fixture builds its designer directly on form_ and opens no component root for it, so the
    // lookup finds nothing for that form.
    EXPECT_EQ(FindRootDesigner(form_.get()).get(), nullptr) << "a form no root designs";
    // Components made through the root are named by it, here "ActionList1" and "Action1". Both
    // names are counted within Form2, so the "ActionList1" of the first form does not get in the
    // way.
    auto* list2 = dynamic_cast<TActionList*>(other->CreateComponent(FindZuvClass(QStringLiteral("TActionList"))));
    TComponent* action2 = other->CreateComponent(FindZuvClass(QStringLiteral("TAction")));
    ASSERT_TRUE(list2 && action2);

    IPtr<IProperty> keep;
    TGestureProperty* right = gestureRow(standardRow(), QStringLiteral("Right"), keep);
    ASSERT_TRUE(right);
    IPtr<TTestDropDownHost> host(new TTestDropDownHost);
    right->Edit(IPtr<IPropertyHost>(host.get()), false);
    TActionListView* view = right->ActionListView();
    ASSERT_TRUE(view);
    QStringList shown;
    for (int i = 0; i < view->count(); ++i) shown << view->item(i)->text();
    // The "New Action" entries come first, with the designed form's list ahead of the other
    // form's, and the existing actions follow. The designed form has no action here, so the third
    // entry is from Form2.
    EXPECT_EQ(shown, (QStringList{"New Action (ActionList1)", "New Action (Form2.ActionList1)", "Form2.Action1"}));

    view->Choose(2);
    EXPECT_EQ(rectangle_->Touch.FindGesture(zgRight)->Action.data(), action2);
    EXPECT_EQ(right->GetValue(), QStringLiteral("Form2.Action1"));
    // The action is cleared first, so that the typed name below has to be resolved and cannot pass
    // because of the earlier choice.
    right->SetValue(QString());
    EXPECT_EQ(rectangle_->Touch.FindGesture(zgRight)->Action.data(), nullptr);
    right->SetValue(QStringLiteral("Form2.Action1"));
    EXPECT_EQ(rectangle_->Touch.FindGesture(zgRight)->Action.data(), action2) << "typed with its form's name";
    EXPECT_THROW(right->SetValue(QStringLiteral("Form3.Action1")), EPropertyError);

    // Index 1 is the "New Action" entry of Form2's list, so the new action must be owned by Form2
    // and join list2.
    view->Choose(1);
    auto* made = dynamic_cast<TCustomAction*>(rectangle_->Touch.FindGesture(zgRight)->Action.data());
    ASSERT_TRUE(made);
    EXPECT_EQ(made->Owner(), form2);
    EXPECT_EQ(made->Name(), QStringLiteral("Action2")) << "unique in Form2";
    EXPECT_EQ(made->ActionList.data(), list2);
    EXPECT_EQ(right->GetValue(), QStringLiteral("Form2.Action2"));
    other->Close();
}

TEST_F(GestureRows, AControlWithoutGesturesShowsUncheckedRowsAndCheckingDoesNothing)
{
    TComponent* timer = make("TTimer", "Timer1");
    // The selected component is a timer, which has no gestures of its own, and the touch manager
    // below belongs to no control. The rows therefore have nowhere to store a checked gesture.
    designer_->SelectComponent(timer);
    TTouchManager loose;
    TGestureManager manager;
    loose.GestureManager = &manager;
    // The row is built by hand on the loose touch manager, since the timer offers no "Touch" row
    // to expand.
    IPtr<IProperty> gestures(new TGesturesProperty(designer(), 1, &loose));
    const std::vector<IPtr<IProperty>> lists = subRows(gestures);
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_EQ(lists[0]->GetValue(), QStringLiteral("[]"));
    IPtr<IProperty> keep;
    TGestureProperty* left = gestureRow(lists[0], QStringLiteral("Left"), keep);
    ASSERT_TRUE(left);
    EXPECT_FALSE(left->Checked());
    // The request is dropped without an error, and both the row and the touch manager stay empty.
    left->SetChecked(true);
    EXPECT_FALSE(left->Checked());
    EXPECT_EQ(loose.Gestures().Count(), 0);
}

TEST_F(GestureRows, ARowDrawsItsCheckBoxAndTheGesturesPathInGrey)
{
    rectangle_->Touch.GestureManager = dynamic_cast<TGestureManager*>(make("TGestureManager", "GestureManager1"));
    IPtr<IProperty> standard = standardRow();
    IPtr<IProperty> keep;
    TGestureProperty* square = gestureRow(standard, QStringLiteral("Square"), keep);
    ASSERT_TRUE(square);
    // The size is 20 until a row height is known. Asking for the value rectangle of an 18 pixel
    // row sets it to 16, and the rectangle is 40 wide, 20 for the check box and 20 for the
    // picture.
    EXPECT_EQ(square->PreviewSize(), 20);
    EXPECT_EQ(square->PropDrawValueRect(QRect(0, 0, 120, 18)), QRect(0, 0, 40, 18));
    EXPECT_EQ(square->PreviewSize(), 16);

    QImage image(120, 18, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        // The painter lives in its own block so that it has finished with the image before the
        // pixels are read.
        QPainter canvas(&image);
        square->PropDrawValue(canvas, QRect(0, 0, 120, 18), false);
    }
    // The square's outline: 15 pixels a side from (16 + 4 + 4 + 2, 1).
    const QRgb grey = qRgb(128, 128, 128);
    // Both ends are included: the top side runs from x 26 to 41, and the left and right sides from
    // y 1 to 16.
    for (int i = 0; i <= 15; ++i) {
        EXPECT_EQ(image.pixel(26 + i, 1), grey) << i;
        EXPECT_EQ(image.pixel(26, 1 + i), grey) << i;
        EXPECT_EQ(image.pixel(41, 1 + i), grey) << i;
    }
    EXPECT_EQ(image.pixel(33, 8), qRgb(255, 255, 255)) << "inside the square";
    EXPECT_EQ(image.pixel(60, 8), qRgb(255, 255, 255)) << "right of the picture";
    // The check box is drawn in the left square.
    bool boxDrawn = false;
    // One pixel that is not white within the first 20 columns is enough, which leaves the look of
    // the box open.
    for (int x = 0; x < 20 && !boxDrawn; ++x)
        for (int y = 0; y < 18 && !boxDrawn; ++y) boxDrawn = image.pixel(x, y) != qRgb(255, 255, 255);
    EXPECT_TRUE(boxDrawn);
}

// In the inspector's window a person clicks a gesture's check box: the
// gesture is checked (and unchecked by a second click), the list row shows
// it, and resting on the row shows its name and identifier.  The picture
// and a click beside the box leave the gesture alone.
TEST_F(GestureRows, AClickOnTheCheckBoxInTheInspectorWindowChecksTheGestureAndTheHintNamesIt)
{
    rectangle_->Touch.GestureManager = dynamic_cast<TGestureManager*>(make("TGestureManager", "GestureManager1"));
    TObjectInspector window;
    window.resize(360, 500);
    window.show();
    IPtr<IDesignerSelections> selection(new TDesignerSelections);
    selection->Add(rectangle_);
    kx::PropInspServices()->SelectObjects(designer(), selection);
    TInspectorRows& rows = window.Rows();
    // The paths go from the outside in, because a row can be found only once its parent is
    // expanded. The index is looked up again for each path, since expanding inserts rows.
    for (const char* path : {"Touch", "Touch.Gestures", "Touch.Gestures.Standard"}) {
        ASSERT_GE(rows.Find(QLatin1String(path)), 0) << path;
        rows.Expand(rows.Find(QLatin1String(path)));
    }
    window.Refresh();
    const int circle = rows.Find(QStringLiteral("Touch.Gestures.Standard.Circle"));
    ASSERT_GE(circle, 0);
    TInspListBox* list = window.List();
    // The row is scrolled to third from the top so that it is visible and has a value rectangle to
    // click in.
    list->SetTopRow(circle - 2);
    const QRect value = list->ValueRect(circle);
    ASSERT_FALSE(value.isEmpty());
    // The events go straight to the viewport and are handled before sendEvent returns, so results
    // can be checked at once. The release reports no button held, as Qt does once the last button
    // is up.
    auto click = [&](QPoint at) {
        QWidget* w = list->viewport();
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), w->mapToGlobal(QPointF(at)), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), w->mapToGlobal(QPointF(at)), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(w, &release);
    };
    const QPoint box(value.left() + 4, value.center().y());
    click(box);
    EXPECT_TRUE(rectangle_->Touch.FindGesture(zgCircle)) << "checked";
    EXPECT_EQ(list->ItemIndex(), circle);
    EXPECT_EQ(rows.Value(rows.Find(QStringLiteral("Touch.Gestures.Standard"))), QStringLiteral("[Circle]"));
    // With an 18 pixel row this is 2 * 18 + 4 = 40 pixels into the value, within the picture and
    // well past the check box.
    click(QPoint(value.left() + 2 * value.height() + 4, value.center().y()));
    EXPECT_TRUE(rectangle_->Touch.FindGesture(zgCircle)) << "a click on the picture changes nothing";
    click(box);
    EXPECT_FALSE(rectangle_->Touch.FindGesture(zgCircle)) << "unchecked";

    const QString hint = QStringLiteral("Name: Circle  ID: zgCircle");
    EXPECT_EQ(list->HintAt(box), hint);
    // The tool tip is shared by the whole application, so an earlier one is hidden first and the
    // text read below can come only from this event.
    QToolTip::hideText();
    QHelpEvent rest(QEvent::ToolTip, box, list->viewport()->mapToGlobal(box));
    QApplication::sendEvent(list->viewport(), &rest);
    EXPECT_EQ(QToolTip::text(), hint);
    QToolTip::hideText();
    // The inspector services are shared and would otherwise keep the rectangle selected after
    // TearDown has freed it.
    kx::PropInspServices()->SetSelection(nullptr);
}

// The action drop-down takes the width the host gives its drop-downs.
TEST_F(GestureRows, TheActionDropDownIsAsWideAsTheHostSays)
{
    rectangle_->Touch.GestureManager = dynamic_cast<TGestureManager*>(make("TGestureManager", "GestureManager1"));
    make("TActionList", "ActionList1");
    IPtr<IProperty> keep;
    TGestureProperty* up = gestureRow(standardRow(), QStringLiteral("Up"), keep);
    ASSERT_TRUE(up);
    IPtr<TTestSizedHost> sized(new TTestSizedHost);
    up->Edit(IPtr<IPropertyHost>(sized.get()), false);
    ASSERT_TRUE(up->ActionListView());
    EXPECT_EQ(up->ActionListView()->width(), 333);
    IPtr<TTestDropDownHost> plain(new TTestDropDownHost);
    // The same row is edited again under the plain host. The view is fetched anew afterwards, so
    // the 333 of the first host must not carry over.
    up->Edit(IPtr<IPropertyHost>(plain.get()), false);
    ASSERT_TRUE(up->ActionListView());
    EXPECT_EQ(up->ActionListView()->width(), 200) << "without the host's width, the list's own";
}

TEST_F(GestureRows, TheGestureIdEditorShowsIdentifiersAndTheTouchManagerIsDefaultUntilTouched)
{
    TPersistentClassInfo holder;
    holder.ClassName = "TGestureHolder";
    TPropInfo id;
    id.Name = "Gesture";
    id.Kind = pkInteger;
    id.TypeName = "TGestureID";
    // The casts are unchecked, which holds because this class info is used for a TGestureHolder
    // alone.
    id.Get = [](TPersistent& o) { return QVariant::fromValue(static_cast<TGestureHolder&>(o).Gesture); };
    id.Set = [](TPersistent& o, const QVariant& v) { static_cast<TGestureHolder&>(o).Gesture = v.toLongLong(); };
    holder.Properties = {id};
    RegisterClass<TGestureHolder>(&holder);
    TGestureHolder h;
    h.Gesture = zgCircle;
    IPtr<TGestureIDProperty> editor(new TGestureIDProperty(designer(), 1));
    editor->SetPropEntry(0, &h, holder.FindProperty("Gesture"));
    EXPECT_EQ(editor->GetValue(), QStringLiteral("zgCircle"));
    // Identifiers are matched without regard to case, so "zgcheck" gives zgCheck.
    editor->SetValue(QStringLiteral("zgcheck"));
    EXPECT_EQ(h.Gesture, zgCheck);
    // A number is accepted even when no identifier belongs to it, and it is then shown as plain
    // digits.
    editor->SetValue(QStringLiteral("700"));
    EXPECT_EQ(h.Gesture, 700);
    EXPECT_EQ(editor->GetValue(), QStringLiteral("700"));
    // Text that is neither an identifier nor a number is refused, and the property keeps its 700.
    EXPECT_THROW(editor->SetValue(QStringLiteral("Swipe")), EPropertyError);
    EXPECT_EQ(h.Gesture, 700);
    // The class info and its property list are local, so they must be unregistered before they go
    // out of scope.
    UnRegisterClass(&holder);

    IPtr<TTouchManagerProperty> touch(new TTouchManagerProperty(designer(), 1));
    touch->SetPropEntry(0, rectangle_, ClassOf(*rectangle_)->FindProperty("Touch"));
    EXPECT_EQ(touch->GetAttributes(), (TPropertyAttributes{paSubProperties, paReadOnly, paVolatileSubProperties}));
    EXPECT_TRUE(touch->GetIsDefault());
    // Selecting one gesture is enough to end the default state, even though no gesture manager is
    // assigned.
    rectangle_->Touch.SelectGesture(zgLeft);
    EXPECT_FALSE(touch->GetIsDefault());
}

} // namespace gesture_rows_test
