// The cloud storage registrations: the palette page and the property
// editors bound to the connection's settings, the read-only rules of the
// two switches, the protocol values, the masked account key, and the
// host's report of the package.
#include "azureeditors/DSAzureReg.h"

#include "hostcore/Registrations.h"
#include "hostdesign/DesignRegistry.h"
#include "kxtest/HostReport.h"
#include "kxtest/PackageUnits.h"
#include "kxtest/QtPrinters.h"
#include "rezaveza/CloudStorage.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace {

// Each test gets a fresh design registry with the package registered in it, and a designer over an
// empty root component.
class AzureEditorsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The registry must be installed before Register(), which adds its entries to it;
        // TearDown() undoes the two in reverse order.
        hook = kx::installDesignRegistry();
        DSAzureReg::Register();
        designer = IPtr<IDesigner>(new TRootDesigner(&root));
    }
    void TearDown() override
    {
        DSAzureReg::finalization();
        hook.reset();
    }
    // The inspector's rows for the selection, by name.
    std::map<QString, IPtr<IProperty>> rows(std::initializer_list<TPersistent*> selected)
    {
        // Goes through the same selection and property query for one component or several. The map
        // is keyed by property name, so tests can pick a row without knowing the order.
        IPtr<IDesignerSelections> sel(new TDesignerSelections);
        for (TPersistent* p : selected) sel->Add(p);
        std::map<QString, IPtr<IProperty>> r;
        GetComponentProperties(sel, designer, [&](const IPtr<IProperty>& p) { r[p->GetName()] = p; });
        return r;
    }
    // Also checks that the two read-only attributes come as a pair, since GetAttributes() sets
    // them together; a row with just one of them fails the test here.
    static bool readOnly(const IPtr<IProperty>& p)
    {
        const TPropertyAttributes a = p->GetAttributes();
        EXPECT_EQ(a.contains(paReadOnly), a.contains(paDisplayReadOnly)) << qPrintable(p->GetName());
        return a.contains(paReadOnly);
    }
    kx::RegistrationHandle hook;
    TComponent root;
    IPtr<IDesigner> designer;
};

// Checks both halves of Register(): the palette entries in their order, and the editor found for
// each property name.
TEST_F(AzureEditorsTest, TheComponentsGoOnTheirPageAndTheEditorsAreBoundByName)
{
    QStringList names;
    for (const TPaletteEntry& e : PaletteEntries(QStringLiteral("Microsoft Azure")))
        names << QString::fromLatin1(e.Class->ClassName);
    EXPECT_EQ(names, (QStringList{QStringLiteral("TAzureConnectionString"), QStringLiteral("TAzureBlobManagement"),
                                  QStringLiteral("TAzureQueueManagement"), QStringLiteral("TAzureTableManagement")}));
    const TPersistentClass c = TAzureConnectionString::Class();
    const std::pair<const char*, TPropertyEditorClass> bound[] = {
        {"Protocol", &DSAzureReg::TConnectionProtocolProperty::Class},
        {"AccountKey", &DSAzureReg::TCtxEnabledProperty::Class},
        {"AccountName", &DSAzureReg::TCtxEnabledProperty::Class},
        {"BlobEndpoint", &DSAzureReg::TCtx2EnabledProperty::Class},
        {"QueueEndpoint", &DSAzureReg::TCtx2EnabledProperty::Class},
        {"TableEndpoint", &DSAzureReg::TCtx2EnabledProperty::Class},
        {"UseDefaultEndpoint", &DSAzureReg::TCtxEnabledProperty::Class}};
    // Compares addresses of class records, so an editor with the right name but another record
    // would fail.
    for (const auto& [name, editor] : bound)
        EXPECT_EQ(GetEditorClass(QStringLiteral("string"), c, QString::fromLatin1(name)), editor) << name;
    // The management component has no editor bound for this name, which shows that the bindings
    // belong to the connection class alone.
    EXPECT_EQ(GetEditorClass(QStringLiteral("string"), TAzureBlobManagement::Class(), QStringLiteral("AccountName")),
              nullptr);
}

// Runs through all four settings of the two switches and checks every bound property in each, so a
// property that is wrongly read-only fails just like one that is wrongly editable.
TEST_F(AzureEditorsTest, TheSwitchesMakeTheirSettingsReadOnly)
{
    // Here a stands for UseLocalEmulator and b for UseStandardEndpoints; readOnly lists the rows
    // expected to be locked, and the rest must be editable.
    struct Case {
        bool a, b;
        std::vector<const char*> readOnly;
    };
    const char* all[] = {"AccountName",   "AccountKey", "UseDefaultEndpoint", "BlobEndpoint", "QueueEndpoint",
                         "TableEndpoint", "Protocol"};
    // Switch A alone locks all seven rows, B alone the three endpoints, and both together give the
    // same result as A alone.
    const Case cases[] = {
        {false, false, {}},
        {true,
         false,
         {"AccountName", "AccountKey", "UseDefaultEndpoint", "BlobEndpoint", "QueueEndpoint", "TableEndpoint",
          "Protocol"}},
        {false, true, {"BlobEndpoint", "QueueEndpoint", "TableEndpoint"}},
        {true,
         true,
         {"AccountName", "AccountKey", "UseDefaultEndpoint", "BlobEndpoint", "QueueEndpoint", "TableEndpoint",
          "Protocol"}},
    };
    for (const Case& c : cases) {
        auto* connection = new TAzureConnectionString(&root);
        connection->UseLocalEmulator = c.a;
        connection->UseStandardEndpoints = c.b;
        auto r = rows({connection});
        for (const char* name : all) {
            // Stops the test if the row is missing; otherwise the map's index operator below would
            // insert an empty pointer, and readOnly() would use it.
            ASSERT_TRUE(r.count(QString::fromLatin1(name))) << name;
            // The names are C strings, so they are compared by content; comparing the pointers
            // would depend on whether the compiler merges equal literals.
            const bool expected =
                std::find_if(c.readOnly.begin(), c.readOnly.end(), [&](const char* n) { return qstrcmp(n, name) == 0; })
                != c.readOnly.end();
            EXPECT_EQ(readOnly(r[QString::fromLatin1(name)]), expected) << name << " A=" << c.a << " B=" << c.b;
        }
        // The switches themselves stay editable.
        EXPECT_FALSE(readOnly(r[QStringLiteral("UseLocalEmulator")]));
        delete connection;
    }
}

// Fills an editor for two components by hand, so that the order of the selection, and with it the
// deciding component 0, is under the test's control.
TEST_F(AzureEditorsTest, TheFirstSelectedComponentDecides)
{
    auto* blob = new TAzureBlobManagement(&root);
    auto* disabled = new TAzureConnectionString(&root);
    disabled->UseLocalEmulator = true;
    auto* editable = new TAzureConnectionString(&root);
    editable->UseStandardEndpoints = false;
    // Another class first: the editor keeps the inherited attributes.
    IPtr<TBasePropertyEditor> editor(DSAzureReg::TCtxEnabledProperty::Class.Create(designer, 2));
    auto* property = dynamic_cast<DSAzureReg::TCtxEnabledProperty*>(editor.get());
    ASSERT_TRUE(property);
    const TPropInfo* name = TAzureConnectionString::Class()->FindProperty("AccountName");
    property->SetPropEntry(0, blob, name);
    property->SetPropEntry(1, disabled, name);
    // Component 1 has the emulator switched on, yet it does not count: component 0 is no
    // connection, so the cast in GetAttributes() gives null.
    EXPECT_FALSE(property->GetAttributes().contains(paReadOnly));
    // Now component 0 is a connection with its switches off, and the disabled one in second place
    // still does not count.
    property->SetPropEntry(0, editable, name);
    EXPECT_FALSE(property->GetAttributes().contains(paReadOnly));
    // With the two swapped, the disabled connection comes first and the row turns read-only,
    // though the second one is editable.
    property->SetPropEntry(0, disabled, name);
    property->SetPropEntry(1, editable, name);
    EXPECT_TRUE(property->GetAttributes().contains(paReadOnly));
}

TEST_F(AzureEditorsTest, ProtocolValuesAndTheMaskedAccountKey)
{
    auto* connection = new TAzureConnectionString(&root);
    auto r = rows({connection});
    QStringList values;
    r[QStringLiteral("Protocol")]->GetValues([&](const QString& v) { values << v; });
    EXPECT_EQ(values, (QStringList{QStringLiteral("http"), QStringLiteral("https")}));
    // The values are offered, but the editor does not announce a value list, as its attributes
    // come from the base.
    EXPECT_FALSE(r[QStringLiteral("Protocol")]->GetAttributes().contains(paValueList));

    // No key is set yet, so the row is empty and not masked.
    EXPECT_EQ(r[QStringLiteral("AccountKey")]->GetValue(), QString());
    r[QStringLiteral("AccountKey")]->SetValue(QStringLiteral("c2VjcmV0LWtleQ=="));
    // The component must hold the real key; only what the row shows is replaced by the mask.
    EXPECT_EQ(connection->AccountKey, QStringLiteral("c2VjcmV0LWtleQ=="));
    EXPECT_EQ(r[QStringLiteral("AccountKey")]->GetValue(), DSAzureReg::sSecretMask);
    QString edit;
    r[QStringLiteral("AccountKey")]->GetEditValue(edit);
    EXPECT_EQ(edit, DSAzureReg::sSecretMask);
    r[QStringLiteral("AccountName")]->SetValue(QStringLiteral("store1"));
    // The same editor class shows the account name in clear, so the mask depends on the property's
    // name.
    EXPECT_EQ(r[QStringLiteral("AccountName")]->GetValue(), QStringLiteral("store1"));
    // Never written to a form stream.
    const TPropInfo* key = TAzureConnectionString::Class()->FindProperty("AccountKey");
    // Stored is a callable that may be unset, so both it and the property are checked before the
    // call below.
    ASSERT_TRUE(key && key->Stored);
    // The key is set at this point, so the refusal does not come from an empty value.
    EXPECT_FALSE(key->Stored(*connection));
}

// Runs the host and reads its report, so this covers the loading of the built package, which the
// fixture's direct call to Register() does not.
TEST(AzureEditorsPackage, TheHostLoadsItAndReportsItsRegistrations)
{
    const kxtest::HostReport r = kxtest::runHostReport();
    ASSERT_TRUE(r.finished);
    ASSERT_EQ(r.exitCode, 0) << qPrintable(r.err);
    // The lines are compared as a whole list, so an extra, missing or reordered registration
    // fails. A change in Register() needs the same change here.
    EXPECT_EQ(
        r.packageLines(QStringLiteral("azureeditors")),
        (QStringList{
            QStringLiteral("  component: Microsoft Azure.TAzureConnectionString"),
            QStringLiteral("  component: Microsoft Azure.TAzureBlobManagement"),
            QStringLiteral("  component: Microsoft Azure.TAzureQueueManagement"),
            QStringLiteral("  component: Microsoft Azure.TAzureTableManagement"),
            QStringLiteral("  property editor: string TAzureConnectionString.Protocol: TConnectionProtocolProperty"),
            QStringLiteral("  property editor: string TAzureConnectionString.AccountKey: TCtxEnabledProperty"),
            QStringLiteral("  property editor: string TAzureConnectionString.AccountName: TCtxEnabledProperty"),
            QStringLiteral("  property editor: string TAzureConnectionString.BlobEndpoint: TCtx2EnabledProperty"),
            QStringLiteral("  property editor: string TAzureConnectionString.QueueEndpoint: TCtx2EnabledProperty"),
            QStringLiteral("  property editor: string TAzureConnectionString.TableEndpoint: TCtx2EnabledProperty"),
            QStringLiteral(
                "  property editor: string TAzureConnectionString.UseDefaultEndpoint: TCtxEnabledProperty")}));
    // The host may write other messages to its error output, but none that names this package.
    EXPECT_FALSE(r.err.contains(QStringLiteral("azureeditors"))) << qPrintable(r.err);
}

} // namespace
