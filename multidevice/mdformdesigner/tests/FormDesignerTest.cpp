// The ZUV form designer's registration: one start per process, what the
// start gives the host (designer, custom modules, node records, action
// hooks, framework actions), the file hooks on real files, the top-levels
// handler and the frame module.
#include "mdformdesigner/ZuvFormDesigner.h"

#include "hostdesign/DesignRegistry.h"
#include "rtl/ObjectStream.h"
#include "rtl/SysUtils.h"
#include "zuv/ActionHooks.h"
#include "zuv/Forms.h"
#include "zuv/Registration.h"
#include "zuv/Shapes.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "kxtest/PackageUnits.h"
#include "kxtest/QtPrinters.h"

using namespace ZuvFormDesigner;

namespace {

// Registers first, so a test works whether it runs alone or after others; repeated calls are
// harmless because the process starts the designer once. A missing designer, or one of another
// class, throws, and gtest reports that as a failure of the calling test instead of a null
// dereference. The caller gets a reference and must not free it.
TZuvFormDesigner& zuvDesigner()
{
    RegisterDesigner();
    auto* d = dynamic_cast<TZuvFormDesigner*>(Designer().get());
    if (!d) throw std::runtime_error("no ZUV designer");
    return *d;
}

// Holds in any test order: other tests may have registered the designer already, so the checks
// concern the state after registration and not what one call did.
TEST(ZuvFormDesignerTest, RegistersOncePerProcessAndStartsWithTheHost)
{
    RegisterDesigner();
    RegisterDesigner();
    // The counter counts starts, not calls: the two calls above, and those other tests make
    // through zuvDesigner, still leave 1.
    EXPECT_EQ(DesignerStarts(), 1);
    ASSERT_TRUE(Designer());
    // The lookup by extension must work without the dot, with it, and in the other letter case,
    // and give the same object as Designer().
    EXPECT_EQ(Designers()->FindByExtension(QStringLiteral("zuv")), Designer());
    EXPECT_EQ(Designers()->FindByExtension(QStringLiteral(".ZUV")), Designer());
    EXPECT_EQ(Designers()->FindByName(QStringLiteral("TZuvFormDesigner")), Designer());
    // Registered is not the same as active: nothing has been opened for designing yet.
    EXPECT_FALSE(Designer()->Active());
    EXPECT_EQ(Designer()->GetActiveClassGroup({}), Zuv::ZuvObjectClass());
    // A start that ran twice would leave a second handler here.
    EXPECT_EQ(TopLevelsHandlers().size(), 1);
    // Custom modules: forms and 3D forms the plain one, frames the frame module.
    EXPECT_EQ(GetCustomModuleClass(Zuv::FindZuvClass(QStringLiteral("TForm"))), PlainCustomModuleClass());
    EXPECT_EQ(GetCustomModuleClass(Zuv::FindZuvClass(QStringLiteral("TForm3D"))), PlainCustomModuleClass());
    EXPECT_EQ(GetCustomModuleClass(Zuv::FindZuvClass(QStringLiteral("TFrame"))), FrameModuleClass());
    // Node records, the nearest class's winning.
    EXPECT_EQ(GetSprigType(Zuv::FindZuvClass(QStringLiteral("TRectangle"))),
              SprigRecord(QStringLiteral("TControlSprig")));
    // TFrame answers with a record of its own, not with the TControlSprig that a rectangle gets.
    EXPECT_EQ(GetSprigType(Zuv::FindZuvClass(QStringLiteral("TFrame"))), SprigRecord(QStringLiteral("TFrameSprig")));
    EXPECT_EQ(GetSprigType(Zuv::FindZuvClass(QStringLiteral("TTimer"))),
              SprigRecord(QStringLiteral("TZuvObjectSprig")));
    // Root records are a separate lookup from the node records above: a class is asked for
    // differently when it is the root being designed.
    EXPECT_EQ(GetRootSprigType(Zuv::FindZuvClass(QStringLiteral("TForm"))),
              SprigRecord(QStringLiteral("TCommonCustomFormRootSprig")));
    EXPECT_EQ(GetRootSprigType(Zuv::FindZuvClass(QStringLiteral("TDataModule"))),
              SprigRecord(QStringLiteral("TDataModuleRootSprig")));
    EXPECT_EQ(FrameworkActions(QStringLiteral("ZUV")), ZuvIDEActionsClass());
    // The group is not left active for the process's other readers.
    EXPECT_EQ(ActiveClassGroup(), nullptr);
}

// Actions registered through the Zuv calls are kept for the whole process, so the test takes its
// registration back at the end and proves that the list is empty again.
TEST(ZuvFormDesignerTest, ActionHooksReachTheHostsActionEditor)
{
    zuvDesigner();
    const TPersistentClass timer = Zuv::FindZuvClass(QStringLiteral("TTimer"));
    Zuv::RegisterActions(QStringLiteral("Media"), {timer}, nullptr);
    QStringList seen;
    Zuv::EnumRegisteredActions([&](const QString& category, TPersistentClass cls) {
        seen << category + QLatin1Char('/') + QString::fromUtf8(cls->ClassName);
    });
    // The whole list is compared, so an action left registered by another test in the same process
    // would fail here as well.
    EXPECT_EQ(seen, QStringList{QStringLiteral("Media/TTimer")});
    // With a null owner nobody else frees the component, so the test takes ownership of it.
    std::unique_ptr<TComponent> action(Zuv::CreateAction(nullptr, timer));
    EXPECT_TRUE(dynamic_cast<Zuv::TTimer*>(action.get()));
    // An abstract class cannot be instantiated; the answer is null, not an exception.
    EXPECT_EQ(Zuv::CreateAction(nullptr, Zuv::FindZuvClass(QStringLiteral("TShape"))), nullptr); // abstract
    Zuv::UnRegisterActions({timer});
    seen.clear();
    Zuv::EnumRegisteredActions([&](const QString& c, TPersistentClass) { seen << c; });
    EXPECT_TRUE(seen.isEmpty());
}

TEST(ZuvFormDesignerTest, ClassQuestions)
{
    TZuvFormDesigner& d = zuvDesigner();
    EXPECT_EQ(d.GetExtension(), QStringLiteral("zuv"));
    // Controls start where a data module's components end: TControl is the first class it may not
    // hold.
    EXPECT_EQ(d.GetFirstInvalidDataModuleClass(), Zuv::FindZuvClass(QStringLiteral("TControl")));
    EXPECT_TRUE(d.ValidBaseClass(Zuv::FindZuvClass(QStringLiteral("TForm"))));
    EXPECT_TRUE(d.ValidBaseClass(Zuv::FindZuvClass(QStringLiteral("TFrame"))));
    EXPECT_FALSE(d.ValidBaseClass(nullptr));
    // A class of the same name outside the group is not the one found.
    TPersistentClassInfo stranger;
    // The class info on the stack has the name of a real class but another address, so an answer
    // resting on the name alone would wrongly be true.
    stranger.ClassName = "TForm";
    EXPECT_FALSE(d.ValidBaseClass(&stranger));
}

// The steps build on each other: the file is created, dated, read, made read-only, renamed and
// deleted in this order. The first argument of the hooks is "any" in one call and empty in the
// others, and both reach the same local file.
TEST(ZuvFormDesignerTest, FileHooksOnLocalFiles)
{
    TZuvFormDesigner& d = zuvDesigner();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Unit1.zuv"));
    const QString missing = dir.filePath(QStringLiteral("Missing.zuv"));
    // A folder whose name looks like a form file, to show that the hooks check what is there and
    // not just the extension.
    const QString folder = dir.filePath(QStringLiteral("Folder.zuv"));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Folder.zuv")));
    {
        // The stream lives in this block, so the file is closed before its age is asked for and
        // before it is opened again.
        auto f = d.FileSystemFileOpen(QStringLiteral("any"), file, fmCreate);
        // 22 bytes: 15 for the first line, 3 for "end" and 2 for each of the two line ends.
        EXPECT_EQ(f->write("object F: TForm\r\nend\r\n"), 22);
        // A file stream takes the date; another stream is left alone.
        d.FileSystemSetDate({}, f.get(), DateTimeToFileDate(EncodeDate(2020, 5, 17) + EncodeTime(10, 30, 0, 0)));
        // A QBuffer is a stream with no file behind it, so there is nothing to date; the call must
        // simply return.
        QBuffer buffer;
        d.FileSystemSetDate({}, &buffer, 0);
    }
    // Both sides go through DateTimeToFileDate, so the comparison is made in file date units and
    // loses nothing to a conversion.
    EXPECT_EQ(d.FileSystemFileAge({}, file), DateTimeToFileDate(EncodeDate(2020, 5, 17) + EncodeTime(10, 30, 0, 0)));
    // A missing file is told by -1, not by an exception, so callers have to test for it before
    // using the value as a date.
    EXPECT_EQ(d.FileSystemFileAge({}, missing), -1);
    EXPECT_TRUE(d.FileSystemFileExists({}, file));
    EXPECT_FALSE(d.FileSystemFileExists({}, missing));
    EXPECT_FALSE(d.FileSystemFileExists({}, folder));
    // The temporary name replaces the whole extension, whereas the backup name keeps it and puts a
    // tilde in front: Unit1.zuv gives Unit1.$$$ and Unit1.~zuv.
    EXPECT_EQ(d.FileSystemGetTempFileName({}, file), dir.filePath(QStringLiteral("Unit1.$$$")));
    EXPECT_EQ(d.FileSystemGetBackupName({}, file), dir.filePath(QStringLiteral("Unit1.~zuv")));
    // Read-only: the user may not write it; a missing file is not.
    EXPECT_FALSE(d.FileSystemIsReadOnly({}, file));
    EXPECT_FALSE(d.FileSystemIsReadOnly({}, missing));
    // The returned stream is a temporary that lives to the end of the full expression, so readAll
    // finishes before the file is closed.
    EXPECT_EQ(d.FileSystemFileOpen({}, file, fmOpenRead)->readAll(), QByteArray("object F: TForm\r\nend\r\n"));
    // Failures come as two exception types: EFOpenError when an existing file was wanted,
    // EFCreateError when one was to be made. A folder counts as a file that cannot be opened.
    EXPECT_THROW(d.FileSystemFileOpen({}, missing, fmOpenRead), EFOpenError);
    EXPECT_THROW(d.FileSystemFileOpen({}, folder, fmOpenRead), EFOpenError);
    // Creating a file does not create the folders above it.
    EXPECT_THROW(d.FileSystemFileOpen({}, dir.filePath(QStringLiteral("no/such/dir.zuv")), fmCreate), EFCreateError);
    // Without write permission: read-only for an ordinary user; a user
    // who may write any file (root) may write this one too.
    ASSERT_TRUE(QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadUser));
    // Asks the system what this process may really do, because the permission bits just set do not
    // bind root.
    if (QFileInfo(file).isWritable()) {
        EXPECT_FALSE(d.FileSystemIsReadOnly({}, file));
    } else {
        EXPECT_TRUE(d.FileSystemIsReadOnly({}, file));
        // The refusal also shows when the file is opened for writing, not just in the question
        // above.
        EXPECT_THROW(d.FileSystemFileOpen({}, file, fmOpenReadWrite), EFOpenError);
    }
    const QString renamed = dir.filePath(QStringLiteral("Unit2.zuv"));
    EXPECT_TRUE(d.FileSystemRenameFile({}, file, renamed));
    // The second attempt finds no source any more and reports that with false instead of throwing.
    EXPECT_FALSE(d.FileSystemRenameFile({}, file, renamed));
    // Write permission comes back before the deletion: on Windows a read-only file cannot be
    // deleted, while on Unix the folder's permissions decide.
    QFile::setPermissions(renamed, QFile::ReadOwner | QFile::WriteOwner);
    d.FileSystemDeleteFile({}, renamed);
    EXPECT_FALSE(QFile::exists(renamed));
}

// Uses a handler of its own instead of the registered one, so the designer need not be started;
// the class registration at the top is paired with the one undone at the end.
TEST(ZuvFormDesignerTest, TopLevelsHandler)
{
    Zuv::RegisterZuvClasses();
    TTopLevelsHandler h;
    Zuv::TTextControl text;
    // Two spaces count as no caption, so the placeholder with the class name is expected and not
    // the blanks themselves.
    text.Text = QStringLiteral("  ");
    EXPECT_EQ(h.GetCaptionOf(&text), QStringLiteral("<TTextControl without caption>"));
    text.Text = QStringLiteral("Press");
    EXPECT_EQ(h.GetCaptionOf(&text), QStringLiteral("Press"));
    Zuv::TRectangle rect;
    // A control without a text property gives an empty string; the placeholder is for controls
    // that could have a caption but show none.
    EXPECT_EQ(h.GetCaptionOf(&rect), QString());
    TComponent plain;
    // A bare TComponent has nothing to bring forward, so the answer is false; the rectangle below
    // is accepted even though it has no parent.
    EXPECT_FALSE(h.Activate(&plain));
    EXPECT_TRUE(h.Activate(&rect));
    Zuv::TForm form;
    // A form can be a designer's root, a control lying on one cannot.
    EXPECT_TRUE(h.IsDesignerRoot(&form));
    EXPECT_FALSE(h.IsDesignerRoot(&rect));
    EXPECT_EQ(h.ComponentFromHandle(nullptr), nullptr);
    Zuv::UnregisterZuvClasses();
}

// The module is obtained the way a host gets it, from the object's class, which proves that the
// start registered it for frames. The verb near the end changes the palette templates of the whole
// process.
TEST(ZuvFormDesignerTest, FrameModule)
{
    zuvDesigner();
    Zuv::TFrame frame;
    frame.SetName(QStringLiteral("Frame1"));
    IPtr<TCustomModule> module = CreateCustomModule(&frame, {});
    auto* fm = dynamic_cast<TFrameModule*>(module.get());
    ASSERT_TRUE(fm);
    EXPECT_TRUE(fm->Nestable());
    EXPECT_EQ(fm->GetVerbCount(), 1);
    EXPECT_EQ(fm->GetVerb(0), QStringLiteral("Add To &Palette"));
    // There is one verb, at index 0; an index past the end gives an empty string.
    EXPECT_EQ(fm->GetVerb(1), QString());

    // Components a frame refuses, with the messages as the host shows them.
    Zuv::TRectangle fine;
    EXPECT_NO_THROW(fm->ValidateComponent(&fine));
    Zuv::TRectangle fixed;
    // The same class as the accepted rectangle above; clearing its style is the single difference,
    // so the refusal comes from the style and not from the class.
    fixed.ComponentStyle = 0;
    // Caught by hand rather than with EXPECT_THROW because the message is checked too; ADD_FAILURE
    // covers the case where nothing is thrown.
    try {
        fm->ValidateComponent(&fixed);
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("TRectangle is marked as not supporting form inheritence and frames, and "
                                              "cannot be used in a frame"));
    }
    Zuv::TLayout holder;
    // The constructor argument is the owner: holder owns inner and inner owns the frame. The check
    // has to walk owned components at each depth, since one that looked just at holder's own would
    // miss this frame. Destroying holder frees both.
    auto* inner = new Zuv::TLayout(&holder);
    new Zuv::TFrame(inner); // owned two levels down
    try {
        fm->ValidateComponent(&holder);
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("A frame cannot be inserted into itself"));
    }

    // Any verb index adds the template.
    fm->ExecuteVerb(7);
    const QList<TPaletteTemplate> templates = PaletteTemplates();
    // Exactly one template, so no other test in this process may add one.
    ASSERT_EQ(templates.size(), 1);
    EXPECT_EQ(templates[0].ClassName, QStringLiteral("TFrame"));
    // The unit entry carries the frame's own name, while the class entry above carries its class.
    EXPECT_EQ(templates[0].Units, QStringList{QStringLiteral("Frame1")});
    // The expected stream: the TPF0 signature, then two strings, each with a type byte and a
    // four-byte length, lowest byte first (6 for TFrame, 7 for TFrame1), then four zero bytes. The
    // lengths passed to QByteArray are needed because the constructor would otherwise stop at the
    // first zero byte.
    const QByteArray expected = QByteArray("TPF0", 4) + char(vaUTF8String) + QByteArray("\x06\x00\x00\x00", 4)
                                + "TFrame" + char(vaUTF8String) + QByteArray("\x07\x00\x00\x00", 4) + "TFrame1"
                                + QByteArray(4, '\0');
    EXPECT_EQ(templates[0].Stream, expected);
    // Built from the class name alone, with the same bytes as a result: the instance inside is
    // called TFrame1, not Frame1.
    EXPECT_EQ(FrameTemplateStream(QStringLiteral("TFrame")), expected);
}

TEST(ZuvFormDesignerTest, SingleControlModuleWithoutItsProcedure)
{
    zuvDesigner();
    // A reference to a process-wide variable, so assigning through it installs a procedure for
    // everyone. The old value is put back at the end; otherwise a later caller would run the
    // lambda below after the locals it captures are gone.
    auto& proc = ZuvWidgetDesignForm::CreateDesignerFormProc();
    const auto saved = proc;
    // An empty function object must not be called, so the module has to test for it and leave the
    // form and the container as they were handed in.
    proc = {};
    Zuv::TLayout layout;
    ZuvWidgetDesignForm::TControlCustomModule module(&layout, {});
    IPtr<IHostForm> form;
    TZuvObject* container = nullptr;
    module.CreateDesignerForm({}, &layout, form, container);
    EXPECT_FALSE(form);
    EXPECT_EQ(container, nullptr);
    // With one installed, the module hands it everything.
    int calls = 0;
    // The container arrives by reference to the pointer, so assigning c here is what the caller
    // sees in its own variable.
    proc = [&](TCustomModule* m, const IPtr<IDesigner>&, TComponent* root, IPtr<IHostForm>&, TZuvObject*& c) {
        ++calls;
        EXPECT_EQ(m, &module);
        c = dynamic_cast<TZuvObject*>(root);
        return c;
    };
    module.CreateDesignerForm({}, &layout, form, container);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(container, &layout);
    proc = saved;
}

// Two runs of the same form, differing in its second constructor argument: with false the form and
// the control follow each other's size, with true the handles are shown and the form keeps its
// size.
TEST(ZuvFormDesignerTest, ControlFormFollowsItsControl)
{
    zuvDesigner();
    using ZuvWidgetDesignForm::TControlForm;
    {
        // Created without an owner; the form becomes the owner once the designer is opened. The
        // form is declared after the designer and so is destroyed first, taking the control with
        // it.
        auto* dial = new Zuv::TLayout;
        dial->SetName(QStringLiteral("Dial1"));
        dial->SetBounds(5, 6, 120.7, 40.2);
        IPtr<IDesigner> designer(new TRootDesigner(dial));
        TControlForm form(designer, false);
        EXPECT_EQ(form.Caption, QStringLiteral("WinControlForm"));
        // The width the form has before it takes in a control.
        EXPECT_EQ(form.ClientWidth(), 451);
        // Another designer's opening is not this form's.
        form.DesignerOpened(IPtr<IDesigner>(new TRootDesigner(dial)));
        // Both designers have the same root, so the form has to compare the designers themselves
        // and not the controls they design.
        EXPECT_EQ(form.Control(), nullptr);
        form.DesignerOpened(designer);
        ASSERT_EQ(form.Control(), dial);
        EXPECT_EQ(dial->Parent(), &form);
        EXPECT_EQ(dial->Owner(), &form);
        // Moved from 5 to 0, so that the control starts at the corner of the client area.
        EXPECT_EQ(dial->Position.X(), 0);
        // 120.7 becomes 120 and 40.2 becomes 40: the fraction is cut off, since rounding would
        // give 121 for the width.
        EXPECT_EQ(form.ClientWidth(), 120);
        EXPECT_EQ(form.ClientHeight(), 40);
        EXPECT_EQ(form.Caption, QStringLiteral("Dial1"));
        // The handles are indexed by tag from 1, because 0 in DragTag means that no handle is
        // being dragged. They exist in this mode too, just hidden.
        for (int tag = 1; tag <= 3; ++tag) {
            ASSERT_TRUE(form.Sizers[tag]) << tag;
            EXPECT_FALSE(form.Sizers[tag]->Visible) << tag;
        }
        EXPECT_EQ(form.Sizers[1]->Name(), QStringLiteral("WidthHandle"));
        EXPECT_EQ(form.Sizers[2]->Name(), QStringLiteral("HeightHandle"));
        EXPECT_EQ(form.Sizers[3]->Name(), QStringLiteral("SizeHandle"));
        // The inspector changes the control: the form follows.
        dial->SetWidth(200);
        dial->SetName(QStringLiteral("Dial2"));
        // One notification after both changes: it makes the form take over the new width and the
        // new name together.
        form.ItemsModified();
        EXPECT_EQ(form.ClientWidth(), 200);
        EXPECT_EQ(form.Caption, QStringLiteral("Dial2"));
        // The form is resized: the control follows.
        form.SetClientSize(300, 50);
        EXPECT_EQ(dial->Width(), 300);
        EXPECT_EQ(dial->Height(), 50);
    }
    {
        auto* knob = new Zuv::TLayout;
        knob->SetName(QStringLiteral("Knob1"));
        knob->SetBounds(0, 0, 64, 64);
        IPtr<IDesigner> designer(new TRootDesigner(knob));
        TControlForm form(designer, true);
        form.DesignerOpened(designer);
        knob->SetWidth(90);
        form.ItemsModified();
        EXPECT_EQ(form.ClientWidth(), 64); // sizing: the handles size it, the form stays
        for (int tag = 1; tag <= 3; ++tag) {
            EXPECT_TRUE(form.Sizers[tag]->Visible) << tag;
            // The handles are visible but not in design state, although the control beside them is
            // being designed.
            EXPECT_FALSE(form.Sizers[tag]->IsDesigning()) << tag;
        }
        // Stands for a press on the third handle; releasing the mouse must end the drag and set
        // the tag back to 0.
        form.DragTag = 3;
        form.SizerMouseUp();
        EXPECT_EQ(form.DragTag, 0);
    }
}

// One reader takes both forms of a stream: text in the first call, the binary that was written in
// the second. StyleBook names a component that comes later in the text, so the reference can be
// resolved only once the children have been read.
TEST(ZuvFormDesignerTest, RootsFromStreams)
{
    zuvDesigner();
    // Written, reopened and written again: the same bytes.
    const QByteArray text = "object Form1: TForm\r\n  Caption = 'Main'\r\n  StyleBook = Book\r\n"
                            "  object Book: TStyleBook\r\n  end\r\n  object Rectangle1: TRectangle\r\n"
                            "    Fill.Color = claRed\r\n    object Text1: TText\r\n      Text = 'A'\r\n    end\r\n"
                            "  end\r\nend\r\n";
    std::unique_ptr<TComponent> root = ReadZuvRoot(text);
    ASSERT_TRUE(dynamic_cast<Zuv::TForm*>(root.get()));
    QByteArray written;
    {
        // Writing needs the ZUV class group active, while ReadZuvRoot is called without it. The
        // braces end the scope at once, so the group does not stay active for the check further
        // down.
        Zuv::TZuvClassGroupScope group;
        written = WriteRootComponent(*root);
    }
    std::unique_ptr<TComponent> again = ReadZuvRoot(written);
    {
        Zuv::TZuvClassGroupScope group;
        EXPECT_EQ(WriteRootComponent(*again), written);
    }
    const QByteArray writtenText = ObjectBinaryToText(written);
    // The leading spaces count: two for a property of the form, six for one of Text1, which lies
    // two levels down. So the check covers nesting as well as values.
    EXPECT_TRUE(writtenText.contains("  StyleBook = Book\r\n")) << writtenText.constData();
    EXPECT_TRUE(writtenText.contains("      Text = 'A'\r\n")) << writtenText.constData();
    EXPECT_EQ(ActiveClassGroup(), nullptr);

    // Refusals, nothing left behind (the sanitizer's leak check).
    const QByteArray truncated = written.left(written.size() - 9);
    // Nine bytes short, the stream ends before the objects are closed, and the reader must fail
    // instead of returning a partial form.
    EXPECT_THROW(ReadZuvRoot(truncated), EReadError);
    try {
        // A class unknown to the ZUV group is refused by name, even though the text itself is well
        // formed.
        ReadZuvRoot("object F: TForm\r\n  object B: TBitBtn\r\n  end\r\nend\r\n");
        ADD_FAILURE() << "a Loom control in a ZUV form was read";
    } catch (const EClassNotFound& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Class TBitBtn not found"));
    }
    try {
        // TDataModule is a known class, so this refusal is the designer's own, with its own
        // exception type, and not a failed class lookup.
        ReadZuvRoot("object D: TDataModule\r\n  object T: TTimer\r\n  end\r\nend\r\n");
        ADD_FAILURE() << "a data module was read";
    } catch (const EDesignerError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("ZUV datamodules not supported"));
    }
    EXPECT_THROW(ReadZuvRoot("object F: TForm\r\n  Bogus = 1\r\nend\r\n"), EReadError);
    // Asked again after the failed reads: an exception on the way out must also restore the class
    // group.
    EXPECT_EQ(ActiveClassGroup(), nullptr);

    // The host's answer is translated: 1 gives 0 and 42 gives 2, while the other rows, a negative
    // number among them, give 1.
    struct Row {
        int host, answer;
    };
    for (const Row& r : {Row{1, 0}, Row{42, 2}, Row{0, 1}, Row{2, 1}, Row{-1, 1}})
        EXPECT_EQ(FormReadErrorAnswer(r.host), r.answer) << r.host;
}

} // namespace
