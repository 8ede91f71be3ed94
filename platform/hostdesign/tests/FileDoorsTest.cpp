// The File menu's work on modules and projects: creators' modules as
// document modules written by Save All with the creator's texts, new
// documents counted as unsaved, projects written by Save All, closing
// with a question, and the Reopen list.
#include "hostdesign/FileDoors.h"

#include "hostdesign/ComponentDesigner.h"
#include "hostdesign/ComponentRoot.h"
#include "hostdesign/ModuleHandlers.h"
#include "hostdesign/SourceModules.h"

#include "hostdesign/ProjectFileWriter.h"
#include "hostdesign/ProjectModel.h"
#include "hostdesign/ToolsAPI.h"
#include "loom/Dialogs.h"
#include "rtl/Exceptions.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "kxtest/QtPrinters.h"

namespace {

// Drives the making, saving, closing and reopening of modules, projects and forms in a temporary
// folder, and compares the files on disk with the expected texts. A creator with adjustable fields
// supplies the texts of a unit, its header and its form. A small designer builds component roots
// from form files, so an edit made on a root can be followed into the saved text. Open modules,
// projects, scripted dialog answers and the Reopen list are shared by the whole process, so the
// fixture clears them around each test. The sink for created modules and the designer stay
// registered only while their handles live.
QString readDoorFile(const QString& Name)
{
    QFile f(Name);
    // A file that cannot be opened reads as an empty text, so this alone does not tell a missing
    // file from an empty one; QFile::exists does.
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Its texts repeat the identifiers they are called with, so the written files show which names the
// module services chose. It reports itself as unnamed and gives no file or form name, which leaves
// the naming to those services.
class TDoorFormCreator : public TInterfacedObject, public IOTAModuleCreatorFiles {
public:
    KX_INTERFACES(IOTAModuleCreatorFiles)
    IPtr<IInterface> owner;
    bool withIntf = false;
    QString resource;        // the form resource the unit names ("{$R *.dorf}")
    QString formClass;       // the form's class; "T" + its name when empty
    bool noFormFile = false; // gives no form file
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
    // The class comes from formClass when that is set, otherwise from the identifier: Form1 gives
    // "object Form1: TForm1". With noFormFile set nothing is returned, and the form text has to
    // come from elsewhere.
    IPtr<IOTAFile> NewFormFile(const QString& FormIdent, const QString&) override
    {
        if (noFormFile) return {};
        const QString cls = formClass.isEmpty() ? QLatin1Char('T') + FormIdent : formClass;
        return StringToIOTAFile(QStringLiteral("object %1: %2\nend\n").arg(FormIdent, cls));
    }
    // The resource text lands directly in front of "end.", so it must bring its own line break.
    // Without one, Unit1 and Form1 give "unit Unit1; { Form1 }" and then "end." on the next line.
    IPtr<IOTAFile> NewImplFile(const QString& ModuleIdent, const QString& FormIdent, const QString&) override
    {
        return StringToIOTAFile(QStringLiteral("unit %1; { %2 }\n%3end.\n").arg(ModuleIdent, FormIdent, resource));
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
    // Answers the file writer's id itself and passes other ids on to the project class. The
    // reference is counted before the pointer is used by the caller, who has to release it.
    HResult QueryInterface(const TGUID& iid, void** obj) override
    {
        if (iid == IOTAProjectFileWriter::IID) {
            *obj = static_cast<IOTAProjectFileWriter*>(this);
            _AddRef();
            return S_OK;
        }
        return TConfigurableProject::QueryInterface(iid, obj);
    }
    // Calls through either base reach the one count of the project class, so a reference taken as
    // a file writer keeps the same object alive.
    std::int32_t _AddRef() override { return TConfigurableProject::_AddRef(); }
    std::int32_t _Release() override { return TConfigurableProject::_Release(); }
    // The modified flag is cleared after the text is written. If the file cannot be opened,
    // ASSERT_TRUE leaves the method early and the project keeps its flag.
    void WriteProjectFile() override
    {
        QFile f(GetFileName());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("own way");
        SetModified(false);
    }
};

// The root and component classes of the forms the test designer designs:
// a form writes the components it owns, as a data module does.
class TDoorForm : public TComponent {
public:
    using TComponent::TComponent;
    // Hands over the components this form owns and makes no use of the second argument. Items
    // dropped on the form reach its written text this way.
    void GetChildren(const std::function<void(TComponent*)>& Proc, TComponent*) override
    {
        for (TComponent* c : ComponentList()) Proc(c);
    }
};
class TDoorItem : public TComponent {
public:
    using TComponent::TComponent;
};
// Fills in the class name and the factory and leaves the other fields at their defaults. The
// lambdas passed below capture nothing, so they convert to the plain function pointer wanted here.
TPersistentClassInfo doorClass(const char* Name, TComponent* (*Create)(TComponent*))
{
    TPersistentClassInfo info;
    info.ClassName = Name;
    info.Create = Create;
    return info;
}
// Both records are registered by address and used again to create components, so they live at
// namespace scope and outlast the tests.
const TPersistentClassInfo gDoorForm =
    doorClass("TDoorForm", [](TComponent* o) -> TComponent* { return new TDoorForm(o); });
const TPersistentClassInfo gDoorItem =
    doorClass("TDoorItem", [](TComponent* o) -> TComponent* { return new TDoorItem(o); });

// The designer of ".dorf" forms: plain roots read from their text.
class TDoorDesigner : public TComponentDesigner {
public:
    TDoorDesigner() : TComponentDesigner(QStringLiteral("TDoorDesigner"), {}) {}
    QString GetExtension() override { return QStringLiteral("dorf"); }
    // Notes the module each root was made for, in the order of making, so the nth root can be
    // matched with the nth entry of modules.
    IPtr<IRoot> CreateFromStream(const IPtr<IInterface>& Module, const QString& FileName, const QString&,
                                 const TDatedStream& Stream, const IPtr<IRoot>&, const QString&) override
    {
        ++made;
        modules << Module;
        // The root gets a counted reference to this designer, so the designer has to live on the
        // heap under an IPtr, as addDoorDesigner arranges.
        return IPtr<IRoot>(new TComponentRoot(IPtr<IComponentDesigner>(this), Module, FileName, false, Stream,
                                              std::nullopt, {}, {}, {}, {}, {}));
    }
    int made = 0;
    QList<IPtr<IInterface>> modules;
};

class FileDoorsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The files of unnamed modules are expected in this folder, so the variable is set before
        // a test makes anything.
        qputenv("KPX_STARTUP_DIR", dir.path().toUtf8());
        // An answer left in the script would go to the first question of another test, and old
        // names in the Reopen list would upset its order and length.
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
    // The designer of ".dorf" forms registered while the handle lives.
    kx::RegistrationHandle addDoorDesigner()
    {
        // The form texts name these classes, so they are registered before a designer can be asked
        // to read one.
        RegisterClass<TDoorForm>(&gDoorForm);
        RegisterClass<TDoorItem>(&gDoorItem);
        // The fixture keeps its own reference so that tests can read made and modules later on.
        designer = IPtr<TDoorDesigner>(new TDoorDesigner);
        return kx::addDesigner(IPtr<IComponentDesigner>(designer.get()));
    }
    // A component named Name dropped on the form.
    static void dropItem(const IPtr<IRoot>& Root, const char* Name)
    {
        auto* root = dynamic_cast<TComponentRoot*>(Root.get());
        // A failed ASSERT_TRUE leaves only this helper; the calling test goes on, and its later
        // checks then fail on the missing item.
        ASSERT_TRUE(root);
        TComponent* item = root->CreateComponent(&gDoorItem);
        ASSERT_TRUE(item);
        item->SetName(QString::fromLatin1(Name));
        // Reports the change to the root after the item has its name; the tests then expect the
        // form to count as unsaved work.
        root->Modified();
    }
    IPtr<TDoorDesigner> designer;
    QString path(const char* Name) const { return dir.filePath(QString::fromLatin1(Name)); }
    IPtr<IOTAModuleCreation> creation() { return Supports<IOTAModuleCreation>(KestrixIDEServices()); }
    QTemporaryDir dir;
};

} // namespace

TEST_F(FileDoorsTest, EveryFileACreatorDeclaresIsADocumentModuleThatSaveAllWritesWithTheCreatorsText)
{
    // The handle has to live through the whole test: without the sink, the created files would not
    // become document modules.
    const kx::RegistrationHandle sink = kx::installCreatedDocumentModules();
    const IPtr<IOTAProject> project = kx::newProject(path("Calc.cvproj"));
    // Set before the module is made, because the names follow from it: here the unit becomes
    // Unit1.cpp, while the form tests that use no project get names ending in .pas.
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
        // Both sides are compared as IInterface pointers, since pointers to different bases of one
        // object need not be equal.
        EXPECT_EQ(m->OwnerModules().value(0).get(), IPtr<IInterface>(project.get()).get());
        EXPECT_FALSE(QFile::exists(f)) << "not on disk before it is saved";
    }
    EXPECT_EQ(kx::currentModule().get(), kx::findModule(impl).get()) << "the implementation is in front";
    // The project lists the implementation alone, although the header and the form were made along
    // with it and have the project as owner too.
    EXPECT_EQ(dynamic_cast<TConfigurableProject*>(project.get())->GetProjectFileList(), QStringList{impl});
    EXPECT_TRUE(kx::anythingUnsaved());

    ASSERT_TRUE(kx::saveAll());
    EXPECT_EQ(readDoorFile(impl), QStringLiteral("unit Unit1; { Form1 }\nend.\n"));
    EXPECT_EQ(readDoorFile(intf), QStringLiteral("// Unit1.h\n"));
    EXPECT_EQ(readDoorFile(form), QStringLiteral("object Form1: TForm1\nend\n"));
    EXPECT_TRUE(QFile::exists(path("Calc.cvproj"))) << "Save All writes the project too";
    EXPECT_FALSE(kx::anythingUnsaved()) << "nothing left for Save All";
}

TEST_F(FileDoorsTest, WithoutTheSinkTheModuleServicesMakeNoDocumentModule)
{
    {
        // The handle dies at the closing brace and takes the sink with it, so the module below is
        // created after the sink was installed and removed again.
        const kx::RegistrationHandle sink = kx::installCreatedDocumentModules();
    }
    IPtr<TDoorFormCreator> c(new TDoorFormCreator);
    ASSERT_TRUE(creation()->CreateModule(IPtr<IOTACreator>(c.get())));
    // Creating the module still succeeds; there is just nothing left that turns its files into
    // document modules.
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
    // Saving settles the name as well, so a later save need not ask for one.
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
    // The exact text shows that Save All left the writing to the project's own writer; the plain
    // project above got XML instead.
    EXPECT_EQ(readDoorFile(path("Own.oproj")), QStringLiteral("own way"));
    EXPECT_FALSE(kx::anythingUnsaved());
    // The project's file exists by now, so this checks the modified flag alone and not the missing
    // file.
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
    // Each row holds the answer, whether the module is gone afterwards and whether its file
    // exists. Cancel keeps the module and writes nothing, No closes it unwritten, and Yes writes
    // it and then closes.
    const Case cases[] = {{mrCancel, false, false}, {mrNo, true, false}, {mrYes, true, true}};
    int n = 0;
    for (const Case& c : cases) {
        // Each round gets its own name, Note1 to Note3, so a file written in one round cannot
        // count as written in another.
        const QString file = dir.filePath(QStringLiteral("Note%1.txt").arg(++n));
        kx::createModule(file, QStringLiteral("text"));
        kx::DialogScript::clearAsked();
        // The answer has to wait in the script before closeAllAsking puts its question.
        kx::DialogScript::push(c.answer);
        EXPECT_EQ(kx::closeAllAsking(), c.closed) << c.answer;
        ASSERT_EQ(kx::DialogScript::asked().size(), 1);
        EXPECT_EQ(kx::DialogScript::asked()[0].text, QStringLiteral("Save changes to Note%1.txt?").arg(n));
        EXPECT_EQ(bool(kx::findModule(file)), !c.closed);
        EXPECT_EQ(QFile::exists(file), c.written);
        // After Cancel the module is still open. It is closed here without asking, so that the
        // next round has one unsaved module and one question.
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
    // Twelve names meet a limit of ten: f1 and f2 fall off the end, which leaves f12 down to f3.
    for (int i = 1; i <= 12; ++i) kx::noteOpenedFile(dir.filePath(QStringLiteral("f%1").arg(i)));
    // f5 is in the list already, so it moves to the front and is not added a second time: f5, f12,
    // f11 and so on, still ten names.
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
    // Names are resolved against /g. Backslashes count as separators, so sub\Lib.oproj becomes
    // /g/sub/Lib.oproj. The name ../x/../P.oproj climbs from /g to the root, enters x and leaves
    // it again, which gives /P.oproj. A blank or missing Include names no project.
    const Case cases[] = {
        {"<Project><ItemGroup><Projects Include=\"P1.oproj\"/><Projects "
         "Include=\"sub\\Lib.oproj\"/></ItemGroup></Project>",
         {QStringLiteral("/g/P1.oproj"), QStringLiteral("/g/sub/Lib.oproj")}},
        {"<Project><ItemGroup><Projects Include=\"../x/../P.oproj\"/><Projects Include=\" "
         "\"/><Projects/></ItemGroup></Project>",
         {QStringLiteral("/P.oproj")}},
        {"<Project/>", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kx::projectGroupMembers(QByteArray(c.text), QStringLiteral("/g")), c.members) << c.text;
    // Text cut off before its closing tags raises an exception; an empty list would look like a
    // group without projects.
    EXPECT_THROW(kx::projectGroupMembers(QByteArray("<Project><ItemGroup>"), QStringLiteral("/g")), EFOpenError);
}

TEST_F(FileDoorsTest, AFormMadeByModuleCreationOpensInTheDesignerOfTheKindItsUnitNames)
{
    const kx::RegistrationHandle sink = kx::installCreatedDocumentModules();
    const kx::RegistrationHandle door = addDoorDesigner();
    struct Case {
        const char* resource;
        const char* formFile;
        int designed;
    };
    // The unit's resource names the kind; a unit that names none gets the
    // active designer type, for which no designer is registered here.
    const Case cases[] = {{"{$R *.dorf}\n", "Unit1.dorf", 1},
                          {"#pragma resource \"*.DORF\"\n{$R *.res}\n", "Unit2.DORF", 1},
                          {"{$R *.res}\n", "Unit3.ofm", 0}};
    int designed = 0;
    // Designed forms stay open from one round to the next, so the running count goes 1, 2 and
    // stays at 2 for Unit3, whose .ofm has no designer. In the second round *.DORF still finds the
    // designer of "dorf", and the form file keeps the capitals.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.formFile);
        IPtr<TDoorFormCreator> creator(new TDoorFormCreator);
        creator->resource = QString::fromLatin1(c.resource);
        // The root is built from a registered class. Left unset, the creator would name TForm1,
        // which this fixture does not register.
        creator->formClass = QStringLiteral("TDoorForm");
        ASSERT_TRUE(creation()->CreateModule(IPtr<IOTACreator>(creator.get())));
        ASSERT_TRUE(kx::findModule(path(c.formFile)));
        designed += c.designed;
        ASSERT_EQ(kx::designedForms().size(), designed);
        if (!c.designed) continue;
        const IPtr<IRoot> root = kx::designedForms().last();
        EXPECT_EQ(root->GetFileName(), path(c.formFile));
        ASSERT_TRUE(root->GetRootComponent()) << "the root is open";
        // The count serves as the form's number too: the first round gives Form1, the second
        // Form2.
        EXPECT_EQ(root->GetRootComponent()->Name(), QStringLiteral("Form%1").arg(designed));
        EXPECT_EQ(kx::designedFormModule(root.get()).get(), kx::findModule(path(c.formFile)).get());
        // The designer noted one module for each root, so entry designed - 1 belongs to the form
        // just made.
        const auto files = Supports<IOTAModuleFiles>(designer->modules.value(designed - 1));
        ASSERT_TRUE(files) << "the root belongs to the module made with its unit";
        // Sections 0 to -2 drop just the part after the last dot, so Unit2.DORF turns into
        // Unit2.pas and dots in the folder's name survive.
        EXPECT_EQ(files->GetFileName(), path(c.formFile).section(u'.', 0, -2) + QStringLiteral(".pas"));
    }
    EXPECT_EQ(kx::currentModule()->FileName(), path("Unit3.pas")) << "the unit stays in front";

    // Unchanged, the creator's text is written; what is dropped on the
    // form after a save is written by the next.
    ASSERT_TRUE(kx::saveAll());
    EXPECT_EQ(readDoorFile(path("Unit1.dorf")), QStringLiteral("object Form1: TDoorForm\nend\n"));
    EXPECT_FALSE(kx::anythingUnsaved());
    dropItem(kx::designedForms().first(), "Item1");
    EXPECT_TRUE(kx::anythingUnsaved()) << "the designer's edit is unsaved work";
    ASSERT_TRUE(kx::saveAll());
    const QString written = readDoorFile(path("Unit1.dorf"));
    // The form is now written from its components, so the check looks for the lines that matter
    // and not for one exact text.
    EXPECT_TRUE(written.contains(QStringLiteral("object Item1: TDoorItem"))) << qPrintable(written);
    EXPECT_TRUE(written.startsWith(QStringLiteral("object Form1: TDoorForm"))) << qPrintable(written);
    // Form2 was never edited, so after two rounds of Save All its file still holds the creator's
    // text.
    EXPECT_EQ(readDoorFile(path("Unit2.DORF")), QStringLiteral("object Form2: TDoorForm\nend\n"));
    EXPECT_FALSE(kx::anythingUnsaved());

    ASSERT_TRUE(kx::closeAllAsking());
    EXPECT_TRUE(kx::designedForms().isEmpty()) << "Close All closes the designers";
}

TEST_F(FileDoorsTest, AnOpenedFormIsWrittenAsItsDesignerHoldsItBySaveSaveAllAndClose)
{
    const kx::RegistrationHandle door = addDoorDesigner();
    const QString file = path("Main.dorf");
    {
        // The inner block ends the life of the QFile, which closes it and puts the text on disk
        // before the designer reads the form.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("object Main: TDoorForm\n  object Kept: TDoorItem\n  end\nend\n");
    }
    ASSERT_EQ(kx::formDesignerFor(file).get(), static_cast<IComponentDesigner*>(designer.get()));
    EXPECT_FALSE(kx::formDesignerFor(path("Main.txt")));
    const IPtr<IRoot> root = kx::openFormInDesigner(kx::formDesignerFor(file), file);
    ASSERT_TRUE(root && root->GetRootComponent());
    EXPECT_TRUE(root->GetRootComponent()->FindComponent(QStringLiteral("Kept"))) << "the root has the file's content";
    // The second call passes the designer directly and still gets the same root; made stays at 1,
    // so no second root was built.
    EXPECT_EQ(kx::openFormInDesigner(designer, file).get(), root.get()) << "a form open already is shown again";
    EXPECT_EQ(designer->made, 1);
    const IPtr<TDocumentModule> module = kx::designedFormModule(root.get());
    ASSERT_TRUE(module);
    EXPECT_FALSE(module->Shown()) << "the form's text shows in no editor of its own";
    EXPECT_FALSE(kx::anythingUnsaved()) << "a form opened and not changed is no unsaved work";

    // Save All writes the designer's edit.
    dropItem(root, "Added");
    ASSERT_TRUE(kx::saveAll());
    QString written = readDoorFile(file);
    // Kept came from the file and Added from the designer, so finding both shows that saving
    // writes the whole form and not just the change.
    EXPECT_TRUE(written.contains(QStringLiteral("object Kept: TDoorItem"))) << qPrintable(written);
    EXPECT_TRUE(written.contains(QStringLiteral("object Added: TDoorItem"))) << qPrintable(written);

    // Close All asks, and Yes writes the edit before the designer closes.
    dropItem(root, "Last");
    kx::DialogScript::push(mrYes);
    ASSERT_TRUE(kx::closeAllAsking());
    written = readDoorFile(file);
    EXPECT_TRUE(written.contains(QStringLiteral("object Last: TDoorItem"))) << qPrintable(written);
    EXPECT_TRUE(kx::designedForms().isEmpty());
    EXPECT_FALSE(kx::findModule(file));
}

// The module handlers hear of the unit beside a form opened by itself: the
// form's module is the unit's source module, whose form editor hands out
// the form's designer; the module goes (Destroyed) when the root closes.  A form with no unit beside
// it gives no module.
TEST_F(FileDoorsTest, AFormOpenedByItselfBringsTheUnitBesideItToTheModuleHandlers)
{
    struct TModuleSeen : TModuleNotifierObject {
        int destroyed = 0;
        void Destroyed() override { ++destroyed; }
    };
    struct TMember : TModuleHandlerGauntletMember {
        QList<IPtr<kx::TSourceModule>> modules;
        IPtr<TModuleSeen> seen{new TModuleSeen};
        void AttachHandler(const IPtr<IInterface>& Module) override
        {
            // The gauntlet can be handed other kinds of modules too, so the member asks for the
            // tools interface and keeps only those that turn out to be a TSourceModule.
            const IPtr<IOTAModule> tools = Supports<IOTAModule>(Module);
            if (auto* source = dynamic_cast<kx::TSourceModule*>(tools.get())) {
                modules << IPtr<kx::TSourceModule>(source);
                // One notifier serves all modules the member keeps. This test brings it a single
                // one, so destroyed counts the end of that module.
                source->AddNotifier(IPtr<IOTAModuleNotifier>(seen.get()));
            }
        }
    };
    const kx::RegistrationHandle door = addDoorDesigner();
    IPtr<TMember> member(new TMember);
    const int index = kx::addModuleHandlerGauntletMember(IPtr<TModuleHandlerGauntletMember>(member.get()), 0);
    // The file closes when the lambda returns, so the unit and both forms are complete on disk
    // before a form is opened.
    const auto write = [&](const char* Name, const QByteArray& Text) {
        QFile f(path(Name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Text);
    };
    write("Alone.dorf", "object Alone: TDoorForm\nend\n");
    write("Main.dorf", "object Main: TDoorForm\nend\n");
    write("Main.pas", "unit Main;\n");

    // The form without a unit goes first, while the list is still empty, so a module wrongly made
    // for it would show at once.
    ASSERT_TRUE(kx::openFormInDesigner(designer, path("Alone.dorf")));
    EXPECT_TRUE(member->modules.isEmpty()) << "no unit beside the form";
    const IPtr<IRoot> root = kx::openFormInDesigner(designer, path("Main.dorf"));
    ASSERT_TRUE(root);
    ASSERT_EQ(member->modules.size(), 1);
    const IPtr<kx::TSourceModule> unit = member->modules.first();
    EXPECT_EQ(unit->FileName(), QFileInfo(path("Main.pas")).absoluteFilePath());
    EXPECT_EQ(unit->FormFileName(), QFileInfo(path("Main.dorf")).absoluteFilePath());
    EXPECT_EQ(root->GetModule().get(), unit->ToolsModule().get()) << "the form belongs to its unit";
    ASSERT_TRUE(unit->HasDesigner());
    EXPECT_EQ(unit->FormEditor()->GetFormDesigner(), Supports<IDesigner>(root));
    EXPECT_EQ(member->seen->destroyed, 0);
    // The test still holds the root and the unit, so both objects outlive the closing. That makes
    // it possible to check that the root has given up its component and the module its designer.
    kx::closeDesignedForms();
    EXPECT_EQ(member->seen->destroyed, 1) << "the unit's module goes with the root";
    EXPECT_FALSE(root->GetRootComponent());
    EXPECT_FALSE(unit->FormEditor()->GetFormDesigner()) << "the module keeps no closed root";
    // The gauntlet is not part of what TearDown clears; left in, the member would go on seeing the
    // modules of later tests.
    kx::removeModuleHandlerGauntletMember(index);
}

TEST_F(FileDoorsTest, ClosingTheModuleOfADesignedFormClosesItsDesigner)
{
    const kx::RegistrationHandle door = addDoorDesigner();
    const QString file = path("Side.dorf");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("object Side: TDoorForm\nend\n");
    }
    const IPtr<IRoot> root = kx::openFormInDesigner(designer, file);
    ASSERT_TRUE(root);
    dropItem(root, "Dropped");
    kx::DialogScript::push(mrNo);
    // The close starts from the form's document module and not from the root, and it has to reach
    // the designer from there. The test's own reference keeps the root object, so its missing
    // component shows that it was closed.
    ASSERT_TRUE(kx::closeModuleAsking(kx::designedFormModule(root.get())));
    EXPECT_TRUE(kx::designedForms().isEmpty());
    EXPECT_FALSE(root->GetRootComponent()) << "the root closed with its module";
    EXPECT_EQ(readDoorFile(file), QStringLiteral("object Side: TDoorForm\nend\n")) << "No drops the edit";
}

TEST_F(FileDoorsTest, AFormCreatorThatGivesNoFormFileGetsTheEmptyFormOfItsClass)
{
    const kx::RegistrationHandle sink = kx::installCreatedDocumentModules();
    IPtr<TDoorFormCreator> creator(new TDoorFormCreator);
    creator->noFormFile = true;
    ASSERT_TRUE(creation()->CreateModule(IPtr<IOTACreator>(creator.get())));
    ASSERT_TRUE(kx::saveAll());
    // The creator would have given this same text, but NewFormFile returned nothing here, so the
    // host made it from the form's name: Form1, with T in front for the class.
    EXPECT_EQ(readDoorFile(path("Unit1.ofm")), QStringLiteral("object Form1: TForm1\nend\n"));
}
