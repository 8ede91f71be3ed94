// The File menu's work on modules and projects: creators' modules as
// document modules written by Save All with the creator's texts, new
// documents counted as unsaved, projects written by Save All, closing
// with a question, and the Reopen list.
#include "hostdesign/FileDoors.h"

#include "hostdesign/ProjectFileWriter.h"
#include "hostdesign/ProjectModel.h"
#include "hostdesign/ToolsAPI.h"
#include "loom/Dialogs.h"
#include "rtl/Exceptions.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "kxtest/QtPrinters.h"

namespace {

QString readDoorFile(const QString& Name)
{
    QFile f(Name);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

class TDoorFormCreator : public TInterfacedObject, public IOTAModuleCreatorFiles {
public:
    KX_INTERFACES(IOTAModuleCreatorFiles)
    IPtr<IInterface> owner;
    bool withIntf = false;
    QString GetCreatorType() override { return QStringLiteral("Form"); }
    bool GetExisting() override { return false; }
    QString GetFileSystem() override { return {}; }
    IPtr<IInterface> GetOwner() override { return owner; }
    bool GetUnnamed() override { return true; }
    QString GetAncestorName() override { return QStringLiteral("TForm"); }
    QString GetImplFileName() override { return {}; }
    QString GetIntfFileName() override { return {}; }
    QString GetFormName() override { return {}; }
    QString NewImplSource(const QString&, const QString&, const QString&) override { return {}; }
    bool GetMainForm() override { return true; }
    bool GetShowForm() override { return true; }
    bool GetShowSource() override { return true; }
    IPtr<IOTAFile> NewFormFile(const QString& FormIdent, const QString&) override
    {
        return StringToIOTAFile(QStringLiteral("object %1: T%1\nend\n").arg(FormIdent));
    }
    IPtr<IOTAFile> NewImplFile(const QString& ModuleIdent, const QString& FormIdent, const QString&) override
    {
        return StringToIOTAFile(QStringLiteral("unit %1; { %2 }\nend.\n").arg(ModuleIdent, FormIdent));
    }
    IPtr<IOTAFile> NewIntfSource(const QString& ModuleIdent, const QString&, const QString&) override
    {
        return withIntf ? StringToIOTAFile(QStringLiteral("// %1.h\n").arg(ModuleIdent)) : IPtr<IOTAFile>();
    }
    void FormCreated(const IPtr<IInterface>&) override {}
};

// A project that writes its file its own way.
class TDoorOwnWayProject : public TConfigurableProject, public IOTAProjectFileWriter {
public:
    using TConfigurableProject::TConfigurableProject;
    HResult QueryInterface(const TGUID& iid, void** obj) override
    {
        if (iid == IOTAProjectFileWriter::IID) {
            *obj = static_cast<IOTAProjectFileWriter*>(this);
            _AddRef();
            return S_OK;
        }
        return TConfigurableProject::QueryInterface(iid, obj);
    }
    std::int32_t _AddRef() override { return TConfigurableProject::_AddRef(); }
    std::int32_t _Release() override { return TConfigurableProject::_Release(); }
    void WriteProjectFile() override
    {
        QFile f(GetFileName());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("own way");
        SetModified(false);
    }
};

class FileDoorsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qputenv("KPX_STARTUP_DIR", dir.path().toUtf8());
        kx::DialogScript::clear();
        kx::clearReopenFiles();
    }
    void TearDown() override
    {
        kx::closeAllModules();
        kx::closeAllProjects();
        kx::clearCreatedModules();
        kx::clearOpenDocModules();
        kx::DialogScript::clear();
        kx::clearReopenFiles();
        qunsetenv("KPX_STARTUP_DIR");
    }
    QString path(const char* Name) const { return dir.filePath(QString::fromLatin1(Name)); }
    IPtr<IOTAModuleCreation> creation() { return Supports<IOTAModuleCreation>(KestrixIDEServices()); }
    QTemporaryDir dir;
};

} // namespace

TEST_F(FileDoorsTest, EveryFileACreatorDeclaresIsADocumentModuleThatSaveAllWritesWithTheCreatorsText)
{
    const kx::RegistrationHandle sink = kx::installCreatedDocumentModules();
    const IPtr<IOTAProject> project = kx::newProject(path("Calc.cbproj"));
    dynamic_cast<TConfigurableProject*>(project.get())->SetPersonality(sCorvanePersonality);
    kx::openProject(project);
    IPtr<TDoorFormCreator> c(new TDoorFormCreator);
    c->owner = IPtr<IInterface>(project.get());
    c->withIntf = true;
    ASSERT_TRUE(creation()->CreateModule(IPtr<IOTACreator>(c.get())));

    const QString impl = path("Unit1.cpp"), intf = path("Unit1.h"), form = path("Unit1.ofm");
    for (const QString& f : {impl, intf, form}) {
        const IPtr<TDocumentModule> m = kx::findModule(f);
        ASSERT_TRUE(m) << qPrintable(f);
        EXPECT_TRUE(m->Modified()) << "a new module is unsaved work: " << qPrintable(f);
        EXPECT_EQ(m->OwnerModules().value(0).get(), IPtr<IInterface>(project.get()).get());
        EXPECT_FALSE(QFile::exists(f)) << "not on disk before it is saved";
    }
    EXPECT_EQ(kx::currentModule().get(), kx::findModule(impl).get()) << "the implementation is in front";
    EXPECT_EQ(dynamic_cast<TConfigurableProject*>(project.get())->GetProjectFileList(), QStringList{impl});
    EXPECT_TRUE(kx::anythingUnsaved());

    ASSERT_TRUE(kx::saveAll());
    EXPECT_EQ(readDoorFile(impl), QStringLiteral("unit Unit1; { Form1 }\nend.\n"));
    EXPECT_EQ(readDoorFile(intf), QStringLiteral("// Unit1.h\n"));
    EXPECT_EQ(readDoorFile(form), QStringLiteral("object Form1: TForm1\nend\n"));
    EXPECT_TRUE(QFile::exists(path("Calc.cbproj"))) << "Save All writes the project too";
    EXPECT_FALSE(kx::anythingUnsaved()) << "nothing left for Save All";
}

TEST_F(FileDoorsTest, WithoutTheSinkTheModuleServicesMakeNoDocumentModule)
{
    {
        const kx::RegistrationHandle sink = kx::installCreatedDocumentModules();
    }
    IPtr<TDoorFormCreator> c(new TDoorFormCreator);
    ASSERT_TRUE(creation()->CreateModule(IPtr<IOTACreator>(c.get())));
    EXPECT_TRUE(kx::openModules().isEmpty());
}

TEST_F(FileDoorsTest, ANewDocumentIsWrittenBySaveAllAndAnUnchangedOpenedOneIsNot)
{
    const IPtr<TDocumentModule> fresh = kx::createModule(path("Untitled1.html"), QStringLiteral("<html></html>\n"));
    const IPtr<TDocumentModule> empty = kx::createModule(path("Untitled2.txt"), QString());
    QFile old(path("Old.txt"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("as it was");
    old.close();
    const IPtr<TDocumentModule> opened = kx::openModule(path("Old.txt"));
    EXPECT_TRUE(fresh->Modified());
    EXPECT_TRUE(empty->Modified()) << "an empty new file is still a new file";
    EXPECT_FALSE(opened->Modified());
    ASSERT_TRUE(kx::saveAllModules());
    EXPECT_EQ(readDoorFile(path("Untitled1.html")), QStringLiteral("<html></html>\n"));
    EXPECT_TRUE(QFile::exists(path("Untitled2.txt")));
    EXPECT_FALSE(fresh->Modified());
    EXPECT_FALSE(fresh->MustPromptForSaveName());
}

TEST_F(FileDoorsTest, SaveAllWritesEveryUnsavedProjectItsOwnWayAndHasNothingToDoAfterwards)
{
    const IPtr<IOTAProject> plain = kx::newProject(path("Plain.oproj"));
    IPtr<TDoorOwnWayProject> own(new TDoorOwnWayProject(QStringLiteral("Own")));
    own->SetFileName(path("Own.oproj"));
    kx::openProject(plain);
    kx::openProject(IPtr<IOTAProject>(static_cast<IOTAProject*>(own.get())));
    EXPECT_TRUE(kx::projectUnsaved(plain)) << "not on disk";
    EXPECT_TRUE(kx::anythingUnsaved());
    ASSERT_TRUE(kx::saveAll());
    EXPECT_TRUE(readDoorFile(path("Plain.oproj")).contains(QStringLiteral("<Project")));
    EXPECT_EQ(readDoorFile(path("Own.oproj")), QStringLiteral("own way"));
    EXPECT_FALSE(kx::anythingUnsaved());
    plain->MarkModified();
    EXPECT_TRUE(kx::anythingUnsaved());
}

TEST_F(FileDoorsTest, ClosingAsksBeforeUnsavedWorkGoes)
{
    struct Case {
        TModalResult answer;
        bool closed;
        bool written;
    };
    const Case cases[] = {{mrCancel, false, false}, {mrNo, true, false}, {mrYes, true, true}};
    int n = 0;
    for (const Case& c : cases) {
        const QString file = dir.filePath(QStringLiteral("Note%1.txt").arg(++n));
        kx::createModule(file, QStringLiteral("text"));
        kx::DialogScript::clearAsked();
        kx::DialogScript::push(c.answer);
        EXPECT_EQ(kx::closeAllAsking(), c.closed) << c.answer;
        ASSERT_EQ(kx::DialogScript::asked().size(), 1);
        EXPECT_EQ(kx::DialogScript::asked()[0].text, QStringLiteral("Save changes to Note%1.txt?").arg(n));
        EXPECT_EQ(bool(kx::findModule(file)), !c.closed);
        EXPECT_EQ(QFile::exists(file), c.written);
        kx::closeAllModules();
    }
    // Nothing unsaved: closed without a question.
    kx::DialogScript::clearAsked();
    const IPtr<TDocumentModule> saved = kx::createModule(path("Saved.txt"), QStringLiteral("x"));
    saved->Save(false, true);
    EXPECT_TRUE(kx::closeModuleAsking(saved));
    EXPECT_TRUE(kx::DialogScript::asked().isEmpty());
    EXPECT_FALSE(kx::findModule(path("Saved.txt")));
}

TEST_F(FileDoorsTest, ReopenListsTheOpenedFilesTheLastFirstOnceEachAtMostTen)
{
    for (int i = 1; i <= 12; ++i) kx::noteOpenedFile(dir.filePath(QStringLiteral("f%1").arg(i)));
    kx::noteOpenedFile(dir.filePath(QStringLiteral("f5")));
    const QStringList list = kx::reopenFiles();
    ASSERT_EQ(list.size(), 10);
    EXPECT_EQ(list[0], dir.filePath(QStringLiteral("f5")));
    EXPECT_EQ(list[1], dir.filePath(QStringLiteral("f12")));
    EXPECT_EQ(list.count(dir.filePath(QStringLiteral("f5"))), 1);
    EXPECT_FALSE(list.contains(dir.filePath(QStringLiteral("f1"))));
}

TEST_F(FileDoorsTest, AProjectGroupNamesItsProjectsAgainstItsFolder)
{
    struct Case {
        const char* text;
        QStringList members;
    };
    const Case cases[] = {
        {"<Project><ItemGroup><Projects Include=\"P1.oproj\"/><Projects Include=\"sub\\Lib.oproj\"/></ItemGroup></Project>",
         {QStringLiteral("/g/P1.oproj"), QStringLiteral("/g/sub/Lib.oproj")}},
        {"<Project><ItemGroup><Projects Include=\"../x/../P.oproj\"/><Projects Include=\" \"/><Projects/></ItemGroup></Project>",
         {QStringLiteral("/P.oproj")}},
        {"<Project/>", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(kx::projectGroupMembers(QByteArray(c.text), QStringLiteral("/g")), c.members) << c.text;
    EXPECT_THROW(kx::projectGroupMembers(QByteArray("<Project><ItemGroup>"), QStringLiteral("/g")), EFOpenError);
}
