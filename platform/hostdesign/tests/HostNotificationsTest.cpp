// The host's file and compile notifications to the IDE notifiers, the
// module notifiers told of saves and renames, project removal from the
// group, the compiler options with the ORC output, and the gallery.
#include "hostdesign/CompilerOptions.h"
#include "hostdesign/IDEEvents.h"
#include "hostdesign/IDERegistry.h"
#include "hostdesign/ProjectAPI.h"
#include "hostdesign/ProjectDocuments.h"
#include "hostdesign/ProjectModules.h"
#include "hostdesign/ToolsAPI.h"

#include "kxtest/QtPrinters.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Logs what it is told; `fiftyForms` answers IOTAIDENotifier50 too.
class TLoggingIDENotifier : public TInterfacedObject, public IOTAIDENotifier50 {
public:
    // The log is borrowed, not owned, and has to outlive the notifier.
    TLoggingIDENotifier(QStringList* log, bool fiftyForms) : log_(log), fifty_(fiftyForms) {}
    // The class always derives from the newer interface, so an older notifier is imitated by
    // denying that one id. Other ids go through the usual lookup, and a host that asks before
    // calling sees only the older form.
    HResult QueryInterface(const TGUID& iid, void** obj) override
    {
        if (!fifty_ && iid == IOTAIDENotifier50::IID) return E_NOINTERFACE;
        return ::kx::detail::queryChains<TLoggingIDENotifier, IOTAIDENotifier50>(this, iid, obj);
    }
    std::int32_t _AddRef() override { return addRefImpl(); }
    std::int32_t _Release() override { return releaseImpl(); }
    void AfterSave() override {}
    void BeforeSave() override {}
    void Destroyed() override {}
    void Modified() override {}
    void FileNotification(TOTAFileNotification code, const QString& fileName, bool& cancel) override
    {
        *log_ << QStringLiteral("file %1 %2").arg(int(code)).arg(fileName);
        // The flag is only ever raised: a cancel that came in as true is kept, whatever this
        // notifier wants.
        cancel = cancel || cancelFiles;
    }
    // The older form logs "before" and the newer one "before50", so the log shows which of the two
    // overloads the host chose.
    void BeforeCompile(const IPtr<IInterface>& project, bool& cancel) override
    {
        *log_ << QStringLiteral("before ") + Supports<IOTAProject>(project)->GetFileName();
        cancel = cancel || cancelCompiles;
    }
    void AfterCompile(bool succeeded) override { *log_ << QStringLiteral("after %1").arg(succeeded); }
    void BeforeCompile(const IPtr<IInterface>& project, bool codeInsight, bool& cancel) override
    {
        *log_ << QStringLiteral("before50 %1 %2").arg(Supports<IOTAProject>(project)->GetFileName()).arg(codeInsight);
        cancel = cancel || cancelCompiles;
    }
    void AfterCompile(bool succeeded, bool codeInsight) override
    {
        *log_ << QStringLiteral("after50 %1 %2").arg(succeeded).arg(codeInsight);
    }
    bool cancelFiles = false;
    bool cancelCompiles = false;

private:
    QStringList* log_;
    bool fifty_;
};

// Writes saves and renames into a borrowed log, in the order they arrive; a rename is logged with
// the new name.
class TLoggingModuleNotifier : public TInterfacedObject, public IOTAModuleNotifier {
public:
    explicit TLoggingModuleNotifier(QStringList* log) : log_(log) {}
    KX_INTERFACES(IOTAModuleNotifier)
    void AfterSave() override { *log_ << QStringLiteral("aftersave"); }
    void BeforeSave() override { *log_ << QStringLiteral("beforesave"); }
    void Destroyed() override {}
    void Modified() override {}
    bool CheckOverwrite() override { return true; }
    void ModuleRenamed(const QString& NewName) override { *log_ << QStringLiteral("renamed ") + NewName; }

private:
    QStringList* log_;
};

// A project wizard that can withdraw from the gallery at run time through offered; the other
// answers are fixed.
class TGalleryProbe : public TInterfacedObject, public IOTAProjectWizard {
public:
    HResult QueryInterface(const TGUID& iid, void** obj) override
    {
        // Denying the repository interface is what keeps the probe out of the gallery list, though
        // it stays registered as a wizard.
        if (!offered && iid == IOTARepositoryWizard::IID) return E_NOINTERFACE;
        return ::kx::detail::queryChains<TGalleryProbe, IOTAProjectWizard>(this, iid, obj);
    }
    std::int32_t _AddRef() override { return addRefImpl(); }
    std::int32_t _Release() override { return releaseImpl(); }
    void AfterSave() override {}
    void BeforeSave() override {}
    void Destroyed() override {}
    void Modified() override {}
    QString GetIDString() override { return QStringLiteral("Probe.Wizard"); }
    QString GetName() override { return QStringLiteral("Probe"); }
    TWizardState GetState() override { return wsEnabled; }
    void Execute() override {}
    QString GetAuthor() override { return QStringLiteral("Someone"); }
    QString GetComment() override { return {}; }
    QString GetPage() override { return QStringLiteral("New"); }
    QString GetGlyph() override { return {}; }
    bool offered = true;
};

// Shares one log between the notifiers of a test. The projects, services, ORC fixtures and compile
// records are kept outside the fixture, so they are cleared after each test, while the log the
// notifiers point to still exists.
class HostNotificationsTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        kx::closeAllProjects();
        kx::resetIDEServices();
        kx::clearORCFixtures();
        kx::clearCompiledProjects();
    }
    // Registers a new notifier and returns it raw, so a test can set its cancel flags afterwards.
    // The temporary IPtr goes at once; from then on the services' reference keeps the object
    // alive, and the pointer is good only while it is registered.
    TLoggingIDENotifier* addNotifier(bool fiftyForms)
    {
        auto* n = new TLoggingIDENotifier(&log, fiftyForms);
        Supports<IOTAServices>(KestrixIDEServices())->AddNotifier(IPtr<IOTAIDENotifier>(n));
        return n;
    }
    QStringList log;
};

// Opening logs codes 0, 1 and 9 for each project, six lines in all. Activating a adds one 9, and
// removing it adds 2 for a and then 9 for b, which makes nine. The repeated calls add none.
TEST_F(HostNotificationsTest, OpeningActivatingAndRemovingProjectsAreNotified)
{
    addNotifier(false);
    const auto a = kx::newProject(QStringLiteral("/p/a.kpxproj"));
    const auto b = kx::newProject(QStringLiteral("/p/b.kpxproj"));
    kx::openProject(a);
    kx::openProject(b);
    const auto group = kx::hostModuleServices()->MainProjectGroup();
    // b was opened last and is the active project, so this is a real change and is told.
    group->SetActiveProject(a);
    group->SetActiveProject(a); // no change, nothing told
    group->RemoveProject(a);    // the active one goes: b becomes active
    group->RemoveProject(a);    // no longer there: nothing
    EXPECT_EQ(group->GetProjectCount(), 1);
    EXPECT_EQ(log, (QStringList{"file 0 /p/a.kpxproj", "file 1 /p/a.kpxproj", "file 9 /p/a.kpxproj",
                                "file 0 /p/b.kpxproj", "file 1 /p/b.kpxproj", "file 9 /p/b.kpxproj",
                                "file 9 /p/a.kpxproj", "file 2 /p/a.kpxproj", "file 9 /p/b.kpxproj"}));
}

// Two notifiers, one of each form, are registered in that order. Each must be called once before
// and once after the build, through the newest form it answers, and the log follows the order of
// registration.
TEST_F(HostNotificationsTest, CompileNotificationsTakeTheFormTheNotifierAnswers)
{
    addNotifier(false);
    addNotifier(true);
    const auto p = kx::newDocumentProject(QStringLiteral("/p/app.kpxproj"), QStringLiteral("Ornith.Personality"));
    ASSERT_TRUE(p->BuildProject(cmOTAMake, true));
    EXPECT_EQ(log, (QStringList{"before /p/app.kpxproj", "before50 /p/app.kpxproj 0", "after 1", "after50 1 0"}));

    // Code completion: only the newer form hears of it, nothing is compiled.
    log.clear();
    // The build above left its record; without clearing it the check for an empty list below would
    // fail.
    kx::clearCompiledProjects();
    kx::codeInsightCompile(IPtr<IInterface>(static_cast<IOTAProject*>(p.get())));
    EXPECT_EQ(log, (QStringList{"before50 /p/app.kpxproj 1", "after50 1 1"}));
    EXPECT_TRUE(kx::compiledProjects().isEmpty());

    // A failing compile is reported as such.
    log.clear();
    p->SetCompileFails(true);
    EXPECT_FALSE(p->BuildProject(cmOTABuild, true));
    // The newer notifier was registered second, so the last line is its own: not succeeded, not
    // code insight.
    EXPECT_EQ(log.last(), QStringLiteral("after50 0 0"));
}

// A notifier that cancels stops the build before anything is compiled. BuildProject returns false,
// and the log holds only the line from before: no closing notification follows a cancelled
// compile.
TEST_F(HostNotificationsTest, ACancelledCompileDoesNotRun)
{
    addNotifier(true)->cancelCompiles = true;
    const auto p = kx::newDocumentProject(QStringLiteral("/p/app.kpxproj"), QStringLiteral("Ornith.Personality"));
    EXPECT_FALSE(p->BuildProject(cmOTAMake, true));
    EXPECT_TRUE(kx::compiledProjects().isEmpty());
    EXPECT_EQ(log, (QStringList{"before50 /p/app.kpxproj 0"}));
}

TEST_F(HostNotificationsTest, TheCompilerWritesTheORCFileOnlyWithTheSwitchOn)
{
    QTemporaryDir dir;
    const QString fixture = dir.filePath(QStringLiteral("fixture.orc"));
    {
        QFile f(fixture);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("STRINGTABLE\n{\n 1, \"Hello\"\n}\n");
    }
    // One pass of the loop: the option to set, if it has a name, and the switch, which is both the
    // value given and the result expected.
    struct Case {
        const char* option;
        bool on;
    };
    // Either option name turns the output on. The last case sets GenORC to false explicitly: the
    // output stays off, yet the options count as modified.
    for (const Case& c :
         {Case{"", false}, Case{"GenORC", true}, Case{"LNKQ_GenerateORC", true}, Case{"GenORC", false}}) {
        SCOPED_TRACE(c.option);
        const QString projectFile = dir.filePath(QStringLiteral("app.kpxproj"));
        const auto p = kx::newDocumentProject(projectFile, QStringLiteral("Ornith.Personality"));
        const IPtr<IInterface> unknown(static_cast<IOTAProject*>(p.get()));
        kx::setORCFixture(projectFile, fixture);
        const auto options = kx::compilerOptions(unknown);
        ASSERT_TRUE(options);
        EXPECT_FALSE(options->GetModified());
        // The test looks at the first character, so a case with an empty name sets nothing and
        // leaves the options unmodified.
        if (*c.option) options->SetOptionValue(QString::fromLatin1(c.option), c.on);
        EXPECT_EQ(options->GetModified(), *c.option != 0);
        // The same options object is found again through the project.
        EXPECT_EQ(kx::compilerOptions(unknown).get(), options.get());
        EXPECT_EQ(kx::orcOutputOn(unknown), c.on);

        const QString orc = kx::orcFileName(unknown);
        EXPECT_TRUE(orc.endsWith(QStringLiteral("/app.orc"))) << qPrintable(orc);
        // The passes share a directory and a project file name, so a file written by an earlier
        // pass would otherwise be taken for output of this one.
        QFile::remove(orc);
        ASSERT_TRUE(p->BuildProject(cmOTAMake, true));
        EXPECT_EQ(QFile::exists(orc), c.on);
        if (c.on) {
            QFile f(orc);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            // The fixture's bytes must arrive unchanged.
            EXPECT_EQ(f.readAll(), QByteArray("STRINGTABLE\n{\n 1, \"Hello\"\n}\n"));
        }
    }
}

// With the switch on, a fixture path that leads to no file makes the build fail instead of
// skipping the output.
TEST_F(HostNotificationsTest, AnUnreadableFixtureFailsTheCompile)
{
    QTemporaryDir dir;
    const QString projectFile = dir.filePath(QStringLiteral("app.kpxproj"));
    const auto p = kx::newDocumentProject(projectFile, QStringLiteral("Ornith.Personality"));
    const IPtr<IInterface> unknown(static_cast<IOTAProject*>(p.get()));
    kx::compilerOptions(unknown)->SetOptionValue(sGenORCOption, true);
    // Nothing creates this file; the temporary directory starts out empty.
    kx::setORCFixture(projectFile, dir.filePath(QStringLiteral("missing.orc")));
    EXPECT_FALSE(p->BuildProject(cmOTAMake, true));
}

TEST_F(HostNotificationsTest, ModuleNotifiersHearOfSavesAndRenames)
{
    QTemporaryDir dir;
    const auto p =
        kx::newDocumentProject(dir.filePath(QStringLiteral("app.kpxproj")), QStringLiteral("Ornith.Personality"));
    // The index is the only handle for removing the notifier later, so it is kept.
    const int index = p->AddNotifier(IPtr<IOTAModuleNotifier>(new TLoggingModuleNotifier(&log)));
    kx::saveDocumentProject(p);
    const QString renamed = dir.filePath(QStringLiteral("renamed.kpxproj"));
    p->Rename(renamed);
    EXPECT_EQ(log, (QStringList{"beforesave", "aftersave", "renamed " + renamed}));
    p->RemoveNotifier(index);
    kx::saveDocumentProject(p);
    // Still the three lines from before: the second save came after the removal and told nobody.
    EXPECT_EQ(log.size(), 3);
}

TEST_F(HostNotificationsTest, TheGalleryListsTheWizardsThatOfferThemselves)
{
    // The raw pointer is kept to flip offered later; the registration holds the reference that
    // keeps the probe alive.
    auto* probe = new TGalleryProbe;
    const int index = RegisterPackageWizard(IPtr<IOTAWizard>(probe));
    ASSERT_EQ(kx::galleryWizards().size(), 1);
    EXPECT_EQ(kx::galleryWizards().first()->GetPage(), QStringLiteral("New"));
    EXPECT_TRUE(Supports<IOTAProjectWizard>(kx::galleryWizards().first()));
    // The wizards are asked again on each call of galleryWizards, so the change shows without
    // registering anew.
    probe->offered = false;
    EXPECT_TRUE(kx::galleryWizards().isEmpty());
    // Ends the registration so that no other test finds the probe. It comes last because the
    // registry's reference may be the one keeping the probe alive.
    RemovePackageWizard(index);
}

} // namespace
