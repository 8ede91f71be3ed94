// The proxy module manager writes the generated unit, adds it to the
// project and remembers it for the connection's unique id; the node
// manager edits the project's storage nodes.
#include "hostdbdesign/ProxyModules.h"

#include "hostdesign/ProjectModel.h"
#include "hostdesign/ProjectStorage.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Each test gets a fresh project, App.kproj, opened in its own temporary folder, and all projects
// are closed again afterwards.
class ProxyModulesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        project = kx::newProject(dir.filePath(QStringLiteral("App.kproj")));
        kx::openProject(project);
    }
    void TearDown() override { kx::closeAllProjects(); }
    QStringList projectFiles() { return Supports<ICustomProject>(project)->GetProjectFileList(); }
    // Answers a marker text for a file that cannot be opened, so a failed comparison tells a
    // missing file from an empty one.
    static QString read(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QStringLiteral("<missing>");
    }
    // Declared before the project, so the folder is removed only after the project reference has
    // been released.
    QTemporaryDir dir;
    IPtr<IOTAProject> project;
};

// Makes a generator callback that yields one Pascal file and no interface. It notes the folder and
// unit name it was given through the optional pointers, which must outlive the manager holding the
// callback.
TDesignTimeProxyGetSource pascalUnit(QString* seenDir = nullptr, QString* seenUnit = nullptr)
{
    return [=](const QString& d, const QString& unit, TDesignTimeProxyGeneratedSource& s) {
        if (seenDir) *seenDir = d;
        if (seenUnit) *seenUnit = unit;
        s.ImplementationSource = QStringLiteral("unit ") + unit + QStringLiteral(";");
        // Joined without a separator, so the folder must arrive with its trailing slash: "/t/" and
        // "Calc" give "/t/Calc.pas".
        s.ImplementationFileName = d + unit + QStringLiteral(".pas");
    };
}

} // namespace

TEST_F(ProxyModulesTest, TheCurrentModuleProjectIsTheActiveOne)
{
    EXPECT_EQ(TDesignTimeProxyModuleManager::GetCurrentModuleProject().get(), project.get());
    kx::closeAllProjects();
    // With every project closed the answer is an empty reference, not the last project.
    EXPECT_FALSE(TDesignTimeProxyModuleManager::GetCurrentModuleProject());
}

TEST_F(ProxyModulesTest, AUniqueIdGetsTheNextFreeUnitOnceAndTheSameUnitAfterwards)
{
    QString d, unit;
    TDesignTimeProxyModuleManager first(project, QStringLiteral("{ID-1}"), pascalUnit(&d, &unit), QString());
    first.GenerateProxy();
    // The generator gets the project's folder with a slash at the end, which the file name above
    // relies on.
    EXPECT_EQ(d, dir.path() + QLatin1Char('/'));
    EXPECT_EQ(unit, QStringLiteral("ClientClassesUnit1"));
    const QString file = dir.filePath(QStringLiteral("ClientClassesUnit1.pas"));
    EXPECT_EQ(read(file), QStringLiteral("unit ClientClassesUnit1;"));
    EXPECT_EQ(projectFiles(), QStringList{file});
    // Reads back through the node manager what the module manager stored: an entry found by the
    // unique id, whose Name is the full path of the unit.
    TDesignTimeProxyNodeManager nodes(project, sRezaVezaProxyNode);
    EXPECT_EQ(nodes.GetNodeForConnection(nodes.GetProjectStorageNode(), QStringLiteral("{ID-1}"))
                  .attribute(QStringLiteral("Name")),
              file);

    // Later generations for the id write over the same unit, whatever is proposed.
    TDesignTimeProxyModuleManager again(project, QStringLiteral("{ID-1}"), pascalUnit(&d, &unit),
                                        QStringLiteral("Other"));
    again.GenerateProxy();
    EXPECT_EQ(unit, QStringLiteral("ClientClassesUnit1"));
    // The second generation must not list the same file twice.
    EXPECT_EQ(projectFiles(), QStringList{file});
    // Another id gets the next name.
    TDesignTimeProxyModuleManager other(project, QStringLiteral("{ID-2}"), pascalUnit(&d, &unit), QString());
    other.GenerateProxy();
    EXPECT_EQ(unit, QStringLiteral("ClientClassesUnit2"));
}

TEST_F(ProxyModulesTest, AnOlderEntryLinkedThroughTheLookupNodeIsReused)
{
    // Only the path is made up here; the file does not exist until the generation writes it.
    const QString old = dir.filePath(QStringLiteral("OldClient.pas"));
    // The entry carries the id as its value and gets no connection key, unlike the entries of the
    // test on connection keys below.
    TDesignTimeProxyNodeManager(project, sRezaVezaProxyLookupNode).AddNode(old, QStringLiteral("{NEW}"));
    QString unit;
    TDesignTimeProxyModuleManager m(project, QStringLiteral("{NEW}"), pascalUnit(nullptr, &unit), QString());
    m.GenerateProxy();
    // The unit name comes from the linked file, without folder and extension, so the
    // ClientClassesUnit numbering is not used.
    EXPECT_EQ(unit, QStringLiteral("OldClient"));
    EXPECT_EQ(read(old), QStringLiteral("unit OldClient;"));
}

TEST_F(ProxyModulesTest, ATargetPathWritesBothFilesWhereTheGeneratorSays)
{
    // The test does not make this folder, so the generation has to create it before writing.
    const QString target = dir.filePath(QStringLiteral("gen"));
    TDesignTimeProxyModuleManager m(project, target, QStringLiteral("Calc"),
                                    [](const QString& d, const QString& u, TDesignTimeProxyGeneratedSource& s) {
                                        // The order is implementation text, interface text,
                                        // implementation file, interface file, as the contents
                                        // checked below show.
                                        s = {QStringLiteral("// cpp"), QStringLiteral("// h"),
                                             d + u + QStringLiteral(".cpp"), d + u + QStringLiteral(".h")};
                                    });
    m.GenerateProxy();
    EXPECT_EQ(read(target + QStringLiteral("/Calc.cpp")), QStringLiteral("// cpp"));
    EXPECT_EQ(read(target + QStringLiteral("/Calc.h")), QStringLiteral("// h"));
    // Both files are written, but only the implementation joins the project.
    EXPECT_EQ(projectFiles(), QStringList{target + QStringLiteral("/Calc.cpp")});
    TDesignTimeProxyNodeManager nodes(project, sRezaVezaProxyNode);
    // A target path comes without a unique id, so there is nothing to remember and the storage
    // node is not made.
    EXPECT_TRUE(nodes.GetProjectStorageNode().isNull());
}

// Three failures run on one project: a callback that throws, one that fills in nothing, and a file
// that cannot be written. The checks at the end cover all three together.
TEST_F(ProxyModulesTest, AFailingCallbackOrAMissingUnitLeavesNothingBehind)
{
    TDesignTimeProxyModuleManager raising(
        project, QStringLiteral("{X}"),
        [](const QString&, const QString&, TDesignTimeProxyGeneratedSource&) {
            throw Exception(QStringLiteral("server down"));
        },
        QString());
    // The callback's own exception type reaches the caller, while the two cases below raise
    // EProxyModuleError.
    EXPECT_THROW(raising.GenerateProxy(), Exception);
    TDesignTimeProxyModuleManager empty(
        project, QStringLiteral("{X}"), [](const QString&, const QString&, TDesignTimeProxyGeneratedSource&) {},
        QString());
    EXPECT_THROW(empty.GenerateProxy(), EProxyModuleError);
    // An interface written before an implementation that cannot be written goes again.
    QDir(dir.path()).mkdir(QStringLiteral("blocked.pas"));
    // A folder named blocked.pas stands where the implementation should go, so opening that file
    // for writing fails although blocked.h could be written.
    TDesignTimeProxyModuleManager blocked(
        project, QStringLiteral("{X}"),
        [](const QString& d, const QString&, TDesignTimeProxyGeneratedSource& s) {
            s = {QStringLiteral("x"), QStringLiteral("y"), d + QStringLiteral("blocked.pas"),
                 d + QStringLiteral("blocked.h")};
        },
        QString());
    EXPECT_THROW(blocked.GenerateProxy(), EProxyModuleError);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("blocked.h"))));
    EXPECT_TRUE(projectFiles().isEmpty());
    TDesignTimeProxyNodeManager nodes(project, sRezaVezaProxyNode);
    EXPECT_TRUE(nodes.GetProjectStorageNode().isNull());
}

TEST_F(ProxyModulesTest, WithoutAProjectTheUnitIsWrittenAndNothingIsAdded)
{
    QTemporaryDir target;
    // The target path is passed as the temporary folder gives it; the manager adds the slash that
    // pascalUnit needs.
    TDesignTimeProxyModuleManager m(IPtr<IOTAProject>(), target.path(), QStringLiteral("Free"), pascalUnit());
    m.GenerateProxy();
    EXPECT_EQ(read(target.filePath(QStringLiteral("Free.pas"))), QStringLiteral("unit Free;"));
    // The fixture's project is open and active, yet an empty project reference must not fall back
    // to it.
    EXPECT_TRUE(projectFiles().isEmpty());
}

// Without a project and a folder, the unit goes where the host puts every
// new file (not into the process's current folder).
TEST_F(ProxyModulesTest, WithoutAProjectOrAFolderTheUnitGoesToTheHostsFolderForNewFiles)
{
    QTemporaryDir startup;
    ASSERT_TRUE(startup.isValid());
    // If both folders were the same, the last file check of this test could not tell them apart.
    ASSERT_NE(QDir(startup.path()).absolutePath(), QDir::current().absolutePath());
    const QByteArray saved = qgetenv("KPX_STARTUP_DIR");
    // qgetenv answers an empty array for an unset variable as well as for an empty one, so whether
    // it was set is kept separately for the restore.
    const bool had = qEnvironmentVariableIsSet("KPX_STARTUP_DIR");
    qputenv("KPX_STARTUP_DIR", startup.path().toUtf8());
    QString seenDir, seenUnit;
    TDesignTimeProxyModuleManager m(IPtr<IOTAProject>(), QStringLiteral("{ANY}"), pascalUnit(&seenDir, &seenUnit),
                                    QStringLiteral("Loose"));
    m.GenerateProxy();
    // Put back before the checks, so the changed environment covers only the generation.
    if (had) qputenv("KPX_STARTUP_DIR", saved);
    else qunsetenv("KPX_STARTUP_DIR");
    // Compared as absolute paths, because the folder handed to the generator may end in a slash
    // and the temporary path does not.
    EXPECT_EQ(QDir(seenDir).absolutePath(), QDir(startup.path()).absolutePath());
    EXPECT_EQ(read(startup.filePath(QStringLiteral("Loose.pas"))), QStringLiteral("unit Loose;"));
    EXPECT_FALSE(QFile::exists(QDir::current().filePath(QStringLiteral("Loose.pas"))));
    EXPECT_TRUE(projectFiles().isEmpty());
}

TEST_F(ProxyModulesTest, NodesAreAddedFoundAndRemovedByConnectionKey)
{
    TDesignTimeProxyNodeManager nodes(project, sRezaVezaProxyNode);
    EXPECT_TRUE(nodes.GetProjectStorageNode().isNull());
    nodes.AddNode(QStringLiteral("/p/A.pas"), QStringLiteral("v1"), QStringLiteral("DriverName=RezaVeza;Port=211"));
    // The same connection key again: the entry is replaced, so one Entry remains and its Value
    // goes from v1 to v2.
    nodes.AddNode(QStringLiteral("/p/A.pas"), QStringLiteral("v2"), QStringLiteral("DriverName=RezaVeza;Port=211"));
    const QDomElement storage = nodes.GetProjectStorageNode();
    ASSERT_FALSE(storage.isNull());
    EXPECT_EQ(storage.elementsByTagName(QStringLiteral("Entry")).size(), 1);
    const QDomElement e = nodes.GetNodeForConnection(storage, QStringLiteral("DriverName=RezaVeza;Port=211"));
    EXPECT_EQ(e.attribute(QStringLiteral("Value")), QStringLiteral("v2"));
    // An unknown key gives a null element, which callers have to test for.
    EXPECT_TRUE(nodes.GetNodeForConnection(storage, QStringLiteral("other")).isNull());
    nodes.RemoveNodeForConnection(storage, QStringLiteral("DriverName=RezaVeza;Port=211"));
    EXPECT_TRUE(nodes.GetNodeForConnection(storage, QStringLiteral("DriverName=RezaVeza;Port=211")).isNull());
    // Editing the nodes has to mark the project as modified, or the change could be lost on
    // closing.
    EXPECT_TRUE(project->GetModified());
}
