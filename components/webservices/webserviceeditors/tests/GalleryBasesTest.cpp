// The gallery wizard and module creator bases: the wizard's answers, the
// creator's file names with and without a project, the active-project
// queries, the template folders and the template-driven creator.
#include "webserviceeditors/GenCreator.h"
#include "webserviceeditors/GenWizard.h"
#include "webserviceeditors/SoapDesConst.h"
#include "webserviceeditors/WebServiceCrtrs.h"

#include "hostdesign/Gallery.h"
#include "hostdesign/ModuleCreation.h"
#include "hostdesign/ProjectModel.h"
#include "kxtest/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Fixture that isolates process-wide state. SetUp points the host at two temporary folders through
// environment variables, then calls finalization so that template folders remembered from an
// earlier test are dropped and the next query reads the new values. TearDown drops them again,
// since they name folders about to be deleted, and clears the created modules, open modules,
// projects and service settings that would otherwise leak into the next test.
class GalleryBasesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // QFile::open does not create folders, so "cpp" must exist before writeTemplate is given a
        // name such as "cpp/Svc.h".
        ASSERT_TRUE(QDir(templates.path()).mkpath(QStringLiteral("cpp")));
        qputenv("KPX_TEMPLATE_DIR", templates.path().toUtf8());
        qputenv("KPX_STARTUP_DIR", work.path().toUtf8());
        soapdesconst::finalization();
    }
    void TearDown() override
    {
        soapdesconst::finalization();
        kx::clearCreatedModules();
        kx::clearOpenDocModules();
        kx::closeAllProjects();
        kx::resetIDEServices();
    }
    // Takes a path relative to the template folder. The QFile destructor closes the file, so the
    // text is on disk when the helper returns. A failed assertion leaves this helper but does not
    // stop the calling test.
    void writeTemplate(const QString& relative, const QString& text)
    {
        QFile f(QDir(templates.path()).filePath(relative));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
    }
    // The files are added before the project is opened, so the queries that follow see the
    // complete list. With an empty list the cast is not reached.
    IPtr<IOTAProject> openProjectWith(const QString& fileName, const QStringList& files)
    {
        const IPtr<IOTAProject> project = kx::newProject(fileName);
        for (const QString& f : files) dynamic_cast<TConfigurableProject*>(project.get())->AddFile(f);
        kx::openProject(project);
        return project;
    }
    // googletest builds a new fixture object for each test, so both folders start empty; they are
    // removed when that object is destroyed, after TearDown.
    QTemporaryDir templates, work;
};

TEST_F(GalleryBasesTest, TheGenericWizardAnswersItsFields)
{
    IPtr<TGenericWizard> w(new TGenericWizard(QStringLiteral("Ornith.Personality")));
    EXPECT_EQ(w->Personality, QStringLiteral("Ornith.Personality"));
    EXPECT_TRUE(w->Name.isEmpty() && w->Author.isEmpty() && w->Page.isEmpty() && w->IDString.isEmpty());
    // These fields are filled in after construction, so the answers checked below must come from
    // the current values and not from what the constructor saw.
    w->IDString = QStringLiteral("Kestrix.WSDLWizard");
    w->Name = QStringLiteral("WSDL Importer");
    w->IconResource = QStringLiteral("WSDLICON");
    w->Page = QStringLiteral("Kestrix.Ornith.Web");
    const IPtr<IOTAWizard> asWizard = Supports<IOTAWizard>(IPtr<IGenericWizard>(w.get()));
    ASSERT_TRUE(asWizard);
    // The reported ID is the personality, a dot and IDString: "Ornith.Personality" and
    // "Kestrix.WSDLWizard" give "Ornith.Personality.Kestrix.WSDLWizard".
    EXPECT_EQ(asWizard->GetIDString(), QStringLiteral("Ornith.Personality.Kestrix.WSDLWizard"));
    EXPECT_EQ(asWizard->GetState(), wsEnabled);
    const auto repo = Supports<IOTARepositoryWizard80>(asWizard);
    ASSERT_TRUE(repo);
    EXPECT_EQ(repo->GetGlyph(), QStringLiteral("WSDLICON"));
    EXPECT_EQ(repo->GetDesigner(), QStringLiteral("ofm"));
    EXPECT_EQ(repo->GetGalleryCategory(), QString());
    EXPECT_EQ(repo->GetPage(), QStringLiteral("Kestrix.Ornith.Web"));
    EXPECT_TRUE(Supports<IOTAFormWizard>(asWizard));
    // The framework-aware version is a derived wizard's to offer.
    EXPECT_FALSE(Supports<IOTARepositoryWizard160>(asWizard));
    // Leads from an interface back to the implementing object, which must be the same instance and
    // not a copy.
    EXPECT_EQ(Supports<IGenericWizard>(asWizard)->GetGenericWizard(), w.get());
}

TEST_F(GalleryBasesTest, IsPascalAndIsCLXProject)
{
    EXPECT_TRUE(IsPascal(QStringLiteral("Ornith.Personality")));
    // An empty personality counts as Pascal, so a caller that has none gets the Pascal behaviour.
    EXPECT_TRUE(IsPascal(QString()));
    EXPECT_FALSE(IsPascal(QStringLiteral("Corvane.Personality")));
    EXPECT_FALSE(IsCLXProject());
    kx::setActiveDesignerType(QStringLiteral("XFM"));
    EXPECT_TRUE(IsCLXProject());
    // The designer type is still "XFM" here; without the host's services the query answers false
    // instead of failing.
    kx::setIDEServicesAvailable(false);
    EXPECT_FALSE(IsCLXProject());
}

TEST_F(GalleryBasesTest, ActiveProjectFilesMatchByNamePartIgnoringCase)
{
    // With no project open the answer is false, not an error.
    EXPECT_FALSE(FileExistInActiveProject(QStringLiteral("Service.pas")));
    // The entries use backslashes and mixed case, so a match depends on splitting off the name
    // part of a Windows path on whatever platform the test runs.
    openProjectWith(QStringLiteral("C:\\Work\\Calc.oproj"),
                    {QStringLiteral("C:\\Work\\Other.pas"), QStringLiteral("C:\\Work\\SERVICE.PAS")});
    EXPECT_TRUE(FileExistInActiveProject(QStringLiteral("Service.pas")));
    // The folder of the argument is ignored as well: "/elsewhere/service.PAS" is reduced to
    // "service.PAS" before it is compared with "SERVICE.PAS".
    EXPECT_TRUE(FileExistInActiveProject(QStringLiteral("/elsewhere/service.PAS")));
    // The whole name part has to match; a name one letter short is not enough.
    EXPECT_FALSE(FileExistInActiveProject(QStringLiteral("Servic.pas")));
    const auto entry = GetModuleFromActiveProject(QStringLiteral("service.pas"));
    ASSERT_TRUE(entry);
    // The entry keeps the path and spelling it was added with, not those of the name searched for.
    EXPECT_EQ(entry->FileName, QStringLiteral("C:\\Work\\SERVICE.PAS"));
    EXPECT_FALSE(GetModuleFromActiveProject(QStringLiteral("Missing.pas")));
}

TEST_F(GalleryBasesTest, CreatorFileNamesFollowTheProjectOrTheHostsFolderForNewFiles)
{
    {
        // Without a project: the host's folder for new files (here the work
        // folder, not the process's current one), as every new module.
        ASSERT_NE(QDir::current().absolutePath(), QDir(work.path()).absolutePath());
        IPtr<TGenCreator> c(new TGenCreator);
        c->ImplFileName = QStringLiteral("CalcImpl.pas");
        EXPECT_TRUE(c->FilePath.isEmpty());
        EXPECT_EQ(c->GetImplFileName(), work.filePath(QStringLiteral("CalcImpl.pas")));
        // With no project open there is nothing to own the new module, so the owner is null.
        EXPECT_FALSE(c->GetOwner());
    }
    const IPtr<IOTAProject> project = openProjectWith(work.filePath(QStringLiteral("Calc.oproj")), {});
    // A new creator is made now that a project is open; its FilePath holds the project file, where
    // that of the first one was empty.
    IPtr<TGenCreator> c(new TGenCreator);
    c->ImplFileName = QStringLiteral("CalcImpl.pas");
    c->IntfFileName = QStringLiteral("sub/CalcIntf.pas");
    EXPECT_EQ(c->FilePath, work.filePath(QStringLiteral("Calc.oproj")));
    EXPECT_EQ(c->GetImplFileName(), work.filePath(QStringLiteral("CalcImpl.pas")));
    // The folder in IntfFileName is dropped and the name part is placed beside the project file,
    // so "sub/CalcIntf.pas" becomes "CalcIntf.pas" in the work folder.
    EXPECT_EQ(c->GetIntfFileName(), work.filePath(QStringLiteral("CalcIntf.pas")));
    // Both sides are compared as IInterface pointers, because an object with several bases can
    // have a different address for each of them.
    EXPECT_EQ(c->GetOwner().get(), static_cast<IInterface*>(project.get()));
    // The implementation is a file even when empty; the interface and the
    // form only when they have text.
    ASSERT_TRUE(c->NewImplFile({}, {}, {}));
    EXPECT_EQ(c->NewImplFile({}, {}, {})->GetSource(), QString());
    EXPECT_FALSE(c->NewIntfSource({}, {}, {}));
    EXPECT_FALSE(c->NewFormFile({}, {}));
    c->IntfSource = QStringLiteral("unit CalcIntf;");
    c->FormFile = QStringLiteral("object X: TX\nend");
    EXPECT_EQ(c->NewIntfSource({}, {}, {})->GetSource(), QStringLiteral("unit CalcIntf;"));
    EXPECT_EQ(c->NewFormFile({}, {})->GetSource(), QStringLiteral("object X: TX\nend"));
    EXPECT_EQ(Supports<IGenCreator>(IPtr<IOTACreator>(c.get()))->GetGenCreator(), c.get());
}

TEST_F(GalleryBasesTest, TemplateFoldersAreAskedOnceWhileThePackageLives)
{
    EXPECT_EQ(GetTemplateDir(), templates.path() + QLatin1Char('/'));
    EXPECT_EQ(GetCppTemplateDir(), templates.path() + QStringLiteral("/cpp/"));
    // Changing the variable has no effect while the folder is remembered; the new value shows
    // after finalization has dropped the old one.
    qputenv("KPX_TEMPLATE_DIR", work.path().toUtf8());
    EXPECT_EQ(GetTemplateDir(), templates.path() + QLatin1Char('/'));
    soapdesconst::finalization();
    EXPECT_EQ(GetTemplateDir(), work.path() + QLatin1Char('/'));
}

TEST_F(GalleryBasesTest, CreateModulesExpandsTemplatesFromTheirFolders)
{
    // The conditional covers the "// extra" line. The expected result below has no blank lines
    // where the if and endif markers stood, so a marker line goes together with its line break.
    writeTemplate(QStringLiteral("Svc.pas"),
                  QStringLiteral("unit [!Name];\n[!if=(Extra)]\n// extra\n[!endif]\nend.\n"));
    writeTemplate(QStringLiteral("cpp/Svc.h"), QStringLiteral("// header of [!Name]\n"));
    const IPtr<IExpertFilter> filter = CoExpertFilter::Create();
    filter->SetVariable(QStringLiteral("Name"), QStringLiteral("Calc"));
    // The condition tests this variable, and the value "TRUE" keeps the guarded line in the
    // output.
    filter->SetVariable(QStringLiteral("Extra"), QStringLiteral("TRUE"));
    const IPtr<IOTAModule> m =
        CreateModules(filter, QStringLiteral("Svc.pas"), work.filePath(QStringLiteral("Calc.pas")),
                      QStringLiteral("Svc.h"), work.filePath(QStringLiteral("Calc.h")));
    const auto files = Supports<IOTAModuleFiles>(m);
    ASSERT_TRUE(files);
    ASSERT_EQ(files->GetModuleFileCount(), 2);
    // Index 0 is the implementation file and index 1 the interface file. Each takes its name from
    // the matching target name, not from the template.
    EXPECT_EQ(files->GetModuleFileName(0), work.filePath(QStringLiteral("Calc.pas")));
    EXPECT_EQ(files->GetModuleFileSource(0), QStringLiteral("unit Calc;\n// extra\nend.\n"));
    EXPECT_EQ(files->GetModuleFileSource(1), QStringLiteral("// header of Calc\n"));
    EXPECT_TRUE(files->GetFormName().isEmpty());
    ASSERT_EQ(kx::createdModules().size(), 1);
    EXPECT_FALSE(kx::createdModules()[0].showForm);

    // No interface template: no interface file.
    CreateModules(filter, QStringLiteral("Svc.pas"), work.filePath(QStringLiteral("Two.pas")), QString(), QString());
    EXPECT_FALSE(kx::createdModules()[1].hasIntf);

    // A missing template: the filter's error reaches the caller, nothing made.
    EXPECT_THROW(CreateModules(filter, QStringLiteral("Missing.pas"), work.filePath(QStringLiteral("M.pas")), QString(),
                               QString()),
                 Exception);
    // The count is still two, from the two successful calls above, so the failed expansion left no
    // module registered.
    EXPECT_EQ(kx::createdModules().size(), 2);
    EXPECT_FALSE(FindDocModule(work.filePath(QStringLiteral("M.pas"))));
}

TEST_F(GalleryBasesTest, UniqueFileNamesSkipOpenModulesIgnoringCase)
{
    // Numbering starts at 1, and the answer is a bare name without a folder.
    EXPECT_EQ(GetUniqueFileName(QStringLiteral("Unit"), QStringLiteral(".pas")), QStringLiteral("Unit1.pas"));
    // Neither the folder nor the case matters: "/some/where/UNIT1.PAS" takes "Unit1.pas", so the
    // next answer is "Unit2.pas".
    kx::addOpenDocModule(QStringLiteral("/some/where/UNIT1.PAS"));
    EXPECT_EQ(GetUniqueFileName(QStringLiteral("Unit"), QStringLiteral(".pas")), QStringLiteral("Unit2.pas"));
    kx::addOpenDocModule(QStringLiteral("/else/Unit2.pas"));
    EXPECT_EQ(GetUniqueFileName(QStringLiteral("Unit"), QStringLiteral(".pas")), QStringLiteral("Unit3.pas"));
    // The suffix is part of the compared name, so the open ".pas" modules do not take numbers away
    // from ".cpp" and counting begins at 1 again.
    EXPECT_EQ(GetUniqueFileName(QStringLiteral("Unit"), QStringLiteral(".cpp")), QStringLiteral("Unit1.cpp"));
}

} // namespace
