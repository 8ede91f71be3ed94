// The typed editors whose rows show something other than the property's
// own text: a reference to another component of the root, and a shortcut.
#include "hostdesign/PropertyEditors.h"

#include "hostcore/RegistrationList.h"
#include "loom/Actions.h"

#include <gtest/gtest.h>

#include <QPointer>

namespace {

// Builds class records for two link classes and a plain one, places a component of each under a
// designed root, and drives the property rows the designer offers for them. A test fetches its row
// by name through row(), edits it as text, and then checks both the component's own field and the
// text the row shows. The records sit at namespace scope because the child record points to its
// parent by address and SetUp and TearDown pass the same addresses.
class TTpLink : public TComponent {
public:
    using TComponent::TComponent;
    QPointer<TComponent> Partner;
    qint64 HotKey = 0;
};

TPersistentClassInfo linkClass(const char* name, TPersistentClass parent)
{
    TPersistentClassInfo c;
    c.ClassName = name;
    c.Parent = parent;
    c.Create = [](TComponent* owner) -> TComponent* { return new TTpLink(owner); };
    // A child record ends here with its name, parent and creator; Partner and HotKey are described
    // once, on the record without a parent.
    if (parent) return c;
    TPropInfo partner;
    partner.Name = "Partner";
    partner.Kind = pkComponent;
    partner.TypeName = "TTpLink";
    partner.Get = [](TPersistent& o) { return QVariant::fromValue<QObject*>(static_cast<TTpLink&>(o).Partner.data()); };
    partner.Set = [](TPersistent& o, const QVariant& v) {
        // A null or empty value and an object that is no TComponent all end as a null Partner, so
        // clearing the reference needs no path of its own.
        static_cast<TTpLink&>(o).Partner = dynamic_cast<TComponent*>(v.value<QObject*>());
    };
    c.Properties.push_back(partner);
    TPropInfo hotKey;
    hotKey.Name = "HotKey";
    hotKey.Kind = pkInteger;
    // The kind stays a plain integer; this type name is what the shortcut test registers its
    // editor for.
    hotKey.TypeName = "TShortCut";
    hotKey.Get = [](TPersistent& o) { return QVariant(static_cast<TTpLink&>(o).HotKey); };
    hotKey.Set = [](TPersistent& o, const QVariant& v) { static_cast<TTpLink&>(o).HotKey = v.toLongLong(); };
    c.Properties.push_back(hotKey);
    return c;
}

const TPersistentClassInfo gLink = linkClass("TTpLink", nullptr);
const TPersistentClassInfo gLinkChild = linkClass("TTpLinkChild", &gLink);
// A component that is no link.
const TPersistentClassInfo gPlain = [] {
    TPersistentClassInfo c;
    c.ClassName = "TTpPlain";
    c.Create = [](TComponent* owner) -> TComponent* { return new TComponent(owner); };
    return c;
}();

class TypedPropertyEditors : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterClass<TTpLink>(&gLink);
        RegisterClass<TTpLink>(&gLinkChild);
        RegisterClass<TComponent>(&gPlain);
        form = new TComponent;
        form->SetName("Form1");
        designer = IPtr<TRootDesigner>(new TRootDesigner(form));
        // The cast holds for both records, since linkClass gives each a creator that makes a
        // TTpLink. The tests rely on the names given here: TpLink1, TpLinkChild1 and TpPlain1.
        a = static_cast<TTpLink*>(designer->CreateComponent(&gLink));
        b = static_cast<TTpLink*>(designer->CreateComponent(&gLinkChild));
        designer->CreateComponent(&gPlain);
        // Clears the mark left by building the form, so IsModified tells only of what the test
        // itself does.
        designer->ResetModified();
    }
    void TearDown() override
    {
        // The components go while their classes are still registered; then the classes go in
        // reverse order, the child before its parent.
        delete form;
        UnRegisterClass(&gPlain);
        UnRegisterClass(&gLinkChild);
        UnRegisterClass(&gLink);
    }
    // Walks the properties of a selection of one object and keeps the row of that name. The result
    // is null when no row matches, so the tests assert it before use.
    IPtr<IProperty> row(TPersistent* selected, const char* name)
    {
        IPtr<IDesignerSelections> sel(new TDesignerSelections);
        sel->Add(selected);
        IPtr<IProperty> found;
        GetComponentProperties(sel, designer, [&](const IPtr<IProperty>& p) {
            if (p->GetName() == QLatin1String(name)) found = p;
        });
        return found;
    }
    static QStringList values(const IPtr<IProperty>& p)
    {
        QStringList out;
        p->GetValues([&](const QString& v) { out << v; });
        return out;
    }

    TComponent* form = nullptr;
    IPtr<TRootDesigner> designer;
    TTpLink* a = nullptr;
    TTpLink* b = nullptr;
};

TEST_F(TypedPropertyEditors, AComponentReferenceListsTheFittingComponentsAndSetsByName)
{
    IPtr<IProperty> partner = row(a, "Partner");
    ASSERT_TRUE(partner);
    EXPECT_TRUE(partner->GetAttributes().contains(paValueList));
    EXPECT_FALSE(partner->GetAttributes().contains(paReadOnly));
    // The plain component and the root are no links.
    EXPECT_EQ(values(partner), (QStringList{"TpLink1", "TpLinkChild1"}));

    // The lower-case text still finds the component, and the row afterwards shows the component's
    // own spelling.
    partner->SetValue("tplinkchild1");
    EXPECT_EQ(a->Partner, b);
    EXPECT_EQ(partner->GetValue(), QStringLiteral("TpLinkChild1"));
    EXPECT_TRUE(designer->IsModified());

    partner->SetValue("");
    EXPECT_EQ(a->Partner, nullptr);
}

TEST_F(TypedPropertyEditors, AComponentReferenceRefusesWhatIsNoFittingComponentAndKeepsItsValue)
{
    // Set on the field and not through the row, so the designer stays unmodified and the last
    // check can show that refused edits leave no mark.
    a->Partner = b;
    IPtr<IProperty> partner = row(a, "Partner");
    ASSERT_TRUE(partner);
    // Three ways to fail: a component of the wrong class, the root itself, and a name that no
    // component has.
    for (const char* bad : {"TpPlain1", "Form1", "Nobody"}) {
        EXPECT_THROW(partner->SetValue(QString::fromLatin1(bad)), EPropertyError) << bad;
        EXPECT_EQ(a->Partner, b) << bad;
    }
    EXPECT_FALSE(designer->IsModified());
}

TEST_F(TypedPropertyEditors, AShortcutShowsItsKeyTextAndTakesOnlyKeys)
{
    kx::RegistrationList regs;
    regs << kx::addPropertyEditor("TShortCut", nullptr, "", &TShortCutProperty::Class);
    a->HotKey = ShortCut(Qt::Key_S, Qt::ControlModifier);
    IPtr<IProperty> hotKey = row(a, "HotKey");
    ASSERT_TRUE(hotKey);
    EXPECT_EQ(hotKey->GetValue(), QStringLiteral("Ctrl+S"));
    const QStringList offered = values(hotKey);
    // The empty text heads the list; setting it, as the last step does, stores 0.
    EXPECT_EQ(offered.first(), QString());
    for (const char* v : {"Ctrl+A", "Ctrl+Z", "F1", "Ctrl+Shift+F12", "Alt+Backspace"})
        EXPECT_TRUE(offered.contains(QString::fromLatin1(v))) << v;

    hotKey->SetValue("Shift+F5");
    EXPECT_EQ(a->HotKey, ShortCut(Qt::Key_F5, Qt::ShiftModifier));
    // The modifier is valid but the key is not. The refused text must leave the Shift+F5 of the
    // step before in place.
    EXPECT_THROW(hotKey->SetValue("Ctrl+Nowhere"), EPropertyError);
    EXPECT_EQ(a->HotKey, ShortCut(Qt::Key_F5, Qt::ShiftModifier));
    hotKey->SetValue("");
    EXPECT_EQ(a->HotKey, 0);
    EXPECT_EQ(hotKey->GetValue(), QString());
}

} // namespace
