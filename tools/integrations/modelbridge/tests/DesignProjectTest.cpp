// Design projects: the personality and gallery items, new projects and
// their options, the ".tslproj" handler, the upgrade of old projects and a
// build that makes nothing.  Every written project passes xmllint.
#include "ModelBridgeFixture.h"

#include "modelbridge/DesignProject.h"

#include "hostcore/MessageView.h"
#include "hostdesign/DotNetProject.h"
#include "hostdesign/FileOpenHandlers.h"
#include "hostdesign/Gallery.h"
#include "hostdesign/MSProjectFile.h"
#include "hostdesign/Personalities.h"
#include "hostdesign/PersonalityTraits.h"
#include "hostdesign/PlatformCompilers.h"
#include "ornithhostcore/PascalSymbolCompiler.h"
#include "ornithhostcore/ProjectTraits.h"

#include <QProcess>
#include <QStandardPaths>

namespace {

// What the host's project creation hands a personality's traits.
class TFileCreator : public TInterfacedObject, public IOTAProjectCreator {
public:
    KX_INTERFACES(IOTAProjectCreator)
    explicit TFileCreator(QString file) : file_(std::move(file)) {}
    // The answers are fixed except for the file name, which is what the tests vary: an empty name
    // makes NewProject return null.
    QString GetCreatorType() override { return QStringLiteral("Application"); }
    bool GetExisting() override { return false; }
    QString GetFileSystem() override { return {}; }
    IPtr<IInterface> GetOwner() override { return {}; }
    bool GetUnnamed() override { return false; }
    QString GetFileName() override { return file_; }
    QString NewProjectSource(const QString&) override { return {}; }

private:
    QString file_;
};

// Asks the personality services for the trait registered under T's interface id and queries the
// result for T. The caller has to check for null before using it, as the traits test does for all
// four at once.
template <class T>
IPtr<T> designTrait()
{
    return Supports<T>(PersonalityServices()->GetTrait(sDesignPersonality, T::IID));
}

// Adds two helpers to the common fixture: one runs xmllint over a project file on disk, the other
// reads a file back as text. The tests use them to judge what was really written, not what the
// project object holds in memory.
class DesignProjectTest : public ModelBridgeTest {
protected:
    // xmllint's verdict on a written file.
    void expectWellFormed(const QString& File)
    {
        // A missing xmllint fails the test instead of skipping it. The ASSERT macros in this
        // helper return from the helper only, so the calling test carries on with its next line
        // after a failure here.
        ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("xmllint")).isEmpty())
            << "xmllint (libxml2-utils) is missing";
        QProcess p;
        p.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), File});
        // The wait is limited to 30 seconds, so a hanging xmllint becomes a failure; the exit code
        // is read only after the process has ended.
        ASSERT_TRUE(p.waitForFinished(30000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    }
    static QString read(const QString& File)
    {
        // A file that cannot be opened gives a null string, the same as an empty file to a caller,
        // so callers have to look for text they expect to find.
        QFile f(File);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
};

TEST_F(DesignProjectTest, ThePersonalityAndItsFourGalleryItems)
{
    EXPECT_TRUE(PersonalityServices()->PersonalityExists(sDesignPersonality));
    ASSERT_TRUE(GalleryCategoryManager()->FindCategory(QStringLiteral("Kestrix.Design.New")));
    QStringList captions;
    // Items of other categories are passed over, so further registrations elsewhere do not disturb
    // the test. The rest are compared as "id:caption" in the order the list returns them, which
    // makes that order part of the check.
    for (const TNewItemInfo& i : RegisteredNewItems())
        if (i.categories.contains(QStringLiteral("Kestrix.Design.New")))
            captions << i.id + QLatin1Char(':') + i.caption;
    EXPECT_EQ(captions,
              (QStringList{"NewDesignProject15:UML 1.5 Design Project", "NewDesignProject20:UML 2.0 Design Project",
                           "NewDesignProjectMDL:Convert from MDL", "NewDesignProjectMDX:Convert from MDX"}));
}

TEST_F(DesignProjectTest, ANewUml20ProjectStoresItsVersionAndRequiresModelSupport)
{
    auto item = CreateNewItem(QStringLiteral("NewDesignProject20"));
    auto* project = dynamic_cast<TNewProjectItem*>(item.get());
    ASSERT_TRUE(project);
    // The name is set before Execute, which then creates the project at this path in the test's
    // directory.
    project->PresetProjectFileName = Dir.filePath("Model.tslproj");
    EXPECT_EQ(project->Personality(), sDesignPersonality);
    EXPECT_EQ(project->ProjectType(), QStringLiteral("Design2.0"));
    item->Execute();
    ASSERT_EQ(OpenDesignProjects().size(), 1);
    const IPtr<TDesignProject> p = OpenDesignProjects().first();
    EXPECT_EQ(p->UMLVersion(), QStringLiteral("2.0"));
    EXPECT_TRUE(p->Compile()) << "a design project builds nothing and succeeds";
    expectWellFormed(p->GetFileName());
    // The project is loaded again from its file, so the option and the property checked below must
    // have reached the disk.
    const IPtr<TDesignProject> again = TDesignProject::Load(p->GetFileName());
    EXPECT_EQ(again->Options().GetOption(QStringLiteral("UMLVersion")).toString(), QStringLiteral("2.0"));
    EXPECT_EQ(again->GetMSProjectFile().GetProperty(QStringLiteral("ModelSupport")), QStringLiteral("Required"));
    // The target name is the full project path without its extension: Model.tslproj gives Model in
    // the same directory.
    EXPECT_EQ(again->GetTargetName(), Dir.filePath("Model"));
    // A plain new project must not start an import; only the two conversion items do that.
    EXPECT_EQ(Engine->Calls().filter(QStringLiteral("Import")), QStringList());
}

TEST_F(DesignProjectTest, TheManagedProjectsCodeBrowsingProjectAndOptions)
{
    const IPtr<TDesignProject> p = TDesignProject::Create(Dir.filePath("Shapes.tslproj"), QStringLiteral("1.5"));
    EXPECT_EQ(p->Personality(), sDesignPersonality);
    EXPECT_EQ(p->DefaultExtension(), QStringLiteral(".tslproj"));
    ASSERT_TRUE(p->CompilerOptions());
    EXPECT_EQ(p->CompilerOptions()->GetOptionString(), QString()) << "nothing to compile";
    // The option string stays empty even with a switch in the list, so nothing set here can reach
    // a compiler command line.
    p->CompilerOptions()->Switches << QStringLiteral("-debug");
    EXPECT_EQ(p->CompilerOptions()->GetOptionString(), QString()) << "whatever is set";

    // The second call below must return the same pointer, as the project makes this object once
    // and keeps it. The build state read further down depends on that, since Compile on the
    // project is seen through this pointer.
    TDotNetClueqProject* clueq = p->ClueqProject();
    ASSERT_TRUE(dynamic_cast<TDesignClueqProject*>(clueq));
    EXPECT_EQ(clueq, p->ClueqProject()) << "made once";
    EXPECT_EQ(clueq->GetCurrentPlatform(), QStringLiteral("Win32"));
    // The check-in list: the project file and its outputs of the three kinds that exist.
    for (const char* name : {"Shapes.dll", "Shapes.ocpil", "Shapes.exe", "Other.ocp"}) {
        // Empty files are enough, because the check-in list depends on names and existence and not
        // on content.
        QFile f(Dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // Two of the files created above are decoys: Shapes.exe has the project's base name and
    // Other.ocp has not, and neither may be listed. The project file comes first, then the outputs
    // in a fixed order.
    EXPECT_EQ(clueq->GetCheckinList(),
              (QStringList{p->GetFileName(), Dir.filePath("Shapes.dll"), Dir.filePath("Shapes.ocpil")}));
    // A file's additional check-in files: its companions beside it.
    for (const char* name : {"Diagram.txvpck", "Diagram.txaop", "Diagrams.txaop"}) {
        QFile f(Dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // Diagrams.txaop differs from the wanted companion by one letter, so a match on the start of
    // the name would wrongly include it. The file asked about is not part of its own answer.
    EXPECT_EQ(clueq->GetAdditionalCheckinFiles(Dir.filePath("Diagram.txvpck")),
              QStringList{Dir.filePath("Diagram.txaop")});
    // Before the first Compile the build does not count as succeeded; the same call returns true
    // after it.
    EXPECT_FALSE(clueq->BuildSucceeded());
    const QDir out(Dir.path());
    // The listing is taken after all the test's own files are written, so a difference after
    // Compile could come only from the build.
    const QStringList before = out.entryList(QDir::Files);
    EXPECT_TRUE(p->Compile());
    EXPECT_TRUE(clueq->BuildSucceeded()) << "the build succeeds";
    EXPECT_EQ(out.entryList(QDir::Files), before) << "and makes nothing";
}

TEST_F(DesignProjectTest, TheConversionItemsRunTheEnginesImportWithoutAFileName)
{
    for (const char* id : {"NewDesignProjectMDL", "NewDesignProjectMDX"}) {
        auto item = CreateNewItem(QLatin1String(id));
        // The project file is named after the item's id, for example NewDesignProjectMDL.tslproj,
        // so the two rounds do not write over each other.
        dynamic_cast<TNewProjectItem*>(item.get())->PresetProjectFileName =
            Dir.filePath(QLatin1String(id) + QStringLiteral(".tslproj"));
        item->Execute();
    }
    // The engine's recorded calls are compared whole: an import given a file name would show it
    // after the method name and fail here. Their order follows the loop.
    EXPECT_EQ(Engine->Calls().filter(QStringLiteral("Import")), (QStringList{"ImportMDLModel", "ImportMDXModel"}));
}

TEST_F(DesignProjectTest, AProjectWithoutOptionsGetsThemWhenRead)
{
    // The project is a bare root element with no children, so the options found later in the test
    // must have been added while reading it.
    const QString file =
        write("Bare.TSLPROJ", "<Project xmlns=\"http://schemas.microsoft.com/developer/msbuild/2003\"/>");
    TDesignProjectFileModuleHandler handler;
    EXPECT_TRUE(handler.CanOpen(0, file)) << "the extension in capitals";
    EXPECT_TRUE(handler.CanOpen(-1, file));
    EXPECT_FALSE(handler.CanOpen(3, file));
    // The extension has to match as a whole: ".tslprojx" begins with the right letters and is
    // still refused.
    EXPECT_FALSE(handler.CanOpen(0, Dir.filePath("x.tslprojx")));
    const IPtr<IOTAProject> opened = Supports<IOTAProject>(kx::openFileWithHandlers(file, true));
    ASSERT_TRUE(opened);
    // A second open of the same path must return the project already open, or two objects would
    // hold separate copies of one file's options.
    EXPECT_EQ(Supports<IOTAProject>(kx::openFileWithHandlers(file, true)).get(), opened.get()) << "opened once";
    const IPtr<TDesignProject> p = OpenDesignProjects().first();
    // The options live in an OptionsSet element with a Name attribute, inside an Options element.
    // The checks walk from the set up to its parent, so they cover the nesting as well as the
    // names.
    const QDomElement set = p->Options().OptionsSetElement();
    EXPECT_EQ(set.tagName(), QStringLiteral("OptionsSet"));
    EXPECT_TRUE(set.hasAttribute(QStringLiteral("Name")));
    EXPECT_EQ(set.parentNode().toElement().tagName(), QStringLiteral("Options"));
    // With no version stored in the file, the project takes 1.5.
    EXPECT_EQ(p->Options().GetOption(QStringLiteral("UMLVersion")).toString(), QStringLiteral("1.5"));
    p->Options().SetOption(QStringLiteral("ShowGrid"), QStringLiteral("True"));
    p->Save();
    expectWellFormed(file);
    // The value is read through another Load, so it must come from what Save wrote.
    EXPECT_EQ(TDesignProject::Load(file)->Options().GetOption(QStringLiteral("ShowGrid")).toString(),
              QStringLiteral("True"));
    EXPECT_TRUE(kx::fileOpenFilters(true).contains(sDesignProjectFilter));
}

TEST_F(DesignProjectTest, AnOldDesignProjectIsUpgradedWithAMessage)
{
    // The old form differs in its extension, ".tslprj" against ".tslproj", and in its root
    // element, which carries the UML version as an attribute.
    const QString old = write("Legacy.tslprj", "<DesignProject UMLVersion=\"2.0\"/>");
    // Messages from earlier work are dropped, so the one found below belongs to this load.
    kx::MessageView().ClearAllMessages();
    const IPtr<TDesignProject> p = TDesignProject::Load(old);
    // The project takes the new extension beside the old file: Legacy.tslprj becomes
    // Legacy.tslproj, and later saves go there.
    EXPECT_EQ(p->GetFileName(), Dir.filePath("Legacy.tslproj"));
    EXPECT_EQ(p->UMLVersion(), QStringLiteral("2.0"));
    // An upgraded project is marked "True", whereas a newly created one is marked "Required".
    EXPECT_EQ(p->GetMSProjectFile().GetProperty(QStringLiteral("ModelSupport")), QStringLiteral("True"));
    expectWellFormed(p->GetFileName());
    QStringList texts;
    for (const kx::HostMessage& m : kx::MessageView().Messages()) texts << m.text;
    EXPECT_TRUE(texts.contains(QStringLiteral("Upgrading project %1 to %2.").arg(old, p->GetFileName())))
        << texts.join('\n').toStdString();
    EXPECT_TRUE(read(old).contains(QStringLiteral("DesignProject"))) << "the old file stays";
}

TEST_F(DesignProjectTest, AFileThatIsNoProjectIsRefusedNamingIt)
{
    // The three texts fail in different ways: well-formed XML with the wrong root element, markup
    // that breaks off, and an empty file. Each must raise an exception whose message names the
    // file.
    for (const QByteArray& text : {QByteArray("<Model/>"), QByteArray("<Project><Prop"), QByteArray()}) {
        const QString file = write("Broken.tslproj", text);
        try {
            TDesignProject::Load(file);
            // Reached only when Load did not throw. It records the failure without leaving the
            // loop, so the remaining texts are still tried.
            ADD_FAILURE() << text.toStdString();
        } catch (const Exception& e) {
            EXPECT_TRUE(e.Message().contains(QStringLiteral("Broken.tslproj"))) << e.Message().toStdString();
        }
    }
}

TEST_F(DesignProjectTest, OneTraitsObjectCreatesOpensAndCompilesDesignProjectsForTheHost)
{
    // Both comparisons are between lists, so the order of the ids is checked along with the ids
    // themselves.
    EXPECT_EQ(PersonalityServices()->TraitIds(sDesignPersonality), DesignProjectTraitIds());
    EXPECT_EQ(DesignProjectTraitIds(), (QList<TGUID>{TGUID::parse("{4091673F-E194-4693-80CD-C33C796F95E0}"),
                                                     TGUID::parse("{2926930F-C072-4827-963D-0AE063881645}"),
                                                     TGUID::parse("{BDE2E4F4-9256-442C-BD07-AA1DBA02F663}"),
                                                     TGUID::parse("{CA118950-57FE-44CD-9721-074456BC7A93}")}));
    const auto creation = designTrait<IProjectCreationTrait>();
    const auto msbuild = designTrait<IMSBProjectCreationTrait>();
    const auto compiler = designTrait<ICompilerTrait>();
    const auto icon = designTrait<IActivePersonalityIconTrait>();
    ASSERT_TRUE(creation && msbuild && compiler && icon);
    // Pointers to different interfaces of one object may differ, so both traits are first queried
    // for IInterface and those pointers are compared.
    EXPECT_EQ(static_cast<IInterface*>(Supports<IInterface>(creation).get()), Supports<IInterface>(icon).get())
        << "one object";

    // New, from a creator: the version from the project type, ignoring its case.
    const QString first = Dir.filePath("First.tslproj");
    const auto p1 = Supports<IOTAProject>(creation->NewProject(IPtr<IInterface>(new TFileCreator(first)), "design2.0"));
    ASSERT_TRUE(p1);
    ASSERT_EQ(OpenDesignProjects().size(), 1);
    EXPECT_EQ(OpenDesignProjects().first()->UMLVersion(), QStringLiteral("2.0"));
    EXPECT_EQ(p1->GetMSProjectFile().GetProperty(QStringLiteral("ModelSupport")), QStringLiteral("Required"));
    expectWellFormed(first);
    EXPECT_FALSE(creation->NewProject(IPtr<IInterface>(new TFileCreator(QString())), "Design1.5"))
        << "no file, no project";
    // A null creator gives a null project, as the empty file name did, and not an exception.
    EXPECT_FALSE(creation->NewProject({}, "Design1.5"));

    // New over the host's project-file document: kept, with the options in it.
    const QString second = Dir.filePath("Second.tslproj");
    // The host makes the document first and the trait has to build the project on it. The check on
    // the element below compares references to a DOM node, so an equal copy of the document would
    // not pass.
    const TProjectDocument document = CreateXmlMSBProjectFile(second, sDesignPersonality, QStringLiteral("1.0"));
    const auto p2 = Supports<IOTAProject>(
        msbuild->CreateProject(IPtr<IInterface>(new TFileCreator(second)), "Design1.5", QString(), document));
    ASSERT_TRUE(p2);
    EXPECT_EQ(p2->GetMSProjectFile().Element(), document.Root().Element()) << "the host's document";
    // The options are read from a fresh load of the file, which proves that CreateProject saved
    // them and did not just change the document in memory.
    EXPECT_EQ(TDesignOptions(MSBuildLoadProjectDocument(second)).GetOption(QStringLiteral("UMLVersion")).toString(),
              QStringLiteral("1.5"))
        << "saved with its options";

    // Opened from a document the host read: the open project when there is one.
    EXPECT_EQ(Supports<IOTAProject>(creation->OpenProject(first, MSBuildLoadProjectDocument(first), {}, {})).get(),
              p1.get());
    // A newly loaded document is passed in, yet the open project comes back, so an open project
    // takes precedence over the document for its file.
    EXPECT_EQ(
        Supports<IOTAProject>(msbuild->LoadProject(second, "Design1.5", {}, MSBuildLoadProjectDocument(second))).get(),
        p2.get());
    // With the list of open projects emptied, the next load has to build a new object. The test
    // still holds p1, so the old object's address cannot be reused and the comparison of pointers
    // below is meaningful.
    CloseDesignProjects();
    const auto reopened =
        Supports<IOTAProject>(msbuild->LoadProject(first, "Design2.0", {}, MSBuildLoadProjectDocument(first)));
    ASSERT_TRUE(reopened);
    EXPECT_NE(reopened.get(), p1.get());
    EXPECT_EQ(OpenDesignProjects().first()->UMLVersion(), QStringLiteral("2.0")) << "read from its options";

    // One compiler, made on first request; a build succeeds and makes nothing.
    const auto c = Supports<ICompiler>(compiler->GetCompiler(QStringLiteral("Win32")));
    ASSERT_TRUE(c);
    // Asking for another platform returns the same compiler object, so the platform name does not
    // select among several.
    EXPECT_EQ(compiler->GetCompiler(QStringLiteral("Linux64")).get(), Supports<IInterface>(c).get());
    const QStringList before = QDir(Dir.path()).entryList(QDir::Files);
    // The compiler is called directly here, without going through the project's own Compile, and
    // the directory listing must still be unchanged afterwards.
    EXPECT_TRUE(c->Compile(IPtr<IInterface>(reopened), 0));
    EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files), before);
    EXPECT_EQ(c->GetPersonality(), QString());

    // The icon trait: "Design", the small image once the identity has it.
    EXPECT_EQ(icon->GetDisplayName(), QStringLiteral("Design"));
    // This request must come before the image is set: it shows that an empty result is not
    // remembered, or the request after setIdentityImage would still find nothing.
    EXPECT_TRUE(icon->GetSmallImage().isNull()) << "no image yet, and none kept";
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::blue);
    kx::setIdentityImage(sDesignPersonality, QStringLiteral("DESIGNPROJECT"), image);
    EXPECT_EQ(icon->GetSmallImage(), image);
    // The identity's images are removed after one successful load, so the small image returned
    // next can only be the trait's own copy.
    kx::clearIdentityImages();
    EXPECT_EQ(icon->GetSmallImage(), image) << "kept once loaded";
    EXPECT_TRUE(icon->GetLargeImage().isNull());
}

TEST_F(DesignProjectTest, TheUmlVersionIsTheProjectTypeWithoutDesign)
{
    // A leading "Design" is removed whatever its case, so "DESIGN2.0" gives "2.0". Text without it
    // passes through unchanged, as "2.0" does, and an empty type gives an empty version.
    const std::pair<const char*, const char*> cases[] = {
        {"Design1.5", "1.5"}, {"Design2.0", "2.0"}, {"DESIGN2.0", "2.0"}, {"2.0", "2.0"}, {"", ""}};
    for (const auto& [type, version] : cases) EXPECT_EQ(DesignUMLVersionOf(type), QLatin1String(version)) << type;
}

} // namespace
