// The ZUV form designer's registration: one start per process, what the
// start gives the host (designer, custom modules, node records, action
// hooks, framework actions), the file hooks on real files, the top-levels
// handler and the frame module.
#include "mdformdesigner/ZuvFormDesigner.h"

#include "hostdesign/DesignRegistry.h"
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

// Registers first, so each test that uses it can run alone or in any order; repeated calls do not
// start the designer again. A missing or foreign designer ends in an exception that fails the
// test, not in a null dereference.
TZuvFormDesigner& zuvDesigner()
{
    RegisterDesigner();
    auto* d = dynamic_cast<TZuvFormDesigner*>(Designer().get());
    if (!d) throw std::runtime_error("no ZUV designer");
    return *d;
}

TEST(ZuvFormDesignerTest, RegistersOncePerProcessAndStartsWithTheHost)
{
    RegisterDesigner();
    RegisterDesigner();
    // Other tests in this process register too, so the count covers more than the two calls above
    // and must still be 1.
    EXPECT_EQ(DesignerStarts(), 1);
    ASSERT_TRUE(Designer());
    // The extension is looked up with or without its leading dot and in either letter case.
    EXPECT_EQ(Designers()->FindByExtension(QStringLiteral("zuv")), Designer());
    EXPECT_EQ(Designers()->FindByExtension(QStringLiteral(".ZUV")), Designer());
    EXPECT_EQ(Designers()->FindByName(QStringLiteral("TZuvFormDesigner")), Designer());
    EXPECT_FALSE(Designer()->Active());
    EXPECT_EQ(Designer()->GetActiveClassGroup({}), Zuv::ZuvObjectClass());
    // A single handler also shows that the repeated registration did not append another one.
    EXPECT_EQ(TopLevelsHandlers().size(), 1);
    // Custom modules: forms and 3D forms the plain one, frames the frame module.
    EXPECT_EQ(GetCustomModuleClass(Zuv::FindZuvClass(QStringLiteral("TForm"))), PlainCustomModuleClass());
    EXPECT_EQ(GetCustomModuleClass(Zuv::FindZuvClass(QStringLiteral("TForm3D"))), PlainCustomModuleClass());
    EXPECT_EQ(GetCustomModuleClass(Zuv::FindZuvClass(QStringLiteral("TFrame"))), FrameModuleClass());
    // Node records, the nearest class's winning.
    EXPECT_EQ(GetSprigType(Zuv::FindZuvClass(QStringLiteral("TRectangle"))), SprigRecord(QStringLiteral("TControlSprig")));
    EXPECT_EQ(GetSprigType(Zuv::FindZuvClass(QStringLiteral("TFrame"))), SprigRecord(QStringLiteral("TFrameSprig")));
    EXPECT_EQ(GetSprigType(Zuv::FindZuvClass(QStringLiteral("TTimer"))), SprigRecord(QStringLiteral("TZuvObjectSprig")));
    // Root records are asked for through a separate function, so a class can have one record as a
    // root and another as a child node.
    EXPECT_EQ(GetRootSprigType(Zuv::FindZuvClass(QStringLiteral("TForm"))),
              SprigRecord(QStringLiteral("TCommonCustomFormRootSprig")));
    EXPECT_EQ(GetRootSprigType(Zuv::FindZuvClass(QStringLiteral("TDataModule"))),
              SprigRecord(QStringLiteral("TDataModuleRootSprig")));
    EXPECT_EQ(FrameworkActions(QStringLiteral("ZUV")), ZuvIDEActionsClass());
    // The group is not left active for the process's other readers.
    EXPECT_EQ(ActiveClassGroup(), nullptr);
}

TEST(ZuvFormDesignerTest, ActionHooksReachTheHostsActionEditor)
{
    // Called for its effect only: starting the designer installs the hooks that the Zuv action
    // functions below go through.
    zuvDesigner();
    const TPersistentClass timer = Zuv::FindZuvClass(QStringLiteral("TTimer"));
    Zuv::RegisterActions(QStringLiteral("Media"), {timer}, nullptr);
    QStringList seen;
    Zuv::EnumRegisteredActions([&](const QString& category, TPersistentClass cls) {
        seen << category + QLatin1Char('/') + QString::fromUtf8(cls->ClassName);
    });
    EXPECT_EQ(seen, QStringList{QStringLiteral("Media/TTimer")});
    // Created without an owner, so the test has to delete it.
    std::unique_ptr<TComponent> action(Zuv::CreateAction(nullptr, timer));
    EXPECT_TRUE(dynamic_cast<Zuv::TTimer*>(action.get()));
    // An abstract class answers null instead of throwing.
    EXPECT_EQ(Zuv::CreateAction(nullptr, Zuv::FindZuvClass(QStringLiteral("TShape"))), nullptr); // abstract
    // The registrations outlive the test, so they are taken back here. The enumeration that
    // follows must then not call its callback at all.
    Zuv::UnRegisterActions({timer});
    seen.clear();
    Zuv::EnumRegisteredActions([&](const QString& c, TPersistentClass) { seen << c; });
    EXPECT_TRUE(seen.isEmpty());
}

TEST(ZuvFormDesignerTest, ClassQuestions)
{
    TZuvFormDesigner& d = zuvDesigner();
    EXPECT_EQ(d.GetExtension(), QStringLiteral("zuv"));
    EXPECT_EQ(d.GetFirstInvalidDataModuleClass(), Zuv::FindZuvClass(QStringLiteral("TControl")));
    EXPECT_TRUE(d.ValidBaseClass(Zuv::FindZuvClass(QStringLiteral("TForm"))));
    EXPECT_TRUE(d.ValidBaseClass(Zuv::FindZuvClass(QStringLiteral("TFrame"))));
    EXPECT_FALSE(d.ValidBaseClass(nullptr));
    // A class of the same name outside the group is not the one found.
    TPersistentClassInfo stranger;
    // The name matches but the class record is a different object, so a check by name alone would
    // wrongly accept it.
    stranger.ClassName = "TForm";
    EXPECT_FALSE(d.ValidBaseClass(&stranger));
}

TEST(ZuvFormDesignerTest, FileHooksOnLocalFiles)
{
    TZuvFormDesigner& d = zuvDesigner();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Unit1.zuv"));
    const QString missing = dir.filePath(QStringLiteral("Missing.zuv"));
    const QString folder = dir.filePath(QStringLiteral("Folder.zuv"));
    // A directory with a form file's name: the hooks must tell files from folders and cannot go by
    // the extension or by mere existence.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Folder.zuv")));
    {
        // The stream lives in its own block, so the file is closed before its age and content are
        // read below.
        auto f = d.FileSystemFileOpen(QStringLiteral("any"), file, fmCreate);
        // 15 characters and a line break make 17, then "end" and a line break add 5, giving 22
        // bytes.
        EXPECT_EQ(f->write("object F: TForm\r\nend\r\n"), 22);
        // A file stream takes the date; another stream is left alone.
        d.FileSystemSetDate({}, f.get(), DateTimeToFileDate(EncodeDate(2020, 5, 17) + EncodeTime(10, 30, 0, 0)));
        QBuffer buffer;
        d.FileSystemSetDate({}, &buffer, 0);
    }
    EXPECT_EQ(d.FileSystemFileAge({}, file), DateTimeToFileDate(EncodeDate(2020, 5, 17) + EncodeTime(10, 30, 0, 0)));
    // A missing file is reported as -1, not as an exception.
    EXPECT_EQ(d.FileSystemFileAge({}, missing), -1);
    EXPECT_TRUE(d.FileSystemFileExists({}, file));
    EXPECT_FALSE(d.FileSystemFileExists({}, missing));
    EXPECT_FALSE(d.FileSystemFileExists({}, folder));
    // Both names stay in the file's own folder. The temporary name replaces the extension, .zuv to
    // .$$$, while the backup name keeps it behind a tilde, .zuv to .~zuv.
    EXPECT_EQ(d.FileSystemGetTempFileName({}, file), dir.filePath(QStringLiteral("Unit1.$$$")));
    EXPECT_EQ(d.FileSystemGetBackupName({}, file), dir.filePath(QStringLiteral("Unit1.~zuv")));
    // Read-only: the user may not write it; a missing file is not.
    EXPECT_FALSE(d.FileSystemIsReadOnly({}, file));
    EXPECT_FALSE(d.FileSystemIsReadOnly({}, missing));
    EXPECT_EQ(d.FileSystemFileOpen({}, file, fmOpenRead)->readAll(), QByteArray("object F: TForm\r\nend\r\n"));
    // The mode decides the error class: opening something existing fails with EFOpenError,
    // creating with EFCreateError. Missing parent folders are not created on the way.
    EXPECT_THROW(d.FileSystemFileOpen({}, missing, fmOpenRead), EFOpenError);
    EXPECT_THROW(d.FileSystemFileOpen({}, folder, fmOpenRead), EFOpenError);
    EXPECT_THROW(d.FileSystemFileOpen({}, dir.filePath(QStringLiteral("no/such/dir.zuv")), fmCreate), EFCreateError);
    // Without write permission: read-only for an ordinary user; a user
    // who may write any file (root) may write this one too.
    ASSERT_TRUE(QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadUser));
    // Asks what this process may really do, not which permission bits are set, so the test holds
    // for root as well.
    if (QFileInfo(file).isWritable()) {
        EXPECT_FALSE(d.FileSystemIsReadOnly({}, file));
    } else {
        EXPECT_TRUE(d.FileSystemIsReadOnly({}, file));
        EXPECT_THROW(d.FileSystemFileOpen({}, file, fmOpenReadWrite), EFOpenError);
    }
    const QString renamed = dir.filePath(QStringLiteral("Unit2.zuv"));
    EXPECT_TRUE(d.FileSystemRenameFile({}, file, renamed));
    // The first rename moved the source away, so the same call now fails, and it does so by its
    // result rather than by an exception.
    EXPECT_FALSE(d.FileSystemRenameFile({}, file, renamed));
    // The read-only permission moved along with the rename. Write access is restored first because
    // some platforms, Windows among them, refuse to delete a read-only file.
    QFile::setPermissions(renamed, QFile::ReadOwner | QFile::WriteOwner);
    d.FileSystemDeleteFile({}, renamed);
    EXPECT_FALSE(QFile::exists(renamed));
}

TEST(ZuvFormDesignerTest, TopLevelsHandler)
{
    Zuv::RegisterZuvClasses();
    TTopLevelsHandler h;
    Zuv::TTextControl text;
    // Text made of blanks counts as no caption, so the placeholder with the class name is shown.
    text.Text = QStringLiteral("  ");
    EXPECT_EQ(h.GetCaptionOf(&text), QStringLiteral("<TTextControl without caption>"));
    text.Text = QStringLiteral("Press");
    EXPECT_EQ(h.GetCaptionOf(&text), QStringLiteral("Press"));
    Zuv::TRectangle rect;
    // An object with no text property gets an empty caption and not the placeholder, which is kept
    // for controls that could have had one.
    EXPECT_EQ(h.GetCaptionOf(&rect), QString());
    TComponent plain;
    // The result tells whether the handler takes the component: a plain TComponent is refused, a
    // ZUV object is accepted even with no form around it.
    EXPECT_FALSE(h.Activate(&plain));
    EXPECT_TRUE(h.Activate(&rect));
    Zuv::TForm form;
    EXPECT_TRUE(h.IsDesignerRoot(&form));
    EXPECT_FALSE(h.IsDesignerRoot(&rect));
    EXPECT_EQ(h.ComponentFromHandle(nullptr), nullptr);
    Zuv::UnregisterZuvClasses();
}

TEST(ZuvFormDesignerTest, FrameModule)
{
    zuvDesigner();
    Zuv::TFrame frame;
    frame.SetName(QStringLiteral("Frame1"));
    // The module class is chosen by the root's class, from what the designer's start registered,
    // so the start has to come first.
    IPtr<TCustomModule> module = CreateCustomModule(&frame, {});
    auto* fm = dynamic_cast<TFrameModule*>(module.get());
    ASSERT_TRUE(fm);
    EXPECT_TRUE(fm->Nestable());
    EXPECT_EQ(fm->GetVerbCount(), 1);
    EXPECT_EQ(fm->GetVerb(0), QStringLiteral("Add To &Palette"));
    // An index past the last verb gives an empty string, not an error.
    EXPECT_EQ(fm->GetVerb(1), QString());

    // Components a frame refuses, with the messages as the host shows them.
    Zuv::TRectangle fine;
    EXPECT_NO_THROW(fm->ValidateComponent(&fine));
    Zuv::TRectangle fixed;
    // Clears all style flags, including the one that lets a component be inherited. The rectangle
    // before it keeps its default style and passes.
    fixed.ComponentStyle = 0;
    try {
        fm->ValidateComponent(&fixed);
        // Reached only if the validation returns normally. The exception is caught by hand because
        // its exact text is compared as well as its type.
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("TRectangle is marked as not supporting form inheritence and frames, and "
                                              "cannot be used in a frame"));
    }
    // The layout itself is no frame, so the check has to follow ownership downwards: holder owns
    // inner, and inner owns the frame. That chain also frees both when holder goes out of scope.
    Zuv::TLayout holder;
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
    // The palette list is shared by the process, so this holds only while nothing run earlier has
    // added a template.
    ASSERT_EQ(templates.size(), 1);
    EXPECT_EQ(templates[0].ClassName, QStringLiteral("TFrame"));
    EXPECT_EQ(templates[0].Units, QStringList{QStringLiteral("Frame1")});
    // The signature is followed by two strings, each a type byte, a four-byte length with the low
    // byte first, and the characters without a terminator: 6 for TFrame, 7 for TFrame1. Four zero
    // bytes close the stream. The explicit sizes are needed because a QByteArray built from a
    // plain literal would stop at the first zero byte.
    const QByteArray expected = QByteArray("TPF0", 4) + char(vaUTF8String) + QByteArray("\x06\x00\x00\x00", 4) + "TFrame" +
                                char(vaUTF8String) + QByteArray("\x07\x00\x00\x00", 4) + "TFrame1" + QByteArray(4, '\0');
    EXPECT_EQ(templates[0].Stream, expected);
    // The builder gets nothing but the class name, so the second string, TFrame1, comes from the
    // class name and not from the frame's own name.
    EXPECT_EQ(FrameTemplateStream(QStringLiteral("TFrame")), expected);
}

TEST(ZuvFormDesignerTest, SingleControlModuleWithoutItsProcedure)
{
    zuvDesigner();
    // A reference to the process-wide procedure, so the assignments below change what the module
    // sees. The copy in saved is what puts it back at the end.
    auto& proc = ZuvWidgetDesignForm::CreateDesignerFormProc();
    const auto saved = proc;
    // Calling an empty std::function throws std::bad_function_call, so the module has to test the
    // procedure before using it.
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
    // The container travels back through the reference parameter c; the returned pointer plays no
    // part in the checks.
    proc = [&](TCustomModule* m, const IPtr<IDesigner>&, TComponent* root, IPtr<IHostForm>&, TZuvObject*& c) {
        ++calls;
        EXPECT_EQ(m, &module);
        c = dynamic_cast<TZuvObject*>(root);
        return c;
    };
    module.CreateDesignerForm({}, &layout, form, container);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(container, &layout);
    // The test's procedure refers to locals of this test, so it must not remain installed once
    // they are gone.
    proc = saved;
}

} // namespace
