// The host's creation of modules from creators: the order it asks a
// creator's queries in, the names it gives, a creator that fails, and the
// modules found again by file name.
#include "hostdesign/ModuleCreation.h"
#include "hostdesign/ExpertFilter.h"
#include "hostdesign/ProjectModel.h"
#include "hostdesign/ToolsAPI.h"
#include "kxtest/QtPrinters.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Drives the host's module creation with a creator that logs each query it gets, then checks the
// query order, the names and sources that result, and the host's lists. A test sets the creator's
// public fields, passes it to CreateModule through creation(), and reads the outcome from the
// returned module, kx::createdModules() and the owner project. Those lists outlive a single test,
// so the fixture empties them afterwards. Each test also gets its own temporary folder, which is
// published through KPX_STARTUP_DIR before anything is created.
class TRecordingCreator : public TInterfacedObject, public IOTAModuleCreatorFiles {
public:
    KX_INTERFACES(IOTAModuleCreatorFiles)
    QStringList asked;
    // The tests leave implName, intfName and formName empty, so names such as Unit1.pas or
    // DataModule1 in the expectations are the host's own choice.
    QString type = QStringLiteral("Unit"), implName, intfName, formName, ancestor;
    bool withIntf = false, withForm = false, failIntf = false;
    // Null unless a test sets it; with a project here, the new module is added to that project.
    IPtr<IInterface> owner;

    // The comma operator runs note() first and discards its void result, so a query is logged
    // before its answer is returned. The other one-line queries work the same way.
    QString GetCreatorType() override { return note("type"), type; }
    bool GetExisting() override { return note("existing"), false; }
    QString GetFileSystem() override { return note("filesystem"), QString(); }
    IPtr<IInterface> GetOwner() override { return note("owner"), owner; }
    bool GetUnnamed() override { return note("unnamed"), true; }
    QString GetAncestorName() override { return note("ancestor"), ancestor; }
    QString GetImplFileName() override { return note("implname"), implName; }
    QString GetIntfFileName() override { return note("intfname"), intfName; }
    QString GetFormName() override { return note("formname"), formName; }
    QString NewImplSource(const QString&, const QString&, const QString&) override
    {
        // Logged under its own word, so the exact order expected in the first test also proves
        // that this query is not made when NewImplFile supplies the source.
        return note("implsource"), QString();
    }
    bool GetMainForm() override { return note("mainform"), false; }
    bool GetShowForm() override { return note("showform"), false; }
    bool GetShowSource() override { return note("showsource"), true; }
    IPtr<IOTAFile> NewFormFile(const QString& FormIdent, const QString& AncestorIdent) override
    {
        note("form");
        // The text carries both identifiers received, so a test can read back what the host
        // passed: DataModule1 and TDataModule give "object DataModule1: TDataModule1 //
        // TDataModule". A null file means the creator has no form.
        return withForm ? StringToIOTAFile(QStringLiteral("object %1: T%1 // %2").arg(FormIdent, AncestorIdent))
                        : IPtr<IOTAFile>();
    }
    IPtr<IOTAFile> NewImplFile(const QString& ModuleIdent, const QString& FormIdent, const QString&) override
    {
        note("impl");
        // FormIdent is written into the source to show that the form's name is already settled
        // here, although NewFormFile is asked later.
        return StringToIOTAFile(QStringLiteral("unit %1; %2").arg(ModuleIdent, FormIdent));
    }
    IPtr<IOTAFile> NewIntfSource(const QString& ModuleIdent, const QString&, const QString&) override
    {
        note("intf");
        // Thrown after the implementation has been delivered, since the host asks for impl before
        // intf. The failure therefore arrives halfway through a creation.
        if (failIntf) throw EExpertFilterError(QStringLiteral("Wizard template file x.h not found"));
        return withIntf ? StringToIOTAFile(QStringLiteral("// %1.h").arg(ModuleIdent)) : IPtr<IOTAFile>();
    }
    void FormCreated(const IPtr<IInterface>&) override { note("formcreated"); }

private:
    void note(const char* what) { asked << QString::fromLatin1(what); }
};

class ModuleCreationTest : public ::testing::Test {
protected:
    // Must be set before a module is created: one without an owner project is expected in this
    // folder.
    void SetUp() override { qputenv("KPX_STARTUP_DIR", dir.path().toUtf8()); }
    void TearDown() override
    {
        // Left-over modules would shift the numbering and the counts, and the tests expect to
        // start at Unit1 with empty lists.
        kx::clearCreatedModules();
        kx::clearOpenDocModules();
        kx::closeAllProjects();
        qunsetenv("KPX_STARTUP_DIR");
    }
    IPtr<IOTAModuleCreation> creation() { return Supports<IOTAModuleCreation>(KestrixIDEServices()); }
    QTemporaryDir dir;
};

TEST_F(ModuleCreationTest, AsksInTheHostsOrderImplementationBeforeFormAndNamesWhatIsLeftEmpty)
{
    ASSERT_TRUE(creation());
    IPtr<TRecordingCreator> c(new TRecordingCreator);
    c->type = QStringLiteral("Form");
    c->ancestor = QStringLiteral("TDataModule");
    c->withForm = true;
    // The second IPtr refers to the same object as c, so the log can still be read through c after
    // the call.
    const IPtr<IOTAModule> m = creation()->CreateModule(IPtr<IOTACreator>(c.get()));
    ASSERT_TRUE(m);
    // Compared as one string, so a missing, repeated or extra query fails as surely as a swapped
    // one.
    EXPECT_EQ(
        c->asked.join(QLatin1Char(' ')),
        QStringLiteral("type existing filesystem owner unnamed ancestor implname intfname formname mainform showform "
                       "showsource impl intf form formcreated"));
    const auto files = Supports<IOTAModuleFiles>(m);
    ASSERT_TRUE(files);
    EXPECT_EQ(files->GetFileName(), dir.filePath(QStringLiteral("Unit1.pas")));
    // The interface source was asked for but came back null, so the implementation is the module's
    // sole file.
    EXPECT_EQ(files->GetModuleFileCount(), 1);
    EXPECT_EQ(files->GetModuleFileSource(0), QStringLiteral("unit Unit1; DataModule1"));
    // With no form name given, the name comes from the ancestor: TDataModule loses its T and gains
    // the unit's number, 1.
    EXPECT_EQ(files->GetFormName(), QStringLiteral("DataModule1"));
    EXPECT_EQ(files->GetFormText(), QStringLiteral("object DataModule1: TDataModule1 // TDataModule"));
    files->Show();
    // Read after Show(), so that the shown count includes that call.
    const QList<kx::CreatedModule> made = kx::createdModules();
    ASSERT_EQ(made.size(), 1);
    EXPECT_FALSE(made[0].showForm);
    EXPECT_EQ(made[0].shown, 1);
    EXPECT_TRUE(FindDocModule(dir.filePath(QStringLiteral("Unit1.pas"))));

    // The next module is numbered past the first, its form too.
    IPtr<TRecordingCreator> second(new TRecordingCreator);
    second->type = QStringLiteral("Form");
    second->ancestor = QStringLiteral("TDataModule");
    second->withForm = true;
    // The returned module is dropped at once, yet the host's list still holds two entries.
    creation()->CreateModule(IPtr<IOTACreator>(second.get()));
    ASSERT_EQ(kx::createdModules().size(), 2);
    EXPECT_EQ(kx::createdModules()[1].implFileName, dir.filePath(QStringLiteral("Unit2.pas")));
    EXPECT_EQ(kx::createdModules()[1].formName, QStringLiteral("DataModule2"));
}

TEST_F(ModuleCreationTest, ModulesGoIntoTheOwnerProjectsFolderAndAreFoundByFileName)
{
    const IPtr<IOTAProject> project = kx::newProject(dir.filePath(QStringLiteral("Calc.cvproj")));
    // The cast is used unchecked, so newProject has to return a TConfigurableProject. The
    // personality is set before the module is created because the expected .cpp and .h names
    // depend on it.
    dynamic_cast<TConfigurableProject*>(project.get())->SetPersonality(sCorvanePersonality);
    kx::openProject(project);
    IPtr<TRecordingCreator> c(new TRecordingCreator);
    c->owner = IPtr<IInterface>(project.get());
    c->withIntf = true;
    const IPtr<IOTAModule> m = creation()->CreateModule(IPtr<IOTACreator>(c.get()));
    const auto files = Supports<IOTAModuleFiles>(m);
    ASSERT_TRUE(files);
    ASSERT_EQ(files->GetModuleFileCount(), 2);
    EXPECT_EQ(files->GetModuleFileName(0), dir.filePath(QStringLiteral("Unit1.cpp")));
    EXPECT_EQ(files->GetModuleFileName(1), dir.filePath(QStringLiteral("Unit1.h")));
    EXPECT_EQ(files->GetModuleFileSource(1), QStringLiteral("// Unit1.h"));
    EXPECT_EQ(files->GetFormName(), QString());
    const auto modules = Supports<IOTAProjectModules>(project);
    // Two files make one project entry, filed under the implementation's name.
    ASSERT_EQ(modules->GetModuleCount(), 1);
    EXPECT_EQ(modules->GetModuleInfo(0).FileName, dir.filePath(QStringLiteral("Unit1.cpp")));
    // The search ignores case and also matches the header, and it returns the very module that
    // CreateModule gave.
    EXPECT_EQ(creation()->FindModule(dir.filePath(QStringLiteral("UNIT1.H"))).get(), m.get());
    EXPECT_FALSE(creation()->FindModule(dir.filePath(QStringLiteral("Unit2.cpp"))));

    QString unit, cls, file;
    // An empty first argument leaves the choice to the host. Unit, class and file share the next
    // number, 2, although no form was made for Unit1.
    creation()->GetNewModuleAndClassName(QString(), unit, cls, file);
    EXPECT_EQ(unit, QStringLiteral("Unit2"));
    EXPECT_EQ(cls, QStringLiteral("TForm2"));
    EXPECT_EQ(file, dir.filePath(QStringLiteral("Unit2.cpp")));
}

TEST_F(ModuleCreationTest, ACreatorThatFailsLeavesNothingMade)
{
    const IPtr<IOTAProject> project = kx::newProject(dir.filePath(QStringLiteral("P.oproj")));
    kx::openProject(project);
    IPtr<TRecordingCreator> c(new TRecordingCreator);
    c->owner = IPtr<IInterface>(project.get());
    c->failIntf = true;
    // The creator's exception must reach the caller unchanged in type; the checks below then look
    // for traces in the created modules, the project and the document modules.
    EXPECT_THROW(creation()->CreateModule(IPtr<IOTACreator>(c.get())), EExpertFilterError);
    EXPECT_TRUE(kx::createdModules().isEmpty());
    EXPECT_EQ(Supports<IOTAProjectModules>(project)->GetModuleCount(), 0);
    EXPECT_FALSE(FindDocModule(dir.filePath(QStringLiteral("Unit1.pas"))));
}

} // namespace
