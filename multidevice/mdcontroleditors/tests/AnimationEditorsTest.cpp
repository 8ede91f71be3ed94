// The animation editors: the paths an animation's PropertyName offers.
#include "mdcontroleditors/ZuvAnimationEditors.h"

#include "mdcontroleditors/ZuvDsnConst.h"

#include "loom/Controls.h"
#include "loom/Dialogs.h"
#include "zuv/Catalog.h"
#include "zuv/Registration.h"
#include "zuv/Shapes.h"

#include <QPainter>
#include <QSet>

#include <gtest/gtest.h>

namespace {

// A parent whose class publishes a float A, an object B holding a float C
// and an object D that holds a float E, and a colour-typed and a plain
// integer at both levels.
struct TPathDeep : TPersistent {
    // Its path from the host is B.D.E, two levels down, so it is the float that the depth limit
    // must leave out.
    double E = 0;
};
struct TPathInner : TPersistent {
    double C = 0;
    // Shade and Count have the same C++ type. They differ only in the type name given to field()
    // in SetUp, so a colour filter has to go by that name and not by the integer kind.
    qint64 Shade = 0;
    qint64 Count = 0;
    // Held by value, like B in the host, so the object getter can return its address without
    // allocating anything.
    TPathDeep D;
};
struct TPathHost : TZuvObject {
    using TZuvObject::TZuvObject;
    double A = 0;
    qint64 Tint = 0;
    qint64 Number = 0;
    // The object step of the paths: B.C and B.Shade are reached through it, while B itself is
    // neither a float nor a colour.
    TPathInner B;
};
// A class that publishes A again.
struct TPathHost2 : TPathHost {
    using TPathHost::TPathHost;
};

// Builds a property description from a member pointer, with both accessors going through QVariant.
// The static_cast is unchecked, so T must be the class of the object passed in or a base of it.
// Give typeName when an editor has to tell the property from others of the same kind, as for
// TAlphaColor.
template <class T, class V>
TPropInfo field(const char* name, TPropKind kind, V T::*member, const char* typeName = "")
{
    TPropInfo p;
    p.Name = name;
    p.Kind = kind;
    p.TypeName = typeName;
    p.Get = [member](TPersistent& o) { return QVariant::fromValue(static_cast<T&>(o).*member); };
    p.Set = [member](TPersistent& o, const QVariant& v) { static_cast<T&>(o).*member = v.value<V>(); };
    return p;
}
// Describes a nested object. It sets no Get or Set, just Object, which returns the address of the
// member inside its parent; that pointer is valid as long as the parent lives, and the parent
// keeps ownership.
template <class T, class S>
TPropInfo object(const char* name, S T::*member, const char* typeName)
{
    TPropInfo p;
    p.Name = name;
    p.Kind = pkClass;
    p.TypeName = typeName;
    p.Object = [member](TPersistent& o) -> TPersistent* { return &(static_cast<T&>(o).*member); };
    return p;
}

// Publishes the path classes next to the ZUV ones for each test and offers valuesOf() to read an
// editor's list. The designer works on root_, which also serves as the owner of the components the
// tests make.
class AnimationEditors : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The library's own classes come first and are unregistered last, so the test classes are
        // registered only while the ZUV ones are.
        Zuv::RegisterZuvClasses();
        deep_.ClassName = "TPathDeep";
        deep_.Properties = {field("E", pkFloat, &TPathDeep::E)};
        inner_.ClassName = "TPathInner";
        inner_.Properties = {field("C", pkFloat, &TPathInner::C),
                             field("Shade", pkInteger, &TPathInner::Shade, "TAlphaColor"),
                             field("Count", pkInteger, &TPathInner::Count), object("D", &TPathInner::D, "TPathDeep")};
        host_.ClassName = "TPathHost";
        // The parent is the class of a plain TComponent, although the struct derives from
        // TZuvObject. The properties a ZUV object publishes therefore stay out, and the first test
        // can compare whole lists instead of looking for single entries.
        host_.Parent = ClassOf(root_);
        host_.Properties = {field("A", pkFloat, &TPathHost::A),
                            field("Tint", pkInteger, &TPathHost::Tint, "TAlphaColor"),
                            field("Number", pkInteger, &TPathHost::Number), object("B", &TPathHost::B, "TPathInner")};
        host2_.ClassName = "TPathHost2";
        host2_.Parent = &host_;
        // Publishes the same member a second time. A walk from host2_ up to host_ meets A twice,
        // which is the duplicate the first test wants merged.
        host2_.Properties = {field("A", pkFloat, &TPathHost::A)};
        // Registration takes the address of the class info, and TearDown hands in the same
        // addresses. The infos must therefore be members that outlive SetUp.
        RegisterClass<TPathDeep>(&deep_);
        RegisterClass<TPathInner>(&inner_);
        RegisterClass<TPathHost>(&host_);
        RegisterClass<TPathHost2>(&host2_);
    }
    void TearDown() override
    {
        // Reverse order of SetUp: a class goes before the parent its info points to, and before
        // the classes of the objects it holds.
        UnRegisterClass(&host2_);
        UnRegisterClass(&host_);
        UnRegisterClass(&inner_);
        UnRegisterClass(&deep_);
        Zuv::UnregisterZuvClasses();
    }
    // The values the editor offers for the animation's PropertyName.
    template <class Editor>
    QStringList valuesOf(TPersistent& animation)
    {
        // The last argument is the number of objects edited. With 1, the single entry at index 0
        // must be filled by SetPropEntry before the editor is asked for anything.
        IPtr<Editor> e(new Editor(IPtr<IDesigner>(designer_.get()), 1));
        e->SetPropEntry(0, &animation, ClassOf(animation)->FindProperty("PropertyName"));
        QStringList values;
        // The callback fills a local list by reference, so it has to run within GetValues and not
        // later.
        e->GetValues([&](const QString& v) { values << v; });
        return values;
    }
    // Declared before designer_, which is built with its address. Members are destroyed in reverse
    // order, so the fixture's reference to the designer is dropped before root_ goes.
    TComponent root_;
    IPtr<TRootDesigner> designer_{new TRootDesigner(&root_)};
    // Class descriptions filled in SetUp; host2_ points to host_ as its parent, so they must stay
    // at one address while registered.
    TPersistentClassInfo deep_, inner_, host_, host2_;
};

// Checks whole lists, order included. The walk can meet A, Tint, Number, B and the fields of B;
// the float filter leaves A and B.C, the colour filter Tint and B.Shade.
TEST_F(AnimationEditors, PathsReachOneLevelDownAndOnlyThePropertiesOfTheAnimationsKind)
{
    // The derived class is used on purpose, since a plain TPathHost would publish A once and never
    // exercise the merging of duplicates.
    TPathHost2 host(&root_);
    auto* floats = new Zuv::TFloatAnimation(&root_);
    auto* colors = new Zuv::TColorAnimation(&root_);
    // The editor takes its paths from the animation's parent, so the parent must be set before the
    // values are read.
    floats->SetParent(&host);
    colors->SetParent(&host);
    // A is published twice (by the class and its ancestor) and listed once;
    // B.D.E is two levels down and never listed.
    EXPECT_EQ(valuesOf<TFloatAnimationPropertyName>(*floats), QStringList({"A", "B.C"}));
    // Only properties of exactly the colour type, not other integers.
    EXPECT_EQ(valuesOf<TColorAnimationPropertyName>(*colors), QStringList({"Tint", "B.Shade"}));
}

// Runs the three kinds against real controls. The full lists are long, so each case names a few
// paths that must be there and a few that must not, and the general rules are checked on the whole
// list.
TEST_F(AnimationEditors, EachKindListsTheZuvPropertiesOfItsTypeOnARealParent)
{
    Zuv::TRectangle rect(&root_);
    Zuv::TText text(&root_);
    struct Case {
        const char* animationClass;
        // Kept as TPersistent and cast down without a check when the animation is attached, so
        // each entry here must really be a TZuvObject.
        TPersistent* parent;
        QStringList mustHold;
        QStringList mustNotHold;
    };
    // The excluded paths fail for different reasons: Tag and XRadius are of the wrong type for a
    // colour animation, TextSettings.Font.Size lies two levels down, and Fill is the brush that
    // holds a gradient, not a gradient.
    const Case cases[] = {
        {"TFloatAnimation", &rect, {"Position.X", "Size.Width", "XRadius", "Stroke.Thickness"}, {"Fill.Color", "Tag"}},
        {"TColorAnimation", &rect, {"Fill.Color", "Stroke.Color"}, {"Tag", "XRadius"}},
        {"TColorAnimation", &text, {"TextSettings.FontColor"}, {"TextSettings.Font.Size"}},
        {"TFloatAnimation", &text, {"Position.Y"}, {"TextSettings.Font.Size"}},
        {"TGradientAnimation", &rect, {"Fill.Gradient", "Stroke.Gradient"}, {"Fill"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.animationClass);
        const QString name = c.animationClass;
        // Owned by the loop body, so each animation is gone before the next case attaches its own
        // to the same parent.
        std::unique_ptr<Zuv::TAnimation> made;
        if (name == "TFloatAnimation") made.reset(new Zuv::TFloatAnimation(&root_));
        else if (name == "TColorAnimation") made.reset(new Zuv::TColorAnimation(&root_));
        else made.reset(new Zuv::TGradientAnimation(&root_));
        Zuv::TAnimation* animation = made.get();
        animation->SetParent(static_cast<TZuvObject*>(c.parent));
        QStringList values;
        // The editor class is a template argument and has to be picked at compile time, hence a
        // branch for each kind that mirrors the one creating the animation.
        if (name == "TFloatAnimation") values = valuesOf<TFloatAnimationPropertyName>(*animation);
        else if (name == "TColorAnimation") values = valuesOf<TColorAnimationPropertyName>(*animation);
        else values = valuesOf<TGradientAnimationPropertyName>(*animation);
        for (const QString& path : c.mustHold)
            EXPECT_TRUE(values.contains(path)) << path.toStdString() << " in " << values.join(',').toStdString();
        for (const QString& path : c.mustNotHold) EXPECT_FALSE(values.contains(path)) << path.toStdString();
        // removeDuplicates() returns how many entries it took out, so 0 means that no path was
        // listed twice.
        EXPECT_EQ(values.removeDuplicates(), 0);
        // One dot is the depth limit: Stroke.Thickness has one and passes, TextSettings.Font.Size
        // has two and would fail.
        for (const QString& path : values) EXPECT_LE(path.count('.'), 1) << path.toStdString();
        // Detaches the animation while both it and the parent are alive; the unique_ptr deletes it
        // right after, at the end of the loop body.
        animation->SetParent(nullptr);
    }
}

// The paths come from the parent, so an orphan has nothing to offer. The list is a help and not a
// check: text that matches no property is stored as typed.
TEST_F(AnimationEditors, WithoutAParentTheListIsEmptyAndTypedTextIsKept)
{
    Zuv::TFloatAnimation orphan(&root_);
    EXPECT_TRUE(valuesOf<TFloatAnimationPropertyName>(orphan).isEmpty());
    IPtr<TFloatAnimationPropertyName> e(new TFloatAnimationPropertyName(IPtr<IDesigner>(designer_.get()), 1));
    e->SetPropEntry(0, &orphan, ClassOf(orphan)->FindProperty("PropertyName"));
    const TPropertyAttributes attrs = e->GetAttributes();
    // Compares the whole set, so an attribute added to the editor fails here just as a missing one
    // does.
    EXPECT_EQ(attrs, TPropertyAttributes({paValueList, paMultiSelect, paSortList, paRevertable}));
    e->SetValue("NoSuch.Property");
    EXPECT_EQ(orphan.PropertyName, "NoSuch.Property");
}

// The colour row of a rectangle's fill, as the inspector makes it.
class ColorRows : public AnimationEditors {
protected:
    // The base set-up registers the classes before the rectangle is created. The dialog script is
    // shared by all tests, so answers and records left by an earlier one are dropped here.
    void SetUp() override
    {
        AnimationEditors::SetUp();
        kx::DialogScript::clear();
        rect_ = new Zuv::TRectangle(&root_);
        rect_->SetName("Rect");
        // Creating an animation from a row goes by the designer's selection, not by the object the
        // row edits. Without this selection the create commands would have no target.
        designer_->SelectComponent(rect_);
    }
    void TearDown() override
    {
        kx::DialogScript::clear();
        AnimationEditors::TearDown();
    }
    // Returns a new editor on each call. Its entry is the brush and its property just Color, so
    // the full path is set separately; that path is what is compared with an animation's
    // PropertyName and written into a new one.
    IPtr<TAlphaColorProperty> fillColor()
    {
        IPtr<TAlphaColorProperty> e(new TAlphaColorProperty(IPtr<IDesigner>(designer_.get()), 1));
        e->SetPropEntry(0, &rect_->Fill, ClassOf(rect_->Fill)->FindProperty("Color"));
        e->SetPropertyPath("Fill.Color");
        return e;
    }
    // Created anew in SetUp with root_ as its owner; the fixture never deletes it itself.
    Zuv::TRectangle* rect_ = nullptr;
};

// Covers both directions: text to colour, with and without the cla prefix, and colour to text,
// where a named colour reads as its name and any other as # and eight hex digits.
TEST_F(ColorRows, NamesAndHexAreStoredAndOtherTextShowsTheErrorAndKeepsTheValue)
{
    struct Case {
        const char* text;
        Zuv::TAlphaColor stored; // 0: the value stays
        const char* message;
    };
    // The last entry is one hex digit too long: $1FFFFFFFF needs 33 bits, while a colour has 32.
    // It must be refused and not cut down to $FFFFFFFF.
    const Case cases[] = {
        {"Red", Zuv::TAlphaColors::Red, nullptr},
        {"claNavy", Zuv::TAlphaColors::Navy, nullptr},
        {"#80FF0000", 0x80FF0000u, nullptr},
        {"Nothing", 0, "'Nothing' is not a valid integer value"},
        {"$1FFFFFFFF", 0, "'$1FFFFFFFF' is not a valid integer value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Cleared for each case, so that asked() counts just the messages of this one.
        kx::DialogScript::clear();
        // No case stores Lime, so finding Lime afterwards proves that the value was left alone.
        rect_->Fill.Color = Zuv::TAlphaColors::Lime;
        fillColor()->SetValue(c.text);
        EXPECT_EQ(rect_->Fill.Color, c.stored ? c.stored : Zuv::TAlphaColors::Lime);
        if (c.message) {
            // An ASSERT, because the next check reads element 0 and must not run on an empty list.
            ASSERT_EQ(kx::DialogScript::asked().size(), 1u);
            EXPECT_EQ(kx::DialogScript::asked()[0].text, QString::fromLatin1(c.message));
        } else {
            EXPECT_TRUE(kx::DialogScript::asked().isEmpty());
        }
    }
    rect_->Fill.Color = Zuv::TAlphaColors::Red;
    EXPECT_EQ(fillColor()->GetValue(), "Red");
    rect_->Fill.Color = 0x80FF0000u;
    EXPECT_EQ(fillColor()->GetValue(), "#80FF0000");
}

// Follows one row through its life: the list it offers, a create command typed as text, the
// animation that results, and the sub-rows that then appear.
TEST_F(ColorRows, TheListNamesEveryColourThenCreatesAnimationsBoundToTheRow)
{
    QStringList values;
    fillColor()->GetValues([&](const QString& v) { values << v; });
    // The two extra entries are the create commands, which stand after the last colour name.
    ASSERT_EQ(values.size(), Zuv::NamedColors().size() + 2);
    EXPECT_EQ(values.front(), QString::fromLatin1(Zuv::NamedColors().front().Name));
    EXPECT_EQ(values.mid(values.size() - 2), QStringList({SCreateNewColorAnimation, SCreateNewColorKeyAnimation}));

    rect_->Fill.Color = Zuv::TAlphaColors::Lime;
    IPtr<TAlphaColorProperty> row = fillColor();
    // In the inspector the marker and a swatch of the row's height; the name follows.
    EXPECT_EQ(row->PropDrawValueRect(QRect(3, 0, 100, 18)), QRect(3, 0, 16 + 18, 18));
    EXPECT_FALSE(row->IsAnimated());
    EXPECT_FALSE(row->GetAttributes().contains(paSubProperties));
    // Typed in lower case, the text must still be taken as the command and not as a colour name,
    // which would bring up the error message.
    row->SetValue("create new tcoloranimation");
    // The value is not changed; the animation is a child of the rectangle
    // bound to the row's path.
    EXPECT_EQ(rect_->Fill.Color, Zuv::TAlphaColors::Lime);
    // Guards the access to child 0 below.
    ASSERT_EQ(rect_->ChildrenCount(), 1);
    auto* made = dynamic_cast<Zuv::TColorAnimation*>(rect_->Children(0));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->PropertyName, "Fill.Color");
    // Owner and parent differ: the designer's root owns the animation, the rectangle is its visual
    // parent.
    EXPECT_EQ(made->Owner(), &root_);
    EXPECT_TRUE(row->IsAnimated());
    EXPECT_TRUE(row->GetAttributes().contains(paSubProperties));

    // One row per animation that drives the path exactly.
    auto* other = new Zuv::TColorAnimation(&root_);
    // Differs from the row's path in case alone and must not count as a match.
    other->PropertyName = "fill.color";
    other->SetParent(rect_);
    // Here the path does match, so it is the kind of animation that keeps it out of the colour
    // row.
    auto* path = new Zuv::TPathAnimation(&root_);
    path->PropertyName = "Fill.Color";
    path->SetParent(rect_);
    std::vector<IPtr<IProperty>> rows;
    row->GetProperties([&](const IPtr<IProperty>& p) { rows.push_back(p); });
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]->GetName(), made->Name());
    // Editing a sub-row selects its animation in the designer, which replaces the rectangle as the
    // selection.
    rows[0]->Edit();
    IPtr<IDesignerSelections> selection(new TDesignerSelections);
    designer_->GetSelections(selection);
    ASSERT_EQ(selection->GetCount(), 1);
    EXPECT_EQ(selection->Get(0), made);
}

// The row still edits the rectangle's brush, yet the target for a new animation is sought in the
// selection. With that empty, the command ends quietly, with neither a child nor a message.
TEST_F(ColorRows, CreatingWithNoZuvObjectSelectedDoesNothing)
{
    designer_->ClearSelection();
    fillColor()->SetValue(SCreateNewColorKeyAnimation);
    EXPECT_EQ(rect_->ChildrenCount(), 0);
    EXPECT_TRUE(kx::DialogScript::asked().isEmpty());
}

TEST_F(ColorRows, AnAnimationRowSummarisesDelayAndDurationInTheLocalesFormat)
{
    auto* bitmaps = new Zuv::TBitmapAnimation(&root_);
    bitmaps->SetName("Flip");
    bitmaps->Delay = 1.5;
    bitmaps->Duration = 0.25;
    // Made for 0 objects: this row is bound to no property and takes its name and value from the
    // animation given to SetAnimation. Until then both are empty.
    IPtr<TZuvAnimationVisualizationProperty> row(
        new TZuvAnimationVisualizationProperty(IPtr<IDesigner>(designer_.get()), 0));
    EXPECT_EQ(row->GetName(), "");
    EXPECT_EQ(row->GetValue(), "");
    row->SetAnimation(bitmaps);
    EXPECT_EQ(row->GetName(), "Flip");
    // The default locale belongs to the whole process, so it is kept and put back below. Just
    // EXPECT checks stand in between, since a failing ASSERT would return with the German locale
    // still set.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German));
    // Both numbers get two decimals, so 1.5 reads 1,50; the locale is read on each call and not
    // when the row is made.
    EXPECT_EQ(row->GetValue(), "(dly: 1,50s, dur: 0,25s)");
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(row->GetValue(), "(dly: 1.50s, dur: 0.25s)");
    QLocale::setDefault(before);
    EXPECT_EQ(row->GetAttributes(), TPropertyAttributes({paDialog, paReadOnly, paNotNestable, paValueEditable}));
    // The row is read-only but still hands out its text for the edit box, the same text as
    // GetValue.
    QString edit;
    EXPECT_TRUE(row->GetEditValue(edit));
    EXPECT_EQ(edit, row->GetValue());
}

} // namespace

namespace {

// A host that keeps the control it is asked to drop down.
struct TDropHost : TInterfacedObject, IPropertyHost {
    KX_INTERFACES(IPropertyHost)
    void DropDownControl(QWidget* control) override { shown = control; }
    // Back to null, so a test can tell that nothing is dropped down at the moment.
    void CloseDropDown() override { shown = nullptr; }
    // Not owned; the control belongs to the row that asked for the drop-down or to whoever made
    // it.
    QWidget* shown = nullptr;
};

// A row needs a ZUV object to look for animations, but the selection may be an item or a
// collection. This checks the way up from each of them, and that it ends in null where no ZUV
// object is reached.
TEST_F(AnimationEditors, ItemsAndOwnedCollectionsLeadToTheZuvObjectThatHoldsThem)
{
    auto* image = new Zuv::TImage(&root_);
    Zuv::TCustomBitmapItem* picture = image->MultiResBitmap.Add();
    Zuv::TImageList list(&root_);
    Zuv::TCustomSourceItem* source = list.Source().Add();
    Zuv::TLayer* layer = list.Destination().Add()->Layers().Add();
    // Stands alone, so the way up ends without finding a component.
    Zuv::TCustomMultiResBitmap loose;
    struct Case {
        const char* what;
        // TPersistent, because collections and items are not components; null stands for an empty
        // selection.
        TPersistent* selected;
        TZuvObject* owner;
    } cases[] = {
        {"the object", image, image},
        {"its owned collection", &image->MultiResBitmap, image},
        {"an item of it", picture, image},
        {"a collection without a component", &loose, nullptr},
        {"an item of an image list (no ZUV object)", source, nullptr},
        {"a layer of an image list", layer, nullptr},
        {"nothing", nullptr, nullptr},
    };
    for (const Case& c : cases) EXPECT_EQ(OwningZuvObject(c.selected), c.owner) << c.what;

    // With the item selected, a float row of it shows the animations of the
    // image that drive its path.
    designer_->SelectComponent(picture);
    IPtr<TZuvFloatProperty> row(new TZuvFloatProperty(IPtr<IDesigner>(designer_.get()), 1));
    // The entry is Scale while the path says Opacity. Just the path is compared with PropertyName,
    // so the row counts as animated once an animation of the image names Opacity.
    row->SetPropEntry(0, picture, ClassOf(*picture)->FindProperty("Scale"));
    row->SetPropertyPath("Opacity");
    EXPECT_FALSE(row->IsAnimated());
    auto* fade = new Zuv::TFloatAnimation(&root_);
    // The parent is the image and not the item, since the search starts from the ZUV object that
    // holds the selected item.
    fade->SetParent(image);
    fade->PropertyName = "Opacity";
    EXPECT_TRUE(row->IsAnimated());
    EXPECT_TRUE(row->GetAttributes().contains(paSubProperties));
}

// The float row has no value list, as a number has no names to offer. Its drop-down is a control
// of its own, shown through the property host, and choosing an entry creates the animation.
TEST_F(ColorRows, AFloatRowDropsDownCreateNewEntriesThatBindAnAnimationAndTurnTheMarkerBlack)
{
    IPtr<TZuvFloatProperty> row(new TZuvFloatProperty(IPtr<IDesigner>(designer_.get()), 1));
    row->SetPropEntry(0, &rect_->Position, ClassOf(rect_->Position)->FindProperty("X"));
    row->SetPropertyPath("Position.X");
    EXPECT_FALSE(row->IsAnimated());
    TPropertyAttributes attrs = row->GetAttributes();
    EXPECT_TRUE(attrs.contains(paCustomDropDown));
    EXPECT_FALSE(attrs.contains(paValueList));
    EXPECT_FALSE(attrs.contains(paSubProperties));

    // Draws the row into a small image and returns one pixel of the marker's frame. The rounded-up
    // half of the free height centres the marker in the 18 pixels, and the painter is ended before
    // the pixel is read.
    auto marker = [&] {
        QImage image(60, 18, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        row->PropDrawValue(p, image.rect(), false);
        p.end();
        // The marker's frame at its top-left corner.
        return image.pixelColor(kMarkerMargin, (18 - kMarkerHeight + 1) / 2);
    };
    EXPECT_EQ(marker(), QColor(0xC0, 0xC0, 0xC0));
    // In the inspector the marker takes 2 + 12 + 2 pixels; the number follows.
    EXPECT_EQ(row->PropDrawValueRect(QRect(5, 2, 100, 18)), QRect(5, 2, 16, 18));
    EXPECT_EQ(row->PropDrawNameRect(QRect(0, 2, 80, 18)), QRect(0, 2, 80, 18));

    // A double-click drops the list down too.
    IPtr<TDropHost> host(new TDropHost);
    // The flag says whether the call comes from a double-click. The host is passed as an interface
    // pointer while the local one keeps it alive to look at afterwards.
    row->Edit(IPtr<IPropertyHost>(host.get()), true);
    auto* list = row->AnimationListView();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(host->shown, list);
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(0)->text(), SCreateNewFloatAnimation);
    EXPECT_EQ(list->item(1)->text(), SCreateNewFloatKeyAnimation);
    // Entry 0 is the plain animation, entry 1 the key animation.
    list->Choose(0);

    ASSERT_EQ(rect_->ChildrenCount(), 1);
    auto* made = dynamic_cast<Zuv::TFloatAnimation*>(rect_->Children(0));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->PropertyName, "Position.X");
    EXPECT_TRUE(row->IsAnimated());
    EXPECT_TRUE(row->GetAttributes().contains(paSubProperties));
    EXPECT_EQ(marker(), QColor(Qt::black));
    std::vector<IPtr<IProperty>> rows;
    row->GetProperties([&](const IPtr<IProperty>& p) { rows.push_back(p); });
    ASSERT_EQ(rows.size(), 1u);
    // The sub-row is of the float kind, which also draws start and stop values, and not the
    // general animation row.
    EXPECT_NE(dynamic_cast<TFloatAnimationVisualizationProperty*>(rows[0].get()), nullptr);
}

} // namespace

namespace {

// A gradient point is neither a component nor a direct child of one, so its owner is found through
// the collection, the gradient and the brush. New animations go under the rectangle at the end of
// that way.
TEST_F(ColorRows, ASelectedGradientPointShowsAndCreatesTheAnimationsOfTheObjectThatHoldsItsGradient)
{
    // Must come first: with another kind of brush the gradient does not lead to the rectangle.
    rect_->Fill.Kind = Zuv::TBrushKind::Gradient;
    Zuv::TGradientPoint* point = rect_->Fill.Gradient.Points.Items(1);
    EXPECT_EQ(OwningZuvObject(point), rect_);
    EXPECT_EQ(OwningZuvObject(&rect_->Fill.Gradient.Points), rect_);
    Zuv::TGradient loose;
    EXPECT_EQ(OwningZuvObject(loose.Points.Items(0)), nullptr);

    // The point's own rows: its colour and its offset.
    designer_->SelectComponent(point);
    IPtr<TAlphaColorProperty> color(new TAlphaColorProperty(IPtr<IDesigner>(designer_.get()), 1));
    color->SetPropEntry(0, point, ClassOf(*point)->FindProperty("Color"));
    // The path starts at the selected point and not at the rectangle, so the new animation's
    // PropertyName is Color and not a path through Fill.
    color->SetPropertyPath("Color");
    EXPECT_EQ(color->GetValue(), "White");
    EXPECT_FALSE(color->IsAnimated());
    color->SetValue(SCreateNewColorAnimation);
    ASSERT_EQ(rect_->ChildrenCount(), 1);
    auto* made = dynamic_cast<Zuv::TColorAnimation*>(rect_->Children(0));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->PropertyName, "Color");
    // The command text must not be taken as a colour, so the point keeps the White it had.
    EXPECT_EQ(point->Color, Zuv::TAlphaColors::White);
    EXPECT_TRUE(color->IsAnimated());
    std::vector<IPtr<IProperty>> rows;
    color->GetProperties([&](const IPtr<IProperty>& p) { rows.push_back(p); });
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_NE(dynamic_cast<TColorAnimationVisualizationProperty*>(rows[0].get()), nullptr);

    // The offset's drop-down creates a float animation under the rectangle.
    IPtr<TZuvFloatProperty> offset(new TZuvFloatProperty(IPtr<IDesigner>(designer_.get()), 1));
    offset->SetPropEntry(0, point, ClassOf(*point)->FindProperty("Offset"));
    offset->SetPropertyPath("Offset");
    EXPECT_FALSE(offset->IsAnimated());
    IPtr<TDropHost> host(new TDropHost);
    offset->Edit(IPtr<IPropertyHost>(host.get()), false);
    ASSERT_NE(offset->AnimationListView(), nullptr);
    offset->AnimationListView()->Choose(0);
    // The colour animation made above is child 0, so the float one is expected as child 1.
    ASSERT_EQ(rect_->ChildrenCount(), 2);
    auto* floats = dynamic_cast<Zuv::TFloatAnimation*>(rect_->Children(1));
    ASSERT_NE(floats, nullptr);
    EXPECT_EQ(floats->PropertyName, "Offset");
    EXPECT_TRUE(offset->IsAnimated());
    EXPECT_TRUE(offset->GetAttributes().contains(paSubProperties));

    // A point of a gradient nobody holds creates nothing.
    designer_->SelectComponent(loose.Points.Items(0));
    // The row still edits the rectangle's point, but the selection has moved to a loose one. The
    // target follows the selection, so the child count stays at 2.
    color->SetValue(SCreateNewColorKeyAnimation);
    EXPECT_EQ(rect_->ChildrenCount(), 2);
}

TEST_F(ColorRows, GradientAndBitmapRowsOpenTheirDialogOnADoubleClickAndDropDownOtherwise)
{
    // Only a gradient brush holds its gradient.
    rect_->Fill.Kind = Zuv::TBrushKind::Gradient;
    IPtr<TGradientProperty> gradient(new TGradientProperty(IPtr<IDesigner>(designer_.get()), 1));
    gradient->SetPropEntry(0, &rect_->Fill, ClassOf(rect_->Fill)->FindProperty("Gradient"));
    gradient->SetPropertyPath("Fill.Gradient");
    EXPECT_EQ(gradient->GetValue(), "(Gradient)");
    TPropertyAttributes attrs = gradient->GetAttributes();
    for (TPropertyAttribute a : {paCustomDropDown, paDialog, paReadOnly}) EXPECT_TRUE(attrs.contains(a)) << a;
    EXPECT_FALSE(attrs.contains(paSubProperties));

    IPtr<TDropHost> host(new TDropHost);
    // Queued before Edit, because the dialog takes its scripted answer while that call runs.
    kx::DialogScript::push(mrCancel);
    gradient->Edit(IPtr<IPropertyHost>(host.get()), true);
    ASSERT_EQ(kx::DialogScript::asked().size(), 1u);
    EXPECT_EQ(host->shown, nullptr);

    // Without the double-click flag the same call shows the list and opens no dialog.
    gradient->Edit(IPtr<IPropertyHost>(host.get()), false);
    TAnimationListView* list = gradient->AnimationListView();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(host->shown, list);
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(0)->text(), SCreateNewGradientAnimation);
    EXPECT_EQ(list->item(1)->text(), SEditItemCaption);
    kx::DialogScript::push(mrCancel);
    // The edit entry goes first, while there are no children, so that the check for 0 children
    // proves it creates nothing.
    list->Choose(1);
    EXPECT_EQ(kx::DialogScript::asked().size(), 2u);
    EXPECT_EQ(rect_->ChildrenCount(), 0);
    list->Choose(0);
    ASSERT_EQ(rect_->ChildrenCount(), 1);
    auto* made = dynamic_cast<Zuv::TGradientAnimation*>(rect_->Children(0));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->PropertyName, "Fill.Gradient");
    EXPECT_TRUE(gradient->GetAttributes().contains(paSubProperties));

    Zuv::TImage image(&root_);
    IPtr<TBitmapProperty> bitmap(new TBitmapProperty(IPtr<IDesigner>(designer_.get()), 1));
    bitmap->SetPropEntry(0, &image, ClassOf(image)->FindProperty("Bitmap"));
    EXPECT_EQ(bitmap->GetValue(), "(Bitmap Empty)");
    image.Bitmap.SetSize(16, 8);
    EXPECT_EQ(bitmap->GetValue(), QString::fromUtf8("(Bitmap 16 \u00D7 8)"));
    attrs = bitmap->GetAttributes();
    // Without a drop-down of its own, the bitmap row opens its dialog even when the double-click
    // flag is false. The records add up over the test: two from the gradient and this one make 3.
    EXPECT_FALSE(attrs.contains(paCustomDropDown));
    EXPECT_TRUE(attrs.contains(paDialog));
    kx::DialogScript::push(mrCancel);
    bitmap->Edit(IPtr<IPropertyHost>(host.get()), false);
    EXPECT_EQ(kx::DialogScript::asked().size(), 3u);
    EXPECT_EQ(kx::DialogScript::asked().last().caption, "Bitmap Editor");
}

} // namespace

namespace {

using AnimationRows = ColorRows;

// The row has to state its width before it has a painter to measure text with. At first it claims
// just the 18 pixels of the glyph; drawing supplies the widths of the two numbers, and later calls
// add them.
TEST_F(AnimationRows, AFloatRowTakesEighteenPixelsUntilAFloatRowWasDrawnThenTheMeasuredTexts)
{
    auto* floats = new Zuv::TFloatAnimation(&root_);
    floats->StartValue = 1;
    floats->StopValue = 250.5;
    IPtr<TFloatAnimationVisualizationProperty> row(
        new TFloatAnimationVisualizationProperty(IPtr<IDesigner>(designer_.get()), 0));
    row->SetAnimation(floats);
    const QRect cell(0, 0, 120, 17);
    EXPECT_EQ(row->ValueAreaWidth(cell), 18);
    EXPECT_EQ(row->PropDrawValueRect(cell), QRect(0, 0, 18, 17)) << "the part the inspector leaves the row";
    QImage image(cell.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    row->PropDrawValue(p, cell, false);
    // Measured with the painter that drew the row, before it is ended, so the font is the same.
    // Six decimals are expected: 1 is measured as 1.000000 and 250.5 as 250.500000, with the
    // locale's decimal sign.
    const int start = p.fontMetrics().horizontalAdvance(QLocale().toString(1.0, 'f', 6));
    const int stop = p.fontMetrics().horizontalAdvance(QLocale().toString(250.5, 'f', 6));
    p.end();
    EXPECT_EQ(row->ValueAreaWidth(cell), start + stop + 18);
    // Moving the cell moves the rectangle's origin but not its width, and the height stays that of
    // the cell.
    EXPECT_EQ(row->PropDrawValueRect(cell.translated(4, 3)), QRect(4, 3, start + stop + 18, 17));
}

TEST_F(AnimationRows, ThePlayModeGlyphShowsOneArrowAFramedArrowWhenLoopingAndTwoArrowsWhenReversing)
{
    struct Case {
        bool looping, autoReverse;
        bool framed;        // silver on the frame's top line
        bool backwardArrow; // black along the glyph's top
    };
    // The last case has a frame too, but the backward arrow is drawn over its top line. The
    // sampled pixel is then black, so framed is false there although silver is found elsewhere.
    const Case cases[] = {{false, false, false, false},
                          {true, false, true, false},
                          {false, true, false, true},
                          {true, true, false, true}};
    const QColor silver(0xC0, 0xC0, 0xC0);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.looping << c.autoReverse);
        QImage image(20, 17, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        p.setBrush(Qt::white);
        EXPECT_EQ(DrawPlayModeGlyph(p, image.rect(), c.looping, c.autoReverse), 18);
        p.end();
        // Either mode brings the frame and moves the glyph's box from row 2 to row 5, so the
        // sampled arrow pixel moves from 2 + 6 = 8 to 5 + 6 = 11.
        const bool framedGlyph = c.looping || c.autoReverse;
        // The forward arrow: y + 6 of the box, the box one pixel lower for a
        // frame (rows 5..12) than the bare arrow's.
        const int forward = framedGlyph ? 11 : 8;
        EXPECT_EQ(image.pixelColor(9, forward), QColor(Qt::black));
        // Searches the whole image, because the pixel on the top line alone cannot prove a frame
        // when an arrow covers it.
        bool anySilver = false;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) anySilver = anySilver || image.pixelColor(x, y) == silver;
        EXPECT_EQ(anySilver, framedGlyph);
        EXPECT_EQ(image.pixelColor(9, 5) == silver, c.framed);
        EXPECT_EQ(image.pixelColor(9, framedGlyph ? 5 : 2) == QColor(Qt::black), c.backwardArrow);
    }
}

TEST_F(AnimationRows, AColourRowDrawsItsStartAndStopSwatchesAroundTheGlyph)
{
    auto* colors = new Zuv::TColorAnimation(&root_);
    colors->StartValue = Zuv::TAlphaColors::Red;
    colors->StopValue = Zuv::TAlphaColors::Blue;
    IPtr<TColorAnimationVisualizationProperty> row(
        new TColorAnimationVisualizationProperty(IPtr<IDesigner>(designer_.get()), 0));
    row->SetAnimation(colors);
    const QRect cell(0, 0, 100, 17);
    // Each swatch is a square of the cell's height, with the glyph between them: 17 + 18 + 17 = 52
    // pixels.
    EXPECT_EQ(row->ValueAreaWidth(cell), 2 * 17 + 18);
    QImage image(cell.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    row->PropDrawValue(p, cell, false);
    p.end();
    // The middle of the first swatch, which covers 0 to 16. The second starts at 17 + 18 = 35, so
    // its middle is at 43.
    EXPECT_EQ(image.pixelColor(8, 8), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(17 + 18 + 8, 8), QColor(Qt::blue));
}

} // namespace

namespace {

TEST_F(AnimationRows, AnEmptyItemBitmapShowsItsTextAndTheGreyPlaceholder)
{
    Zuv::TImage image(&root_);
    IPtr<TBitmapOfItemProperty> row(new TBitmapOfItemProperty(IPtr<IDesigner>(designer_.get()), 1));
    row->SetPropEntry(0, &image, ClassOf(image)->FindProperty("Bitmap"));
    EXPECT_EQ(row->GetValue(), "(Bitmap Empty)");
    EXPECT_EQ(row->GetEditLimit(), 63);
    const TPropertyAttributes attrs = row->GetAttributes();
    for (TPropertyAttribute a : {paDialog, paReadOnly, paValueEditable}) EXPECT_TRUE(attrs.contains(a)) << a;
    for (TPropertyAttribute a : {paValueList, paSubProperties, paMultiSelect}) EXPECT_FALSE(attrs.contains(a)) << a;

    // Collects the distinct colours of the drawn cell, so the checks ask what was painted and not
    // where.
    auto colours = [&] {
        QImage cell(16, 17, QImage::Format_RGB32);
        cell.fill(Qt::white);
        QPainter p(&cell);
        row->PropDrawValue(p, cell.rect(), false);
        p.end();
        QSet<QRgb> seen;
        for (int y = 0; y < cell.height(); ++y)
            for (int x = 0; x < cell.width(); ++x) seen.insert(cell.pixel(x, y));
        return seen;
    };
    qint64 grey = 0;
    // Looks up the system colour by name; ColorToScreen then turns it into the actual RGB value,
    // which depends on the palette in use.
    IdentToColor("clGrayText", grey);
    const QSet<QRgb> empty = colours();
    EXPECT_TRUE(empty.contains(ColorToScreen(grey).rgb()));
    // Makes sure that red is not part of the placeholder, so finding it later can come from the
    // bitmap alone.
    EXPECT_FALSE(empty.contains(qRgb(255, 0, 0)));

    // A bitmap with pixels: its thumbnail instead.
    image.Bitmap.SetSize(4, 4);
    image.Bitmap.Clear(Zuv::TAlphaColors::Red);
    EXPECT_EQ(row->GetValue(), QString::fromUtf8("(Bitmap 4 \u00D7 4)"));
    EXPECT_TRUE(colours().contains(qRgb(255, 0, 0)));
}

} // namespace
