// Tab order and flipping of a form's or a control's children: the tab list
// a parent answers, a control moved in it, the order kept through the form
// file, and children mirrored from left to right.
#include "zuv/Forms.h"
#include "zuv/Registration.h"
#include "zuv/Shapes.h"

#include "rtl/ObjectStream.h"

#include <gtest/gtest.h>

#include "kxtest/QtPrinters.h"

using namespace Zuv;

namespace {

class ZuvTabOrderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterZuvClasses();
        form_.SetName(QStringLiteral("Form1"));
        form_.SetClientSize(300, 200);
        for (const char* name : {"A", "B", "C"}) {
            auto* c = new TRectangle(&form_);
            c->SetName(QString::fromLatin1(name));
            c->SetParent(&form_);
            controls_ << c;
        }
    }
    QStringList order(TZuvObject* parent)
    {
        QStringList names;
        IPtr<ITabStopController> tabs = Supports<ITabStopController>(parent);
        for (int i = 0; tabs && i < tabs->GetTabCount(); ++i) names << tabs->GetTab(i)->Name();
        return names;
    }
    TZuvClassGroupScope group_;
    TForm form_;
    QList<TRectangle*> controls_;
};

TEST_F(ZuvTabOrderTest, ParentsAnswerTheirControlsInTabOrder)
{
    // In child order until an order is set; design-time objects take no part.
    auto* handle = new TRectangle(&form_);
    handle->SetParent(&form_);
    handle->Stored = false;
    EXPECT_EQ(order(&form_), (QStringList{"A", "B", "C"}));
    EXPECT_EQ(controls_[2]->TabOrder(), 2);

    controls_[2]->SetTabOrder(0);
    EXPECT_EQ(order(&form_), (QStringList{"C", "A", "B"}));
    for (int i : {0, 1, 2}) EXPECT_EQ(controls_[i]->StoredTabOrder(), (i + 1) % 3) << i;
    // Beyond the end: the last place; a negative place: the first.
    controls_[2]->SetTabOrder(99);
    EXPECT_EQ(order(&form_), (QStringList{"A", "B", "C"}));
    controls_[1]->SetTabOrder(-5);
    EXPECT_EQ(order(&form_), (QStringList{"B", "A", "C"}));
    EXPECT_EQ(Supports<ITabStopController>(&form_)->GetTab(3), nullptr);
    EXPECT_EQ(Supports<ITabStopController>(&form_)->GetTab(-1), nullptr);

    // A control's own children, and a control without a parent.
    auto* inner = new TLayout(&form_);
    inner->SetName(QStringLiteral("Inner"));
    inner->SetParent(controls_[0]);
    EXPECT_EQ(order(controls_[0]), QStringList{"Inner"});
    TRectangle loose;
    EXPECT_EQ(loose.TabOrder(), -1);

    // The control interface has the class library's identifier.
    EXPECT_EQ(IControl::IID.toString(), QStringLiteral("{7318D022-D048-49DE-BF55-C5C36A2AD1AC}"));
}

TEST_F(ZuvTabOrderTest, OrderSetIsKeptInTheFormFile)
{
    const QByteArray before = ObjectBinaryToText(WriteRootComponent(form_));
    EXPECT_FALSE(before.contains("TabOrder")) << before.constData();
    controls_[0]->SetTabOrder(2);
    const QByteArray binary = WriteRootComponent(form_);
    EXPECT_TRUE(ObjectBinaryToText(binary).contains("    TabOrder = 2\r\n"));
    std::unique_ptr<TComponent> copy(ReadRootComponent(binary, 0, nullptr));
    ASSERT_TRUE(dynamic_cast<TForm*>(copy.get()));
    EXPECT_EQ(order(static_cast<TForm*>(copy.get())), (QStringList{"B", "C", "A"}));
    EXPECT_EQ(WriteRootComponent(*copy), binary);
}

TEST_F(ZuvTabOrderTest, FlipChildrenMirrorsThemInTheirParent)
{
    controls_[0]->SetBounds(10, 5, 50, 20);
    controls_[1]->SetBounds(200, 40, 100, 20);
    auto* inner = new TRectangle(&form_);
    inner->SetParent(controls_[1]);
    inner->SetBounds(0, 0, 30, 10);
    controls_[2]->SetAlign(TAlignLayout::Left);
    const double alignedWidth = controls_[2]->Width();

    FlipChildren(&form_, false);
    EXPECT_EQ(controls_[0]->Position.Point, TPointF(240, 5));
    EXPECT_EQ(controls_[1]->Position.Point, TPointF(0, 40));
    EXPECT_EQ(controls_[2]->Align(), TAlignLayout::Right);
    EXPECT_EQ(controls_[2]->Position.X(), 300 - alignedWidth);
    EXPECT_EQ(inner->Position.X(), 0); // one level only

    FlipChildren(&form_, true);
    EXPECT_EQ(controls_[0]->Position.Point, TPointF(10, 5));
    EXPECT_EQ(controls_[2]->Align(), TAlignLayout::Left);
    EXPECT_EQ(inner->Position.X(), 70); // within its parent's 100
    // An object that holds no controls is left alone.
    TStyleBook book;
    FlipChildren(&book, true);
}

} // namespace
