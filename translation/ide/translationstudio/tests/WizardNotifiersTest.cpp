// The localized-project wizard at the IDE: options entries and module
// notifiers following the files the IDE opens, renames and closes, the ORC
// output switched on around compiles, and the gallery wizard base.
#include "translationstudio/PolyxOpts.h"
#include "translationstudio/PolyxProject.h"
#include "translationstudio/PolyxWizardNotifiers.h"

#include "hostdesign/CompilerOptions.h"
#include "hostdesign/IDEEvents.h"
#include "hostdesign/IDERegistry.h"
#include "hostdesign/ProjectModel.h"
#include "translationkernel/PolyxFileTypeStub.h"
#include "translationkernel/PolyxOTA.h"
#include "translationkernel/PolyxUtils.h"

#include "StudioTestSupport.h"

namespace {

// Switches the Pascal ORC output on as a platform's handler does, and logs.
class TORCHandler : public TInterfacedObject, public IPolyxResDLLProjectHandler {
public:
    explicit TORCHandler(QStringList* log) : log_(log) {}
    KX_INTERFACES(IPolyxResDLLProjectHandler)
    void EndORCCompile(const IPtr<IOTAProject>& Project) override
    {
        *log_ << QStringLiteral("end ") + ExtractFileName(Project->GetFileName());
        // Restores the mark saved by BeginORCCompile, so switching the option on does not leave
        // the project's options looking edited.
        kx::compilerOptions(Project)->SetModified(modifiedSave_);
    }
    void BeginORCCompile(const IPtr<IOTAProject>& Project) override
    {
        *log_ << QStringLiteral("begin ") + ExtractFileName(Project->GetFileName());
        const auto options = kx::compilerOptions(Project);
        // Has to come before SetOptionValue, or the saved mark could already include the change
        // made here.
        modifiedSave_ = options->GetModified();
        options->SetOptionValue(sGenORCOption, true);
    }
    // Reports success without compiling; the tests here start their compiles themselves through
    // BuildProject or CompileProject.
    bool PrepareORC(const IPtr<IOTAProject>&, const TPolyxIntegerList&) override { return true; }
    bool CanHandleProject(const IPtr<IOTAProject>& Project) override
    {
        const auto custom = Supports<ICustomProject>(Project);
        // The null check comes first, because Supports yields null for a project that is not an
        // ICustomProject.
        return custom && custom->GetPersonality() == QStringLiteral("Ornith.Personality");
    }
    void GetExtraFiles(const IPtr<IOTAProject>&, QStringList&) override {}
    void GetORCFileNames(const IPtr<IOTAProject>&, QString&, QString&) override {}
    QString GetResDLLPersonality(const IPtr<IOTAProject>&) override { return QStringLiteral("ResDLL.Ornith"); }

private:
    QStringList* log_;
    // A single value shared by all projects, which is enough as long as begin and end calls come
    // in pairs and do not overlap.
    bool modifiedSave_ = false;
};

// A file type whose updater logs the saves it hears of.
class TSaveLogUpdater : public TInterfacedObject, public IPolyxTranslatorUpdater {
public:
    explicit TSaveLogUpdater(QStringList* log) : log_(log) {}
    // Only AfterSave does anything in this updater; the remaining methods are there to satisfy the
    // interface.
    KX_INTERFACES(IPolyxTranslatorUpdater)
    void AfterSave(const QString& fileName) override { *log_ << QStringLiteral("saved ") + ExtractFileName(fileName); }
    void Execute(TStringList&, const QString&, const QString&, const QString&, const QString&, TStats&, bool,
                 std::uint32_t, std::uint32_t, void*, const TCallBackFunc&) override
    {}
    QString GetXlatFileName(const QString&, const QString&, const QString&, void*) override { return {}; }
    std::int32_t GetTranslatorCount(std::int32_t& count) override { return count; }

private:
    QStringList* log_;
};

// Its extension is ".savelog", yet the test saves a ".kpxproj" file, so a logged save shows that
// the notice does not depend on the extension.
class TSaveLogFileType : public TPolyxFileTypeStub {
public:
    explicit TSaveLogFileType(QStringList* log)
        : TPolyxFileTypeStub(QStringLiteral("SaveLogType"), {QStringLiteral(".savelog")}, QStringLiteral("Save log"))
    {
        FUpdater = IPtr<IPolyxTranslatorUpdater>(new TSaveLogUpdater(log));
    }
    QString GetSubKey() override { return {}; }
};

class TTestWizard : public TPolyxLocalizedProjectWizard {
public:
    QString GetIDString() override { return QStringLiteral("Test.LocalizedProjectWizard"); }
    QString GetName() override { return QStringLiteral("Test wizard"); }
    void Execute() override {}
    QString GetComment() override { return {}; }
    QString GetGalleryCategory() override { return {}; }
    QString GetPersonality() override { return QStringLiteral("Ornith.Personality"); }
    // Takes packages as well as normal projects.
    bool IsValidProject(TProjectType Type) override { return Type == ptNormal || Type == ptPackage; }
};

class WizardNotifiersTest : public StudioTest {
protected:
    void SetUp() override
    {
        // Another part of the process may already have set up the list. The fixture creates one
        // only when there is none and remembers that, so TearDown deletes only what SetUp made.
        ownList_ = !PolyxOptionsList;
        if (ownList_) PolyxOptionsList = new TPolyxOptionsList;
    }
    void TearDown() override
    {
        // The registry is global, so a handler left in it would serve later cases and write to a
        // log that no longer exists. Tests that registered none have a null handler here.
        if (handler_) UnregisterResDLLProjectHandler(handler_);
        // This hook is global too; a value set by one case would change when later cases switch
        // the ORC output on.
        PolyxHasLocalizedProjects = nullptr;
        wizard_ = nullptr;
        StudioTest::TearDown();
        kx::clearORCFixtures();
        // Comes after the base class has closed the projects, because closing a followed project
        // removes its entry from this list. The exchange clears the global, so the next SetUp
        // finds no list and makes a new one.
        if (ownList_) delete std::exchange(PolyxOptionsList, nullptr);
    }
    bool hasOptions(const QString& file) const { return PolyxOptionsList->IndexOf(file) >= 0; }
    bool hasRecord(const QString& file) const { return PolyxNotifierInfoList()->IndexOf(file) >= 0; }
    void registerHandler()
    {
        // The handler keeps a plain pointer to the fixture's log, so it must not be used after the
        // fixture is gone.
        handler_ = IPtr<IPolyxResDLLProjectHandler>(new TORCHandler(&log));
        RegisterResDLLProjectHandler(handler_);
    }
    TTestWizard* makeWizard()
    {
        auto* w = new TTestWizard;
        // wizard_ holds the reference that keeps the object alive; the plain pointer returned is
        // for calling members of the class and dies with it.
        wizard_ = IPtr<IOTAWizard>(static_cast<IOTAProjectWizard*>(w));
        return w;
    }

    // Declared ahead of handler_ and wizard_, so it is destroyed after them and the logging
    // objects' pointer stays valid until then.
    QStringList log;
    IPtr<IPolyxResDLLProjectHandler> handler_;
    IPtr<IOTAWizard> wizard_;
    bool ownList_ = false;
};

// Calls the notifier directly, with no wizard and no open project, so the outcome depends only on
// the code and the file name passed in.
TEST_F(WizardNotifiersTest, FileCodesKeepTheOptionsEntries)
{
    TIOTAIDENotifier50 notifier;
    bool cancel = false;
    struct Case {
        const char* file;
        bool entry;
    };
    // Project and source files get an entry, while groups, to-do lists and batch files do not. The
    // upper-case group name checks that the extension is compared without regard to case.
    for (const Case& c : {Case{"a/app.kpxproj", true}, Case{"a/Unit1.pas", true}, Case{"a/group.kpg", false},
                          Case{"a/GROUP.KPG", false}, Case{"a/notes.todo", false}, Case{"a/run.bat", false}}) {
        SCOPED_TRACE(c.file);
        const QString file = path(QString::fromLatin1(c.file));
        notifier.FileNotification(ofnFileOpening, file, cancel);
        EXPECT_EQ(hasOptions(file), c.entry);
        notifier.FileNotification(ofnFileClosing, file, cancel);
        // Holds for every case: an entry made on opening is gone, and closing a file that never
        // had one creates none.
        EXPECT_FALSE(hasOptions(file));
    }
    // The last project file opened is forgotten when the active project changes.
    const QString kpx = path(QStringLiteral("a/app.kpxproj"));
    notifier.FileNotification(ofnFileOpening, kpx, cancel);
    EXPECT_EQ(notifier.FKpxProjectFileName, kpx);
    // A code other than opening must not add an entry, even though the name is that of a project
    // file.
    notifier.FileNotification(ofnPackageInstalled, path(QStringLiteral("b/b.kpxproj")), cancel);
    EXPECT_FALSE(hasOptions(path(QStringLiteral("b/b.kpxproj"))));
    notifier.FileNotification(ofnActiveProjectChanged, path(QStringLiteral("b/b.kpxproj")), cancel);
    // The change of active project drops the entry of the remembered project and adds one for the
    // new project. The remembered name ends up empty, not set to the new project, since only
    // opening a file records it.
    EXPECT_FALSE(hasOptions(kpx));
    EXPECT_TRUE(notifier.FKpxProjectFileName.isEmpty());
    EXPECT_TRUE(hasOptions(path(QStringLiteral("b/b.kpxproj"))));
    EXPECT_FALSE(cancel);
}

// Follows two projects, one opened before the wizard exists and one after, through activation,
// rename and closing.
TEST_F(WizardNotifiersTest, ProjectsOpenedBeforeAndAfterTheWizardAreFollowed)
{
    const auto before = makeProject(QStringLiteral("before/before.kpxproj"));
    open(before);
    makeWizard();
    // No open notice reaches the wizard for this project, so creating the wizard must itself pick
    // up projects that are already open.
    EXPECT_TRUE(hasOptions(before->GetFileName()));
    EXPECT_TRUE(hasRecord(before->GetFileName()));

    // Not const, unlike the first project, because the test drops this reference later to let the
    // module go.
    auto after = makeProject(QStringLiteral("after/after.kpxproj"));
    open(after);
    EXPECT_TRUE(hasOptions(after->GetFileName()));
    EXPECT_TRUE(hasRecord(after->GetFileName()));
    // Activating it again attaches no second notifier.
    const int records = PolyxNotifierInfoList()->Count();
    // Going to the first project and back gives two real changes of the active project, each of
    // which could attach another notifier.
    kx::hostModuleServices()->MainProjectGroup()->SetActiveProject(
        IPtr<IOTAProject>(static_cast<IOTAProject*>(before.get())));
    kx::hostModuleServices()->MainProjectGroup()->SetActiveProject(
        IPtr<IOTAProject>(static_cast<IOTAProject*>(after.get())));
    EXPECT_EQ(PolyxNotifierInfoList()->Count(), records);

    // A rename keeps the options and the record under the new name.
    const QString oldName = after->GetFileName();
    const QString newName = path(QStringLiteral("after/renamed.kpxproj"));
    after->Rename(newName);
    EXPECT_FALSE(hasOptions(oldName));
    EXPECT_FALSE(hasRecord(oldName));
    EXPECT_TRUE(hasOptions(newName));
    EXPECT_TRUE(hasRecord(newName));

    // Closing removes the options entry; the module going removes the record.
    kx::closeProject(IPtr<IOTAProject>(static_cast<IOTAProject*>(after.get())));
    // At this point the test still holds the project, so the options entry goes with the closing
    // itself and not with the object's end.
    EXPECT_FALSE(hasOptions(newName));
    // Releases the test's reference; the module can then be destroyed, and its record goes with
    // it.
    after = nullptr;
    EXPECT_FALSE(hasRecord(newName));
    // One less than before, as the first project is still open and keeps its record.
    EXPECT_EQ(PolyxNotifierInfoList()->Count(), records - 1);
}

TEST_F(WizardNotifiersTest, EveryFileTypeHearsOfASavedProject)
{
    ASSERT_TRUE(PolyxFileTypes);
    const IPtr<IPolyxFileType> type(new TSaveLogFileType(&log));
    RegisterPolyxFileType(type);
    makeWizard();
    const auto p = makeProject(QStringLiteral("app/app.kpxproj"));
    open(p);
    kx::saveDocumentProject(p);
    // The second save comes after the type is unregistered and must go unheard, so the log holds
    // exactly one line.
    UnRegisterPolyxFileType(type);
    kx::saveDocumentProject(p);
    EXPECT_EQ(log, QStringList{QStringLiteral("saved app.kpxproj")});
}

// Builds the same project under changing conditions; the handler's log tells whether the ORC
// option was touched, and the file on disk tells whether output was produced.
TEST_F(WizardNotifiersTest, TheORCOutputIsOnAroundCompilesOfLocalizedProjects)
{
    registerHandler();
    makeWizard();
    const auto p = makeProject(QStringLiteral("app/app.kpxproj"));
    open(p);
    const IPtr<IInterface> unknown(static_cast<IOTAProject*>(p.get()));
    writeFile(path(QStringLiteral("fixture.orc")), "STRINGTABLE\n");
    // Gives the host an ORC file to use for this project. It is set before the first build, so the
    // missing output there is due to the option being off and not to a missing fixture.
    kx::setORCFixture(p->GetFileName(), path(QStringLiteral("fixture.orc")));
    const QString orc = kx::orcFileName(unknown);

    // No localized projects and no forced generation: the options stay.
    ASSERT_TRUE(p->BuildProject(cmOTAMake, true));
    EXPECT_TRUE(log.isEmpty());
    EXPECT_FALSE(QFile::exists(orc));

    // A compile for code completion changes nothing either.
    PolyxHasLocalizedProjects = [](bool force) { return !force; };
    kx::codeInsightCompile(unknown);
    EXPECT_TRUE(log.isEmpty());

    // The same call as the first build, now with the hook set, so the hook alone accounts for the
    // different result.
    ASSERT_TRUE(p->BuildProject(cmOTAMake, true));
    EXPECT_EQ(log, (QStringList{"begin app.kpxproj", "end app.kpxproj"}));
    EXPECT_TRUE(QFile::exists(orc));
    // The options' modified mark is back as it was.
    EXPECT_FALSE(kx::compilerOptions(unknown)->GetModified());

    // CompileProject forces the output for projects without resource modules.
    PolyxHasLocalizedProjects = nullptr;
    // Removes the pair logged by the previous build; without this the comparison below would find
    // four entries.
    log.clear();
    ASSERT_TRUE(CompileProject(p->GetFileName(), true));
    EXPECT_EQ(log, (QStringList{"begin app.kpxproj", "end app.kpxproj"}));
}

// Walks through three states: no project open, a project of another personality, and one that the
// registered handler accepts.
TEST_F(WizardNotifiersTest, TheGalleryOffersTheWizardOnlyWithAProjectItServes)
{
    registerHandler();
    TTestWizard* wizard = makeWizard();
    const int index = RegisterPackageWizard(wizard_);
    // Registering succeeds with no project open, but the wizard is not listed until there is a
    // project it serves.
    EXPECT_TRUE(kx::galleryWizards().isEmpty());
    open(makeProject(QStringLiteral("other/other.kpxproj"), QStringLiteral("Other.Personality")));
    // Having some project open is not enough: this one's personality matches neither the handler
    // nor the wizard.
    EXPECT_FALSE(wizard->ProjectExists());
    open(makeProject(QStringLiteral("app/app.kpxproj")));
    EXPECT_TRUE(wizard->ProjectExists());
    ASSERT_EQ(kx::galleryWizards().size(), 1);
    const auto listed = Supports<IOTARepositoryWizard60>(kx::galleryWizards().first());
    ASSERT_TRUE(listed);
    EXPECT_EQ(listed->GetAuthor(), QStringLiteral("Vantrel"));
    EXPECT_EQ(listed->GetDesigner(), QStringLiteral("Any"));
    RemovePackageWizard(index);

    // Its IDE notifier goes with RemoveNotifier, once.
    const int notifiers = kx::IDENotifiers().Count();
    EXPECT_GE(wizard->IDENotifierIndex(), 0);
    wizard->RemoveNotifier();
    // The second call must do nothing: the index is already -1, and the count may fall by one
    // only, or another party's notifier would have been removed.
    wizard->RemoveNotifier();
    EXPECT_EQ(wizard->IDENotifierIndex(), -1);
    EXPECT_EQ(kx::IDENotifiers().Count(), notifiers - 1);
}

} // namespace
