// The desktop's document modules of packages: open modules, module form
// handlers, the closed-file list and the desktop's module section.
#include "hostdesign/ModuleForms.h"
#include "hostdesign/FileOpenHandlers.h"

#include "kxtest/QtPrinters.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Follows a document module from opening to closing, reopening and restoring from a desktop file.
// Opening a ".note" file runs through TNoteOpener to TNoteHandler::CreateModule, whose
// LoadEditorViews call puts the module on the host's open list. ModuleClosed takes it off that
// list and, if a closed-file type accepts it, saves a TNoteRecord that a later reopening restores
// from. The desktop instead stores file and class names and reopens through
// TNoteHandler::OpenFile. Registrations last as long as their handles, which the tests reset to
// see what disappears.
class TNoteModule : public TInterfacedObject, public IOTAModuleEditors {
public:
    KX_INTERFACES(IOTAModuleEditors)
    explicit TNoteModule(QString file) : file_(std::move(file)) {}
    QString GetFileName() override { return file_; }
    int GetModuleFileCount() override { return 0; }
    IPtr<IOTASourceEditor> GetModuleFileEditor(int) override { return {}; }
    IPtr<IOTASourceEditor> GetCurrentEditor() override { return {}; }
    QString file_;
    QString kept; // what a closed-file record gives back
};

// Opens ".note" files that exist; the modules it opens join the host's.
class TNoteHandler : public TModuleFormHandler {
public:
    bool HandlesModule(const IPtr<IOTAModuleEditors>& Module) override
    {
        // A null module or one of another class makes the cast yield null, so the answer is false.
        return dynamic_cast<TNoteModule*>(Module.get()) != nullptr;
    }
    // The desktop file stores this name for each module and uses it to find the handler again, so
    // it has to stay the same between saving and loading.
    QString HandledClassName() override { return QStringLiteral("TNoteModule"); }
    IPtr<IOTAModuleEditors> CreateModule(const QString& FileName, const QString&) override
    {
        // Raised before a module exists, so a lost file leaves nothing on the open list. Both the
        // reopening and the desktop test depend on this error.
        if (!QFile::exists(FileName)) throw EFOpenError(QStringLiteral("Cannot open file \"%1\".").arg(FileName));
        IPtr<IOTAModuleEditors> m(new TNoteModule(FileName));
        // This call enters the module in the host's open list; without it the module would be
        // missing from hostOpenModules().
        LoadEditorViews(m, true, {});
        return m;
    }
    IPtr<IOTAModuleEditors> OpenFile(const QString& FileName, bool IsProject) override
    {
        // Noted before the attempt, so a file that then fails to open is still recorded.
        opened << FileName;
        return IsProject ? IPtr<IOTAModuleEditors>() : CreateModule(FileName, {});
    }
    QStringList opened;
};

// The host's open of ".note" files goes through the form handler's module making.
class TNoteOpener : public TInterfacedObject, public IOTAFileOpenHandler {
public:
    KX_INTERFACES(IOTAFileOpenHandler)
    explicit TNoteOpener(TNoteHandler* handler) : handler_(handler) {}
    // The comparison is case-sensitive, so "a.note" is accepted and "A.NOTE" is not.
    bool CanOpen(int, const QString& FileName) override { return FileName.endsWith(QStringLiteral(".note")); }
    IPtr<IInterface> FileOpen(int, const QString& FileName, bool) override
    {
        // Calls CreateModule and not OpenFile, which keeps files opened this way out of the
        // handler's opened list.
        return IPtr<IInterface>(handler_->CreateModule(FileName, {}));
    }
    void GetFilters(QStringList&, bool) override {}
    bool IsPrefilter() override { return false; }

private:
    // Not owned: the fixture's own reference keeps the handler alive while this opener is
    // registered.
    TNoteHandler* handler_;
};

class TNoteRecord : public TClosedFile {
public:
    using TClosedFile::TClosedFile;
    // The cast is dereferenced without a check, which holds because the predicate in noteType()
    // admits TNoteModule alone.
    void Save(const IPtr<IOTAModuleEditors>& Module) override { kept = dynamic_cast<TNoteModule*>(Module.get())->kept; }
    void Restore(const IPtr<IOTAModuleEditors>& Module) override
    {
        dynamic_cast<TNoteModule*>(Module.get())->kept = kept;
    }
    QString kept;
};

TClosedFileType noteType()
{
    // The parts are the type's name, the test that decides whether a closed module belongs to it,
    // and the factory that makes a record for a file.
    return {QStringLiteral("TNoteModule"),
            [](const IPtr<IOTAModuleEditors>& m) { return dynamic_cast<TNoteModule*>(m.get()) != nullptr; },
            [](const QString& file) { return std::make_unique<TNoteRecord>(file); }};
}

class ModuleFormsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The fixture keeps a typed reference of its own so that tests can read opened; the
        // registration below shares the same object.
        handler = IPtr<TNoteHandler>(new TNoteHandler);
        formHandler = kx::addModuleFormHandler(IPtr<TModuleFormHandler>(handler.get()));
        openHandler = kx::addFileOpenHandler(IPtr<IOTAFileOpenHandler>(new TNoteOpener(handler.get())),
                                             QStringLiteral("TNoteOpener"));
        closedType = kx::addClosedFileType(noteType());
    }
    void TearDown() override
    {
        // ModuleClosed shrinks the open list during this loop, so the loop depends on
        // hostOpenModules() returning a list of its own.
        for (const auto& m : kx::hostOpenModules()) ModuleClosed(m);
        // Comes after the loop because closing modules adds entries to the closed-file list.
        kx::clearClosedFiles();
    }
    QString note(const QString& name)
    {
        const QString file = dir.filePath(name);
        QFile f(file);
        // EXPECT is needed here, as a fatal ASSERT cannot be used in a function that returns a
        // value. The file stays empty; the handler checks only that it exists.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        return file;
    }
    static QStringList closedNames()
    {
        QStringList r;
        // Uses the bare file name, so that expectations do not depend on the temporary folder.
        for (const TClosedFileEntry& e : kx::closedFiles()) r << QFileInfo(e.FileName).fileName() + ':' + e.TypeName;
        return r;
    }
    QTemporaryDir dir;
    IPtr<TNoteHandler> handler;
    // Declared after handler and so destroyed before it, which withdraws the registrations while
    // the handler still exists.
    kx::RegistrationHandle formHandler, openHandler, closedType;
};

TEST_F(ModuleFormsTest, AClosedModuleIsListedByItsTypeAndReopensWithWhatItsRecordKept)
{
    const auto a = Supports<IOTAModuleEditors>(kx::openFileWithHandlers(note(QStringLiteral("a.note")), true));
    const auto b = Supports<IOTAModuleEditors>(kx::openFileWithHandlers(note(QStringLiteral("b.note")), true));
    ASSERT_TRUE(a && b);
    LoadEditorViews(a, true, {}); // loading again keeps one entry
    EXPECT_EQ(kx::hostOpenModules().size(), 2);
    EXPECT_EQ(kx::moduleFormHandlerFor(a).get(), static_cast<TModuleFormHandler*>(handler.get()));
    // Written in lower case on purpose: the lookup by class name ignores case.
    EXPECT_EQ(kx::findModuleFormHandler(QStringLiteral("tnotemodule")).get(),
              static_cast<TModuleFormHandler*>(handler.get()));
    EXPECT_EQ(kx::closedFileTypes(), QStringList{"TNoteModule"});

    // Has to be set before ModuleClosed, which is when the record's Save copies it.
    dynamic_cast<TNoteModule*>(a.get())->kept = QStringLiteral("caret 12");
    ModuleClosed(a);
    ModuleClosed(b);
    ModuleClosed(b); // no longer open: nothing
    EXPECT_EQ(closedNames(), (QStringList{"b.note:TNoteModule", "a.note:TNoteModule"})) << "most recent first";
    EXPECT_TRUE(kx::hostOpenModules().isEmpty());

    // The test still holds a, so its file name is readable after closing and the new module cannot
    // reuse its address, which the EXPECT_NE below needs.
    const auto again = kx::reopenClosedFile(a->GetFileName());
    ASSERT_TRUE(again);
    EXPECT_NE(again.get(), a.get());
    EXPECT_EQ(dynamic_cast<TNoteModule*>(again.get())->kept, QStringLiteral("caret 12")) << "the record restored it";
    EXPECT_EQ(closedNames(), QStringList{"b.note:TNoteModule"});
    EXPECT_FALSE(kx::reopenClosedFile(a->GetFileName())) << "not listed any more";

    // A listed file gone from disk: the handler raises, the entry stays.
    QFile::remove(b->GetFileName());
    EXPECT_THROW(kx::reopenClosedFile(b->GetFileName()), EFOpenError);
    EXPECT_EQ(closedNames(), QStringList{"b.note:TNoteModule"});
    // The type's records go with the type.
    closedType.reset();
    EXPECT_TRUE(kx::closedFiles().isEmpty());
}

TEST_F(ModuleFormsTest, TheListKeepsOneEntryPerFileAndAtMostTheLimit)
{
    // A module no type handles is not listed.
    const IPtr<IOTAModuleEditors> stranger(new TNoteModule(dir.filePath(QStringLiteral("x.note"))));
    // The module is a TNoteModule like the others; dropping the type's registration is what makes
    // it a stranger.
    closedType.reset();
    LoadEditorViews(stranger, true, {});
    ModuleClosed(stranger);
    EXPECT_TRUE(kx::closedFiles().isEmpty());
    closedType = kx::addClosedFileType(noteType());

    // With a limit of 10, i runs from 0 to 11, so each round closes two files more than fit and
    // n11 down to n2 remain. The second round closes the same names again, which would show up as
    // duplicates if entries were not unique per file.
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < kx::ClosedFileListLimit + 2; ++i) {
            const IPtr<IOTAModuleEditors> m(new TNoteModule(dir.filePath(QStringLiteral("n%1.note").arg(i))));
            LoadEditorViews(m, true, {});
            ModuleClosed(m);
        }
    const QList<TClosedFileEntry> list = kx::closedFiles();
    ASSERT_EQ(list.size(), kx::ClosedFileListLimit);
    EXPECT_EQ(QFileInfo(list.first().FileName).fileName(), QStringLiteral("n11.note"));
    EXPECT_EQ(QFileInfo(list.last().FileName).fileName(), QStringLiteral("n2.note"));
    // The same file by another spelling of its path is the same entry.
    const IPtr<IOTAModuleEditors> m(new TNoteModule(dir.path() + QStringLiteral("/sub/../n5.note")));
    LoadEditorViews(m, true, {});
    EXPECT_EQ(kx::closedFiles().size(), kx::ClosedFileListLimit - 1) << "opening it took it off the list";
    ModuleClosed(m);
    EXPECT_EQ(kx::closedFiles().size(), kx::ClosedFileListLimit);
}

TEST_F(ModuleFormsTest, TheDesktopReopensEachModuleThroughItsClassHandlerPassingOverLostFiles)
{
    const QString a = note(QStringLiteral("a.note"));
    const QString b = note(QStringLiteral("b.note"));
    const QString c = note(QStringLiteral("c.note"));
    for (const QString& f : {a, b, c}) ASSERT_TRUE(kx::openFileWithHandlers(f, true));
    const QString desktop = dir.filePath(QStringLiteral("Project.dsk"));
    EXPECT_EQ(kx::saveDesktopModules(desktop), 3);
    {
        QSettings s(desktop, QSettings::IniFormat);
        // Keys count from 0, so File1 and Class1 describe the second module opened, b.
        EXPECT_EQ(s.value(QStringLiteral("Modules/File1")).toString(), b);
        EXPECT_EQ(s.value(QStringLiteral("Modules/Class1")).toString(), QStringLiteral("TNoteModule"));
    }
    for (const auto& m : kx::hostOpenModules()) ModuleClosed(m);
    QFile::remove(b);
    // Emptied so that the list checked below holds the desktop's requests alone.
    handler->opened.clear();
    // For b, OpenFile is called and CreateModule raises; the loader goes on to c and counts the
    // two that opened.
    EXPECT_EQ(kx::loadDesktopModules(desktop), 2) << "the lost file is passed over";
    EXPECT_EQ(handler->opened, (QStringList{a, b, c}));
    QStringList open;
    for (const auto& m : kx::hostOpenModules()) open << m->GetFileName();
    EXPECT_EQ(open, (QStringList{a, c}));

    // Without the class's handler nothing is opened; a desktop without modules opens none.
    for (const auto& m : kx::hostOpenModules()) ModuleClosed(m);
    // The handler object lives on in the fixture, but the host can no longer find it by class
    // name.
    formHandler.reset();
    EXPECT_FALSE(kx::findModuleFormHandler(QStringLiteral("TNoteModule")));
    EXPECT_EQ(kx::loadDesktopModules(desktop), 0);
    EXPECT_EQ(kx::loadDesktopModules(dir.filePath(QStringLiteral("none.dsk"))), 0);
    EXPECT_FALSE(kx::addModuleFormHandler({})) << "a null handler is refused";
}

} // namespace
