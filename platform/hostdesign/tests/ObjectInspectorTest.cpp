// The Object Inspector: services that record what they are given, the rows
// model with sub-rows and values, and the window over the property list.
#include "hostdesign/ObjectInspector.h"

#include "GaugeFixture.h"
#include "hostcontrols/InspListBox.h"
#include "hostcore/RegistrationList.h"
#include "hostdesign/ComponentRoot.h"
#include "hostdesign/ToolsAPI.h"

#include <gtest/gtest.h>

#include <QLineEdit>

namespace {

using namespace designtest;

class ObjectInspector : public ::testing::Test {
protected:
    void SetUp() override
    {
        form.SetName("Form1");
        designer = IPtr<TRootDesigner>(new TRootDesigner(&form));
        gauge = static_cast<TPeGauge*>(designer->CreateComponent(&gGauge));
        insp->ClearHistory();
    }
    void TearDown() override
    {
        insp->SetSelection(nullptr);
        insp->ClearHistory();
    }
    IPtr<IDesignerSelections> only(TPersistent* p)
    {
        IPtr<IDesignerSelections> sel(new TDesignerSelections);
        sel->Add(p);
        return sel;
    }

    GaugeClasses classes;
    TComponent form;
    IPtr<TRootDesigner> designer;
    TPeGauge* gauge = nullptr;
    IPtr<IOTAPropInspServices> insp = kx::PropInspServices();
};

// A selection of the caller's own, as a bridge hands it over.
class TOwnSelection : public TInterfacedObject, public IOTAPropInspSelection {
public:
    KX_INTERFACES(IOTAPropInspSelection)
    int GetCount() override { return 0; }
    IPtr<IProperty> GetItem(int) override { return {}; }
};

TEST_F(ObjectInspector, TheServicesRecordEverySelectionAndApplyTheFilters)
{
    EXPECT_EQ(Supports<IOTAPropInspServices>(KestrixIDEServices()), insp);
    int changes = 0;
    kx::RegistrationList regs;
    regs << kx::addHandler(insp->SelectionChanged(), [&] { ++changes; }) << kx::addSelectionEditor(&gGauge, &gNoEvents);
    IPtr<IOTAPropInspSelection> own(new TOwnSelection);
    insp->SetSelection(own);
    insp->SelectObjects(designer, only(gauge));
    insp->SetSelection(nullptr);
    EXPECT_EQ(changes, 3);
    const QList<TPropInspRecord> history = insp->History();
    ASSERT_EQ(history.size(), 3);
    EXPECT_EQ(history[0].Selection, own);
    EXPECT_EQ(history[1].Designer, IPtr<IDesigner>(designer));
    ASSERT_EQ(history[1].Objects->GetCount(), 1);
    EXPECT_EQ(history[1].Objects->Get(0), gauge);
    // Caption, Position, Style, Active, Scale: the events are filtered out.
    EXPECT_EQ(history[1].Selection->GetCount(), 5);
    EXPECT_FALSE(history[2].Selection);
    EXPECT_FALSE(insp->GetSelection());
}

TEST_F(ObjectInspector, PersistentsOutsideADesignerAreSelectedWithoutOne)
{
    const auto select = Supports<IOTAInspectorSelectionService>(KestrixIDEServices());
    ASSERT_TRUE(select);
    select->SelectPersistents({nullptr, gauge});
    ASSERT_EQ(insp->History().size(), 1);
    const TPropInspRecord shown = insp->History().first();
    EXPECT_FALSE(shown.Designer);
    ASSERT_EQ(shown.Objects->GetCount(), 1);
    EXPECT_EQ(shown.Objects->Get(0), gauge);
    EXPECT_EQ(shown.Selection, insp->GetSelection());
    EXPECT_GT(shown.Selection->GetCount(), 0);
    // Nothing to show: the selection stays.
    select->SelectPersistents({nullptr});
    select->SelectPersistents({});
    EXPECT_EQ(insp->History().size(), 1);
}

TEST_F(ObjectInspector, RowsExpandSetAndEdit)
{
    insp->SelectObjects(designer, only(gauge));
    TInspectorRows rows;
    rows.SetSelection(insp->GetSelection());
    ASSERT_EQ(rows.Count(), 7);
    const int scale = rows.Find("scale");
    ASSERT_GE(scale, 0);
    EXPECT_TRUE(rows.Expandable(scale));
    EXPECT_FALSE(rows.Expandable(rows.Find("Caption")));
    rows.Expand(scale);
    ASSERT_EQ(rows.Count(), 9);
    const int max = rows.Find("Scale.Max");
    ASSERT_EQ(max, scale + 2);
    EXPECT_EQ(rows.At(max).Level, 1);
    EXPECT_EQ(rows.Value(max), QStringLiteral("100"));
    rows.SetValue(max, "80");
    EXPECT_EQ(gauge->Scale.Max, 80);
    // A refused text: the editor's error reaches the caller, the value stays.
    EXPECT_THROW(rows.SetValue(max, "lots"), EPropertyError);
    EXPECT_EQ(gauge->Scale.Max, 80);
    // Rebuilding keeps the open rows open.
    rows.Rebuild();
    EXPECT_EQ(rows.Find("Scale.Max"), max);
    rows.Collapse(scale);
    EXPECT_EQ(rows.Count(), 7);
    EXPECT_EQ(rows.Find("Scale.Max"), -1);

    const int style = rows.Find("Style");
    EXPECT_EQ(rows.Values(style), (QStringList{"gsBar", "gsDial", "gsText"}));
    rows.Edit(style);
    EXPECT_EQ(rows.Value(style), QStringLiteral("gsDial"));
    EXPECT_TRUE(designer->IsModified());
}

TEST_F(ObjectInspector, TheWindowShowsTheServicesSelectionAndSetsValues)
{
    TObjectInspector window;
    window.resize(300, 400);
    EXPECT_EQ(window.List()->RowCount(), 0);
    insp->SelectObjects(designer, only(gauge));
    ASSERT_EQ(window.List()->RowCount(), 7);
    EXPECT_EQ(window.List()->Row(1)->RowName(), QStringLiteral("Position"));
    window.List()->SetItemIndex(1);
    EXPECT_EQ(window.ValueEdit()->text(), QStringLiteral("0"));
    window.ValueEdit()->setText("x");
    window.CommitValue();
    EXPECT_EQ(window.ErrorText(), QStringLiteral("Invalid property value"));
    EXPECT_EQ(window.ValueEdit()->text(), QStringLiteral("0"));
    window.ValueEdit()->setText("12");
    window.CommitValue();
    EXPECT_EQ(gauge->Position, 12);
    EXPECT_TRUE(window.ErrorText().isEmpty());
    // Double-click opens a row's sub-rows.
    const int scale = window.Rows().Find("Scale");
    window.List()->OnDoubleClick(scale);
    EXPECT_EQ(window.List()->RowCount(), 9);
    EXPECT_EQ(window.List()->Row(scale + 1)->RowName(), QStringLiteral("  Min"));
    insp->SetSelection(nullptr);
    EXPECT_EQ(window.List()->RowCount(), 0);
}

// The host's inspector follows the designers: what a designer selects is
// shown, an empty selection only clears that designer's own, a deleted
// component leaves the shown selection, a closing designer takes its
// selection away; with the handle gone nothing is followed.
TEST_F(ObjectInspector, TheInspectorFollowsTheDesignersSelections)
{
    TComponent other;
    other.SetName("Form2");
    IPtr<IDesigner> second(new TRootDesigner(&other));
    const IPtr<IDesigner> first(designer);
    const auto tell = [](const std::function<void(IDesignNotification&)>& Call) { NotifyDesignNotifications(Call); };
    const auto shows = [&](const IPtr<IDesigner>& Designer, int Objects) {
        auto* shown = dynamic_cast<TComponentPropInspSelection*>(insp->GetSelection().get());
        return shown && shown->Designer() == Designer && shown->Objects()->GetCount() == Objects;
    };
    auto* label = new TComponent(&form);
    label->SetName("Label1");
    kx::RegistrationHandle follower = kx::installInspectorFollowsDesigners();
    TObjectInspector window;

    tell([&](IDesignNotification& n) { n.SelectionChanged(first, only(gauge)); });
    ASSERT_TRUE(shows(first, 1));
    EXPECT_GE(window.Rows().Find("Caption"), 0) << "the window shows the designer's selection";
    IPtr<IDesignerSelections> both(new TDesignerSelections);
    both->Add(gauge);
    both->Add(label);
    tell([&](IDesignNotification& n) { n.SelectionChanged(first, both); });
    ASSERT_TRUE(shows(first, 2));

    // Another designer's empty selection leaves it; an own selection too.
    const IPtr<IDesignerSelections> none(new TDesignerSelections);
    tell([&](IDesignNotification& n) { n.SelectionChanged(second, none); });
    EXPECT_TRUE(shows(first, 2));
    IPtr<IOTAPropInspSelection> own(new TOwnSelection);
    insp->SetSelection(own);
    tell([&](IDesignNotification& n) { n.SelectionChanged(first, nullptr); });
    EXPECT_EQ(insp->GetSelection(), own);

    // A deleted component leaves the shown selection; another one changes nothing.
    tell([&](IDesignNotification& n) { n.SelectionChanged(first, both); });
    const int given = int(insp->History().size());
    tell([&](IDesignNotification& n) { n.ItemDeleted(second, gauge); });
    tell([&](IDesignNotification& n) { n.ItemDeleted(first, &other); });
    EXPECT_EQ(insp->History().size(), given);
    tell([&](IDesignNotification& n) { n.ItemDeleted(first, gauge); });
    ASSERT_TRUE(shows(first, 1));
    auto* shown = dynamic_cast<TComponentPropInspSelection*>(insp->GetSelection().get());
    EXPECT_EQ(shown->Objects()->Get(0), label);
    // The designer's own empty selection clears its rows.
    tell([&](IDesignNotification& n) { n.SelectionChanged(first, none); });
    EXPECT_TRUE(shows(first, 0));
    EXPECT_EQ(window.Rows().Count(), 0);

    // Closing (or going dormant): only the shown designer takes its selection away.
    tell([&](IDesignNotification& n) { n.SelectionChanged(first, only(label)); });
    tell([&](IDesignNotification& n) { n.DesignerClosed(second, false); });
    EXPECT_TRUE(shows(first, 1));
    tell([&](IDesignNotification& n) { n.DesignerClosed(first, true); });
    EXPECT_FALSE(insp->GetSelection());

    follower.reset();
    tell([&](IDesignNotification& n) { n.SelectionChanged(first, only(gauge)); });
    EXPECT_FALSE(insp->GetSelection()) << "nothing followed without the handle";
}

// A shown object that is freed leaves the selection at once, so the
// window never reads it: a designer's selection keeps the rest, objects no
// designer owns clear it when none is left.
TEST_F(ObjectInspector, AFreedObjectLeavesTheShownSelection)
{
    TObjectInspector window;
    auto* first = new TComponent(&form);
    first->SetName("First");
    IPtr<IDesignerSelections> both(new TDesignerSelections);
    both->Add(first);
    both->Add(gauge);
    insp->SelectObjects(designer, both);
    delete first;
    auto* shown = dynamic_cast<TComponentPropInspSelection*>(insp->GetSelection().get());
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->Designer(), IPtr<IDesigner>(designer));
    ASSERT_EQ(shown->Objects()->GetCount(), 1);
    EXPECT_EQ(shown->Objects()->Get(0), gauge);
    EXPECT_GE(window.Rows().Find("Caption"), 0);

    // No designer: the last object going clears the selection.
    auto* node = new TComponent;
    node->SetName("Node");
    Supports<IOTAInspectorSelectionService>(KestrixIDEServices())->SelectPersistents({node});
    ASSERT_TRUE(insp->GetSelection());
    delete node;
    EXPECT_FALSE(insp->GetSelection());
    EXPECT_EQ(window.Rows().Count(), 0);

    // An object no longer shown is not followed.
    auto* later = new TComponent(&form);
    later->SetName("Later");
    insp->SelectObjects(designer, only(later));
    insp->SelectObjects(designer, only(gauge));
    const int given = int(insp->History().size());
    delete later;
    EXPECT_EQ(insp->History().size(), given);
}

} // namespace
