// The property filters over real ZUV forms and style books, and the units
// the unit-naming editors report.
#include "mdcontroleditors/ZuvCommonEditors.h"
#include "mdcontroleditors/ZuvReg.h"

#include "zuv/Catalog.h"
#include "zuv/Forms.h"
#include "zuv/Registration.h"
#include "zuv/Styles.h"

#include <gtest/gtest.h>

namespace {

using namespace Zuv;

// Runs the property filters on lists of rows that have nothing but a name, and compares the names
// that are left. A test builds a form, with a style book where the filter looks at styles, and
// passes a selection and the rows to FilterProperties, which edits the list in place. The style
// elements must be in the book before the control is filtered, as the outcome depends on them. The
// last test needs no form: it collects the unit names that four selection editors report.
class TNamedRow : public TCustomSyntheticProperty {
public:
    explicit TNamedRow(QString name) : TCustomSyntheticProperty({}, 1), name_(std::move(name)) {}
    QString GetName() override { return name_; }

private:
    QString name_;
};

TPropertyList rows(const QStringList& names)
{
    TPropertyList list;
    for (const QString& n : names) list.push_back(IPtr<IProperty>(new TNamedRow(n)));
    return list;
}

QStringList namesOf(const TPropertyList& list)
{
    QStringList names;
    for (const auto& p : list) names << p->GetName();
    return names;
}

IPtr<IDesignerSelections> selectionOf(std::initializer_list<TPersistent*> items)
{
    IPtr<IDesignerSelections> s(new TDesignerSelections);
    for (TPersistent* p : items) s->Add(p);
    return s;
}

// F needs a constructor that takes a designer reference; an empty one is passed, so the filter has
// to work from the selected object. The result is the names still in the list after the call, so a
// wrong removal and a change of order both show up.
template <class F>
QStringList filtered(TPersistent* object, const QStringList& names)
{
    TPropertyList list = rows(names);
    IPtr<F> filter(new F(IPtr<IDesigner>()));
    filter->FilterProperties(selectionOf({object}), list);
    return namesOf(list);
}

// A designer hook that answers only whether the view has a fixed size.
struct FixedSizeHook : TInterfacedObject, IDesignerHook {
    KX_INTERFACES(IDesignerHook)
    explicit FixedSizeHook(bool fixed) : fixed(fixed) {}
    void Modified() override {}
    void Notification(TComponent*, int) override {}
    bool CanInsertComponent(TComponent*) override { return true; }
    bool IsDesignMsg(TZuvObject*, TMessage&) override { return false; }
    void UpdateBorder() override {}
    void PaintGrid() override {}
    void DrawSelectionMarks(TZuvObject*) override {}
    bool IsSelected(TPersistent*) override { return false; }
    bool IsView() override { return false; }
    bool GetHasFixedSize() override { return fixed; }
    void DesignerModified(bool) override {}
    void ValidateRename(TComponent*, const QString&, const QString&) override {}
    QString UniqueName(const QString& b) override { return b; }
    TComponent* GetRoot() override { return nullptr; }
    void FormFamilyChanged(const QString&, const QString&, const QString&) override {}
    void SelectComponent(TPersistent*) override {}
    void Decorate(QObject*) override {}
    bool fixed;
};

// A form with a style book whose default style holds the named elements.
struct StyledForm {
    // Elements are added in the order listed, so the first becomes Children(0) of the style and
    // the second Children(1); the font colour test relies on this. Each class must be registered
    // and descend from TZuvObject, because the created object is used straight away.
    explicit StyledForm(std::initializer_list<std::pair<const char*, const char*>> elements)
    {
        // FindZuvClass below looks classes up by name, so they have to be registered first.
        RegisterZuvClasses();
        book = new TStyleBook(&form);
        TZuvObject* style = book->AddStyleItem()->Style();
        book->SetCurrentItemIndex(0);
        for (const auto& [cls, name] : elements) {
            auto* element = dynamic_cast<TZuvObject*>(FindZuvClass(QString::fromLatin1(cls))->Create(nullptr));
            element->StyleName = QString::fromLatin1(name);
            element->SetParent(style);
            // Ends as the last element listed, under which the tint test hangs its "background"
            // and "icon" parts.
            last = element;
        }
        form.StyleBook = book;
    }
    template <class T>
    T* add()
    {
        auto* c = new T(&form);
        c->SetParent(&form);
        return c;
    }
    TForm form;
    TStyleBook* book = nullptr;
    TZuvObject* last = nullptr;
};

// Caption and Fill stand at the two ends around ten size and place rows, so the fixed-size case
// must take out everything between them and leave both.
const QStringList kFormRows{"Caption", "Width",       "Height",   "ClientWidth", "ClientHeight", "Left",
                            "Top",     "WindowState", "Position", "BorderIcons", "TopMost",      "Fill"};

TEST(SelectionFilters, AFormLosesItsSizeAndPlaceOnlyInAFixedSizeView)
{
    RegisterZuvClasses();
    TForm form;
    EXPECT_EQ(filtered<TMobileFormFilter>(&form, kFormRows), kFormRows) << "no designer";
    form.SetDesigner(IPtr<IDesignerHook>(new FixedSizeHook(false)));
    EXPECT_EQ(filtered<TMobileFormFilter>(&form, kFormRows), kFormRows) << "master view";
    form.SetDesigner(IPtr<IDesignerHook>(new FixedSizeHook(true)));
    EXPECT_EQ(filtered<TMobileFormFilter>(&form, kFormRows), (QStringList{"Caption", "Fill"}));
    form.SetDesigner({});
}

TEST(SelectionFilters, ATabKeepsItsCustomIconOnlyWithATabItemCustomElement)
{
    // The third row differs from the first only in case, and both must go together, so the row
    // name is matched without regard to case.
    const QStringList tabRows{"CustomIcon", "Text", "customicon"};
    // The element name is given exactly, inside a longer name, and in capitals. Each must count,
    // so the match is a case-blind search for a substring.
    for (const char* name : {"TabItemCustom", "mytabitemcustomstyle", "TABITEMCUSTOM"}) {
        StyledForm f({{"TLayout", "tabitemstyle"}, {"TLayout", name}});
        EXPECT_EQ(filtered<TTabItemFilter>(f.add<TTabItem>(), tabRows), tabRows) << name;
    }
    StyledForm f({{"TLayout", "tabitemstyle"}});
    EXPECT_EQ(filtered<TTabItemFilter>(f.add<TTabItem>(), tabRows), QStringList{"Text"});
}

TEST(SelectionFilters, TintRowsStayOnlyWhereTheStyleCanBeTinted)
{
    const QStringList tintRows{"TintColor", "IconTintColor", "Text"};
    {
        // A button whose style has a tinted background and icon.
        StyledForm f({{"TLayout", "buttonstyle"}});
        auto* background = new TTintedButtonStyleObject;
        background->StyleName = QStringLiteral("background");
        background->SetParent(f.last);
        auto* icon = new TTintedStyleObject;
        icon->StyleName = QStringLiteral("icon");
        icon->SetParent(f.last);
        EXPECT_EQ(filtered<TTintColorFilter>(f.add<TButton>(), tintRows), tintRows);
    }
    {
        // A plain background: both go.
        StyledForm f({{"TLayout", "buttonstyle"}});
        // The part has the same name as in the first case but not a tinted class, so the name
        // alone does not keep the rows.
        auto* background = new TButtonStyleObject;
        background->StyleName = QStringLiteral("background");
        background->SetParent(f.last);
        EXPECT_EQ(filtered<TTintColorFilter>(f.add<TButton>(), tintRows), QStringList{"Text"});
    }
    {
        // A tool bar never has an icon tint.
        StyledForm f({{"TLayout", "toolbarstyle"}});
        auto* background = new TTintedStyleObject;
        background->StyleName = QStringLiteral("background");
        background->SetParent(f.last);
        EXPECT_EQ(filtered<TTintColorFilter>(f.add<TToolBar>(), tintRows), (QStringList{"TintColor", "Text"}));
    }
}

TEST(SelectionFilters, FontColorForStateStaysWhenAnySelectedControlQualifies)
{
    StyledForm f({{"TLayout", "buttonstyle"}, {"TLayout", "speedbuttonstyle"}});
    // The two "text" parts differ in class: TButtonStyleTextObject makes its control qualify,
    // TText does not.
    auto* text = new TButtonStyleTextObject;
    text->StyleName = QStringLiteral("text");
    text->SetParent(f.book->Style()->Children(0));
    auto* plain = new TText;
    plain->StyleName = QStringLiteral("text");
    plain->SetParent(f.book->Style()->Children(1));
    auto* button = f.add<TButton>();
    auto* speed = f.add<TSpeedButton>();
    const QStringList both{"FontColorForState", "Text"};
    IPtr<TFontColorForStateFilter> filter(new TFontColorForStateFilter(IPtr<IDesigner>()));
    TPropertyList list = rows(both);
    // The speed button, which does not qualify, comes first, so a filter that looked only at the
    // first selected control would drop the row here.
    filter->FilterProperties(selectionOf({speed, button}), list);
    EXPECT_EQ(namesOf(list), both);
    // Start from a full list again, since FilterProperties changes the one it is given.
    list = rows(both);
    filter->FilterProperties(selectionOf({speed}), list);
    EXPECT_EQ(namesOf(list), QStringList{"Text"});
}

TEST(SelectionFilters, UnitEditorsNameTheUnitsInTheirOrder)
{
    // RequiresUnits hands over the names through the callback, and the list keeps their order,
    // which the comparisons check. The temporary IPtr in each call below lives until the full
    // expression ends, so the raw pointer stays valid here.
    const auto units = [](ISelectionEditor* e) {
        QStringList u;
        e->RequiresUnits([&](const QString& s) { u << s; });
        return u;
    };
    EXPECT_EQ(units(IPtr<ISelectionEditor>(new TGridSelectionEditor(IPtr<IDesigner>())).get()),
              (QStringList{"System.Rtti", "ZUV.Grid.Style"}));
    EXPECT_EQ(units(IPtr<ISelectionEditor>(new TAddressBookSelectionEditor(IPtr<IDesigner>())).get()),
              QStringList{"ZUV.AddressBook.Types"});
    EXPECT_EQ(units(IPtr<ISelectionEditor>(new TCommon3DSelectionEditor(IPtr<IDesigner>())).get()),
              QStringList{"System.Math.Vectors"});
    EXPECT_EQ(units(IPtr<ISelectionEditor>(new TLightSelectionEditor(IPtr<IDesigner>())).get()),
              (QStringList{"ZUV.Types3D", "System.Math.Vectors"}));
}

} // namespace
