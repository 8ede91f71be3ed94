// Gestures: the standard table, the gesture manager's custom gestures, a
// control's touch manager and its gestures in form files.
#include "zuv/Catalog.h"
#include "zuv/Gestures.h"
#include "zuv/Registration.h"

#include "loom/Classes.h"
#include "rtl/ObjectStream.h"

#include <QSet>

#include <gtest/gtest.h>

using namespace Zuv;

namespace {

class Gestures : public ::testing::Test {
protected:
    void SetUp() override { RegisterZuvClasses(); }
    void TearDown() override
    {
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
        ASSERT_TRUE(IdentToGesture(ident.toUpper(), back)) << qPrintable(ident);
        EXPECT_EQ(back, id);
        idents << ident;
        names << g->DisplayName();
        ASSERT_GE(g->Points.size(), 2) << qPrintable(ident);
        for (const QPoint& p : g->Points) {
            EXPECT_TRUE(p.x() >= 0 && p.x() <= 100 && p.y() >= 0 && p.y() <= 100) << qPrintable(ident);
        }
    }
    EXPECT_EQ(idents.size(), kStandardGestureCount);
    EXPECT_EQ(names.size(), kStandardGestureCount);
    EXPECT_EQ(FindStandardGesture(zgLeft)->Points, (TGesturePointArray{{100, 50}, {0, 50}}));
    for (TGestureID id : {0, -1, kStandardGestureCount + 1}) {
        EXPECT_EQ(FindStandardGesture(id), nullptr);
        QString ident;
        EXPECT_FALSE(GestureToIdent(id, ident));
    }
    TGestureID id = 0;
    EXPECT_FALSE(IdentToGesture(QStringLiteral("Left"), id));
}

TEST_F(Gestures, AControlsTouchManagerChoosesStandardAndCustomGesturesOnceAndTheManagerDropsThem)
{
    std::unique_ptr<TComponent> form(FindZuvClass(QStringLiteral("TForm"))->Create(nullptr));
    auto* rectangle = dynamic_cast<TRectangle*>(FindZuvClass(QStringLiteral("TRectangle"))->Create(form.get()));
    ASSERT_TRUE(rectangle);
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
    touch.SelectGesture(zgCircle);
    touch.SelectGesture(300);
    touch.SelectGesture(zgCircle);
    touch.SelectGesture(999);
    ASSERT_EQ(touch.Gestures().Count(), 2);
    EXPECT_EQ(touch.Gestures().Item(0)->DisplayName(), QStringLiteral("Circle"));
    EXPECT_EQ(touch.Gestures().Item(1)->GestureType, TGestureType::Recorded);
    EXPECT_EQ(touch.Gestures().Item(1)->DisplayName(), QStringLiteral("Swirl"));

    IGestureControl* control = rectangle;
    EXPECT_EQ(&control->GetTouchManager(), &touch);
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
    EXPECT_EQ(again->Touch.GestureManager.data(), read->FindComponent(QStringLiteral("GestureManager1")));
    ASSERT_EQ(again->Touch.Gestures().Count(), 2);
    EXPECT_EQ(again->Touch.Gestures().Item(0)->GestureID, zgCheck);
    EXPECT_EQ(again->Touch.Gestures().Item(0)->Action.data(), nullptr);
    EXPECT_EQ(again->Touch.Gestures().Item(1)->GestureID, zgLeft);
    EXPECT_EQ(again->Touch.Gestures().Item(1)->Action.data(), read->FindComponent(QStringLiteral("Action1")));
    EXPECT_EQ(WriteRootComponent(*read), binary);
}

} // namespace
