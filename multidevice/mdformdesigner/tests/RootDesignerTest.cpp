// Design roots of ZUV forms and controls: the three roads to a root, its
// host form, editing, paste placement, creation order, alignment states,
// dormancy, writing, default bounds and the dark tile look.
#include "RootFixture.h"

#include "mdformdesigner/ZuvFormContainer.h"
#include "mdformdesigner/ZuvFormHostWrappers.h"

#include "hostdesign/SourceModules.h"
#include "rtl/SysUtils.h"

namespace {

using namespace rootfixture;

using RootDesignerTest = Fixture;

TEST_F(RootDesignerTest, ThreeRoadsKeepTheClassGroupAndHandOverTheirStreams)
{
    const IPtr<IInterface> mod(static_cast<IDesignerModule*>(module.get()));
    ASSERT_EQ(ActiveClassGroup(), nullptr);
    IPtr<IRoot> existing = designer->CreateRoot(mod, QStringLiteral("/src/A.zuv"), true, QStringLiteral("A"),
                                                QStringLiteral("TForm"), QStringLiteral("fs"), {}, {});
    EXPECT_TRUE(zuv(existing).Existing());
    EXPECT_FALSE(zuv(existing).RootStream());
    EXPECT_EQ(zuv(existing).RootName(), QStringLiteral("A"));
    EXPECT_EQ(ActiveClassGroup(), nullptr);

    // A creator with both files: the file's own age; without an age the
    // environment's.
    IPtr<TFormCreator> creator(new TFormCreator);
    creator->formText = QString::fromLatin1(kFormText);
    creator->designText = QStringLiteral("design data");
    creator->age = 99;
    creator->existing = true;
    IPtr<IRoot> made =
        designer->CreateNewRoot(mod, QStringLiteral("/src/B.zuv"),
                                IPtr<IInterface>(static_cast<IOTAModuleCreatorFiles*>(creator.get())), {}, {});
    ASSERT_TRUE(zuv(made).RootStream());
    EXPECT_EQ(zuv(made).RootStream()->Data, kFormText);
    EXPECT_EQ(zuv(made).RootStream()->Age, 99);
    ASSERT_TRUE(zuv(made).DesignStream());
    EXPECT_EQ(zuv(made).DesignStream()->Data, QByteArray("design data"));
    EXPECT_TRUE(zuv(made).Existing());
    EXPECT_TRUE(zuv(made).RootName().isEmpty());
    creator->age = -1;
    creator->designText.clear();
    made = designer->CreateNewRoot(mod, QStringLiteral("/src/B.zuv"),
                                   IPtr<IInterface>(static_cast<IOTAModuleCreatorFiles*>(creator.get())), {}, {});
    EXPECT_EQ(zuv(made).RootStream()->Age, 4711);
    EXPECT_FALSE(zuv(made).DesignStream());
    // Without a form file: the creator's names.
    creator->formText.clear();
    creator->existing = false;
    made = designer->CreateNewRoot(mod, QStringLiteral("/src/B.zuv"),
                                   IPtr<IInterface>(static_cast<IOTAModuleCreatorFiles*>(creator.get())), {}, {});
    EXPECT_FALSE(zuv(made).RootStream());
    EXPECT_EQ(zuv(made).RootName(), QStringLiteral("Form7"));
    EXPECT_EQ(zuv(made).Ancestor(), QStringLiteral("TForm"));
    EXPECT_EQ(ActiveClassGroup(), nullptr);
    // A failing creator leaves the group as it was.
    creator->fail = true;
    EXPECT_THROW(designer->CreateNewRoot(mod, QStringLiteral("/src/B.zuv"),
                                         IPtr<IInterface>(static_cast<IOTAModuleCreatorFiles*>(creator.get())), {}, {}),
                 Exception);
    EXPECT_EQ(ActiveClassGroup(), nullptr);
}

TEST_F(RootDesignerTest, AnExistingFormFileOpensWithItsContentFromTheFormOrItsUnit)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString formFile = dir.filePath(QStringLiteral("Unit1.zuv"));
    QFile f(formFile);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(kFormText);
    f.close();
    const IPtr<IInterface> mod(static_cast<IDesignerModule*>(module.get()));
    // Named by the form file or by its unit: the same content.
    for (const QString& name : {formFile, dir.filePath(QStringLiteral("Unit1.pas"))}) {
        IPtr<IRoot> root =
            designer->CreateRoot(mod, name, true, QStringLiteral("Unit1"), QStringLiteral("TForm"), {}, {}, {});
        ASSERT_TRUE(zuv(root).RootStream()) << name.toStdString();
        EXPECT_EQ(zuv(root).RootStream()->Data, kFormText);
        EXPECT_EQ(zuv(root).RootStream()->Age, FileAge(formFile));
        zuv(root).Open();
        opened << root;
        auto* form = dynamic_cast<Zuv::TForm*>(root->GetRootComponent());
        ASSERT_TRUE(form);
        EXPECT_EQ(form->Name(), QStringLiteral("Form1"));
        EXPECT_EQ(form->Caption, QStringLiteral("Main"));
        EXPECT_TRUE(form->FindComponent(QStringLiteral("Rectangle1")));
    }
    // A form file that cannot be read is the caller's error.
    const QString unreadable = dir.filePath(QStringLiteral("Locked.zuv"));
    ASSERT_TRUE(QDir().mkpath(unreadable)); // a folder by that name
    EXPECT_THROW(
        designer->CreateRoot(mod, unreadable, true, QStringLiteral("Locked"), QStringLiteral("TForm"), {}, {}, {}),
        Exception);
}

TEST_F(RootDesignerTest, TheFormFactorOfANewMultiDeviceFormReadsBackAndIsWrittenAgain)
{
    // As the multi-device templates write it (the tile-style ones also name
    // the form's family and its key handler).
    const QByteArray text = "object Form1: TForm1\r\n  Caption = 'Form1'\r\n  FormFactor.Width = 320\r\n"
                            "  FormFactor.Height = 480\r\n  FormFactor.Devices = [dkDesktop, dkPhone]\r\n"
                            "  FormFamily = 'Main'\r\n  OnKeyUp = FormKeyUp\r\nend\r\n";
    IPtr<IRoot> root = open(QByteArray(text).replace("TForm1", "TForm"));
    auto* form = dynamic_cast<Zuv::TForm*>(root->GetRootComponent());
    ASSERT_TRUE(form);
    EXPECT_EQ(form->FormFactor.Width, 320);
    EXPECT_EQ(form->FormFactor.Height, 480);
    EXPECT_TRUE(form->FormFactor.Has(Zuv::dkDesktop));
    EXPECT_TRUE(form->FormFactor.Has(Zuv::dkPhone));
    EXPECT_FALSE(form->FormFactor.Has(Zuv::dkTablet));
    EXPECT_EQ(form->FormFamily, QStringLiteral("Main"));
    EXPECT_EQ(form->OnKeyUp, QStringLiteral("FormKeyUp"));
    const QByteArray written = ObjectBinaryToText(zuv(root).WriteToStream(QString()));
    EXPECT_TRUE(written.contains("FormFactor.Devices = [dkDesktop, dkPhone]")) << written.constData();
    EXPECT_TRUE(written.contains("FormFactor.Width = 320")) << written.constData();
    // The default device set is the desktop's and is not written.
    IPtr<IRoot> plain =
        open("object Form1: TForm\r\n  FormFactor.Devices = [dkDesktop]\r\nend\r\n", QStringLiteral("/src/Unit3.zuv"));
    auto* desktop = dynamic_cast<Zuv::TForm*>(plain->GetRootComponent());
    ASSERT_TRUE(desktop);
    EXPECT_TRUE(desktop->FormFactor.Has(Zuv::dkDesktop));
    EXPECT_FALSE(ObjectBinaryToText(zuv(plain).WriteToStream(QString())).contains("FormFactor"));
}

TEST_F(RootDesignerTest, FormRootOpensInAContainerAndWritesTheSameBytes)
{
    // The module recorded for forms is the plain one: the root designer
    // puts the form in the container of the multi-device form module.
    IPtr<IRoot> root = open();
    TZuvRootDesigner& r = zuv(root);
    auto* form = dynamic_cast<Zuv::TForm*>(root->GetRootComponent());
    ASSERT_TRUE(form);
    ASSERT_TRUE(r.HostForm());
    EXPECT_EQ(r.HostForm()->GetForm(), form);
    EXPECT_EQ(r.Container(), form);
    EXPECT_FALSE(r.IsHosted());
    EXPECT_TRUE(r.HostForm()->IsContainerHost());
    auto* boundary = dynamic_cast<ZuvFormContainer::TFormBoundary*>(form->Parent());
    ASSERT_TRUE(boundary);
    EXPECT_TRUE(dynamic_cast<ZuvFormContainer::TFormContainerForm*>(boundary->Parent()));
    EXPECT_TRUE(form->IsDesigning());
    EXPECT_EQ(r.GetRootCaption(), QStringLiteral("Main"));
    EXPECT_EQ(r.DesignSize(), QSize(400, 300));
    EXPECT_EQ(ActiveClassGroup(), nullptr);

    // The source updaters reach the open root by its file.
    IPtr<IForm> asForm = Supports<IForm>(FindModuleDesigner(QStringLiteral("/src/unit1.ZUV")));
    ASSERT_TRUE(asForm);
    EXPECT_EQ(asForm->GetFormName(), QStringLiteral("Form1"));
    EXPECT_EQ(asForm->GetFormClassName(), QStringLiteral("TForm"));
    EXPECT_EQ(asForm->GetComponentNames(), (QStringList{"Rectangle1", "Timer1"}));

    // Written, reopened, written again: the same bytes, for the root's own
    // view and for the master view.
    const QByteArray written = r.WriteToStream(QString());
    EXPECT_EQ(r.WriteToStream(QStringLiteral("Phone")), written);
    IPtr<IRoot> again = open(written, QStringLiteral("/src/Unit2.zuv"));
    EXPECT_EQ(zuv(again).WriteToStream(QString()), written);
    EXPECT_TRUE(ObjectBinaryToText(written).contains("Caption = 'Main'"));

    r.SetCaption(QStringLiteral("Other"));
    EXPECT_EQ(form->Caption, QStringLiteral("Other"));
    r.Close();
    EXPECT_FALSE(root->GetRootComponent());
    EXPECT_FALSE(FindModuleDesigner(QStringLiteral("/src/Unit1.zuv")));

    // A root let go of without closing leaves nothing behind.
    {
        IPtr<IRoot> loose =
            designer->CreateFromStream({}, QStringLiteral("/src/Loose.zuv"), {}, TDatedStream{kFormText, 1}, {}, {});
        loose->Open();
        loose->Show();
        EXPECT_EQ(ActiveRoot(), loose.get());
    }
    EXPECT_FALSE(FindModuleDesigner(QStringLiteral("/src/Loose.zuv")));
    EXPECT_EQ(ActiveRoot(), nullptr);
}

TEST_F(RootDesignerTest, BadStreamsOpenNothing)
{
    struct Row {
        QByteArray text;
        QString message; // empty: any
    };
    const QByteArray binary = [] {
        std::unique_ptr<TComponent> root = ReadZuvRoot(kFormText);
        Zuv::TZuvClassGroupScope group;
        return WriteRootComponent(*root);
    }();
    const Row rows[] = {
        {binary.left(binary.size() - 9), {}},
        {"object F: TForm\r\n  object B: TBitBtn\r\n  end\r\nend\r\n", QStringLiteral("Class TBitBtn not found")},
        {"object D: TDataModule\r\nend\r\n", QStringLiteral("ZUV datamodules not supported")},
        // A name the stream cannot keep: it could not be saved again.
        {QByteArray("object F") + QByteArray(120, '\xdc') + "orm1: TForm\r\nend\r\n", {}},
    };
    for (const Row& row : rows) {
        IPtr<IRoot> root =
            designer->CreateFromStream({}, QStringLiteral("/src/Bad.zuv"), {}, TDatedStream{row.text, 1}, {}, {});
        QStringList heard;
        zuv(root).HostFormReadError = [&](const QString& message, const QString&) {
            heard << message;
            return 1; // ignore: still nothing half-read is kept
        };
        try {
            zuv(root).Open();
            ADD_FAILURE() << "opened: " << row.text.left(40).constData();
        } catch (const Exception& e) {
            if (!row.message.isEmpty()) {
                EXPECT_EQ(e.Message(), row.message);
            }
            EXPECT_EQ(heard, QStringList{e.Message()});
        }
        EXPECT_FALSE(zuv(root).IsOpen());
        EXPECT_FALSE(FindModuleDesigner(QStringLiteral("/src/Bad.zuv")));
        EXPECT_EQ(ActiveClassGroup(), nullptr);
    }
    // The host's answers mapped.
    IPtr<IRoot> root = designer->CreateFromStream({}, QStringLiteral("/src/Bad.zuv"), {}, TDatedStream{}, {}, {});
    for (const auto& [host, answer] : {std::pair{1, 0}, {42, 2}, {2, 1}, {0, 1}}) {
        zuv(root).HostFormReadError = [host = host](const QString&, const QString&) { return host; };
        EXPECT_EQ(zuv(root).FormReadError(QStringLiteral("x")), answer) << host;
    }
}

TEST_F(RootDesignerTest, NewRootsGetTheirDefaultBounds)
{
    const IPtr<IInterface> mod(static_cast<IDesignerModule*>(module.get()));
    // A form asks for 215 x 150; in its container the frame fits around
    // the form's own size instead, the form 7 pixels in.
    IPtr<IRoot> formRoot = designer->CreateRoot(mod, QStringLiteral("/src/F.zuv"), false, QStringLiteral("Form2"),
                                                QStringLiteral("TForm"), {}, {}, {});
    zuv(formRoot).Open();
    opened << formRoot;
    auto* form = dynamic_cast<Zuv::TForm*>(formRoot->GetRootComponent());
    ASSERT_TRUE(form);
    EXPECT_EQ(form->Name(), QStringLiteral("Form2"));
    const QSize own(Zuv::TForm(nullptr).ClientWidth(), Zuv::TForm(nullptr).ClientHeight());
    EXPECT_EQ(QSize(form->ClientWidth(), form->ClientHeight()), own);
    EXPECT_EQ(QPoint(form->Left, form->Top), QPoint(7, 7));
    // Without a container the form's own wrapper gives it the asked size
    // at the environment's position plus (2, 2).
    {
        Zuv::TForm plain(nullptr);
        IPtr<IHostForm> wrapper(new TZuvHostFormWrapper(&plain, IPtr<IDesignEnvironment>(new TTestEnvironment)));
        wrapper->SetDefaultBounds(215, 150, false);
        EXPECT_EQ(QSize(plain.ClientWidth(), plain.ClientHeight()), QSize(215, 150));
        EXPECT_EQ(QPoint(plain.Left, plain.Top), QPoint(42, 32));
    }

    // A control: 435 x 300 scaled to the monitor, in a control form.
    IPtr<IRoot> controlRoot = designer->CreateRoot(mod, QStringLiteral("/src/C.zuv"), false, QStringLiteral("Panel1"),
                                                   QStringLiteral("TLayout"), {}, {}, {});
    TZuvRootDesigner& r = zuv(controlRoot);
    r.Open();
    opened << controlRoot;
    auto* hostForm = dynamic_cast<ZuvWidgetDesignForm::TControlForm*>(r.HostForm()->GetForm());
    ASSERT_TRUE(hostForm);
    EXPECT_EQ(r.Container(), controlRoot->GetRootComponent());
    EXPECT_TRUE(r.IsHosted());
    const QSize monitor = QGuiApplication::primaryScreen()->geometry().size();
    EXPECT_EQ(QSize(hostForm->ClientWidth(), hostForm->ClientHeight()),
              QSize(435 * monitor.width() / 640, 300 * monitor.height() / 480));

    // Not a ZUV class: nothing opens.
    IPtr<IRoot> data = designer->CreateRoot(mod, QStringLiteral("/src/D.zuv"), false, QStringLiteral("DataModule1"),
                                            QStringLiteral("TDataModule"), {}, {}, {});
    try {
        zuv(data).Open();
        ADD_FAILURE() << "a data module opened";
    } catch (const EDesignerError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("ZUV datamodules not supported"));
    }
}

TEST_F(RootDesignerTest, EditStatesFollowTheSelection)
{
    IPtr<IRoot> root = open();
    TZuvRootDesigner& r = zuv(root);
    TComponent* form = root->GetRootComponent();
    TComponent* rect = form->FindComponent(QStringLiteral("Rectangle1"));
    TComponent* timer = form->FindComponent(QStringLiteral("Timer1"));
    struct Row {
        std::initializer_list<TPersistent*> selected;
        TEditState state;
    };
    const Row rows[] = {
        {{}, esCanSelectAll},
        {{form}, esCanCopy | esCanSelectAll | esCanCreateTemplate}, // no cut, no delete
        {{rect}, esCanCut | esCanCopy | esCanDelete | esCanSelectAll | esCanCreateTemplate},
        {{rect, timer}, esCanCut | esCanCopy | esCanDelete | esCanCreateTemplate},
        {{form, rect, timer}, esCanCopy | esCanCreateTemplate},
    };
    for (const Row& row : rows) {
        select(r, row.selected);
        EXPECT_EQ(r.GetEditState(), row.state) << row.selected.size();
    }
    // A no-icon component can be neither cut nor copied.
    kx::RegistrationHandle noIcon =
        kx::addNoIcon({{Zuv::FindZuvClass(QStringLiteral("TTimer")), &typeid(Zuv::TTimer)}});
    select(r, {timer});
    EXPECT_EQ(r.GetEditState(), esCanDelete | esCanSelectAll);
    noIcon.reset();

    // Delete, then undelete through the edit actions.
    select(r, {rect});
    EXPECT_TRUE(r.EditAction(eaDelete));
    EXPECT_FALSE(form->FindComponent(QStringLiteral("Rectangle1")));
    EXPECT_TRUE(r.GetEditState() & esCanUndo);
    EXPECT_TRUE(r.IsModified());
    r.EditAction(eaUndo);
    auto* back = dynamic_cast<Zuv::TRectangle*>(form->FindComponent(QStringLiteral("Rectangle1")));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Parent(), form);
    EXPECT_FALSE(r.GetEditState() & esCanUndo);
    r.EditAction(eaSelectAll);
    EXPECT_EQ(r.SelectionCount(), 2);

    // With a delegate set, actions and states are the delegate's.
    struct TDelegate : TInterfacedObject, IEditHandler {
        KX_INTERFACES(IEditHandler)
        bool EditAction(int Action) override
        {
            actions << Action;
            return false;
        }
        TEditState GetEditState() override { return esCanPrint; }
        QList<int> actions;
    };
    IPtr<TDelegate> delegate(new TDelegate);
    r.SetEditHandlerDelegate(IPtr<IInterface>(static_cast<IEditHandler*>(delegate.get())));
    EXPECT_FALSE(r.EditAction(eaDelete));
    EXPECT_EQ(delegate->actions, QList<int>{eaDelete});
    EXPECT_EQ(form->ComponentCount(), 2);
    EXPECT_EQ(r.GetEditState(), TEditState(esCanPrint));
    r.SetEditHandlerDelegate({});
    EXPECT_NE(r.GetEditState(), TEditState(esCanPrint));
}

TEST_F(RootDesignerTest, ClipboardRoundTripAndPastePlacement)
{
    IPtr<IRoot> root = open();
    TZuvRootDesigner& r = zuv(root);
    TComponent* form = root->GetRootComponent();
    EXPECT_FALSE(r.CanPaste());
    select(r, {control(root, "Rectangle1")});
    r.CopySelection();
    EXPECT_TRUE(r.CanPaste());
    EXPECT_TRUE(r.GetEditState() & esCanPaste);

    // Pasted twice into the form: the first copy lands on the original's
    // place and moves one step, the second two steps.
    select(r, {});
    r.PasteSelection();
    select(r, {});
    r.PasteSelection();
    EXPECT_EQ(module->changes, 2);
    ASSERT_EQ(form->ComponentCount(), 4);
    auto* first = dynamic_cast<Zuv::TRectangle*>(form->Components(2));
    auto* second = dynamic_cast<Zuv::TRectangle*>(form->Components(3));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->Name(), QStringLiteral("Rectangle2"));
    EXPECT_EQ(second->Name(), QStringLiteral("Rectangle3"));
    EXPECT_EQ(first->Position.Point, Zuv::TPointF(8, 8));
    EXPECT_EQ(second->Position.Point, Zuv::TPointF(16, 16));
    EXPECT_EQ(r.SelectionCount(), 1);
    EXPECT_EQ(r.Selected(0), second);

    // With a container selected, the copy goes into it.
    select(r, {first});
    r.PasteSelection();
    auto* inner = dynamic_cast<Zuv::TControl*>(form->Components(form->ComponentCount() - 1));
    EXPECT_EQ(inner->Parent(), first);
    EXPECT_EQ(inner->Owner(), form);

    // At the bottom-right corner the copy stays clamped inside.
    auto* corner = control(root, "Rectangle1");
    corner->SetBounds(350, 250, 50, 50);
    select(r, {corner});
    r.CopySelection();
    select(r, {});
    r.PasteSelection();
    auto* clamped = dynamic_cast<Zuv::TControl*>(form->Components(form->ComponentCount() - 1));
    EXPECT_EQ(clamped->Position.Point, Zuv::TPointF(350, 250));

    // Text that is no component stream cannot be pasted; damaged component
    // text inserts nothing.
    QGuiApplication::clipboard()->setText(QStringLiteral("just words"));
    EXPECT_FALSE(r.CanPaste());
    const int before = form->ComponentCount();
    QGuiApplication::clipboard()->setText(
        QStringLiteral("object R9: TRectangle\r\nend\r\nobject X: TNoSuchThing\r\nend\r\n"));
    EXPECT_TRUE(r.CanPaste());
    EXPECT_THROW(r.PasteSelection(), Exception);
    EXPECT_EQ(form->ComponentCount(), before);
    EXPECT_FALSE(form->FindComponent(QStringLiteral("R9")));

    // Cut: the module hears of it, the component goes.
    select(r, {second});
    r.CutSelection();
    EXPECT_FALSE(form->FindComponent(QStringLiteral("Rectangle3")));
    EXPECT_TRUE(QGuiApplication::clipboard()->mimeData()->hasFormat(ZuvEditors::CF_COMPONENTS));
}

TEST_F(RootDesignerTest, OffsetPlacementWidensItemsOnTheEdge)
{
    IPtr<IRoot> root = open();
    TZuvRootDesigner& r = zuv(root);
    auto* item = control(root, "Rectangle1");
    struct Row {
        QRectF item, oldRect, newRect, expected;
    };
    const Row rows[] = {
        // Right-aligned in a 200-wide rectangle, into a 300-wide one.
        {{150, 10, 50, 20}, {0, 0, 200, 100}, {0, 0, 300, 100}, {150, 10, 150, 20}},
        // Not on the edge: moved only.
        {{10, 10, 50, 20}, {0, 0, 200, 100}, {5, 7, 300, 100}, {15, 17, 50, 20}},
        // A narrower rectangle never shrinks it.
        {{150, 80, 50, 20}, {0, 0, 200, 100}, {0, 0, 100, 150}, {150, 80, 50, 70}},
    };
    for (const Row& row : rows) {
        item->SetBounds(row.item.x(), row.item.y(), row.item.width(), row.item.height());
        r.PlaceComponent(item, row.newRect, row.oldRect);
        EXPECT_EQ(QRectF(item->Position.X(), item->Position.Y(), item->Width(), item->Height()), row.expected)
            << row.item.x();
    }
}

TEST_F(RootDesignerTest, CreationOrderAlignmentAndScale)
{
    IPtr<IRoot> root = open();
    TZuvRootDesigner& r = zuv(root);
    TComponent* form = root->GetRootComponent();
    TComponent* timer = form->FindComponent(QStringLiteral("Timer1"));
    EXPECT_EQ(r.GetCount(), 2);
    EXPECT_EQ(r.GetComponent(0), nullptr); // visual
    EXPECT_EQ(r.GetComponent(1), timer);
    EXPECT_EQ(r.GetTypeName(1), QStringLiteral("TTimer"));
    r.SetComponentIndex(timer, 0);
    EXPECT_EQ(r.GetName(0), QStringLiteral("Timer1"));
    EXPECT_EQ(r.GetName(1), QStringLiteral("Rectangle1"));
    EXPECT_TRUE(r.IsModified());

    struct Row {
        int command, none, one, two, twoLocked;
    };
    // States with nothing, one and two components selected, and two with
    // the controls locked.
    const Row rows[] = {
        {0, asEnabled, asEnabled, asEnabled, asEnabled},     {1, asDisabled, asDisabled, asEnabled, asDisabled},
        {8, asDisabled, asDisabled, asEnabled, asDisabled},  {9, asDisabled, asEnabled, asEnabled, asDisabled},
        {11, asDisabled, asDisabled, asEnabled, asDisabled}, {17, asDisabled, asEnabled, asEnabled, asDisabled},
        {18, asEnabled, asEnabled, asEnabled, asEnabled},    {20, asDisabled, asEnabled, asEnabled, asDisabled},
        {21, asEnabled, asEnabled, asEnabled, asEnabled},
    };
    TComponent* rect = form->FindComponent(QStringLiteral("Rectangle1"));
    for (const Row& row : rows) {
        select(r, {});
        EXPECT_EQ(r.GetAlignableState(row.command), row.none) << row.command;
        select(r, {rect});
        EXPECT_EQ(r.GetAlignableState(row.command), row.one) << row.command;
        select(r, {rect, timer});
        EXPECT_EQ(r.GetAlignableState(row.command), row.two) << row.command;
        r.ControlsLocked = true;
        EXPECT_EQ(r.GetAlignableState(row.command), row.twoLocked) << row.command;
        r.ControlsLocked = false;
    }
    select(r, {form});
    EXPECT_EQ(r.GetAlignableState(17), asDisabled); // the root selected
    r.AlignToGridOption = true;
    EXPECT_EQ(r.GetAlignableState(18), asChecked);
    select(r, {rect});
    EXPECT_TRUE(r.CanAlign(0));
    EXPECT_TRUE(r.CanAlign(10));
    EXPECT_FALSE(r.CanAlign(1));
    select(r, {rect, timer});
    EXPECT_TRUE(r.CanAlign(9));

    // A form root is its own container: scaling marks it modified.
    r.ResetModified();
    r.Scale(2);
    EXPECT_TRUE(r.IsModified());
}

TEST_F(RootDesignerTest, DormancyActivationAndMissingLinks)
{
    // A control root without the container's design form: its control
    // form shows and hides with the root.
    IPtr<IRoot> root = open("object Layout1: TLayout\r\n  Size.Width = 100.0\r\n  Size.Height = 50.0\r\nend\r\n");
    TZuvRootDesigner& r = zuv(root);
    r.Show();
    EXPECT_TRUE(r.HostForm()->GetVisible());
    EXPECT_EQ(module->activations, 1);
    EXPECT_EQ(module->notified, 1);
    EXPECT_EQ(ActiveRoot(), static_cast<IRoot*>(&r));
    // The module services' current module follows the root in front: its
    // form editor hands out this root's designer.
    const IPtr<kx::TSourceModule> current = kx::currentSourceModule();
    ASSERT_TRUE(current && current->FormEditor());
    EXPECT_EQ(current->FormFileName(), QStringLiteral("/src/Unit1.zuv"));
    EXPECT_EQ(current->FormEditor()->GetFormDesigner().get(), static_cast<IDesigner*>(&r));
    r.GoDormant();
    EXPECT_TRUE(r.IsDormant());
    EXPECT_FALSE(r.HostForm()->GetVisible());
    r.GoDormant(); // already dormant: the state it remembered stays
    r.Resurrect();
    EXPECT_FALSE(r.IsDormant());
    EXPECT_TRUE(r.HostForm()->GetVisible());
    // Hidden while dormant stays hidden.
    r.Hide();
    r.GoDormant();
    r.Resurrect();
    EXPECT_FALSE(r.HostForm()->GetVisible());
    // Showing minimized does not activate.
    r.ShowAs(1);
    EXPECT_EQ(module->activations, 1);
    EXPECT_EQ(r.HostQuestion1(), 0);
    EXPECT_EQ(r.HostQuestion2(), 2);

    for (const auto& [answer, result] : {std::pair{mrYes, 0}, {mrNo, 1}, {mrCancel, 2}}) {
        kx::DialogScript::push(answer);
        EXPECT_EQ(r.LinksToMissingModule(QStringLiteral("Unit1"), QStringLiteral("Unit9")), result);
    }
    const QList<kx::DialogRecord> asked = kx::DialogScript::asked();
    ASSERT_EQ(asked.size(), 3);
    EXPECT_EQ(asked[0].text,
              QStringLiteral("Module 'Unit1' links to module 'Unit9' which cannot be found in the current "
                             "project.  Do you wish to remove/redirect the links to another module?"));
    EXPECT_EQ(asked[0].helpContext, 25030);
    // Closed, the root is no module's any more.
    root->Close();
    EXPECT_FALSE(kx::currentSourceModule());
}

TEST_F(RootDesignerTest, TileStyleFromTheFirstFolderThatHoldsIt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString common = dir.filePath(QStringLiteral("common")), root = dir.filePath(QStringLiteral("root"));
    QDir().mkpath(common + QStringLiteral("/styles"));
    QDir().mkpath(root + QStringLiteral("/runtime/zuv/styles"));
    QDir().mkpath(root + QStringLiteral("/Redist/styles/Zuv"));
    // The host's root macros point into the folder for the test.
    struct Macro {
        Macro(const QString& name, const QString& value) : name(name), old(EnvironmentList().Value(name))
        {
            EnvironmentList().AddVariable(name, value, vutSystem, true);
        }
        ~Macro() { EnvironmentList().AddVariable(name, old, vutSystem, true); }
        QString name, old;
    } commonVar(QStringLiteral("KPXCOMMONDIR"), common), rootVar(QStringLiteral("KPX"), root);
    const auto write = [](const QString& path, const QByteArray& data) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
    };

    IPtr<IRoot> rootDesigner = open();
    TZuvRootDesigner& r = zuv(rootDesigner);
    auto* form = dynamic_cast<Zuv::TForm*>(rootDesigner->GetRootComponent());
    form->Left = 5;
    // None of the three folders holds it: nothing changes.
    kx::DialogScript::push(mrOk);
    r.ConvertToTileStyle();
    EXPECT_FALSE(form->StyleBook);
    EXPECT_FALSE(form->FullScreen);
    EXPECT_EQ(form->ComponentCount(), 2);
    // The second and third do: the second's is taken; Cancel first.
    write(root + QStringLiteral("/Redist/styles/Zuv/TilescapeUIDark.Style"), "third");
    write(root + QStringLiteral("/runtime/zuv/styles/TilescapeUIDark.Style"), "second");
    kx::DialogScript::push(mrCancel);
    r.ConvertToTileStyle();
    EXPECT_FALSE(form->StyleBook);
    kx::DialogScript::push(mrOk);
    r.ConvertToTileStyle();
    ASSERT_TRUE(form->StyleBook);
    EXPECT_EQ(form->StyleBook->Resource, QByteArray("second"));
    EXPECT_EQ(form->StyleBook->Name(), QStringLiteral("StyleBook1"));
    EXPECT_EQ(form->StyleBook->Owner(), form);
    EXPECT_TRUE(form->FullScreen);
    EXPECT_EQ(QPoint(form->Left, form->Top), QPoint(0, 0));
    EXPECT_EQ(kx::DialogScript::asked().first().helpContext, 1678);
}

TEST_F(RootDesignerTest, DesignNotificationsFollowTheRoot)
{
    struct TRecorder : TInterfacedObject, IDesignNotification {
        KX_INTERFACES(IDesignNotification)
        void ItemDeleted(const IPtr<IDesigner>&, TPersistent* item) override
        {
            heard << QStringLiteral("deleted ") + dynamic_cast<TComponent*>(item)->Name();
        }
        void ItemInserted(const IPtr<IDesigner>&, TPersistent* item) override
        {
            heard << QStringLiteral("inserted ") + dynamic_cast<TComponent*>(item)->Name();
        }
        void ItemsModified(const IPtr<IDesigner>&) override { heard << QStringLiteral("modified"); }
        void SelectionChanged(const IPtr<IDesigner>&, const IPtr<IDesignerSelections>& s) override
        {
            heard << QStringLiteral("selected %1").arg(s->GetCount());
        }
        void DesignerOpened(const IPtr<IDesigner>&, bool resurrecting) override
        {
            heard << (resurrecting ? QStringLiteral("woken") : QStringLiteral("opened"));
        }
        void DesignerClosed(const IPtr<IDesigner>&, bool dormant) override
        {
            heard << (dormant ? QStringLiteral("dormant") : QStringLiteral("closed"));
        }
        QStringList heard;
    };
    IPtr<TRecorder> recorder(new TRecorder);
    kx::RegistrationHandle handle = kx::addDesignNotification(IPtr<IDesignNotification>(recorder.get()));

    // A control root: its control form follows a rename once the designer
    // reports the change.
    IPtr<IRoot> root = designer->CreateRoot({}, QStringLiteral("/src/C.zuv"), false, QStringLiteral("Layout1"),
                                            QStringLiteral("TLayout"), {}, {}, {});
    TZuvRootDesigner& r = zuv(root);
    r.Open();
    auto* form = dynamic_cast<ZuvWidgetDesignForm::TControlForm*>(r.HostForm()->GetForm());
    ASSERT_TRUE(form);
    EXPECT_EQ(form->Caption, QStringLiteral("Layout1"));
    root->GetRootComponent()->SetName(QStringLiteral("Layout9"));
    r.Modified();
    EXPECT_EQ(form->Caption, QStringLiteral("Layout9"));
    r.GoDormant();
    r.Resurrect();
    r.SelectComponent(root->GetRootComponent());
    r.Close();
    EXPECT_EQ(recorder->heard,
              (QStringList{"opened", "modified", "dormant", "woken", "selected 1", "closed", "selected 0"}));

    // Deleted and pasted components.
    IPtr<IRoot> formRoot = open();
    TZuvRootDesigner& f = zuv(formRoot);
    recorder->heard.clear();
    select(f, {formRoot->GetRootComponent()->FindComponent(QStringLiteral("Rectangle1"))});
    f.CopySelection();
    f.DeleteSelection();
    f.PasteSelection();
    EXPECT_EQ(recorder->heard, (QStringList{"selected 1", "selected 0", "deleted Rectangle1", "modified",
                                            "inserted Rectangle1", "selected 1", "modified"}));
    handle.reset();
    recorder->heard.clear();
    f.Modified();
    EXPECT_TRUE(recorder->heard.isEmpty());
}

} // namespace

namespace {

// A file of the folder with the text; its path.
QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& text)
{
    QFile f(dir.filePath(name));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
    return f.fileName();
}

// A form of its unit's own class: made as the ancestor the unit beside it
// declares (or the creator names), written back with its own class, and
// refused with a clear error when no ancestor of it is a ZUV class.
TEST_F(RootDesignerTest, AFormOfItsUnitsOwnClassIsMadeAsItsAncestorAndWrittenWithItsClass)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto write = [&](const QString& name, const QByteArray& text) { return writeFile(dir, name, text); };
    QByteArray form = kFormText;
    form.replace("object Form1: TForm\r\n", "object Form1: TForm1\r\n");
    write(QStringLiteral("Unit1.pas"), "unit Unit1;\ninterface\ntype\n  TForm1 = class(TForm)\n  end;\n");
    const IPtr<IRoot> root = open(form, write(QStringLiteral("Unit1.zuv"), form));
    auto* made = dynamic_cast<Zuv::TForm*>(root->GetRootComponent());
    ASSERT_TRUE(made) << "made as the library's form";
    ASSERT_TRUE(ClassOf(*made));
    EXPECT_EQ(ClassOf(*made)->ClassName, QByteArray("TForm1"));
    EXPECT_EQ(ClassOf(*made)->Parent, Zuv::FindZuvClass(QStringLiteral("TForm")));
    EXPECT_TRUE(zuv(root).HostForm()) << "designed in the form's container";
    EXPECT_EQ(Supports<IForm>(root)->GetFormClassName(), QStringLiteral("TForm1"));
    EXPECT_EQ(Supports<IForm>(root)->GetAncestorClassNames().value(0), QStringLiteral("TForm"));
    const QByteArray written = zuv(root).WriteToStream(QString());
    const QByteArray writtenText = ObjectBinaryToText(written);
    EXPECT_TRUE(writtenText.startsWith("object Form1: TForm1\r\n")) << writtenText.constData();
    EXPECT_TRUE(writtenText.contains("  object Rectangle1: TRectangle\r\n")) << writtenText.constData();
    EXPECT_EQ(zuv(open(written, dir.filePath(QStringLiteral("Unit1.zuv")))).WriteToStream(QString()), written);

    // A frame of its own class is the library's frame; without a unit the
    // creator's ancestor says what the form is made as.
    write(QStringLiteral("Unit2.pas"), "type TFrame2 = class(ZUV.Forms.TFrame) end;");
    const IPtr<IRoot> frame = open("object Frame2: TFrame2\r\nend\r\n", dir.filePath(QStringLiteral("Unit2.zuv")));
    EXPECT_TRUE(dynamic_cast<Zuv::TFrame*>(frame->GetRootComponent()));
    EXPECT_EQ(Supports<IForm>(frame)->GetFormClassName(), QStringLiteral("TFrame2"));
    IPtr<TFormCreator> creator(new TFormCreator);
    creator->formText = QStringLiteral("object Form7: TForm7\r\nend\r\n");
    IPtr<IRoot> created = designer->CreateNewRoot(
        IPtr<IInterface>(static_cast<IDesignerModule*>(module.get())), dir.filePath(QStringLiteral("NoUnit.zuv")),
        IPtr<IInterface>(static_cast<IOTAModuleCreatorFiles*>(creator.get())), {}, {});
    zuv(created).Open();
    opened << created;
    EXPECT_TRUE(dynamic_cast<Zuv::TForm*>(created->GetRootComponent()));
    EXPECT_EQ(Supports<IForm>(created)->GetFormClassName(), QStringLiteral("TForm7"));

    // An ancestor that is no ZUV class: a clear error, and nothing opens.
    write(QStringLiteral("Unit3.pas"), "type TForm3 = class(TMyBaseForm) end;");
    IPtr<IRoot> unknown = designer->CreateFromStream({}, dir.filePath(QStringLiteral("Unit3.zuv")), {},
                                                     TDatedStream{"object Form3: TForm3\r\nend\r\n", 1}, {}, {});
    QStringList heard;
    zuv(unknown).HostFormReadError = [&](const QString& message, const QString&) {
        heard << message;
        return 1;
    };
    try {
        zuv(unknown).Open();
        ADD_FAILURE() << "opened";
    } catch (const EClassNotFound& e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral("Class TForm3 not found, nor a registered class it descends from (TMyBaseForm)"));
    }
    EXPECT_EQ(heard.size(), 1);
    EXPECT_FALSE(zuv(unknown).IsOpen());
    EXPECT_EQ(ActiveClassGroup(), nullptr);
}

// A data module whose class the host designs as one (a class registered
// with its data-module custom module) opens without a host form and is
// written with its own class; any other data module is refused.
TEST_F(RootDesignerTest, ADataModuleTheHostDesignsAsOneOpensWithoutAHostForm)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    writeFile(dir, QStringLiteral("Unit1.pas"), "type TService1DM = class(TDataModule) end;");
    const QByteArray text = "object Service1DM: TService1DM\r\n  object Timer1: TTimer\r\n  end\r\nend\r\n";
    const QString file = dir.filePath(QStringLiteral("Unit1.zuv"));
    {
        kx::RegistrationHandle asDataModule =
            kx::addCustomModule(Zuv::FindZuvClass(QStringLiteral("TDataModule")), &TDataModuleCustomModule);
        const IPtr<IRoot> root = open(text, file);
        TComponent* module = root->GetRootComponent();
        ASSERT_TRUE(dynamic_cast<Zuv::TDataModule*>(module));
        EXPECT_TRUE(DesignedAsDataModule(*module));
        EXPECT_FALSE(zuv(root).HostForm());
        EXPECT_TRUE(module->FindComponent(QStringLiteral("Timer1")));
        const QByteArray written = ObjectBinaryToText(zuv(root).WriteToStream(QString()));
        EXPECT_TRUE(written.startsWith("object Service1DM: TService1DM\r\n")) << written.constData();
        EXPECT_TRUE(written.contains("  object Timer1: TTimer\r\n")) << written.constData();
        root->Close();
    }
    IPtr<IRoot> refused = designer->CreateFromStream({}, file, {}, TDatedStream{text, 1}, {}, {});
    try {
        zuv(refused).Open();
        ADD_FAILURE() << "opened";
    } catch (const EDesignerError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("ZUV datamodules not supported"));
    }
}

} // namespace
