// The TCP server transport's registrations and the keep-alive rule: the
// first selected transport decides, and only the keep-alive setting of
// ordinal 1 makes the times editable.
#include "tiertransporteditors/DSDuvEvidar10ServerTransportReg.h"

#include "hostcore/Registrations.h"
#include "hostdesign/DesignRegistry.h"
#include "kxtest/HostReport.h"
#include "kxtest/PackageUnits.h"
#include "kxtest/QtPrinters.h"
#include "rezaveza/ServerComponents.h"

#include <gtest/gtest.h>

namespace {

using DSDuvEvidar10ServerTransportReg::TCtxEnabledProperty;

// Each test gets a fresh design registry holding just what Register() adds, plus a designer over
// an empty root component.
class TransportEditorsTest : public ::testing::Test {
protected:
    // The registry hook has to be in place before Register() runs, since the registrations go into
    // the design registry.
    void SetUp() override
    {
        hook = kx::installDesignRegistry();
        DSDuvEvidar10ServerTransportReg::Register();
        designer = IPtr<IDesigner>(new TRootDesigner(&root));
    }
    // The mirror of SetUp(): the registrations are dropped while the registry hook is still held,
    // then the hook itself.
    void TearDown() override
    {
        DSDuvEvidar10ServerTransportReg::finalization();
        hook.reset();
    }
    // Whether the inspector shows the keep-alive times of the selection read-only.
    std::vector<bool> timesReadOnly(std::initializer_list<TPersistent*> selected)
    {
        // The selection keeps the caller's order, which matters because the rule looks at
        // component 0 only.
        IPtr<IDesignerSelections> sel(new TDesignerSelections);
        for (TPersistent* p : selected) sel->Add(p);
        std::vector<bool> r;
        GetComponentProperties(sel, designer, [&](const IPtr<IProperty>& p) {
            // The prefix matches KeepAliveTime and the second test matches KeepAliveInterval, so a
            // single transport yields two entries.
            if (p->GetName().startsWith(QLatin1String("KeepAliveT"))
                || p->GetName() == QLatin1String("KeepAliveInterval")) {
                const TPropertyAttributes a = p->GetAttributes();
                // The editor adds both attributes together or neither; one without the other would
                // be a failure here.
                EXPECT_EQ(a.contains(paReadOnly), a.contains(paDisplayReadOnly));
                r.push_back(a.contains(paReadOnly));
            }
        });
        return r;
    }
    kx::RegistrationHandle hook;
    TComponent root;
    IPtr<IDesigner> designer;
};

// Checks the palette entry and that the editor lookup by type, class and property name finds this
// editor for both times.
TEST_F(TransportEditorsTest, TheTransportIsOnItsPageWithBothTimesBound)
{
    // Asserted, not just expected, because the next line indexes entry 0.
    ASSERT_EQ(PaletteEntries(QStringLiteral("Rezaveza Server")).size(), 1);
    EXPECT_EQ(PaletteEntries(QStringLiteral("Rezaveza Server"))[0].Class, TDSTCPServerTransport::Class());
    for (const char* name : {"KeepAliveTime", "KeepAliveInterval"})
        EXPECT_EQ(GetEditorClass(QStringLiteral("Integer"), TDSTCPServerTransport::Class(), QString::fromLatin1(name)),
                  &TCtxEnabledProperty::Class)
            << name;
}

TEST_F(TransportEditorsTest, OnlyTheKeepAliveSettingOfOrdinalOneMakesTheTimesEditable)
{
    // The flag is the expected read-only state: kaEnabled is the setting with ordinal 1, so it
    // alone gives false.
    const std::pair<TDSKeepAliveEnablement, bool> cases[] = {{kaDefault, true}, {kaEnabled, false}, {kaDisabled, true}};
    for (const auto& [setting, readOnly] : cases) {
        TDSTCPServerTransport transport(&root);
        transport.KeepAliveEnablement = setting;
        // Two equal entries are expected, one for each time. If the inspector listed neither
        // property, the vector would be empty and the comparison would fail too.
        EXPECT_EQ(timesReadOnly({&transport}), (std::vector<bool>{readOnly, readOnly})) << int(setting);
    }
}

// Builds the editor by hand for two components, so the order of the transports can be swapped
// without a new selection.
TEST_F(TransportEditorsTest, TheFirstSelectedTransportDecides)
{
    TDSTCPServerTransport on(&root), off(&root);
    on.KeepAliveEnablement = kaEnabled;
    off.KeepAliveEnablement = kaDisabled;
    // The count of 2 is the number of entries filled below with SetPropEntry().
    IPtr<TBasePropertyEditor> editor(TCtxEnabledProperty::Class.Create(designer, 2));
    auto* property = dynamic_cast<TCtxEnabledProperty*>(editor.get());
    ASSERT_TRUE(property);
    const TPropInfo* time = TDSTCPServerTransport::Class()->FindProperty("KeepAliveTime");
    property->SetPropEntry(0, &on, time);
    property->SetPropEntry(1, &off, time);
    // Entry 0 is enabled and entry 1 disabled, so the times are editable; after the swap the same
    // two transports give read-only.
    EXPECT_FALSE(property->GetAttributes().contains(paReadOnly));
    property->SetPropEntry(0, &off, time);
    property->SetPropEntry(1, &on, time);
    EXPECT_TRUE(property->GetAttributes().contains(paReadOnly));
    // Another class first: read-only.
    TComponent other(&root);
    // A plain TComponent fails the dynamic_cast in GetAttributes(), which leaves the times
    // read-only even though entry 1 is an enabled transport.
    property->SetPropEntry(0, &other, time);
    EXPECT_TRUE(property->GetAttributes().contains(paReadOnly));
}

TEST(TierTransportEditorsPackage, TheHostLoadsItAndReportsItsRegistrations)
{
    // Runs the host and reads its report; the two assertions that follow stop the test before it
    // compares lines of a run that did not complete.
    const kxtest::HostReport r = kxtest::runHostReport();
    ASSERT_TRUE(r.finished);
    ASSERT_EQ(r.exitCode, 0) << qPrintable(r.err);
    // The lines are expected in the order in which Register() adds the component and the two
    // property editors.
    EXPECT_EQ(r.packageLines(QStringLiteral("tiertransporteditors")),
              (QStringList{
                  QStringLiteral("  component: Rezaveza Server.TDSTCPServerTransport"),
                  QStringLiteral("  property editor: Integer TDSTCPServerTransport.KeepAliveTime: TCtxEnabledProperty"),
                  QStringLiteral(
                      "  property editor: Integer TDSTCPServerTransport.KeepAliveInterval: TCtxEnabledProperty")}));
    EXPECT_FALSE(r.err.contains(QStringLiteral("tiertransporteditors"))) << qPrintable(r.err);
}

} // namespace
