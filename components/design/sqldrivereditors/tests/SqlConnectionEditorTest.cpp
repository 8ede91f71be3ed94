// The SQL connection editor: its verbs and where they sit, the named
// connection's parameters, the connection string (a refresh never nests
// the old one), MakeStorageNodeId with the older node's migration, and
// client classes for a connection to the RezaVeza test server through a
// proxy writer installed by the test.
#include "sqldrivereditors/SQLProxyDesigner.h"
#include "sqldrivereditors/SqlDataSetEditors.h"
#include "sqldrivereditors/SqlReg.h"

#include "hostcore/Registrations.h"
#include "hostdbdesign/ProxyModules.h"
#include "hostdesign/DesignRegistry.h"
#include "hostdesign/ProjectModel.h"
#include "hostdesign/PropertyCategories.h"
#include "kxtest/QtPrinters.h"
#include "loom/Dialogs.h"
#include "rezavezaserver/RezaVezaServerProcess.h"
#include "vevizeriv/SqlExpr.h"

#include <QBuffer>
#include <QFile>
#include <QRegularExpression>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace SqlReg;

// A file that can't be opened yields a marker text, so a failed comparison shows the cause instead
// of an empty string.
QString read(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QStringLiteral("<missing>");
}

// A writer that names the server's methods: one line per method, written
// UTF-16 with a byte-order mark through the given streams.
struct TestWriter {
    int calls = 0;
    QString lastUnit, lastPersonality;
    // Makes the proc throw before it asks for a stream, so a failing run creates no output.
    bool fail = false;
    // The returned function captures this, so the writer must outlive its use through the global
    // GGenerateProxyProc. The fixture therefore holds the writer as a member.
    TGenerateProxyProc proc()
    {
        return [this](TSQLConnection* connection, const QString& personality, const QString& unit,
                      const TCreateProxyStream& create, const TCreateProxyStream& createHeader,
                      const TProxyStreamEncoding& encoding, const TProxyGenerationFinished& finished) {
            ++calls;
            // Recorded ahead of the failure check, so the values are known for a failing run too.
            lastUnit = unit;
            lastPersonality = personality;
            if (fail) throw Exception(QStringLiteral("the writer failed"));
            // Whoever calls the writer must have opened the connection; the method names below are
            // read from the server.
            EXPECT_TRUE(connection->Connected());
            // The caller chooses the encoding and the writer adds the mark, by which the reading
            // side can recognise it.
            QStringEncoder encode(encoding(), QStringEncoder::Flag::WriteBom);
            std::unique_ptr<QIODevice> code = create();
            code->write(encode(QStringLiteral("unit ") + unit + QStringLiteral("; // ")
                               + connection->GetServerMethodNames().join(',') + QStringLiteral(" Zoë")));
            // Stays null for a personality without a header, and finished then gets a null second
            // stream.
            std::unique_ptr<QIODevice> header;
            if (personality == QLatin1String("Corvane.Personality")) {
                header = createHeader();
                // A fresh encoder, because QStringEncoder writes its mark just at the start of its
                // output. Reusing the first one would leave the header without a mark.
                QStringEncoder encodeHeader(encoding(), QStringEncoder::Flag::WriteBom);
                header->write(encodeHeader(QStringLiteral("// header of ") + unit));
            }
            // The streams still belong to this function and go away when it returns, so finished
            // has to read them during the call and not keep the pointers.
            finished(code.get(), header.get());
        };
    }
};

class SqlConnectionEditorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The registry must be in place before Register fills it. The handle keeps it installed
        // until TearDown resets it.
        hook = kx::installDesignRegistry();
        SqlReg::Register();
        designer = IPtr<IDesigner>(new TRootDesigner(&root));
        connection = new TSQLConnection(&root);
        connection->SetName(QStringLiteral("SQLConnection1"));
        // Keeps a login dialog from appearing when the connection is opened, which would upset the
        // counts of asked dialogs.
        connection->LoginPrompt = false;
        kx::DialogScript::clear();
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse: the two finalizations run while the registry is still
        // installed, and the hook is released after them.
        SQLProxyDesigner::finalization();
        SqlReg::finalization();
        hook.reset();
        // The open projects are shared state; a project left open here would still be open in the
        // next test.
        kx::closeAllProjects();
        kx::DialogScript::clear();
    }
    // Asks for a new editor on each call, so the list reflects the driver, parameters and writer
    // of that moment.
    QStringList verbs()
    {
        const IPtr<IComponentEditor> e = GetComponentEditor(connection, designer);
        QStringList r;
        for (int i = 0; i < e->GetVerbCount(); ++i) r << e->GetVerb(i);
        return r;
    }
    void run(const QString& verb)
    {
        const IPtr<IComponentEditor> e = GetComponentEditor(connection, designer);
        // Verbs are found by text because their index shifts. The refresh verb is at 3 when client
        // classes can be generated and at 2 when they cannot.
        const int i = verbs().indexOf(verb);
        // A failed ASSERT leaves just this helper; the calling test goes on.
        ASSERT_GE(i, 0) << qPrintable(verb);
        e->ExecuteVerb(i);
    }
    kx::RegistrationHandle hook;
    TComponent root;
    IPtr<IDesigner> designer;
    TSQLConnection* connection = nullptr;
    TestWriter writer;
};

} // namespace

TEST_F(SqlConnectionEditorTest, VerbsDependOnTheDriverTheWriterAndTheParameters)
{
    // Two independent conditions are crossed. Generating needs both a writer and the RezaVeza
    // driver, whose name matches in any case, so Sqlite with a writer does not offer it. The
    // connection string verbs follow the parameters: an empty list gives none, a list without
    // ConnectionString gives add, and one with it gives refresh and remove.
    struct Case {
        const char* driver;
        bool writer;
        QStringList params;
        QStringList verbs;
    } cases[] = {
        {"Sqlite", true, {}, {SSaveConnectionParams, SReloadConnectionParams}},
        {"rezaveza", false, {}, {SSaveConnectionParams, SReloadConnectionParams}},
        {"rezaveza", true, {}, {SSaveConnectionParams, SReloadConnectionParams, SGenerateClientClasses}},
        {"Sqlite", false, {"Database=x"}, {SSaveConnectionParams, SReloadConnectionParams, SAddConnectionString}},
        {"REZAVEZA",
         true,
         {"HostName=h", "ConnectionString=a"},
         {SSaveConnectionParams, SReloadConnectionParams, SGenerateClientClasses, SRefreshConnectionString,
          SRemoveConnectionString}},
        {"Sqlite",
         true,
         {"HostName=h", "ConnectionString=a"},
         {SSaveConnectionParams, SReloadConnectionParams, SRefreshConnectionString, SRemoveConnectionString}},
    };
    for (const Case& c : cases) {
        // An empty function means that no writer is installed. The variable is global, so each
        // round sets it.
        SQLProxyDesigner::GGenerateProxyProc = c.writer ? writer.proc() : TGenerateProxyProc();
        connection->SetDriverName(QString::fromLatin1(c.driver));
        // Assigned after the driver name, so the row's own list stands whatever SetDriverName did
        // to the parameters.
        connection->Params.Assign(c.params);
        EXPECT_EQ(verbs(), c.verbs) << c.driver << c.writer;
    }
}

TEST_F(SqlConnectionEditorTest, RefreshingTheConnectionStringTwiceGivesTheSameValue)
{
    connection->Params.Assign(QStringList{"DriverName=Sqlite", "Database=/tmp/a \"b\".db"});
    run(SAddConnectionString);
    const QString first = connection->Params.Values(QStringLiteral("ConnectionString"));
    // The pairs are joined by commas and the double quotes inside a value are dropped: a "b".db
    // becomes a b.db.
    EXPECT_EQ(first, QStringLiteral("DriverName=Sqlite,Database=/tmp/a b.db"));
    EXPECT_TRUE(designer->IsModified());
    run(SRefreshConnectionString);
    run(SRefreshConnectionString);
    EXPECT_EQ(connection->Params.Values(QStringLiteral("ConnectionString")), first);
    // DriverName, Database and one ConnectionString: the refresh replaces the entry instead of
    // adding another.
    EXPECT_EQ(connection->Params.Count(), 3);
    run(SRemoveConnectionString);
    EXPECT_EQ(connection->Params.IndexOfName(QStringLiteral("ConnectionString")), -1);
    // Without a driver name the add verb changes nothing.
    connection->Params.Assign(QStringList{"Database=x"});
    // The verb is still offered, since run would fail otherwise; it is its execution that does
    // nothing.
    run(SAddConnectionString);
    EXPECT_EQ(connection->Params.Count(), 1);
}

TEST_F(SqlConnectionEditorTest, ParametersAreSavedToAndReloadedFromTheNamedConnection)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("connections.vvreg"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The file starts with /old.db, so finding /new.db later proves that the save reached it.
        f.write("[Orders]\nDriverName=Sqlite\nDatabase=/old.db\n");
    }
    // The environment belongs to the whole process, so the former value is kept and put back at
    // the end of the test.
    const QByteArray old = qgetenv("KPX_VEVIZERIV_CONNECTIONS");
    qputenv("KPX_VEVIZERIV_CONNECTIONS", QFile::encodeName(file));
    connection->SetDriverName(QStringLiteral("Sqlite"));
    connection->SetConnectionName(QStringLiteral("Orders"));
    connection->Params.Assign(QStringList{"DriverName=Sqlite", "Database=/new.db"});
    run(SSaveConnectionParams);
    EXPECT_TRUE(read(file).contains(QStringLiteral("Database=/new.db")));
    // Memory now differs from the file, which holds /new.db. Without this the reload would have
    // nothing visible to do.
    connection->Params.Assign(QStringList{"Database=/changed.db"});
    ASSERT_TRUE(connection->ConnectionData());
    // Changes the settings object as well, so that the Modified check below shows the reload
    // replaced its values and not just Params.
    connection->ConnectionData()->SetSetting(QStringLiteral("UserName"), QStringLiteral("someone"));
    run(SReloadConnectionParams);
    EXPECT_EQ(connection->Params.Values(QStringLiteral("Database")), QStringLiteral("/new.db"));
    // The settings object took the stored entry over: unmodified, the file's values.
    EXPECT_FALSE(connection->ConnectionData()->Modified());
    EXPECT_EQ(connection->ConnectionData()->Properties()->property("Database").toString(), QStringLiteral("/new.db"));
    // The reload brings in the stored values without adding the connection's own name as a
    // parameter.
    EXPECT_EQ(connection->Params.IndexOfName(QStringLiteral("ConnectionName")), -1);
    // An unknown name changes nothing.
    connection->SetConnectionName(QStringLiteral("Nobody"));
    connection->Params.Assign(QStringList{"Database=/mine.db"});
    run(SReloadConnectionParams);
    EXPECT_EQ(connection->Params.Values(QStringLiteral("Database")), QStringLiteral("/mine.db"));
    qputenv("KPX_VEVIZERIV_CONNECTIONS", old);
}

TEST_F(SqlConnectionEditorTest, ANewIdTakesOverTheEntryRecordedUnderTheParameters)
{
    QTemporaryDir dir;
    const IPtr<IOTAProject> project = kx::newProject(dir.filePath(QStringLiteral("P.kproj")));
    connection->Params.Assign(QStringList{"DriverName=RezaVeza", "Port=211"});
    // Records a unit under the older kind of key: each parameter as name=value followed by a
    // semicolon, in list order. It has to match the Params assigned above, or the migration would
    // not find the entry.
    TDesignTimeProxyNodeManager(project, sRezaVezaProxyNode)
        .AddNode(QStringLiteral("/p/Old.pas"), QString(), QStringLiteral("DriverName=RezaVeza;Port=211;"));
    QString id;
    MakeStorageNodeId(project, connection, id, designer);
    // Braces around 36 characters, which is 32 upper-case hex digits and four hyphens.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\{[0-9A-F-]{36}\\}$")).match(id).hasMatch()) << qPrintable(id);
    EXPECT_EQ(connection->UniqueId, id);
    EXPECT_TRUE(designer->IsModified());
    TDesignTimeProxyNodeManager lookup(project, sRezaVezaProxyLookupNode);
    // The migrated entry is found by its file name in the lookup node, and its value is now the
    // new id.
    EXPECT_EQ(lookup.FindNode(QStringLiteral("/p/Old.pas")).attribute(QStringLiteral("Value")), id);
    TDesignTimeProxyNodeManager proxies(project, sRezaVezaProxyNode);
    // The old entry must be gone, or the same unit would stay recorded under two keys.
    EXPECT_TRUE(
        proxies.GetNodeForConnection(proxies.GetProjectStorageNode(), QStringLiteral("DriverName=RezaVeza;Port=211;"))
            .isNull());
    // A later call keeps the id and touches nothing.
    static_cast<TRootDesigner*>(designer.get())->ResetModified();
    QString again;
    MakeStorageNodeId(project, connection, again, designer);
    EXPECT_EQ(again, id);
    EXPECT_FALSE(designer->IsModified());
}

// Adds a running server and an open project to the base fixture. The base SetUp goes first because
// it creates the connection that is configured here.
class SqlGenerationTest : public SqlConnectionEditorTest {
protected:
    void SetUp() override
    {
        SqlConnectionEditorTest::SetUp();
        project = kx::newProject(dir.filePath(QStringLiteral("Client.kproj")));
        // The verb is run without naming a project, so the generated files can reach this one just
        // through the set of open projects.
        kx::openProject(project);
        connection->SetDriverName(QStringLiteral("RezaVeza"));
        // Port and credentials are read from the running server, so the test needs no fixed port.
        connection->Params.Assign(QStringList{"HostName=127.0.0.1", QStringLiteral("Port=%1").arg(server.port()),
                                              "DSAuthenticationUser=" + server.user(),
                                              "DSAuthenticationPassword=" + server.password()});
        SQLProxyDesigner::GGenerateProxyProc = writer.proc();
    }
    RezaVezaServerProcess server;
    QTemporaryDir dir;
    IPtr<IOTAProject> project;
};

TEST_F(SqlGenerationTest, ThePascalPersonalityGetsOnePasFileAndTheConnectionIsClosedAgain)
{
    run(SGenerateClientClasses);
    // Failures of this verb appear as dialogs, so an empty list means that it succeeded.
    EXPECT_TRUE(kx::DialogScript::asked().isEmpty());
    EXPECT_EQ(writer.lastPersonality, QStringLiteral("Ornith.Personality"));
    const QString file = dir.filePath(writer.lastUnit + QStringLiteral(".pas"));
    EXPECT_TRUE(read(file).startsWith(QStringLiteral("unit ClientClassesUnit1; // TServerMethods.Directions,")))
        << qPrintable(read(file));
    // The writer's text was encoded as the caller asked, with a mark, while read decodes UTF-8. An
    // intact ë shows that the text was converted on its way to the disk.
    EXPECT_TRUE(read(file).endsWith(QStringLiteral(" Zoë")));
    EXPECT_FALSE(QFile::exists(dir.filePath(writer.lastUnit + QStringLiteral(".h"))));
    // It was closed before the run, so generation opened it for the writer and closed it again
    // afterwards.
    EXPECT_FALSE(connection->Connected());
    EXPECT_FALSE(connection->UniqueId.isEmpty());
    // Once open, it stays open.
    connection->Open();
    run(SGenerateClientClasses);
    EXPECT_TRUE(connection->Connected());
    // The connection gets the same unit name on the second run instead of a ClientClassesUnit2, so
    // regenerating replaces the earlier unit.
    EXPECT_EQ(writer.lastUnit, QStringLiteral("ClientClassesUnit1"));
}

TEST_F(SqlGenerationTest, TheCppPersonalityGetsASourceAndAHeader)
{
    // SetPersonality belongs to the concrete project class, hence the cast. It has to happen
    // before the verb runs, as the personality decides whether a header is requested.
    dynamic_cast<TConfigurableProject*>(project.get())->SetPersonality(QStringLiteral("Corvane.Personality"));
    run(SGenerateClientClasses);
    EXPECT_EQ(read(dir.filePath(QStringLiteral("ClientClassesUnit1.h"))),
              QStringLiteral("// header of ClientClassesUnit1"));
    EXPECT_TRUE(read(dir.filePath(QStringLiteral("ClientClassesUnit1.cpp")))
                    .startsWith(QStringLiteral("unit ClientClassesUnit1;")));
}

TEST_F(SqlGenerationTest, FailuresAreShownAndLeaveTheConnectionClosed)
{
    writer.fail = true;
    run(SGenerateClientClasses);
    ASSERT_EQ(kx::DialogScript::asked().size(), 1);
    EXPECT_EQ(kx::DialogScript::asked()[0].text, QStringLiteral("the writer failed"));
    // The exception came while the connection was open, so the closing has to happen on the error
    // path too.
    EXPECT_FALSE(connection->Connected());
    // A failed run must not leave a unit listed in the project.
    EXPECT_TRUE(Supports<ICustomProject>(project)->GetProjectFileList().isEmpty());
    // Empties the record, so that the count of 1 below stands for a new dialog.
    kx::DialogScript::clearAsked();
    writer.fail = false;
    // This failure comes earlier, when the connection is opened and before the writer is reached.
    // With fail reset, the message cannot be the writer's.
    connection->Params.SetValue(QStringLiteral("DSAuthenticationPassword"), QStringLiteral("wrong"));
    run(SGenerateClientClasses);
    ASSERT_EQ(kx::DialogScript::asked().size(), 1);
    // Looked for inside the text, since the message may carry more than these words.
    EXPECT_TRUE(kx::DialogScript::asked()[0].text.contains(QStringLiteral("Authentication failed")))
        << qPrintable(kx::DialogScript::asked()[0].text);
    EXPECT_FALSE(connection->Connected());
}

TEST(SqlProxyDesigner, WithoutAWriterTheTextsAreEmpty)
{
    SQLProxyDesigner::GGenerateProxyProc = nullptr;
    EXPECT_FALSE(SQLProxyDesigner::CanGenerateProxy());
    // Both start with text, so the checks show that the call empties them and does not merely
    // leave them alone.
    QString code = QStringLiteral("old"), header = QStringLiteral("old");
    // The null connection works because, without a writer, nothing is asked of it.
    SQLProxyDesigner::GenerateProxy(nullptr, QStringLiteral("U"), QStringLiteral("Ornith.Personality"), code, header);
    EXPECT_EQ(code, QString());
    EXPECT_EQ(header, QString());
}

TEST(SqlProxyDesigner, StreamsAreReadInTheEncodingTheirMarkNames)
{
    // The last row has no mark and must still be read as UTF-8, which is therefore the default.
    const std::pair<QStringConverter::Encoding, bool> cases[] = {{QStringConverter::Utf16LE, true},
                                                                 {QStringConverter::Utf16BE, true},
                                                                 {QStringConverter::Utf8, true},
                                                                 {QStringConverter::Utf8, false}};
    for (const auto& [encoding, bom] : cases) {
        QStringEncoder encode(encoding, bom ? QStringEncoder::Flag::WriteBom : QStringEncoder::Flag::Default);
        QBuffer b;
        b.open(QIODevice::ReadWrite);
        // Writing leaves the buffer at its end, so ReadStreamText has to go back to the start by
        // itself. The ë and € take several bytes in UTF-8, so a wrong choice of encoding would not
        // give the same text back.
        b.write(encode(QStringLiteral("Zoë € text")));
        EXPECT_EQ(SQLProxyDesigner::ReadStreamText(&b), QStringLiteral("Zoë € text")) << int(encoding) << bom;
    }
}

namespace {

// The units the form's source gets for the connections on it.
QStringList unitsFor(const IPtr<IDesigner>& designer, TSQLConnection* c)
{
    IPtr<IDesignerSelections> sel(new TDesignerSelections);
    sel->Add(c);
    QStringList r;
    // Units are collected in the order the selection editors report them, and the tests compare
    // that order too.
    for (const auto& e : GetSelectionEditors(sel, designer)) e->RequiresUnits([&](const QString& u) { r << u; });
    return r;
}

} // namespace

TEST_F(SqlConnectionEditorTest, ConnectionsRequireTheirDriverUnitAndTheMultiTierUnits)
{
    // Sqlite gets the unit named by DriverUnit. A RezaVeza connection gets Data.RUDCommon and one
    // more, chosen by protocol: Data.RudHTTPLayer for HTTPS and IPPeerClient for tcp/ip. The last
    // row names an IPImplementationID, and MyIP appears where IPPeerClient was.
    struct Case {
        const char* driver;
        QStringList params;
        QStringList units;
    } cases[] = {
        {"Sqlite", {"DriverUnit=My.Driver.Unit"}, {"System.Classes", "My.Driver.Unit"}},
        {"RezaVeza", {"CommunicationProtocol=HTTPS"}, {"System.Classes", "Data.RUDCommon", "Data.RudHTTPLayer"}},
        {"rezaveza", {"CommunicationProtocol=tcp/ip"}, {"System.Classes", "Data.RUDCommon", "IPPeerClient"}},
        {"RezaVeza", {"IPImplementationID=MyIP"}, {"System.Classes", "Data.RUDCommon", "MyIP"}},
    };
    for (const Case& c : cases) {
        connection->SetDriverName(QString::fromLatin1(c.driver));
        connection->Params.Assign(c.params);
        EXPECT_EQ(unitsFor(designer, connection), c.units) << c.driver;
    }
}

TEST_F(SqlConnectionEditorTest, ThePeerCertificateRowShowsOnlyForAMultiTierConnectionOrSeveralComponents)
{
    // A hand-made description of the property with inert accessors, enough for the filters to be
    // given a row without reading it from a component.
    TPropInfo info;
    info.Name = "ValidatePeerCertificate";
    info.Kind = pkString;
    info.IsEvent = true;
    info.Get = [](TPersistent&) { return QVariant(QString()); };
    info.Set = [](TPersistent&, const QVariant&) {};
    // Builds a list of one row, passes it through the filters of the given selection and returns
    // what is left: 1 if the row stays, 0 if it was removed.
    auto rows = [&](std::initializer_list<TPersistent*> selected) {
        IPtr<IDesignerSelections> sel(new TDesignerSelections);
        for (TPersistent* p : selected) sel->Add(p);
        IPtr<TBasePropertyEditor> editor(TStringProperty::Class.Create(designer, 1));
        // The row belongs to connection in each case; what varies between the calls is the
        // selection handed to the filters.
        editor->SetPropEntry(0, connection, &info);
        TPropertyList list{Supports<IProperty>(
            IPtr<IInterface>(static_cast<IProperty160*>(static_cast<TPropertyEditor*>(editor.get()))))};
        for (const auto& e : GetSelectionEditors(sel, designer))
            if (auto f = Supports<ISelectionPropertyFilter>(e)) f->FilterProperties(sel, list);
        return list.size();
    };
    auto* other = new TSQLConnection(&root);
    connection->SetDriverName(QStringLiteral("Sqlite"));
    // Both are Sqlite, so the row in the second check is kept because two components are selected
    // and not because of the driver.
    other->SetDriverName(QStringLiteral("Sqlite"));
    EXPECT_EQ(rows({connection}), 0u);
    EXPECT_EQ(rows({connection, other}), 1u);
    connection->SetDriverName(QStringLiteral("REZAVEZA"));
    EXPECT_EQ(rows({connection}), 1u);
}

TEST_F(SqlConnectionEditorTest, DataSetsOfferExecuteOnlyWithACommandAndNeedTheirUnit)
{
    auto* dataSet = new TSQLDataSet(&root);
    auto* proc = new TSQLStoredProc(&root);
    auto* query = new TSQLQuery(&root);
    auto verbsOf = [&](TComponent* c) {
        const IPtr<IComponentEditor> e = GetComponentEditor(c, designer);
        QStringList r;
        for (int i = 0; i < e->GetVerbCount(); ++i) r << e->GetVerb(i);
        return r;
    };
    // The list none is also what the editors give for a blank text: a command of one space counts
    // as no command.
    const QStringList none, execute{QStringLiteral("Execute")};
    const std::pair<QString, QStringList> commands[] = {
        {QString(), none}, {QStringLiteral(" "), none}, {QStringLiteral("select 1"), execute}};
    for (const auto& [text, verbs] : commands) {
        dataSet->CommandText = text;
        // The same text serves as a procedure name, so both classes are checked against the same
        // rule.
        proc->SetStoredProcName(text);
        EXPECT_EQ(verbsOf(dataSet), verbs) << qPrintable(text);
        EXPECT_EQ(verbsOf(proc), verbs) << qPrintable(text);
    }
    // A query: no lines, two empty lines (a comma text of one comma), a statement.
    const std::pair<QString, QStringList> sql[] = {
        {QString(), none}, {QStringLiteral("\n"), none}, {QStringLiteral("delete from t"), execute}};
    for (const auto& [text, verbs] : sql) {
        query->SetSQL(text);
        EXPECT_EQ(verbsOf(query), verbs) << qPrintable(text);
    }
    IPtr<IDesignerSelections> sel(new TDesignerSelections);
    sel->Add(query);
    sel->Add(dataSet);
    QStringList units;
    for (const auto& e : GetSelectionEditors(sel, designer)) e->RequiresUnits([&](const QString& u) { units << u; });
    // Two data sets are selected, yet the unit is reported once.
    EXPECT_EQ(units, QStringList{QStringLiteral("Data.FMTBcd")});
}

TEST_F(SqlConnectionEditorTest, TheSqlComponentsPropertiesFallInTheDatabaseCategoryByPattern)
{
    // The rows that are false matter as much as the others: TableScope and SchemaName sit on
    // classes that have matching properties, so the class alone does not put a property in the
    // category.
    const std::tuple<const char*, const char*, bool> cases[] = {
        {"TSQLConnection", "ConnectionName", true}, {"TSQLConnection", "DriverName", true},
        {"TSQLConnection", "Params", true},         {"TSQLConnection", "LoginPrompt", true},
        {"TSQLConnection", "TableScope", false},    {"TSQLDataSet", "CommandText", true},
        {"TSQLDataSet", "CommandType", true},       {"TSQLDataSet", "MaxBlobSize", true},
        {"TSQLDataSet", "SchemaName", false},       {"TSQLQuery", "SQL", true},
        {"TSQLQuery", "MaxBlobSize", true},         {"TSQLQuery", "SchemaName", false},
    };
    for (const auto& [cls, property, in] : cases)
        EXPECT_EQ(IsPropertyInCategory(sDatabaseCategoryName, QString::fromLatin1(cls), QString::fromLatin1(property)),
                  in)
            << cls << "." << property;
}
