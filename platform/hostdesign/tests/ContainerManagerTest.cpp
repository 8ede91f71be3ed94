// The container manager: whether a project must be compiled (its target
// against the project file and its files), its compile through the
// project's builder; and the Object Inspector's selection and wrapper
// objects of the base classes.
#include "hostdesign/ContainerManager.h"
#include "hostdesign/ContainerSelection.h"
#include "hostdesign/ProjectDocuments.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Gives the files of small projects chosen ages, so that the need to compile can be checked from
// file times alone, then runs compiles and edits objects through their property names. touch
// creates the directory and the file first, since a time can only be set on a file that exists,
// and then shifts its modification time from now. Projects are handed to the manager as a bare
// IInterface, from which it has to find the project again. Compiles are read back from a log
// shared by the tests.
void touch(const QString& name, int secondsFromNow)
{
    QDir().mkpath(QFileInfo(name).absolutePath());
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    f.write("x");
    f.flush(); // before the time is set: a later write would change it
    ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(secondsFromNow), QFileDevice::FileModificationTime));
}

TEST(ContainerManager, AProjectMustBeCompiledWhileItsTargetIsMissingOrOlderThanItsFiles)
{
    // The offsets decide each case: a project file at +120 is newer than a target at +60, so it
    // must be compiled, while files at -60 are older and need nothing. A missing unit does not
    // count as newer, so the last case stays false.
    const struct {
        const char* what;
        int project; // seconds from now of the project file
        int unit;    // of the project's unit (0: no such file)
        int target;  // of the target (0: missing)
        bool expected;
    } cases[] = {{"target missing", -60, -60, 0, true},
                 {"target newer than everything", -60, -60, 60, false},
                 {"project file newer", 120, -60, 60, true},
                 {"a unit newer", -60, 120, 60, true},
                 {"a unit that is not there", -60, 0, 60, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new directory for each case, so that a target or unit left by the case before cannot
        // change the answer.
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("P.oproj"));
        const auto project = kx::newDocumentProject(file, QStringLiteral("Ornith.Personality"));
        // The target is named relative to the project's directory.
        project->SetOutputFile(project->GetCurrentConfiguration(), project->GetCurrentPlatform(),
                               QStringLiteral("bin\\P.exe"));
        project->AddFile(dir.filePath(QStringLiteral("Unit1.pas")));
        touch(file, c.project);
        if (c.unit) touch(dir.filePath(QStringLiteral("Unit1.pas")), c.unit);
        // The output was set as "bin\P.exe", so the project has to turn the backslash into a
        // separator to find this file.
        if (c.target) touch(dir.filePath(QStringLiteral("bin/P.exe")), c.target);
        const IPtr<IInterface> asInterface(static_cast<IOTAProject*>(project.get()));
        EXPECT_EQ(TContainerManager::ShouldCompile(asInterface), c.expected);
        // The manager and the project must agree on each case.
        EXPECT_EQ(project->ShouldCompile(), c.expected);
    }
    // With no project there is nothing to compile: false, not an error.
    EXPECT_FALSE(TContainerManager::ShouldCompile(IPtr<IInterface>()));
}

TEST(ContainerManager, CompileRunsTheProjectsBuilder)
{
    QTemporaryDir dir;
    const auto project =
        kx::newDocumentProject(dir.filePath(QStringLiteral("P.oproj")), QStringLiteral("Ornith.Personality"));
    const IPtr<IInterface> asInterface(static_cast<IOTAProject*>(project.get()));
    // Entries left by other tests would spoil the count of one below.
    kx::clearCompiledProjects();
    EXPECT_TRUE(TContainerManager::Compile(cmOTABuild, asInterface, QStringLiteral("Compile")));
    EXPECT_EQ(kx::compiledProjects().size(), 1);
    // The log entry carries the mode: cmOTABuild appears as "|build".
    EXPECT_TRUE(kx::compiledProjects().value(0).contains(QStringLiteral("|build")));
    // From here the builder reports failure, which Compile must hand back as its own result. A
    // null project gives the same false.
    project->SetCompileFails(true);
    EXPECT_FALSE(TContainerManager::Compile(cmOTAMake, asInterface, QString()));
    EXPECT_FALSE(TContainerManager::Compile(cmOTAMake, IPtr<IInterface>(), QString()));
    kx::clearCompiledProjects();
}

TEST(ContainerSelection, TheBaseObjectsPublishAndChangeTheFileName)
{
    const auto project = kx::newDocumentProject(QStringLiteral("/tmp/P.oproj"), QStringLiteral("Ornith.Personality"));
    TProjectContainerSelection selection(IPtr<IInterface>(static_cast<IOTAProject*>(project.get())));
    EXPECT_EQ(selection.PublishedNames(), QStringList{QStringLiteral("FileName")});
    EXPECT_EQ(selection.GetPublished(QStringLiteral("FileName")), QStringLiteral("/tmp/P.oproj"));
    // The selection keeps no name of its own: the new name arrives in the project.
    EXPECT_TRUE(selection.SetPublished(QStringLiteral("FileName"), QStringLiteral("/tmp/Q.oproj")));
    EXPECT_EQ(project->GetFileName(), QStringLiteral("/tmp/Q.oproj"));
    // An unknown property is refused with false when set and reads as empty; neither call throws.
    EXPECT_FALSE(selection.SetPublished(QStringLiteral("Caption"), QStringLiteral("x")));
    EXPECT_TRUE(selection.GetPublished(QStringLiteral("Caption")).isEmpty());

    TCustomFileEntry entry(QStringLiteral("a.txt"), QString(), QString());
    // The wrapper works on the entry behind the pointer, so the entry must outlive it, and setting
    // FileName changes entry itself.
    const auto wrapper = kx::fileEntryWrapper(&entry);
    ASSERT_TRUE(wrapper);
    EXPECT_EQ(wrapper->GetPublished(QStringLiteral("FileName")), QStringLiteral("a.txt"));
    EXPECT_TRUE(wrapper->SetPublished(QStringLiteral("FileName"), QStringLiteral("b.txt")));
    EXPECT_EQ(entry.FileName, QStringLiteral("b.txt"));
    EXPECT_FALSE(kx::fileEntryWrapper(nullptr));
}

} // namespace
