// Tests of the COM source creators: every template and creator case against
// its golden file and re-read by the parser, licence strings, class lists,
// the type-library lookups and changes, and refused class names.
#include "ComTestSupport.h"

#include "ornithcomwizards/PasProCrtrs.h"

#include <QTemporaryDir>

using namespace PasProCrtrs;

namespace {

// Drives the Pascal source creators directly, with no wizard or dialog in between. A test opens or
// closes a server project, constructs a creator from literal arguments, fetches its text through
// sourceOf and checks that text by fragments, by golden file and by parsing. The open project is
// state outside the fixture that decides much of the result: with a type library the interface and
// its unit appear, without one they are left out or no source is given. So the project has to be
// set up before the creator is constructed, and it is closed again after each test.
class ComCreatorsTest : public ::testing::Test {
protected:
    // The projects live outside the fixture, so one left open would hand its type library to the
    // next test. TearDown also runs before dir_ is destroyed, so the project is closed while its
    // directory still exists.
    void TearDown() override { comtest::closeProjects(); }
    QString file(const QString& Name) const { return QDir(dir_.path()).filePath(Name); }
    QTemporaryDir dir_;
};

// A null file and an empty text both come back as an empty string. Tests that must tell a refusal
// from an empty unit therefore call GetSource themselves.
QString sourceOf(TProPascalCreator& Creator)
{
    IPtr<IOTAFile> f = Creator.GetSource();
    return f ? f->GetSource() : QString();
}

TEST_F(ComCreatorsTest, TheTableHoldsThirteenTemplates)
{
    for (int i = 0; i < SourceCount; ++i) EXPECT_FALSE(SourceTemplate(TSourceIndex(i)).isEmpty()) << i;
    EXPECT_TRUE(SourceTemplate(stAXLibProjectSource).startsWith(QStringLiteral("library %s;")));
    // The event templates are fragments to be joined with other text, so their edges matter: this
    // one begins with bare unit names and no uses keyword, and the implementation part below
    // brings its own two line breaks.
    EXPECT_TRUE(SourceTemplate(stEventsUses).startsWith(QStringLiteral("AxCtrls, Classes,\n")));
    EXPECT_TRUE(SourceTemplate(stEventsIntf).startsWith(QStringLiteral("private")));
    EXPECT_TRUE(SourceTemplate(stEventsImpl).startsWith(QStringLiteral("\n\nprocedure")));
    // The template is still unformatted here. The class name has two places in this call, once
    // after T and once after Class_, so formatting needs the name twice.
    EXPECT_TRUE(
        SourceTemplate(stComponentFactorySource)
            .contains(QStringLiteral("  TComponentFactory.Create(ComServer, T%s,\n    Class_%s, ciMultiInstance);")));
    EXPECT_TRUE(SourceTemplate(stASPSource).endsWith(QStringLiteral("end.\n")));
}

TEST_F(ComCreatorsTest, AutomationObjectWithoutEventsHasAnEmptyProtectedSection)
{
    // The project has a type library holding Robot with its interface IRobot. Both the ancestor
    // list and the Server1_TLB entry in the uses clause depend on it.
    comtest::openServerProject(dir_.path(), true, QStringLiteral("Robot"));
    TPascalAutoObjectCreator c(file(QStringLiteral("Unit1.pas")), QStringLiteral("Robot"),
                               QStringLiteral("ciMultiInstance"), QStringLiteral("tmApartment"), false,
                               QStringLiteral("unused"), QString());
    const QString text = sourceOf(c);
    EXPECT_TRUE(text.contains(QStringLiteral("  TRobot = class(TAutoObject, IRobot)\n  protected\n\n  end;\n")))
        << qPrintable(text);
    EXPECT_TRUE(text.contains(QStringLiteral("  ComObj, ActiveX, Server1_TLB;\n")));
    EXPECT_EQ(c.GetClasses(), QStringList{QStringLiteral("Robot")});
    comtest::expectGolden(QStringLiteral("autoobject.pas"), text);
    comtest::expectParses(text, QStringLiteral("Unit1"));
    // GetSource must not use up or alter the creator's state. The plain COM object differs on
    // purpose, since its text carries a new GUID on each call.
    EXPECT_EQ(sourceOf(c), text) << "asking twice gives the same unit";
}

TEST_F(ComCreatorsTest, AutomationObjectWithEvents)
{
    comtest::openServerProject(dir_.path(), true, QStringLiteral("Robot"));
    TPascalAutoObjectCreator c(file(QStringLiteral("Unit2.pas")), QStringLiteral("Robot"),
                               QStringLiteral("ciSingleInstance"), QStringLiteral("tmFree"), true, QString(),
                               QString());
    const QString text = sourceOf(c);
    // The order in the class heading is checked as well: the base class first, then the connection
    // point container, then the object's own interface.
    EXPECT_TRUE(text.contains(QStringLiteral("class(TAutoObject, IConnectionPointContainer, IRobot)")))
        << qPrintable(text);
    // The events interface is named from the class name, so Robot gives IRobotEvents. The field
    // type and the cast in the next check must agree on it, or the generated unit would not
    // compile.
    EXPECT_TRUE(text.contains(QStringLiteral("    FEvents: IRobotEvents;")));
    EXPECT_TRUE(text.contains(QStringLiteral("  FEvents := EventSink as IRobotEvents;")));
    comtest::expectGolden(QStringLiteral("autoobject_events.pas"), text);
    comtest::expectParses(text, QStringLiteral("Unit2"));
    EXPECT_EQ(sourceOf(c), text);
}

TEST_F(ComCreatorsTest, AutomationObjectWithoutProjectLeavesNoDanglingSeparators)
{
    // States the precondition openly instead of relying on an earlier TearDown: no project means
    // no type library to take IRobot or a _TLB unit from.
    comtest::closeProjects();
    TPascalAutoObjectCreator c(file(QStringLiteral("Unit3.pas")), QStringLiteral("Robot"),
                               QStringLiteral("ciMultiInstance"), QStringLiteral("tmApartment"), false, QString(),
                               QString());
    const QString text = sourceOf(c);
    // Compared with the Robot unit made under a project, the _TLB unit has to vanish together with
    // the comma before it, and the same goes for IRobot in the heading below. A separator left
    // behind would make the unit unparsable.
    EXPECT_TRUE(text.contains(QStringLiteral("  ComObj, ActiveX;\n"))) << qPrintable(text);
    EXPECT_TRUE(text.contains(QStringLiteral("  TRobot = class(TAutoObject)\n")));
    comtest::expectParses(text, QStringLiteral("Unit3"));
}

TEST_F(ComCreatorsTest, RemoteDataModuleNeedsTheTypeLibrary)
{
    comtest::openServerProject(dir_.path(), false);
    TPascalRemoteDataModuleCreator none(file(QStringLiteral("Rdm.pas")), QStringLiteral("AppServer"),
                                        QStringLiteral("ciMultiInstance"), QStringLiteral("tmApartment"));
    // Lacking a type library, GetSource answers null while NewImplSource answers an empty string,
    // so callers have to check for both forms.
    EXPECT_FALSE(none.GetSource());
    EXPECT_EQ(none.NewImplSource({}, {}, {}), QString());
    // Opened while the first project has not been closed by this test. The creator constructed
    // next must work from this project, whose type library does hold AppServer.
    comtest::openServerProject(dir_.path(), true, QStringLiteral("AppServer"));
    TPascalRemoteDataModuleCreator c(file(QStringLiteral("Rdm.pas")), QStringLiteral("AppServer"),
                                     QStringLiteral("ciMultiInstance"), QStringLiteral("tmApartment"));
    EXPECT_EQ(c.GetAncestorName(), QStringLiteral("RemoteDataModule"));
    EXPECT_EQ(c.GetFormName(), QStringLiteral("AppServer"));
    EXPECT_EQ(c.GetClasses(), QStringList{QStringLiteral("AppServer")});
    const QString text = sourceOf(c);
    comtest::expectGolden(QStringLiteral("remotedatamodule.pas"), text);
    comtest::expectParses(text, QStringLiteral("Rdm"));
}

TEST_F(ComCreatorsTest, ActiveLibraryProject)
{
    // No project is open here, because this creator makes one itself. Nothing in its answers may
    // depend on an active project.
    TPascalActiveLibraryCreator c(file(QStringLiteral("AxLib.oproj")));
    EXPECT_EQ(c.GetSupportedPlatforms(), (QStringList{QStringLiteral("Win32"), QStringLiteral("Win64")}));
    EXPECT_EQ(c.PreferredPlatform(), QStringLiteral("Win32"));
    EXPECT_EQ(c.GetFrameworkType(), QStringLiteral("Loom"));
    // The make source is null. The project text comes from NewProjectSource, which receives the
    // project name as an argument, and it is parsed as a library because it opens with the library
    // keyword and not with unit.
    EXPECT_FALSE(c.GetMakeSource());
    const QString text = c.NewProjectSource(QStringLiteral("AxLib"));
    comtest::expectGolden(QStringLiteral("axlibrary.opr"), text);
    comtest::expectParses(text, QStringLiteral("AxLib"), TPasModuleKind::Library);
}

TEST_F(ComCreatorsTest, ActiveFormLicensedAndNot)
{
    comtest::closeProjects();
    TPascalActiveFormCreator orphan(file(QStringLiteral("AF.pas")), QStringLiteral("MyForm"),
                                    QStringLiteral("tmApartment"), 1, true);
    EXPECT_FALSE(orphan.GetSource()) << "no project, no source";
    comtest::openServerProject(dir_.path(), true, QStringLiteral("MyForm"));
    // The two creators differ in the last argument alone, so the licence string is the one thing
    // that can set their answers apart.
    TPascalActiveFormCreator lic(file(QStringLiteral("AF.pas")), QStringLiteral("MyForm"),
                                 QStringLiteral("tmApartment"), 7, true);
    TPascalActiveFormCreator plain(file(QStringLiteral("AF.pas")), QStringLiteral("MyForm"),
                                   QStringLiteral("tmApartment"), 7, false);
    // The licence is a GUID in upper case within braces, 36 characters inside and 38 in all.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\{[0-9A-F-]{36}\\}$")).match(lic.GetLicenseString()).hasMatch())
        << qPrintable(lic.GetLicenseString());
    EXPECT_EQ(plain.GetLicenseString(), QString());
    // An unlicensed form still writes an empty literal after the 7. Dropping it would shift the
    // arguments that follow in the generated call.
    EXPECT_TRUE(sourceOf(plain).contains(QStringLiteral("    7,\n    '',\n")));
    EXPECT_EQ(lic.GetAncestorName(), QStringLiteral("ActiveForm"));
    EXPECT_EQ(lic.GetFormName(), QStringLiteral("MyForm"));
    const QString text = sourceOf(lic);
    // The source must carry the same string that GetLicenseString gave earlier, so the creator has
    // to keep one GUID for its lifetime and not make a new one for each call.
    EXPECT_TRUE(text.contains(QStringLiteral("    '") + lic.GetLicenseString() + QStringLiteral("',\n")));
    comtest::expectGolden(QStringLiteral("activeform.pas"), text);
    comtest::expectParses(text, QStringLiteral("AF"));
}

TEST_F(ComCreatorsTest, ActiveXControl)
{
    comtest::openServerProject(dir_.path(), true, QStringLiteral("ButtonX"));
    TPascalActiveControlCreator c(file(QStringLiteral("ButtonImpl.pas")), QStringLiteral("StdCtrls"),
                                  QStringLiteral("TButton"), QStringLiteral("ButtonX"), 3, false,
                                  QStringLiteral("OLEMISC_ACTSLIKEBUTTON"), QStringLiteral("tmApartment"));
    EXPECT_EQ(c.GetLicenseString(), QString());
    // The class reported is the new ButtonX, not the wrapped TButton.
    EXPECT_EQ(c.GetClasses(), QStringList{QStringLiteral("ButtonX")});
    const QString text = sourceOf(c);
    comtest::expectGolden(QStringLiteral("activexcontrol.pas"), text);
    comtest::expectParses(text, QStringLiteral("ButtonImpl"));
}

TEST_F(ComCreatorsTest, PropertyPageAndAboutBox)
{
    TPascalPropertyPageCreator page(file(QStringLiteral("PropPage.pas")), QStringLiteral("ColorPage"));
    EXPECT_EQ(page.GetAncestorName(), QStringLiteral("PropertyPage"));
    EXPECT_EQ(page.GetFormName(), QStringLiteral("ColorPage"));
    EXPECT_TRUE(page.GetClasses().isEmpty());
    const QString pageText = sourceOf(page);
    comtest::expectGolden(QStringLiteral("propertypage.pas"), pageText);
    comtest::expectParses(pageText, QStringLiteral("PropPage"));
    // foldGuids leaves a text without GUIDs unchanged, so a difference proves that the page
    // contains at least one.
    EXPECT_NE(comtest::foldGuids(pageText), pageText) << "the page gets a class id";

    // The about box is given no file name and picks one itself. The variable steers that choice
    // into the temporary directory, and it is removed at the end because the environment belongs
    // to the whole process.
    qputenv("KPX_STARTUP_DIR", dir_.path().toUtf8());
    TPascalAboutBoxCreator about(QString::fromUtf8("Kn\xC3\xB6pfe's \"X\""), QStringLiteral("ButtonX"));
    EXPECT_EQ(about.GetImplFileName(), file(QStringLiteral("About1.pas")));
    const QString aboutText = sourceOf(about);
    comtest::expectGolden(QStringLiteral("aboutbox.pas"), aboutText);
    comtest::expectParses(aboutText, QStringLiteral("About1"));
    const QString form = about.GetForm()->GetSource();
    EXPECT_TRUE(form.startsWith(QStringLiteral("object ButtonXAboutBox: TButtonXAboutBox\n"))) << qPrintable(form);
    // The caption is written as a Pascal string: the apostrophe is doubled, while the double
    // quotes and the non-ASCII letter stay as they are.
    EXPECT_TRUE(form.contains(QString::fromUtf8("  Caption = 'About Kn\xC3\xB6pfe''s \"X\"'\n"))) << qPrintable(form);
    qunsetenv("KPX_STARTUP_DIR");
}

TEST_F(ComCreatorsTest, ComObjectWithoutTypeLibrary)
{
    comtest::closeProjects();
    TPascalComObjectCreator c(file(QStringLiteral("Obj.pas")), QStringLiteral("Shape"),
                              QStringLiteral("IShape, IPersist"), QStringLiteral("ciMultiInstance"),
                              QStringLiteral("It's a \"shape\"\nsecond line"), QStringLiteral("tmApartment"), false,
                              true);
    EXPECT_TRUE(c.GetClasses().isEmpty());
    const QString text = sourceOf(c);
    // The description has to become one Pascal expression. Its apostrophe is doubled, and the line
    // break closes the literal, inserts #13#10 and opens the next one.
    EXPECT_TRUE(text.contains(
        QStringLiteral("    'Shape', 'It''s a \"shape\"'#13#10'second line', ciMultiInstance, tmApartment);")))
        << qPrintable(text);
    comtest::expectGolden(QStringLiteral("comobject.pas"), text);
    comtest::expectParses(text, QStringLiteral("Obj"));
    const QString other = sourceOf(c);
    EXPECT_NE(text, other) << "each source gets a fresh class id";
    // With the GUIDs folded the two texts are equal, so the GUIDs are the sole difference between
    // the calls.
    EXPECT_EQ(comtest::foldGuids(text), comtest::foldGuids(other));
}

TEST_F(ComCreatorsTest, ComObjectWithTypeLibraryMarksTheInterface)
{
    auto p = comtest::openServerProject(dir_.path(), true, QStringLiteral("Shape"));
    TTypeLibInterface* intf = GetTypeLibModule(p)->Library()->FindInterface(QStringLiteral("IShape"));
    // Set to tfDual alone, so that tfOleAutomation can be present afterwards only if the creator
    // added it.
    intf->TypeFlags = tfDual;
    TPascalComObjectCreator c(file(QStringLiteral("Obj.pas")), QStringLiteral("Shape"), QString(),
                              QStringLiteral("ciMultiInstance"), QStringLiteral("desc"), QStringLiteral("tmFree"), true,
                              true);
    // No source has been requested yet: the constructor itself changes the library and marks it
    // modified.
    EXPECT_TRUE(intf->TypeFlags & tfOleAutomation);
    EXPECT_TRUE(GetTypeLibModule(p)->Modified());
    EXPECT_EQ(c.GetClasses(), QStringList{QStringLiteral("Shape")});
    const QString text = sourceOf(c);
    EXPECT_EQ(comtest::foldGuids(text), text) << "no class id of its own";
    comtest::expectGolden(QStringLiteral("comobject_typelib.pas"), text);
    comtest::expectParses(text, QStringLiteral("Obj"));

    TTypeLibInterface* other = GetTypeLibModule(p)->Library()->AddInterface(QStringLiteral("IOther"));
    other->TypeFlags = tfDual;
    // Cleared after the test's own additions, so a modified flag seen later would have to come
    // from the creator. IOther exists, but without a coclass named Other the creator must leave it
    // alone.
    GetTypeLibModule(p)->ClearModified();
    TPascalComObjectCreator unmarked(file(QStringLiteral("Obj2.pas")), QStringLiteral("Other"), QString(),
                                     QStringLiteral("ciMultiInstance"), QString(), QStringLiteral("tmFree"), true,
                                     true);
    EXPECT_FALSE(GetTypeLibModule(p)->Modified()) << "no coclass of that name";
}

TEST_F(ComCreatorsTest, ActiveServerObjectsAddPageMembers)
{
    auto p = comtest::openServerProject(dir_.path(), true, QStringLiteral("Page"));
    // Constructing the creator is enough to add the two page members to IPage; the checks below
    // run before any source is requested.
    TPascalActiveServerPageCreator c(file(QStringLiteral("Asp.pas")), QStringLiteral("Page"),
                                     QStringLiteral("ciMultiInstance"), QStringLiteral("tmApartment"), false);
    TTypeLibInterface* intf = GetTypeLibModule(p)->Library()->FindInterface(QStringLiteral("IPage"));
    // Asserted, not merely expected, because the lines below index into the list.
    ASSERT_EQ(intf->Members.size(), 2);
    EXPECT_EQ(intf->Members[0].Name, QStringLiteral("OnStartPage"));
    ASSERT_EQ(intf->Members[0].Params.size(), 1);
    EXPECT_EQ(intf->Members[0].Params[0].Name, QStringLiteral("AScriptingContext"));
    EXPECT_EQ(intf->Members[0].Params[0].VarType, 13);
    EXPECT_EQ(intf->Members[1].Name, QStringLiteral("OnEndPage"));
    EXPECT_TRUE(intf->Members[1].Params.isEmpty());
    EXPECT_NE(intf->Members[0].MemberId, intf->Members[1].MemberId);
    EXPECT_TRUE(GetTypeLibModule(p)->Modified());
    const QString text = sourceOf(c);
    comtest::expectGolden(QStringLiteral("asp.pas"), text);
    comtest::expectParses(text, QStringLiteral("Asp"));
    TPascalActiveServerPageObjContextCreator mts(file(QStringLiteral("Asp2.pas")), QStringLiteral("Page"),
                                                 QStringLiteral("ciMultiInstance"), QStringLiteral("tmApartment"),
                                                 false);
    EXPECT_TRUE(sourceOf(mts).contains(QStringLiteral("  TPage = class(TASPMTSObject, IPage)\n")));
}

TEST_F(ComCreatorsTest, ClassNamesThatAreNoIdentifiersAreRefused)
{
    // The cases are an empty name, a leading digit, a blank, an apostrophe, a reserved word and a
    // non-ASCII letter. The last literal is split because the b of bot is a hex digit and would
    // otherwise be read as part of the escape before it.
    for (const char* bad : {"", "1Robot", "My Robot", "Rob'ot", "end",
                            "R\xC3\xB6"
                            "bot"}) {
        const QString name = QString::fromUtf8(bad);
        // The constructor itself throws, so a creator with such a name cannot exist. No project is
        // open, which shows that the check does not depend on a type library.
        EXPECT_THROW(TPascalAutoObjectCreator(file(QStringLiteral("U.pas")), name, QStringLiteral("ciMultiInstance"),
                                              QStringLiteral("tmApartment"), false, QString(), QString()),
                     EInvalidIdent)
            << bad;
        EXPECT_THROW(TPascalComObjectCreator(file(QStringLiteral("U.pas")), name, QString(), QString(), QString(),
                                             QString(), false, false),
                     EInvalidIdent)
            << bad;
        EXPECT_THROW(TPascalPropertyPageCreator(file(QStringLiteral("U.pas")), name), EInvalidIdent) << bad;
    }
}

} // namespace
