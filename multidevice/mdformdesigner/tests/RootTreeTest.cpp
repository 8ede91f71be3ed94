// What a design root answers about the ZUV tree it designs: tab order,
// flipped children, the tree accessors, the classes it collects, the
// designer hook question, device views written through their master, and
// the frame's template verb saving the frame's module first.
#include "RootFixture.h"

#include "hostdesign/DesignerDevices.h"

#include "kxtest/FpcForms.h"

#include <QTimer>

namespace {

using namespace rootfixture;

using RootTreeTest = Fixture;

const QByteArray kPanelsText =
    "object Form1: TForm\r\n  ClientHeight = 200\r\n  ClientWidth = 300\r\n"
    "  object Layout1: TLayout\r\n    Size.Width = 100\r\n    Size.Height = 50\r\n"
    "    object Inner1: TRectangle\r\n      Size.Width = 30\r\n      Size.Height = 10\r\n    end\r\n"
    "    object Inner2: TRectangle\r\n    end\r\n  end\r\n"
    "  object Rectangle1: TRectangle\r\n    Position.X = 10\r\n    Size.Width = 40\r\n"
    "    Size.Height = 20\r\n  end\r\n  object Timer1: TTimer\r\n  end\r\nend\r\n";

TEST_F(RootTreeTest, TabOrderOfTheCurrentParentsTabParent)
{
    IPtr<IRoot> root = open(kPanelsText);
    TZuvRootDesigner& r = zuv(root);
    auto* form = dynamic_cast<TZuvObject*>(root->GetRootComponent());
    Zuv::TControl* layout = control(root, "Layout1");
    Zuv::TControl* rect = control(root, "Rectangle1");

    // Nothing selected: the form's controls.
    IPtr<IOTATabOrderable> tabs = Supports<IOTATabOrderable>(root);
    ASSERT_TRUE(tabs);
    EXPECT_EQ(r.TabParent(), form);
    ASSERT_EQ(tabs->BuildTabList(), 2);
    QString name, className;
    TPersistent* object = nullptr;
    ASSERT_TRUE(tabs->GetTabEntry(1, name, className, object));
    EXPECT_EQ(name, QStringLiteral("Rectangle1"));
    EXPECT_EQ(className, QStringLiteral("TRectangle"));
    EXPECT_EQ(object, rect);
    EXPECT_FALSE(tabs->GetTabEntry(2, name, className, object));
    EXPECT_FALSE(tabs->GetTabEntry(-1, name, className, object));

    r.ResetModified();
    tabs->SetTabOrder(rect, 0);
    EXPECT_TRUE(r.IsModified());
    tabs->BuildTabList();
    ASSERT_TRUE(tabs->GetTabEntry(0, name, className, object));
    EXPECT_EQ(object, rect);
    EXPECT_TRUE(ObjectBinaryToText(r.WriteToStream(QString())).contains("    TabOrder = 0\r\n"));

    // A selected control that takes controls is the tab parent itself;
    // one that takes none: its parent's controls.
    Zuv::TControl* inner = control(root, "Inner1");
    select(r, {inner});
    EXPECT_EQ(r.TabParent(), inner);
    EXPECT_EQ(tabs->BuildTabList(), 0);
    inner->AcceptsControls = false;
    select(r, {inner});
    EXPECT_EQ(r.TabParent(), layout);
    EXPECT_EQ(tabs->BuildTabList(), 2);
    // A control that takes no controls is passed over for its parent.
    layout->AcceptsControls = false;
    select(r, {control(root, "Inner1")});
    EXPECT_EQ(r.TabParent(), form);
    // A non-visual component selected: the form it sits in.
    select(r, {root->GetRootComponent()->FindComponent(QStringLiteral("Timer1"))});
    EXPECT_EQ(r.TabParent(), form);

    // Going dormant lets go of the list.
    select(r, {});
    EXPECT_EQ(tabs->BuildTabList(), 2);
    r.GoDormant();
    EXPECT_FALSE(tabs->GetTabEntry(0, name, className, object));
    r.Resurrect();
}

TEST_F(RootTreeTest, FlipChildrenOfTheSelectionOrOfTheWholeForm)
{
    IPtr<IRoot> root = open(kPanelsText);
    TZuvRootDesigner& r = zuv(root);
    Zuv::TControl* layout = control(root, "Layout1");
    Zuv::TControl* inner = control(root, "Inner1");
    Zuv::TControl* rect = control(root, "Rectangle1");

    // The selected layout's children only.
    select(r, {layout});
    r.ResetModified();
    r.FlipChildren(false);
    EXPECT_TRUE(r.IsModified());
    EXPECT_EQ(inner->Position.X(), 70);
    EXPECT_EQ(rect->Position.X(), 10);
    EXPECT_EQ(layout->Position.X(), 0);

    // All levels: the form's children and theirs.
    r.FlipChildren(true);
    EXPECT_EQ(rect->Position.X(), 250);
    EXPECT_EQ(layout->Position.X(), 200);
    EXPECT_EQ(inner->Position.X(), 0);

    // Nothing selected: the whole form too.
    select(r, {});
    r.FlipChildren(false);
    EXPECT_EQ(rect->Position.X(), 10);
    EXPECT_EQ(inner->Position.X(), 70);
}

// A designer hook that answers nothing.
class THook : public TInterfacedObject, public Zuv::IDesignerHook {
public:
    KX_INTERFACES(Zuv::IDesignerHook)
    void Modified() override {}
    void Notification(TComponent*, int) override {}
    bool CanInsertComponent(TComponent*) override { return true; }
    bool IsDesignMsg(TZuvObject*, Zuv::TMessage&) override { return false; }
    void UpdateBorder() override {}
    void PaintGrid() override {}
    void DrawSelectionMarks(TZuvObject*) override {}
    bool IsSelected(TPersistent*) override { return false; }
    bool IsView() override { return false; }
    bool GetHasFixedSize() override { return false; }
    void DesignerModified(bool) override {}
    void ValidateRename(TComponent*, const QString&, const QString&) override {}
    QString UniqueName(const QString& BaseName) override { return BaseName; }
    TComponent* GetRoot() override { return nullptr; }
    void FormFamilyChanged(const QString&, const QString&, const QString&) override {}
    void SelectComponent(TPersistent*) override {}
    void Decorate(QObject*) override {}
};

TEST_F(RootTreeTest, TreeAccessorsClassesAndTheDesignerHook)
{
    IPtr<IRoot> root = open(kPanelsText);
    TComponent* form = root->GetRootComponent();
    Zuv::TControl* layout = control(root, "Layout1");
    TComponent* timer = form->FindComponent(QStringLiteral("Timer1"));

    EXPECT_TRUE(TZuvRootDesigner::IsZuvObject(layout));
    EXPECT_EQ(TZuvRootDesigner::ChildrenCount(layout), 2);
    EXPECT_EQ(TZuvRootDesigner::Child(layout, 1), control(root, "Inner2"));
    EXPECT_EQ(TZuvRootDesigner::Child(layout, 2), nullptr);
    EXPECT_EQ(TZuvRootDesigner::Child(layout, -1), nullptr);
    EXPECT_EQ(TZuvRootDesigner::ParentOf(control(root, "Inner1")), layout);
    TComponent plain;
    TComponent* owned = new TComponent(&plain);
    EXPECT_FALSE(TZuvRootDesigner::IsZuvObject(owned));
    EXPECT_EQ(TZuvRootDesigner::ChildrenCount(owned), 0);
    EXPECT_EQ(TZuvRootDesigner::Child(owned, 0), nullptr);
    EXPECT_EQ(TZuvRootDesigner::ParentOf(owned), &plain);
    EXPECT_EQ(TZuvRootDesigner::ParentOf(nullptr), nullptr);

    EXPECT_TRUE(TZuvRootDesigner::IsVisual(layout));
    EXPECT_TRUE(TZuvRootDesigner::IsVisual(form));
    EXPECT_FALSE(TZuvRootDesigner::IsVisual(timer));

    // Only objects that are no persistents, each class once.
    QStringList classes;
    QTimer qtTimer;
    QObject plainObject;
    for (QObject* o : {static_cast<QObject*>(&qtTimer), &plainObject, static_cast<QObject*>(layout),
                       static_cast<QObject*>(&qtTimer), static_cast<QObject*>(nullptr)})
        TZuvRootDesigner::CollectClasses(classes, o);
    EXPECT_EQ(classes, (QStringList{"QTimer", "QObject"}));

    // The designer of a component's root takes the ZUV hook: the open
    // form has its design surface's; without a hook it takes none.
    auto* hooked = dynamic_cast<Zuv::TCustomForm*>(form);
    ASSERT_TRUE(hooked);
    EXPECT_TRUE(TZuvRootDesigner::IsDesigningHook(timer));
    EXPECT_TRUE(Supports<IComponentDesignSurface>(hooked->Designer()));
    const IPtr<Zuv::IDesignerHook> surfaceHook = hooked->Designer();
    hooked->SetDesigner({});
    EXPECT_FALSE(TZuvRootDesigner::IsDesigningHook(timer));
    hooked->SetDesigner(IPtr<Zuv::IDesignerHook>(new THook));
    EXPECT_TRUE(TZuvRootDesigner::IsDesigningHook(timer));
    EXPECT_TRUE(TZuvRootDesigner::IsDesigningHook(form));
    hooked->SetDesigner({});
    EXPECT_FALSE(TZuvRootDesigner::IsDesigningHook(owned));
    EXPECT_FALSE(TZuvRootDesigner::IsDesigningHook(nullptr));
    hooked->SetDesigner(surfaceHook);
}

TEST_F(RootTreeTest, ViewsAreWrittenThroughTheirMaster)
{
    IPtr<IRoot> master = open(kPanelsText, QStringLiteral("/src/Views.zuv"));
    const IPtr<IInterface> mod(static_cast<IDesignerModule*>(module.get()));
    // A device view of the same form, with a caption of its own.
    const QByteArray phoneText = QByteArray(kFormText).replace("'Main'", "'Phone'");
    IPtr<IRoot> phone = designer->CreateFromStream(mod, QStringLiteral("/src/Views.zuv"), {},
                                                   TDatedStream{phoneText, 1}, master, QStringLiteral("Phone"));
    zuv(phone).Open();
    opened << phone;
    EXPECT_EQ(zuv(master).ViewNames(), QStringList{"Phone"});

    const QByteArray masterBytes = zuv(master).WriteToStream(QString());
    const QByteArray phoneBytes = zuv(phone).WriteToStream(QStringLiteral("Phone"));
    EXPECT_NE(masterBytes, phoneBytes);
    EXPECT_TRUE(ObjectBinaryToText(phoneBytes).contains("Caption = 'Phone'"));
    // Asked of either root, a name finds its view; an unknown one is the master view.
    EXPECT_EQ(zuv(master).WriteToStream(QStringLiteral("Phone")), phoneBytes);
    EXPECT_EQ(zuv(phone).WriteToStream(QString()), masterBytes);
    EXPECT_EQ(zuv(phone).WriteToStream(QStringLiteral("Tablet")), masterBytes);
    EXPECT_EQ(zuv(master).WriteToStream(QStringLiteral("Tablet")), masterBytes);

    // A view that closed is no longer found: its name writes the master.
    phone->Close();
    EXPECT_EQ(zuv(master).WriteToStream(QStringLiteral("Phone")), masterBytes);

    // Roots are found by their root's name; views are not.
    EXPECT_EQ(FindRoot(QStringLiteral("FORM1")), master.get());
    EXPECT_EQ(FindRoot(QStringLiteral("Form9")), nullptr);
}

// A root written, reopened and written again gives the same bytes, and
// fpc's form conversions turn its text into those bytes and back.
TEST_F(RootTreeTest, WrittenRootsReopenAndConvertWithFpc)
{
    IPtr<IRoot> root = open(kPanelsText);
    TZuvRootDesigner& r = zuv(root);
    control(root, "Rectangle1")->SetTabOrder(0);
    auto* form = dynamic_cast<Zuv::TCustomForm*>(root->GetRootComponent());
    ASSERT_TRUE(form);
    form->Caption = QStringLiteral("Peer");
    form->DesignerMasterStyle = 3;
    auto* label = new Zuv::TText(form);
    label->SetName(QStringLiteral("Text1"));
    label->SetParent(control(root, "Layout1"));
    label->Text = QStringLiteral("It's here");
    label->SetAlign(Zuv::TAlignLayout::Client);
    label->Opacity = 0.5;

    const QByteArray written = r.WriteToStream(QString());
    IPtr<IRoot> again = open(written, QStringLiteral("/src/Again.zuv"));
    EXPECT_EQ(zuv(again).WriteToStream(QString()), written);
    const QByteArray text = ObjectBinaryToText(written);
    IPtr<IRoot> fromText = open(text, QStringLiteral("/src/FromText.zuv"));
    EXPECT_EQ(zuv(fromText).WriteToStream(QString()), written);

    if (kxtest::fpcFormsPeer().isEmpty()) GTEST_SKIP() << "fpcforms (fpc) is not built";
    QString error;
    EXPECT_EQ(kxtest::fpcFormsConvert(QStringLiteral("t2b"), text, &error), written) << error.toStdString();
    EXPECT_EQ(kxtest::fpcFormsConvert(QStringLiteral("b2t"), written, &error), QByteArray(text).replace("\r\n", "\n"))
        << error.toStdString();
}

// A view around a designed form in one orientation.
class TOrientedView : public TInterfacedObject, public IViewDesignSupport {
public:
    KX_INTERFACES(IViewDesignSupport)
    int GetOrientation() override { return orientation; }
    QString GetDeviceName() override { return {}; }
    bool GetIsView() override { return false; }
    int GetOSFamily() override { return 5; }
    bool GetHasFixedSize() override { return false; }
    QImage GetViewBackground() override { return {}; }
    QImage GetViewMask() override { return {}; }
    void Rotate() override { orientation = orientation == 0 ? 3 : 0; }
    void ToggleBackground() override {}
    void SetMasterStyle(int) override {}
    int GetMasterStyle() override { return 0; }
    int orientation = 2;
};

TEST_F(RootTreeTest, ViewOrientationIsTheDesignedFormsParents)
{
    IPtr<IRoot> root = open();
    TZuvRootDesigner& r = zuv(root);
    EXPECT_EQ(r.ViewOrientation(), 0); // no parent
    TZuvObject plainParent;
    auto* form = dynamic_cast<TZuvObject*>(root->GetRootComponent());
    form->SetParent(&plainParent);
    EXPECT_EQ(r.ViewOrientation(), 0); // a parent without a view
    TZuvObject boundary;
    IPtr<TOrientedView> view(new TOrientedView);
    boundary.SetController(IPtr<IInterface>(static_cast<IViewDesignSupport*>(view.get())));
    form->SetParent(&boundary);
    EXPECT_EQ(r.ViewOrientation(), 2);
    view->Rotate();
    EXPECT_EQ(r.ViewOrientation(), 0);
    view->Rotate();
    EXPECT_EQ(r.ViewOrientation(), 3);
    form->SetParent(nullptr);
}

// A module whose save can fail.
class TSavingModule : public TTestModule {
public:
    bool IsModified() override { return modified; }
    bool Save() override
    {
        ++saves;
        if (saveWorks) modified = false;
        return saveWorks;
    }
    bool modified = true, saveWorks = false;
    int saves = 0;
};

TEST_F(RootTreeTest, FrameTemplateSavesTheFramesModuleFirst)
{
    IPtr<TSavingModule> saving(new TSavingModule);
    IPtr<IRoot> root = designer->CreateFromStream(IPtr<IInterface>(static_cast<IDesignerModule*>(saving.get())),
                                                  QStringLiteral("/src/Frame1.zuv"), {},
                                                  TDatedStream{"object Frame1: TFrame\r\nend\r\n", 1}, {}, {});
    zuv(root).Open();
    opened << root;
    const IPtr<IDesigner> rootDesigner(static_cast<IDesigner*>(&zuv(root)));
    IPtr<TCustomModule> custom = CreateCustomModule(root->GetRootComponent(), rootDesigner);
    auto* frame = dynamic_cast<TFrameModule*>(custom.get());
    ASSERT_TRUE(frame);
    // The frame's template, as the palette holds it (one per class).
    const auto frameTemplate = [] {
        for (const TPaletteTemplate& t : PaletteTemplates())
            if (t.ClassName == QStringLiteral("TFrame")) return t.Stream;
        return QByteArray();
    };
    TPaletteTemplate old;
    old.ClassName = QStringLiteral("TFrame");
    old.Stream = "old";
    AddPaletteTemplate(old);

    // The save fails: the template stays as it was.
    frame->ExecuteVerb(0);
    EXPECT_EQ(saving->saves, 1);
    EXPECT_EQ(frameTemplate(), QByteArray("old"));
    // The save works: the frame becomes the template.
    saving->saveWorks = true;
    EXPECT_TRUE(frame->EnsureUnnamed());
    EXPECT_EQ(saving->saves, 2);
    frame->ExecuteVerb(0);
    EXPECT_EQ(saving->saves, 2); // nothing left to save
    EXPECT_EQ(frameTemplate(), FrameTemplateStream(QStringLiteral("TFrame")));
}

} // namespace
