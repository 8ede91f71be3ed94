// The multi-tier client and SQL-driver design packages in the running IDE:
// a REST connection dropped from the "RezaVeza Server" page onto a form is
// set up in the Object Inspector, tested and made to generate its client
// classes into the open project against the RezaVeza test server; an SQL
// connection to a RezaVeza server gets the SQL connection editor.
#include "JourneyHost.h"

#include "hostdesign/DesignRegistry.h"
#include "hostdesign/ModuleCreation.h"
#include "hostdesign/ProjectModel.h"
#include "hostdesign/PropertyEditors.h"
#include "loom/Dialogs.h"
#include "rezavezaserver/RezaVezaServerProcess.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

namespace journeys {
namespace {

std::map<QString, IPtr<IProperty>> rowsOf(const IPtr<IDesigner>& designer, TPersistent* selected)
{
    IPtr<IDesignerSelections> sel(new TDesignerSelections);
    sel->Add(selected);
    std::map<QString, IPtr<IProperty>> rows;
    GetComponentProperties(sel, designer, [&](const IPtr<IProperty>& p) { rows[p->GetName()] = p; });
    return rows;
}

int verbIndex(const IPtr<IComponentEditor>& editor, const QString& caption)
{
    for (int i = 0; i < editor->GetVerbCount(); ++i)
        if (editor->GetVerb(i) == caption) return i;
    return -1;
}

QStringList shownMessages()
{
    QStringList r;
    for (const kx::DialogRecord& d : kx::DialogScript::asked()) r << d.text;
    kx::DialogScript::clearAsked();
    return r;
}

TEST(Journey, ARestConnectionOnAFormTestsItselfAndGeneratesItsClientClasses)
{
    RezaVezaServerProcess server;
    if (server.httpPort() == 0) GTEST_SKIP() << "no reserved loopback port for the REST face";
    QTemporaryDir work;
    JourneyHost host;
    ASSERT_TRUE(host.errors().isEmpty()) << host.errors().join('\n').toStdString();
    kx::DialogScript::clear();
    const IPtr<IOTAProject> project = kx::newProject(QDir(work.path()).filePath(QStringLiteral("Client.oproj")));
    kx::openProject(project);

    const TPersistentClass restClass = GetClass(QStringLiteral("TDSRestConnection"));
    ASSERT_TRUE(restClass);
    EXPECT_EQ(FindPaletteEntry(QStringLiteral("TDSRestConnection")).Page, QStringLiteral("RezaVeza Server"));
    EXPECT_EQ(FindPaletteEntry(QStringLiteral("TDSProxyGenerator")).Page, QStringLiteral("RezaVeza Server"));
    TComponent root;
    IPtr<IDesigner> designer(new TRootDesigner(&root));
    TComponent* connection = designer->CreateComponent(restClass);

    // The Object Inspector: the connection's settings; "HTTP" typed is the registered "http".
    auto rows = rowsOf(designer, connection);
    EXPECT_EQ(rows.count(QStringLiteral("OnValidatePeerCertificate")), 1u);
    rows[QStringLiteral("Host")]->SetValue(QStringLiteral("127.0.0.1"));
    rows[QStringLiteral("Port")]->SetValue(QString::number(server.httpPort()));
    rows[QStringLiteral("Protocol")]->SetValue(QStringLiteral("HTTP"));
    rows[QStringLiteral("UserName")]->SetValue(server.user());
    rows[QStringLiteral("Password")]->SetValue(server.password());
    rows[QStringLiteral("LoginPrompt")]->SetValue(QStringLiteral("False"));
    EXPECT_EQ(rowsOf(designer, connection)[QStringLiteral("Protocol")]->GetValue(), QStringLiteral("http"));

    // The context menu: Test Connection, then Generate RezaVeza client classes.
    const IPtr<IComponentEditor> editor = GetComponentEditor(connection, designer);
    const int test = verbIndex(editor, QStringLiteral("Test Connection"));
    const int generate = verbIndex(editor, QStringLiteral("Generate RezaVeza client classes"));
    ASSERT_GE(test, 0);
    ASSERT_GE(generate, 0);
    editor->ExecuteVerb(test);
    EXPECT_EQ(shownMessages(), QStringList{QStringLiteral("Test connection succeeded")});
    editor->ExecuteVerb(generate);
    EXPECT_TRUE(shownMessages().isEmpty());
    const QString unit = QDir(work.path()).filePath(QStringLiteral("ClientClassesUnit1.pas"));
    QFile f(unit);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << unit.toStdString();
    EXPECT_TRUE(f.readAll().contains("TServerMethodsClient = class(TDSAdminRestClient)"));
    EXPECT_TRUE(Supports<ICustomProject>(project)->GetProjectFileList().contains(unit));
    EXPECT_TRUE(designer->IsModified());
    EXPECT_FALSE(rowsOf(designer, connection)[QStringLiteral("UniqueId")]->GetValue().isEmpty());

    // A wrong password: the server's message, nothing more in the project.
    rowsOf(designer, connection)[QStringLiteral("Password")]->SetValue(QStringLiteral("wrong"));
    editor->ExecuteVerb(test);
    EXPECT_EQ(shownMessages(), QStringList{QStringLiteral("Authentication failed for user \"kxuser\"")});

    // An SQL connection to a RezaVeza server: its editor offers the parameter
    // verbs, and no generation while no proxy writer is installed.
    const TPersistentClass sqlClass = GetClass(QStringLiteral("TSQLConnection"));
    ASSERT_TRUE(sqlClass);
    TComponent* sql = designer->CreateComponent(sqlClass);
    rowsOf(designer, sql)[QStringLiteral("DriverName")]->SetValue(QStringLiteral("RezaVeza"));
    const IPtr<IComponentEditor> sqlEditor = GetComponentEditor(sql, designer);
    EXPECT_GE(verbIndex(sqlEditor, QStringLiteral("Save connection parameters")), 0);
    EXPECT_GE(verbIndex(sqlEditor, QStringLiteral("Reload connection parameters")), 0);
    EXPECT_EQ(verbIndex(sqlEditor, QStringLiteral("Generate RezaVeza client classes")), -1);
    root.DestroyComponents();
    kx::closeAllProjects();
}

} // namespace
} // namespace journeys
