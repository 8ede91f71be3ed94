// Gestures: the standard table, the gesture manager's custom gestures, a
// control's touch manager and its gestures in form files.
#include "zuv/Gestures.h"
#include "zuv/Catalog.h"
#include "zuv/Registration.h"

#include "loom/Classes.h"
#include "rtl/ObjectStream.h"

#include <QSet>

#include <gtest/gtest.h>

using namespace Zuv;

namespace {

// Gives each test the registered classes it creates by name. The group scope is a member, so it is
// made before `SetUp` and destroyed after `TearDown`, and covers both the registration and its
// removal.
class Gestures : public ::testing::Test {
protected:
    void SetUp() override { RegisterZuvClasses(); }
    void TearDown() override
    {
        // The registered gestures belong to the class and not to one manager, so what a test adds
        // would still be there for the next one.
        TCustomGestureManager::RegisteredGestures().Clear();
        UnregisterZuvClasses();
    }
    TZuvClassGroupScope group_;
};

TEST_F(Gestures, TheStandardGesturesAreNumberedOneTo34WithIdentifiersAndPathsInTheirSquare)
{
    QSet<QString> idents, names;
    for (int id = 1; id <= kStandardGestureCount; ++id) {
        const TCustomGestureCollectionItem* g = FindStandardGesture(id);
        ASSERT_TRUE(g) << id;
        EXPECT_EQ(g->GestureID, id);
        EXPECT_EQ(g->GestureType, TGestureType::Standard);
        QString ident;
        ASSERT_TRUE(GestureToIdent(id, ident));
        TGestureID back = 0;
        // The name is looked up in capitals, so the way back from name to id must not depend on
        // case.
        ASSERT_TRUE(IdentToGesture(ident.toUpper(), back)) << qPrintable(ident);
        EXPECT_EQ(back, id);
        idents << ident;
        names << g->DisplayName();
        // A path needs at least a start and an end point, and the loop below keeps each point
        // within 0 to 100 on both axes.
        ASSERT_GE(g->Points.size(), 2) << qPrintable(ident);
        for (const QPoint& p : g->Points) {
            EXPECT_TRUE(p.x() >= 0 && p.x() <= 100 && p.y() >= 0 && p.y() <= 100) << qPrintable(ident);
        }
    }
    // A set keeps equal entries once, so two gestures sharing a name would make it smaller than
    // the count.
    EXPECT_EQ(idents.size(), kStandardGestureCount);
    EXPECT_EQ(names.size(), kStandardGestureCount);
    EXPECT_EQ(FindStandardGesture(zgLeft)->Points, (TGesturePointArray{{100, 50}, {0, 50}}));
    // The ids just outside the range on both sides and a negative one: each is refused without an
    // item or a name.
    for (TGestureID id : {0, -1, kStandardGestureCount + 1}) {
        EXPECT_EQ(FindStandardGesture(id), nullptr);
        QString ident;
        EXPECT_FALSE(GestureToIdent(id, ident));
    }
    TGestureID id = 0;
    // The bare word is not an identifier, so the name has to be given in full.
    EXPECT_FALSE(IdentToGesture(QStringLiteral("Left"), id));
}

TEST_F(Gestures, AControlsTouchManagerChoosesStandardAndCustomGesturesOnceAndTheManagerDropsThem)
{
    std::unique_ptr<TComponent> form(FindZuvClass(QStringLiteral("TForm"))->Create(nullptr));
    auto* rectangle = dynamic_cast<TRectangle*>(FindZuvClass(QStringLiteral("TRectangle"))->Create(form.get()));
    ASSERT_TRUE(rectangle);
    // The manager is a local variable with the form as its owner. It must be declared after the
    // form, so that it is destroyed first and the form does not have to free it.
    TGestureManager manager(form.get());
    TCustomGestureCollectionItem* swirl = manager.RecordedGestures().Add();
    swirl->GestureID = 300;
    swirl->GestureType = TGestureType::Recorded;
    swirl->GestureName = QStringLiteral("Swirl");
    TTouchManager& touch = rectangle->Touch;
    EXPECT_TRUE(touch.IsDefault());

    touch.SelectGesture(300); // no manager yet: unknown
    EXPECT_EQ(touch.Gestures().Count(), 0);
    touch.GestureManager = &manager;
    EXPECT_FALSE(touch.IsDefault());
    // Four selections leave two items: the second circle is already there and 999 is known neither
    // as a standard gesture nor to the manager. The items keep the order in which they were first
    // selected.
    touch.SelectGesture(zgCircle);
    touch.SelectGesture(300);
    touch.SelectGesture(zgCircle);
    touch.SelectGesture(999);
    ASSERT_EQ(touch.Gestures().Count(), 2);
    EXPECT_EQ(touch.Gestures().Item(0)->DisplayName(), QStringLiteral("Circle"));
    EXPECT_EQ(touch.Gestures().Item(1)->GestureType, TGestureType::Recorded);
    EXPECT_EQ(touch.Gestures().Item(1)->DisplayName(), QStringLiteral("Swirl"));

    // The manager reaches a control through this interface, so it has to lead to the same touch
    // manager as the field and not to a copy.
    IGestureControl* control = rectangle;
    EXPECT_EQ(&control->GetTouchManager(), &touch);
    // Removes the gesture from the control by way of the manager, and the other selected gesture
    // stays.
    manager.UnselectGesture(rectangle, zgCircle);
    ASSERT_EQ(touch.Gestures().Count(), 1);
    EXPECT_EQ(touch.FindGesture(zgCircle), nullptr);
    // Something that is no control: nothing happens.
    manager.UnselectGesture(&manager, 300);
    EXPECT_EQ(touch.Gestures().Count(), 1);
}

TEST_F(Gestures, AFormFileKeepsTheGestureManagerTheGesturesAndTheirActions)
{
    std::unique_ptr<TComponent> form(FindZuvClass(QStringLiteral("TForm"))->Create(nullptr));
    form->SetName(QStringLiteral("Form1"));
    // Makes a component owned by the form and gives it a name, which references in the form file
    // need. Only a `TZuvObject` also gets the form as its parent; for the manager and the action
    // the cast gives null and they are just owned.
    auto make = [&](const char* cls, const char* name) {
        TComponent* c = FindZuvClass(QString::fromLatin1(cls))->Create(form.get());
        c->SetName(QString::fromLatin1(name));
        if (auto* o = dynamic_cast<TZuvObject*>(c)) o->SetParent(dynamic_cast<TZuvObject*>(form.get()));
        return c;
    };
    auto* manager = dynamic_cast<TGestureManager*>(make("TGestureManager", "GestureManager1"));
    auto* action = make("TAction", "Action1");
    auto* rectangle = dynamic_cast<TRectangle*>(make("TRectangle", "Rectangle1"));
    ASSERT_TRUE(manager && action && rectangle);
    rectangle->Touch.GestureManager = manager;
    rectangle->Touch.SelectGesture(zgCheck);
    rectangle->Touch.SelectGesture(zgLeft);
    // Only the second gesture gets an action, so the reading below can tell whether actions stay
    // with their own gesture.
    rectangle->Touch.FindGesture(zgLeft)->Action = action;
    make("TRectangle", "Rectangle2");

    const QByteArray binary = WriteRootComponent(*form);
    const QByteArray text = ObjectBinaryToText(binary);
    EXPECT_TRUE(text.contains("    Touch.GestureManager = GestureManager1\r\n")) << text.constData();
    EXPECT_TRUE(text.contains("    Touch.GestureData = (\r\n")) << text.constData();
    // The untouched rectangle writes no touch manager.
    EXPECT_EQ(text.count("Touch."), 2) << text.constData();

    std::unique_ptr<TComponent> read(ReadRootComponent(binary, 0, nullptr));
    ASSERT_TRUE(read);
    auto* again = dynamic_cast<TRectangle*>(read->FindComponent(QStringLiteral("Rectangle1")));
    ASSERT_TRUE(again);
    // The reference must lead to the manager of the form just read and not to the one in the first
    // form, so it is compared with what `read` finds under that name.
    EXPECT_EQ(again->Touch.GestureManager.data(), read->FindComponent(QStringLiteral("GestureManager1")));
    ASSERT_EQ(again->Touch.Gestures().Count(), 2);
    EXPECT_EQ(again->Touch.Gestures().Item(0)->GestureID, zgCheck);
    EXPECT_EQ(again->Touch.Gestures().Item(0)->Action.data(), nullptr);
    EXPECT_EQ(again->Touch.Gestures().Item(1)->GestureID, zgLeft);
    EXPECT_EQ(again->Touch.Gestures().Item(1)->Action.data(), read->FindComponent(QStringLiteral("Action1")));
    // Writing the read form again gives the same bytes, which also covers what is not checked one
    // by one above.
    EXPECT_EQ(WriteRootComponent(*read), binary);
}

// A control written before its gesture manager: its custom gestures are
// read while the manager is still unknown, and take their name, type and
// path from it once the form is read; a gesture it does not know keeps its
// id alone.
TEST_F(Gestures, CustomGesturesReadBeforeTheirManagerTakeItsNameAndPathOnceTheFormIsRead)
{
    // Added to the list shared by all managers, so the new manager made by reading the form can
    // find gesture 300 as well.
    TCustomGestureCollectionItem* zigzag = TCustomGestureManager::RegisteredGestures().Add();
    zigzag->GestureID = 300;
    zigzag->GestureType = TGestureType::Registered;
    zigzag->GestureName = QStringLiteral("Zigzag");
    zigzag->Points = {QPoint(0, 0), QPoint(50, 100), QPoint(100, 0)};

    std::unique_ptr<TComponent> form(FindZuvClass(QStringLiteral("TForm"))->Create(nullptr));
    form->SetName(QStringLiteral("Form1"));
    auto make = [&](const char* cls, const char* name) {
        TComponent* c = FindZuvClass(QString::fromLatin1(cls))->Create(form.get());
        c->SetName(QString::fromLatin1(name));
        if (auto* o = dynamic_cast<TZuvObject*>(c)) o->SetParent(dynamic_cast<TZuvObject*>(form.get()));
        return c;
    };
    auto* rectangle = dynamic_cast<TRectangle*>(make("TRectangle", "Rectangle1"));
    auto* manager = dynamic_cast<TGestureManager*>(make("TGestureManager", "GestureManager1"));
    TComponent* action = make("TAction", "Action1");
    ASSERT_TRUE(rectangle && manager && action);
    rectangle->Touch.GestureManager = manager;
    rectangle->Touch.SelectGesture(300);
    rectangle->Touch.FindGesture(300)->Action = action;
    rectangle->Touch.SelectGesture(zgLeft);
    // Added directly to the collection, because `SelectGesture` does not take an id that no
    // manager knows.
    TCustomGestureCollectionItem* unknown = rectangle->Touch.Gestures().Add();
    unknown->GestureID = 777;
    unknown->GestureType = TGestureType::Recorded;

    const QByteArray binary = WriteRootComponent(*form);
    // The form file as a person's editor may leave it: the manager moved
    // after the rectangle.
    QByteArray text = ObjectBinaryToText(binary);
    const QByteArray managerText = "  object GestureManager1: TGestureManager\r\n  end\r\n";
    // `replace` does nothing when the text is not found, so without this check the manager would
    // stay in place and be inserted a second time.
    ASSERT_TRUE(text.contains(managerText)) << text.constData();
    text.replace(managerText, QByteArray());
    // The last "end" closes the form, so the block inserted before it becomes the form's last
    // component, after the rectangle.
    text.insert(text.lastIndexOf("end"), managerText);
    ASSERT_LT(text.indexOf("object Rectangle1"), text.indexOf("object GestureManager1")) << text.constData();

    std::unique_ptr<TComponent> read(ReadRootComponent(ObjectTextToBinary(text), 0, nullptr));
    ASSERT_TRUE(read);
    auto* again = dynamic_cast<TRectangle*>(read->FindComponent(QStringLiteral("Rectangle1")));
    ASSERT_TRUE(again);
    ASSERT_EQ(again->Touch.Gestures().Count(), 3);
    const TCustomGestureCollectionItem* custom = again->Touch.Gestures().Item(0);
    EXPECT_EQ(custom->GestureID, 300);
    EXPECT_EQ(custom->GestureName, QStringLiteral("Zigzag"));
    EXPECT_EQ(custom->GestureType, TGestureType::Registered);
    // The item in the shared list is still alive here, as it is cleared only in `TearDown`.
    EXPECT_EQ(custom->Points, zigzag->Points);
    EXPECT_EQ(custom->Action.data(), read->FindComponent(QStringLiteral("Action1"))) << "the action stays";
    EXPECT_EQ(again->Touch.Gestures().Item(1)->GestureID, zgLeft);
    const TCustomGestureCollectionItem* kept = again->Touch.Gestures().Item(2);
    EXPECT_EQ(kept->GestureID, 777);
    EXPECT_EQ(kept->GestureName, QString());
    EXPECT_TRUE(kept->Points.isEmpty());
    // Written again, the gestures and their actions are as they were.
    auto gestureData = [](const QByteArray& form) {
        const qsizetype from = form.indexOf("Touch.GestureData");
        return form.mid(from, form.indexOf("\r\n    )\r\n", from) - from);
    };
    EXPECT_EQ(gestureData(ObjectBinaryToText(WriteRootComponent(*read))), gestureData(text));
    // Two empty pieces would also be equal, so one of them is checked for real content.
    EXPECT_TRUE(gestureData(text).contains("'Action1'")) << text.constData();
}

} // namespace
