// The client components' registrations and editors, and design-time
// generation of client classes against the RezaVeza test server's REST face.
#include "ClientTestSupport.h"

#include "hostcore/Registrations.h"
#include "hostdesign/DesignRegistry.h"
#include "kxtest/HostReport.h"
#include "kxtest/Ports.h"
#include "kxtest/QtPrinters.h"

#include <QBuffer>

using namespace rezaveza;

namespace {

using namespace DSClientReg;
using clienttest::messages;
using clienttest::read;

// Serves metadata with no server behind it: one class, TCalc, whose method Add takes an Int32
// input A. Tests that look for TCalcClient in the generated code rely on this name.
class FixedProvider : public TDSCustomMetaDataProvider {
public:
    using TDSCustomMetaDataProvider::TDSCustomMetaDataProvider;
    TDSProxyMetadata Load() override
    {
        // The flag is read on each Load, so a provider that has already served one generation can
        // be made to fail the next one.
        if (fail) throw Exception(QStringLiteral("server down"));
        TDSProxyMetadata m;
        m.append(
            {QStringLiteral("TCalc"),
             {{QStringLiteral("Add"), {{QStringLiteral("A"), TRUDParameterDirection::In, TRUDDataType::Int32, {}}}}}});
        return m;
    }
    bool fail = false;
};

// A writer with the streams a test asks for.
class StreamsWriter : public TDSCustomExtendedProxyWriter {
public:
    // The ids fix how many streams the writer offers and what they are called. An empty list is
    // enough when a test needs nothing but Properties.
    explicit StreamsWriter(QStringList ids) : ids_(std::move(ids)) {}
    TDSProxyWriterProperties Properties() const override
    {
        // The unit list mixes commas and semicolons and has stray blanks and an empty entry. The
        // test of required units expects exactly A.B, C and D out of it.
        return {QStringLiteral("Pascal"), QStringLiteral(" A.B ;C,, D ")};
    }
    void Prepare(const TDSProxyMetadata&, const QString&) override
    {
        // The metadata is ignored, so a test that reads back TOne and TTwo knows that the names
        // came from the writer and not from the provider's TCalc.
        classNames_ = {QStringLiteral("TOne"), QStringLiteral("TTwo")};
    }
    QStringList FileNames(const QString& d, const QString& u) const override
    {
        // Gives one name per id, in the order of StreamIds. Directory and unit are joined as they
        // come, so a directory has to end with its own separator.
        QStringList r;
        for (const QString& id : ids_) r << d + u + QLatin1Char('.') + id;
        return r;
    }
    QStringList StreamIds() const override { return ids_; }
    void Write(const QList<QIODevice*>& streams) override
    {
        // Streams are matched to ids by position, so the caller must not pass more streams than
        // StreamIds has entries. The stream for "interface" receives "text of interface".
        for (qsizetype i = 0; i < streams.size(); ++i) streams[i]->write("text of " + ids_[i].toUtf8());
    }

private:
    QStringList ids_;
};

// Gives each test a registered set of editors, a root component to put components on and a
// designer for that root. The helpers ask the registry for editors the way a form designer would,
// by component or by selection.
class DSClientRegTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The registry has to be in place before Register runs, and the handle keeps it there
        // until TearDown.
        hook = kx::installDesignRegistry();
        Register();
        designer = IPtr<IDesigner>(new TRootDesigner(&root));
        kx::DialogScript::clear();
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse: the registrations go while the registry is still held, then the
        // handle is dropped.
        finalization();
        hook.reset();
        kx::closeAllProjects();
        // Runs for tests that registered no such writer too. Doing it here and not in the test
        // bodies means that a body left early by a failed ASSERT still leaves no writer behind for
        // the next test.
        TDSProxyWriterFactory::UnregisterWriter(QStringLiteral("Test Streams"));
        kx::DialogScript::clear();
    }
    IPtr<IComponentEditor> editorOf(TComponent* c) { return GetComponentEditor(c, designer); }
    // The position of a name in this list is the number that ExecuteVerb takes. Adding a verb
    // ahead of another shifts the numbers used in the generation tests.
    QStringList verbs(TComponent* c)
    {
        const IPtr<IComponentEditor> e = editorOf(c);
        QStringList r;
        for (int i = 0; i < e->GetVerbCount(); ++i) r << e->GetVerb(i);
        return r;
    }
    // Selects the root's components that inherit from cls, then collects the units their selection
    // editors ask for. Repeated names are kept, so the result also shows how often a unit was
    // requested.
    QStringList units(TPersistentClass cls)
    {
        IPtr<IDesignerSelections> sel(new TDesignerSelections);
        // ClassOf is tested before it is used, so a component without class information is passed
        // over.
        for (int i = 0; i < root.ComponentCount(); ++i)
            if (ClassOf(*root.Components(i)) && ClassOf(*root.Components(i))->InheritsFrom(cls))
                sel->Add(root.Components(i));
        QStringList r;
        for (const auto& e : GetSelectionEditors(sel, designer)) e->RequiresUnits([&](const QString& u) { r << u; });
        return r;
    }
    // Collects the properties of the whole selection first, then lets the selection editors that
    // support filtering change that same list. The names are read last, because before the filters
    // have run the list would still hold the properties they take out.
    QStringList shownProperties(std::initializer_list<TPersistent*> selected)
    {
        IPtr<IDesignerSelections> sel(new TDesignerSelections);
        for (TPersistent* p : selected) sel->Add(p);
        TPropertyList list;
        GetComponentProperties(sel, designer, [&](const IPtr<IProperty>& p) { list.push_back(p); });
        for (const auto& e : GetSelectionEditors(sel, designer))
            if (auto f = Supports<ISelectionPropertyFilter>(e)) f->FilterProperties(sel, list);
        QStringList names;
        for (const auto& p : list) names << p->GetName();
        return names;
    }
    kx::RegistrationHandle hook;
    TComponent root;
    // Declared after root so that it is destroyed before it, as the designer was built on root's
    // address.
    IPtr<IDesigner> designer;
};

// Gives null when the instance has no property of that name, which is why callers assert the
// result before using it. Should several match, the last one reported is returned.
IPtr<IProperty> propertyOf(TPersistent* instance, const QString& name, const IPtr<IDesigner>& designer)
{
    IPtr<IDesignerSelections> sel(new TDesignerSelections);
    sel->Add(instance);
    IPtr<IProperty> found;
    GetComponentProperties(sel, designer, [&](const IPtr<IProperty>& p) {
        if (p->GetName() == name) found = p;
    });
    return found;
}

} // namespace

TEST_F(DSClientRegTest, TheFourComponentsAreOnTheirPageWithTheirEditors)
{
    QList<TPersistentClass> classes;
    for (const auto& e : PaletteEntries(sPalettePage)) classes << e.Class;
    // The lists are compared in order, so this fixes the sequence on the page as well as the four
    // classes.
    EXPECT_EQ(classes, (QList<TPersistentClass>{TDSProxyGenerator::Class(), TDSServerMetaDataProvider::Class(),
                                                TDSRestConnection::Class(), TDSRestMetaDataProvider::Class()}));
    EXPECT_EQ(GetEditorClass(QStringLiteral("string"), TDSProxyGenerator::Class(), QStringLiteral("Writer")),
              &TDSProxyGeneratorWriterProperty::Class);
    // The host report lists this editor under TDSCustomRestConnection, so asking for it by
    // TDSRestConnection also shows that a registration made for the base class is found through a
    // descendant.
    EXPECT_EQ(GetEditorClass(QStringLiteral("string"), TDSRestConnection::Class(), QStringLiteral("Protocol")),
              &TDSRestProtocolProperty::Class);
}

// Uses no fixture, since the registrations are read from the output of a host run and not from a
// registry installed by this test.
TEST(TierClientEditorsPackage, TheHostLoadsItAndReportsItsRegistrations)
{
    const kxtest::HostReport r = kxtest::runHostReport();
    ASSERT_TRUE(r.finished);
    ASSERT_EQ(r.exitCode, 0) << qPrintable(r.err);
    const QStringList lines = r.packageLines(QStringLiteral("tierclienteditors"));
    EXPECT_TRUE(lines.contains(QStringLiteral("  component: RezaVeza Server.TDSRestConnection")))
        << qPrintable(lines.join('\n'));
    EXPECT_TRUE(lines.contains(
        QStringLiteral("  property editor: string TDSCustomRestConnection.Protocol: TDSRestProtocolProperty")))
        << qPrintable(lines.join('\n'));
    // An exit code of 0 alone would not reveal a complaint about this package, so the error output
    // must not mention its name either.
    EXPECT_FALSE(r.err.contains(QStringLiteral("tierclienteditors"))) << qPrintable(r.err);
}

TEST_F(DSClientRegTest, VerbsFollowTheBaseEditorsVerbs)
{
    auto* generator = new TDSProxyGenerator(&root);
    auto* connection = new TDSRestConnection(&root);
    // Client generation is verb 0 on a generator but verb 1 on a connection, where the connection
    // test comes first.
    EXPECT_EQ(verbs(generator), QStringList{sGenerateClientClasses});
    EXPECT_EQ(verbs(connection), (QStringList{sTestConnection, sGenerateClientClasses}));
    // Double click on a generator does nothing: no dialog, no file.
    editorOf(generator)->Edit();
    EXPECT_TRUE(messages().isEmpty());
}

TEST_F(DSClientRegTest, TheWriterListLeavesOutTheTwoOrnithWritersButAcceptsThemTyped)
{
    auto* generator = new TDSProxyGenerator(&root);
    const IPtr<IProperty> p = propertyOf(generator, QStringLiteral("Writer"), designer);
    ASSERT_TRUE(p);
    QStringList values;
    p->GetValues([&](const QString& v) { values << v; });
    EXPECT_EQ(values, (QStringList{"Object Pascal REST", "Corvane REST", "Object Pascal RUD", "Corvane RUD"}));
    EXPECT_TRUE(p->GetAttributes().contains(paValueList) && p->GetAttributes().contains(paSortList)
                && p->GetAttributes().contains(paValueEditable));
    // List and typed text are separate paths: GetValues leaves this name out, yet SetValue passes
    // it on to the component unchanged.
    p->SetValue(QStringLiteral("Ornith REST"));
    EXPECT_EQ(generator->Writer, QStringLiteral("Ornith REST"));
}

TEST_F(DSClientRegTest, AProtocolTakesTheRegisteredSpellingOrIsRefused)
{
    auto* connection = new TDSRestConnection(&root);
    const IPtr<IProperty> p = propertyOf(connection, QStringLiteral("Protocol"), designer);
    ASSERT_TRUE(p);
    // The text differs from the registered protocol in case alone, and the component must end up
    // with the registered lower-case spelling.
    p->SetValue(QStringLiteral("HTTPS"));
    EXPECT_EQ(connection->Protocol, QStringLiteral("https"));
    try {
        // The %s is there for the message: if the refused value were used as part of a format
        // text, it would be taken for a placeholder instead of appearing literally.
        p->SetValue(QStringLiteral("ftp%s"));
        ADD_FAILURE() << "accepted";
    } catch (const EPropertyError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("ftp%s is not a valid protocol"));
    }
    // A refused value must leave the earlier one in place.
    EXPECT_EQ(connection->Protocol, QStringLiteral("https"));
    // Empty text is no unknown protocol: it is accepted and clears the property.
    p->SetValue(QString());
    EXPECT_EQ(connection->Protocol, QString());
}

TEST_F(DSClientRegTest, GeneratorsRequireTheirWritersUnitsEvenWhenTheWriterIsUnknown)
{
    // The writer gets no ids because this test asks for its units and writes no streams.
    TDSProxyWriterFactory::RegisterWriter(QStringLiteral("Test Streams"),
                                          [] { return std::make_unique<StreamsWriter>(QStringList{}); });
    auto* rud = new TDSProxyGenerator(&root);
    rud->Writer = QStringLiteral("Object Pascal RUD");
    auto* custom = new TDSProxyGenerator(&root);
    custom->Writer = QStringLiteral("Test Streams");
    auto* unknown = new TDSProxyGenerator(&root);
    unknown->Writer = QStringLiteral("Nobody's");
    unknown->OnCreateStream = QStringLiteral("GeneratorCreateStream");
    // The units come in the order in which the generators were added to root. The custom writer's
    // untidy list arrives as A.B, C and D, and a writer name that is not registered neither throws
    // nor stops the collection.
    EXPECT_EQ(units(TDSCustomProxyGenerator::Class()),
              (QStringList{"Rezaveza.DSProxyOrnithNative", "System.JSON", "Data.RUDCommon", "Data.RUDClient", "A.B",
                           "C", "D", "Rezaveza.DSProxyWriter"}));
}

TEST_F(DSClientRegTest, RestConnectionsRequireTheirUnitAndShowThePeerCertificateEventOnlyWhenOffered)
{
    auto* plain = new TDSRestConnection(&root);
    auto* secure = new TDSRestConnection(&root);
    secure->Protocol = QStringLiteral("https");
    // One entry per connection: the helper does not merge duplicates.
    EXPECT_EQ(units(TDSCustomRestConnection::Class()), (QStringList{"IPPeerClient", "IPPeerClient"}));
    const QString event = QStringLiteral("OnValidatePeerCertificate");
    EXPECT_FALSE(shownProperties({plain}).contains(event));
    EXPECT_TRUE(shownProperties({secure}).contains(event));
    // In a mixed selection one connection that offers the event is enough to keep it visible.
    EXPECT_TRUE(shownProperties({plain, secure}).contains(event));
    // Assigned directly to the component, this bypasses the property editor, which would refuse
    // the name. The filter must therefore cope with a protocol that nobody registered.
    plain->Protocol = QStringLiteral("unregistered");
    EXPECT_FALSE(shownProperties({plain}).contains(event));
}

// ---- generation --------------------------------------------------------------------------------------

class GenerationTest : public DSClientRegTest {
protected:
    // The base SetUp comes first, so the registry and the dialog script are ready before a project
    // is opened. Without a port the test is skipped here, its body does not run, and TearDown
    // still does.
    void SetUp() override
    {
        DSClientRegTest::SetUp();
        if (server.httpPort() == 0) GTEST_SKIP() << "no reserved loopback port for the REST face";
        project = clienttest::openProjectIn(dir, QStringLiteral("Ornith.Personality"));
    }
    RezaVezaServerProcess server;
    QTemporaryDir dir;
    // Declared after dir, so the project reference is released before the temporary directory is
    // removed.
    IPtr<IOTAProject> project;
};

TEST_F(GenerationTest, ARestConnectionGetsItsIdOnceAndItsUnitIsRewrittenAfterwards)
{
    auto* connection = new TDSRestConnection(&root);
    clienttest::reach(*connection, server);
    // A leftover session id, so that the check for an empty one after the run proves that it was
    // cleared.
    connection->SessionId = QStringLiteral("old-session");
    editorOf(connection)->ExecuteVerb(1);
    EXPECT_TRUE(messages().isEmpty());
    EXPECT_TRUE(connection->SessionId.isEmpty());
    const QString id = connection->UniqueId;
    // The id has the text form of a GUID: 36 upper-case hex digits and hyphens inside braces.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\{[0-9A-F-]{36}\\}$")).match(id).hasMatch()) << qPrintable(id);
    EXPECT_TRUE(designer->IsModified());
    const QString unit = dir.filePath(QStringLiteral("ClientClassesUnit1.pas"));
    EXPECT_TRUE(read(unit).contains(QStringLiteral("TServerMethodsClient = class(TDSAdminRestClient)")));
    EXPECT_EQ(connection->HTTP().DisconnectCount(), 1);

    // With the flag reset, the second run can show that it changes nothing on the component,
    // because the id already exists. The cast holds since SetUp created the designer as a
    // TRootDesigner.
    static_cast<TRootDesigner*>(designer.get())->ResetModified();
    // With the file gone, its presence after the second run proves that it was written again under
    // the same name and not merely left over.
    QFile::remove(unit);
    editorOf(connection)->ExecuteVerb(1);
    EXPECT_EQ(connection->UniqueId, id);
    EXPECT_FALSE(designer->IsModified());
    EXPECT_TRUE(QFile::exists(unit));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("ClientClassesUnit2.pas"))));
    // Rewriting the unit must not enter it in the project a second time.
    EXPECT_EQ(Supports<ICustomProject>(project)->GetProjectFileList(), QStringList{unit});
}

TEST_F(GenerationTest, TheCppPersonalityGetsAHeaderAndASource)
{
    // GenerateProxy takes no language argument, so the project's personality, switched before the
    // call, is what turns the output from one .pas file into a header and a source.
    dynamic_cast<TConfigurableProject*>(project.get())->SetPersonality(DSClientReg::sCorvanePersonality);
    TDSRestConnection connection;
    clienttest::reach(connection, server);
    QString unit;
    QStringList classes;
    // Both unit and classes are results: unit comes back as a base name without extension, to
    // which the checks add .h and .cpp.
    GenerateProxy(project, &connection, unit, classes);
    EXPECT_EQ(classes, QStringList{QStringLiteral("TServerMethodsClient")});
    EXPECT_TRUE(read(dir.filePath(unit + QStringLiteral(".h")))
                    .contains(QStringLiteral("class TServerMethodsClient : public TDSAdminRestClient")));
    EXPECT_TRUE(
        read(dir.filePath(unit + QStringLiteral(".cpp"))).contains(QStringLiteral("TServerMethodsClient::EchoString")));
}

TEST_F(GenerationTest, FailuresAreShownTheConnectionIsDisconnectedAndNothingIsAdded)
{
    auto* connection = new TDSRestConnection(&root);
    clienttest::reach(*connection, server);
    connection->Password = QStringLiteral("wrong");
    editorOf(connection)->ExecuteVerb(1);
    EXPECT_EQ(messages(), QStringList{QStringLiteral("Authentication failed for user \"kxuser\"")});
    EXPECT_EQ(connection->HTTP().DisconnectCount(), 1);
    kxtest::RefusingPort refusing;
    // The right password is put back so that the refused port is the one cause left for the second
    // failure.
    connection->Password = server.password();
    connection->Port = refusing.port();
    editorOf(connection)->ExecuteVerb(1);
    // Two dialogs have been shown by now but one is expected here, because the earlier read of
    // messages() already took the first.
    const QStringList shown = messages();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].startsWith(QStringLiteral("Socket Error"))) << qPrintable(shown[0]);
    // The count runs on over both attempts, so 2 means one disconnect for each failure.
    EXPECT_EQ(connection->HTTP().DisconnectCount(), 2);
    EXPECT_TRUE(Supports<ICustomProject>(project)->GetProjectFileList().isEmpty());
    EXPECT_TRUE(QDir(dir.path()).entryList({QStringLiteral("*.pas")}).isEmpty());
}

TEST_F(GenerationTest, ACancelledLoginIsSilent)
{
    auto* connection = new TDSRestConnection(&root);
    clienttest::reach(*connection, server);
    connection->LoginProperties.LoginPrompt = true;
    // Returning false plays the person who cancels the login. That is no error to report, but the
    // connection must still be closed.
    connection->OnLogin = [](QString&, QString&) { return false; };
    editorOf(connection)->ExecuteVerb(1);
    EXPECT_TRUE(messages().isEmpty());
    EXPECT_EQ(connection->HTTP().DisconnectCount(), 1);
}

TEST_F(GenerationTest, TestConnectionReportsAndRestoresTheLoginPromptFlag)
{
    auto* connection = new TDSRestConnection(&root);
    clienttest::reach(*connection, server);
    connection->LoginPrompt = true;
    connection->SessionId = QStringLiteral("s");
    connection->OnLogin = [](QString&, QString&) { return true; };
    connection->LoginProperties.LoginPrompt = true;
    editorOf(connection)->ExecuteVerb(0);
    EXPECT_EQ(messages(), QStringList{sTestConnectionSucceeded});
    EXPECT_TRUE(connection->LoginProperties.LoginPrompt);
    // A connection test leaves no session id behind, just as generation does.
    EXPECT_TRUE(connection->SessionId.isEmpty());
    connection->Password = QStringLiteral("wrong");
    connection->LoginPrompt = false;
    editorOf(connection)->ExecuteVerb(0);
    EXPECT_EQ(messages(), QStringList{QStringLiteral("Authentication failed for user \"kxuser\"")});
    // The flag was still true after the first test, so false here shows two things: the assignment
    // to LoginPrompt above reaches it, and a failed test leaves it as it was.
    EXPECT_FALSE(connection->LoginProperties.LoginPrompt);
}

TEST_F(DSClientRegTest, AGeneratorsStreamsAreCaughtByTheirIds)
{
    FixedProvider provider;
    // A single stream counts as code whatever its id. With two, "implementation" becomes the code
    // and "interface" the header. An id such as "resources" beside them makes the run fail, and
    // code and header are then not compared.
    struct Case {
        QStringList ids;
        QString code, header, failure;
    } cases[] = {
        {{QStringLiteral("anything")}, QStringLiteral("text of anything"), QString(), QString()},
        {{QStringLiteral("interface"), QStringLiteral("implementation")},
         QStringLiteral("text of implementation"),
         QStringLiteral("text of interface"),
         QString()},
        {{QStringLiteral("interface"), QStringLiteral("implementation"), QStringLiteral("resources")},
         QString(),
         QString(),
         sUnknownProxyWriterStream},
    };
    for (const Case& c : cases) {
        // Each pass registers the same name again and expects texts built from its own ids, so the
        // latest registration has to win. The lambda holds a copy of the ids.
        TDSProxyWriterFactory::RegisterWriter(QStringLiteral("Test Streams"),
                                              [ids = c.ids] { return std::make_unique<StreamsWriter>(ids); });
        TDSProxyGenerator g;
        g.Writer = QStringLiteral("Test Streams");
        g.MetaDataProvider = &provider;
        TDesignTimeProxyGenerator run(&g, QString());
        try {
            run.Run();
            // Reached when Run did not throw, so a case with a failure text fails here. In the
            // same way, an unexpected exception fails below, where its message is compared with an
            // empty text.
            EXPECT_TRUE(c.failure.isEmpty());
            EXPECT_EQ(run.CodeAsString(), c.code);
            EXPECT_EQ(run.HeaderAsString(), c.header);
            EXPECT_EQ(run.ClassNames(), (QStringList{QStringLiteral("TOne"), QStringLiteral("TTwo")}));
            EXPECT_TRUE(QFileInfo(run.ImplFileName()).isAbsolute()) << qPrintable(run.ImplFileName());
        } catch (const EDSProxyException& e) {
            EXPECT_EQ(e.Message(), c.failure);
        }
    }
}

TEST_F(DSClientRegTest, AGeneratorWithoutUnitNameTakesTheChosenOneAndOneWithANameKeepsIt)
{
    QTemporaryDir dir;
    const IPtr<IOTAProject> project = clienttest::openProjectIn(dir, QStringLiteral("Ornith.Personality"));
    auto* provider = new FixedProvider(&root);
    auto* generator = new TDSProxyGenerator(&root);
    generator->Writer = QStringLiteral("Object Pascal REST");
    generator->MetaDataProvider = provider;
    editorOf(generator)->ExecuteVerb(0);
    EXPECT_TRUE(messages().isEmpty());
    // The chosen name is written back to the generator, so later runs find a name already set.
    EXPECT_EQ(generator->TargetUnitName, QStringLiteral("ClientClassesUnit1"));
    EXPECT_TRUE(read(dir.filePath(QStringLiteral("ClientClassesUnit1.pas"))).contains(QStringLiteral("TCalcClient")));
    generator->TargetUnitName = QStringLiteral("Mine");
    editorOf(generator)->ExecuteVerb(0);
    EXPECT_EQ(generator->TargetUnitName, QStringLiteral("Mine"));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("Mine.pas"))));
    // The same provider now throws from Load. The editor has to show the text as a message and not
    // let the exception out of ExecuteVerb.
    provider->fail = true;
    editorOf(generator)->ExecuteVerb(0);
    EXPECT_EQ(messages(), QStringList{QStringLiteral("server down")});
}

TEST_F(DSClientRegTest, TheVeVizerivPathUsesTheInstalledProviderAndANewIdEachTime)
{
    QTemporaryDir dir;
    const IPtr<IOTAProject> project = clienttest::openProjectIn(dir, QStringLiteral("Ornith.Personality"));
    // A plain TComponent, not a REST connection, so the metadata has to come from the installed
    // hook.
    TComponent connection;
    QString unit;
    QStringList classes;
    // Without a provider the generator has no metadata.
    EXPECT_THROW(GenerateProxy(project, &connection, unit, classes), EDSProxyException);
    int calls = 0;
    GGetMetaDataProviderProc = [&](TComponent* c) -> TDSCustomMetaDataProvider* {
        EXPECT_EQ(c, &connection);
        ++calls;
        return new FixedProvider;
    };
    GenerateProxy(project, &connection, unit, classes);
    EXPECT_EQ(classes, QStringList{QStringLiteral("TCalcClient")});
    EXPECT_TRUE(
        read(dir.filePath(unit + QStringLiteral(".pas"))).contains(QStringLiteral("FRUDConnection.CreateCommand")));
    QString second;
    // Same component, but a different unit name each time, unlike a REST connection, whose
    // UniqueId leads back to its first unit. The hook runs once per generation, and the failed
    // attempt came before it was set, hence 2 calls.
    GenerateProxy(project, &connection, second, classes);
    EXPECT_NE(second, unit);
    EXPECT_EQ(calls, 2);
}
