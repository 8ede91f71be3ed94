// The code updater over a document module the host keeps without an
// editor: the module's buffer is the text edited, and the commit writes
// the file at once, so the buffer and the file never hold two versions; a
// file that cannot be written keeps the buffer's old text.
#include "ornithhostcore/CodeUpdater.h"

#include "hostdesign/DocumentModules.h"
#include "hostdesign/EditorAPI.h"
#include "kxtest/QtPrinters.h"
#include "rtl/Exceptions.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

class TCountingModule : public TDocumentModule {
public:
    using TDocumentModule::TDocumentModule;
    void ModuleModified() override { ++Changes; }
    int Changes = 0;
};

QByteArray readFile(const QString& Path)
{
    QFile f(Path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

class HiddenModuleUpdaterTest : public ::testing::Test {
protected:
    void TearDown() override { kx::closeAllModules(); }
    QTemporaryDir dir;
};

} // namespace

TEST_F(HiddenModuleUpdaterTest, TheCommitGoesIntoTheBufferAndTheFileAtOnce)
{
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("notes.txt"));
    IPtr<TCountingModule> module(new TCountingModule(file, QStringLiteral("one\n"), QDateTime(), false));
    ASSERT_EQ(kx::addModule(module), module);
    EXPECT_TRUE(kx::openEditors().isEmpty()) << "a hidden module has no editor";
    EXPECT_FALSE(module->ModuleInterface()->GetCurrentEditor());
    EXPECT_EQ(TCodeUpdater::FindEditor(file), module->Buffer());

    TCodeUpdater u(file);
    EXPECT_EQ(u.SourceBytes(), QByteArray("one\n")) << "the module's text, not the (missing) file";
    u.AddBySection(1, -1, QStringLiteral("two\n"));
    u.CommitUpdates();
    EXPECT_EQ(module->Buffer()->Text(), QStringLiteral("one\ntwo\n"));
    EXPECT_EQ(readFile(file), QByteArray("one\ntwo\n"));
    EXPECT_FALSE(module->Modified());
    EXPECT_EQ(module->Changes, 1);

    // A forced save of the module writes what the file holds already.
    module->Save(false, true);
    EXPECT_EQ(readFile(file), QByteArray("one\ntwo\n"));
}

TEST_F(HiddenModuleUpdaterTest, AFileThatCannotBeWrittenKeepsTheModulesText)
{
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("no such folder/notes.txt"));
    IPtr<TCountingModule> module(new TCountingModule(file, QStringLiteral("one\n"), QDateTime(), false));
    kx::addModule(module);
    TCodeUpdater u(file);
    u.DeleteBySection(1, 0, 4);
    EXPECT_THROW(u.CommitUpdates(), Exception);
    EXPECT_EQ(module->Buffer()->Text(), QStringLiteral("one\n"));
    EXPECT_EQ(module->Changes, 0);
}

TEST_F(HiddenModuleUpdaterTest, AShownModulesEditIsLeftForTheUserToSave)
{
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("shown.txt"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("one\n");
    }
    const IPtr<TDocumentModule> module = kx::openModule(file);
    ASSERT_TRUE(module->Shown());
    TCodeUpdater u(file);
    u.AddBySection(1, 0, QStringLiteral("zero\n"));
    u.CommitUpdates();
    EXPECT_EQ(module->Buffer()->Text(), QStringLiteral("zero\none\n"));
    EXPECT_EQ(readFile(file), QByteArray("one\n"));
    EXPECT_TRUE(module->Modified());
    module->Save(false, false);
    EXPECT_EQ(readFile(file), QByteArray("zero\none\n"));
}
