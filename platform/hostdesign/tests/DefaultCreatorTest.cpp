// Modules made from the host's default creator: a hidden one is written at
// once, owned by the active project and added to it when the creator says
// so; a shown one comes to the front; a creator without a file name, or a
// hidden file that cannot be written, leaves nothing behind.  Saving all
// modules lets their handlers put what they hold into them first.
#include "hostdesign/DefaultCreator.h"

#include "hostdesign/DocumentModules.h"
#include "hostdesign/EditorAPI.h"
#include "hostdesign/ProjectAPI.h"
#include "hostdesign/ProjectModel.h"
#include "hostdesign/ProjectModules.h"
#include "rtl/Exceptions.h"

#include "kxtest/QtPrinters.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <utility>

namespace {

// Answers fixed values for one module: the name, shown and include given to the constructor pick
// the case, and every other answer stays TDefaultCreator's own. For example (path("a.notes"),
// false, true) asks for a hidden module that joins the project, while (path("b.notes"), true,
// false) asks for a shown one that stays out of it.
class TNotesCreator : public TDefaultCreator {
public:
    TNotesCreator(QString FileName, bool Shown, bool Include)
        : name(std::move(FileName)), shown(Shown), include(Include)
    {}
    QString GetImplFileName() override { return name; }
    // The hidden-module test reads exactly these six bytes back from disk, so this text and the
    // expectation there must change together.
    IPtr<IOTAFile> GetSource() override { return StringToIOTAFile(QStringLiteral("notes\n")); }
    bool GetShowSource() override { return shown; }
    bool GetIncludeInProject() override { return include; }
    QString name;
    bool shown, include;
};

class DefaultCreatorTest : public ::testing::Test {
protected:
    // The opened project is the active one that TDefaultCreator::GetOwner answers, so it must
    // exist before a test makes a module. A fatal failure here keeps the test body from running.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        project = kx::newProject(dir.filePath(QStringLiteral("Proj1.oproj")));
        kx::openProject(project);
    }
    void TearDown() override
    {
        // Modules go before the projects that may own them. Both are closed while dir still
        // exists, because members are destroyed only after TearDown.
        kx::closeAllModules();
        kx::closeAllProjects();
    }
    QString path(const char* Name) const { return dir.filePath(QString::fromUtf8(Name)); }
    QTemporaryDir dir;
    IPtr<IOTAProject> project;
};

} // namespace

TEST_F(DefaultCreatorTest, TheDefaults)
{
    IPtr<TDefaultCreator> c(new TDefaultCreator);
    EXPECT_EQ(c->GetCreatorType(), QStringLiteral("Unit"));
    EXPECT_FALSE(c->GetExisting());
    // GetOwner does not answer an IOTAProject directly, so Supports asks for that interface first;
    // the two raw pointers are then of one type and can be compared for identity.
    EXPECT_EQ(Supports<IOTAProject>(c->GetOwner()).get(), project.get()) << "owned by the active project";
    EXPECT_FALSE(c->GetSource());
    EXPECT_FALSE(c->GetIncludeInProject());
    EXPECT_TRUE(c->GetShowSource());
    EXPECT_THROW(kx::createSourceModule(IPtr<IOTAModuleCreator>(c.get()), nullptr), Exception) << "no file name";
    EXPECT_TRUE(kx::openModules().isEmpty());
}

TEST_F(DefaultCreatorTest, HiddenAndShownModules)
{
    // The list of project files is asked of TConfigurableProject, not of the IOTAProject
    // interface, hence the cast.
    auto* configurable = dynamic_cast<TConfigurableProject*>(project.get());
    ASSERT_TRUE(configurable);
    const IPtr<TDocumentModule> hidden =
        kx::createSourceModule(IPtr<IOTAModuleCreator>(new TNotesCreator(path("a.notes"), false, true)), nullptr);
    ASSERT_TRUE(hidden);
    EXPECT_FALSE(hidden->Shown());
    EXPECT_TRUE(kx::openEditors().isEmpty());
    // Reading the file itself, with no save call before it, shows that creating the module wrote
    // it; asking the module's buffer would not.
    QFile f(path("a.notes"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << "written at once";
    EXPECT_EQ(f.readAll(), QByteArray("notes\n"));
    EXPECT_TRUE(configurable->GetProjectFileList().contains(path("a.notes")));
    ASSERT_EQ(hidden->OwnerModules().size(), 1);
    EXPECT_EQ(Supports<IOTAProject>(hidden->OwnerModules().at(0)).get(), project.get());
    EXPECT_EQ(kx::findModule(path("a.notes")), hidden);
    // This creator says shown and the module is hidden, yet the path decides: a.notes is already
    // open, so that same module comes back and no second one is made.
    EXPECT_EQ(kx::createSourceModule(IPtr<IOTAModuleCreator>(new TNotesCreator(path("a.notes"), true, true)), nullptr),
              hidden)
        << "the open module is answered";

    const IPtr<TDocumentModule> shown =
        kx::createSourceModule(IPtr<IOTAModuleCreator>(new TNotesCreator(path("b.notes"), true, false)), nullptr);
    EXPECT_TRUE(shown->Shown());
    EXPECT_EQ(kx::currentModule(), shown);
    EXPECT_FALSE(QFile::exists(path("b.notes"))) << "a shown module waits for the user's save";
    EXPECT_FALSE(configurable->GetProjectFileList().contains(path("b.notes")));
}

TEST_F(DefaultCreatorTest, AHiddenFileThatCannotBeWrittenLeavesNothing)
{
    // Nothing creates the folder, and QFile does not make parent folders, so opening the file for
    // writing fails. The creator asks to be included in the project, which gives the file list
    // check below its meaning.
    const QString file = path("missing folder/a.notes");
    EXPECT_THROW(kx::createSourceModule(IPtr<IOTAModuleCreator>(new TNotesCreator(file, false, true)), nullptr),
                 Exception);
    EXPECT_FALSE(kx::findModule(file));
    EXPECT_FALSE(dynamic_cast<TConfigurableProject*>(project.get())->GetProjectFileList().contains(file));
}

namespace {
// A handler that holds an edit its buffer has not seen until BeforeSave.
class THoldingHandler : public TModuleNotifierObject {
public:
    // Keeps a plain pointer, so the module must outlive every BeforeSave call. The test sees to
    // that by declaring the module first and removing the handler at the end.
    explicit THoldingHandler(TDocumentModule* Module) : module(Module) {}
    void BeforeSave() override
    {
        // The exchange hands the text over and empties held in one step, so a second save finds
        // nothing to add and leaves later edits in the buffer alone.
        if (!held.isEmpty()) module->Buffer()->SetText(std::exchange(held, QString()));
    }
    TDocumentModule* module;
    QString held;
};
} // namespace

TEST_F(DefaultCreatorTest, SaveAllWritesWhatAHandlerPutsIntoAnUnmodifiedBufferAndLeavesOtherFilesAlone)
{
    // Both files start with the same content. Each QFile closes at the end of its pass, so the
    // bytes are on disk before openModule reads them.
    for (const char* name : {"held.txt", "plain.txt"}) {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("before\n");
    }
    const IPtr<TDocumentModule> held = kx::openModule(path("held.txt"));
    const IPtr<TDocumentModule> plain = kx::openModule(path("plain.txt"));
    ASSERT_TRUE(held && plain);
    IPtr<THoldingHandler> handler(new THoldingHandler(held.get()));
    held->AddModuleHandler(IPtr<IInterface>(static_cast<IOTAModuleNotifier*>(handler.get())));
    handler->held = QStringLiteral("after\n");
    // This is the precondition that matters: a save that looked at Modified before calling the
    // handlers would pass over this file and leave "before\n" in it.
    ASSERT_FALSE(held->Modified()) << "the edit is still the handler's";
    const QDateTime plainDate = QFileInfo(path("plain.txt")).lastModified();

    EXPECT_TRUE(kx::saveAllModules());

    QFile h(path("held.txt"));
    ASSERT_TRUE(h.open(QIODevice::ReadOnly));
    EXPECT_EQ(h.readAll(), QByteArray("after\n"));
    EXPECT_FALSE(held->Modified());
    EXPECT_EQ(QFileInfo(path("plain.txt")).lastModified(), plainDate) << "an unmodified file is not written";
    // The cast is the same as in AddModuleHandler, so both calls name the handler by the same
    // interface.
    held->RemoveModuleHandler(IPtr<IInterface>(static_cast<IOTAModuleNotifier*>(handler.get())));
}
