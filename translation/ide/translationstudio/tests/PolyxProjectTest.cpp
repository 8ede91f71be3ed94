// The routines over the IDE's projects and open files, through the host
// stand-in: finding and activating projects, compiling with the background
// compiler switched off for the run, reading sources from disk or from an
// open editor, and taking a project out of the group.
#include "translationstudio/PolyxProject.h"

#include "hostcore/MessageView.h"
#include "hostdesign/MainMenu.h"

#include "StudioTestSupport.h"

namespace {

TEST_F(StudioTest, SourceBufferReadsWholeFilesAcrossBlockBoundaries)
{
    // The sizes lie around multiples of 20480: 20480 and 40960 end exactly on one, 20479 is one
    // byte short, and 50000 leaves 9040 bytes after two. Zero covers the empty file.
    struct Case {
        int size;
    } cases[] = {{50000}, {20480}, {20479}, {40960}, {0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        QByteArray bytes(c.size, '\0');
        // The letters repeat every 26 bytes. As 20480 is not a multiple of 26 (the remainder is
        // 18), blocks read twice or in the wrong order would show up as shifted letters.
        for (int i = 0; i < c.size; ++i) bytes[i] = char('a' + i % 26);
        const QString name = path(QStringLiteral("src/f%1.pas").arg(c.size));
        writeFile(name, bytes);
        EXPECT_EQ(GetSourceBuffer(name), bytes);
    }
    // A missing file gives an empty buffer, the same as an empty file, so callers cannot tell the
    // two apart by the result.
    EXPECT_TRUE(GetSourceBuffer(path(QStringLiteral("missing.pas"))).isEmpty());
}

TEST_F(StudioTest, SourceBufferOfAReadOnlyFileKeepsItsMode)
{
    const QString name = path(QStringLiteral("ro.pas"));
    writeFile(name, "unit ro;");
    QFile::setPermissions(name, QFile::ReadOwner);
    EXPECT_EQ(GetSourceBuffer(name), QByteArray("unit ro;"));
    // The mask leaves just the owner's bits, because Qt can report further flags for the current
    // user.
    EXPECT_EQ(QFile::permissions(name) & (QFile::WriteOwner | QFile::ReadOwner), QFile::ReadOwner);
}

TEST_F(StudioTest, SourceBufferOfAnOpenModifiedFileIsTheEditorsText)
{
    const QString name = path(QStringLiteral("Main.pas"));
    writeFile(name, "on disk");
    const IPtr<TEditBuffer> buffer = kx::openEditor(name, QStringLiteral("on disk"));
    // The text has 30003 characters but 30004 bytes, since the accented letter takes two in UTF-8.
    // A length counted in characters would lose the last byte.
    QString text(30000, QLatin1Char('x'));
    text += QStringLiteral("\u00e9nd");
    buffer->SetText(text);
    ASSERT_TRUE(buffer->IsModified());
    EXPECT_EQ(GetSourceBuffer(name), text.toUtf8());
}

TEST_F(StudioTest, OpenModulesReloadSaveAndClose)
{
    const QString a = path(QStringLiteral("A.pas")), b = path(QStringLiteral("B.pas"));
    writeFile(a, "a1");
    writeFile(b, "b1");
    const IPtr<TDocumentModule> ma = kx::openModule(a);
    const IPtr<TDocumentModule> mb = kx::openModule(b);
    EXPECT_EQ(PolyxFindModule(a), ma);
    EXPECT_FALSE(PolyxFindModule(path(QStringLiteral("C.pas"))));

    // Changed on disk: only that module reloads; a module that fails to
    // reload is reported and the others still follow.
    writeFile(a, "a2");
    {
        QFile fa(a);
        ASSERT_TRUE(fa.open(QIODevice::ReadWrite));
        // The file time is moved five seconds ahead, so the change is seen even if both writes
        // fall within the resolution of the file system's clock.
        ASSERT_TRUE(fa.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime));
    }
    // With its file gone, B cannot be reloaded. Its buffer must keep b1, and exactly one message
    // must name it.
    QFile::remove(b);
    kx::MessageView().ClearAllMessages();
    ReloadIDEFiles();
    EXPECT_EQ(ma->Buffer()->Text(), QStringLiteral("a2"));
    EXPECT_EQ(mb->Buffer()->Text(), QStringLiteral("b1"));
    ASSERT_EQ(kx::MessageView().Messages().size(), 1);
    EXPECT_TRUE(kx::MessageView().Messages().first().text.contains(b));

    ma->Buffer()->SetText(QStringLiteral("a3"));
    EXPECT_TRUE(ma->Modified());
    // The file still holds a2 at this point; the unsaved text of the open editor wins.
    EXPECT_EQ(GetSourceBuffer(a), QByteArray("a3"));
    // One that cannot be written (its folder went) fails the save; the
    // others are still saved.
    const QString c = path(QStringLiteral("sub/C.pas"));
    writeFile(c, "c1");
    const IPtr<TDocumentModule> mc = kx::openModule(c);
    mc->Buffer()->SetText(QStringLiteral("c2"));
    // Without its folder C.pas cannot be written, while A.pas still can.
    ASSERT_TRUE(QDir(path(QStringLiteral("sub"))).removeRecursively());
    EXPECT_FALSE(PolyxSaveModifiedModules());
    EXPECT_FALSE(ma->Modified());
    // A module whose save failed stays marked as modified, so its text still counts as unsaved.
    EXPECT_TRUE(mc->Modified());
    QFile fa(a);
    ASSERT_TRUE(fa.open(QIODevice::ReadOnly));
    EXPECT_EQ(fa.readAll(), QByteArray("a3"));
    // Closing succeeds even though C still has unsaved text.
    EXPECT_TRUE(CloseAll());
    EXPECT_TRUE(kx::openModules().isEmpty());
    EXPECT_TRUE(kx::openEditors().isEmpty());
}

TEST_F(StudioTest, CompileProjectTurnsTheBackgroundCompilerOnAgain)
{
    const auto app = makeProject(QStringLiteral("App.opr"));
    // Not open: nothing compiled.
    EXPECT_FALSE(CompileProject(app->GetFileName(), true));
    EXPECT_TRUE(kx::compiledProjects().isEmpty());
    EXPECT_TRUE(kx::backgroundCompiling());
    EXPECT_FALSE(ForceORCGeneration);

    open(app);
    const auto other = makeProject(QStringLiteral("Other.opr"));
    open(other);
    // Recorded without "|background": it was off during the compile.
    EXPECT_TRUE(CompileProject(app->GetFileName(), false));
    // The second argument picks the kind of run: false is recorded as build, true as make.
    EXPECT_EQ(kx::compiledProjects(), QStringList{app->GetFileName() + QStringLiteral("|build")});
    // Other was opened last and was therefore active, so it is CompileProject that made App the
    // active project.
    EXPECT_EQ(ActiveProjectName(), app->GetFileName());
    EXPECT_TRUE(kx::backgroundCompiling());
    EXPECT_FALSE(ForceORCGeneration);

    other->SetCompileFails(true);
    EXPECT_FALSE(CompileProject(other->GetFileName(), true));
    EXPECT_EQ(kx::compiledProjects().last(), other->GetFileName() + QStringLiteral("|make"));
    // A failed compile must switch the background compiler on again just as a successful one does.
    EXPECT_TRUE(kx::backgroundCompiling());
}

TEST_F(StudioTest, ActiveProjectIsSavedAndRestoredOnce)
{
    EXPECT_EQ(ActiveProjectName(), QString());
    RestoreActiveProject(); // nothing remembered: nothing happens
    const auto a = makeProject(QStringLiteral("A.opr"));
    const auto b = makeProject(QStringLiteral("B.opr"));
    open(a);
    open(b);
    EXPECT_EQ(SaveActiveProject(), b->GetFileName());
    // Moves away from B first, otherwise the restore would have nothing visible to do.
    ASSERT_TRUE(ActivateProject(a->GetFileName()));
    RestoreActiveProject();
    EXPECT_EQ(ActiveProjectName(), b->GetFileName());
    ASSERT_TRUE(ActivateProject(a->GetFileName()));
    RestoreActiveProject(); // forgotten after the first call
    EXPECT_EQ(ActiveProjectName(), a->GetFileName());
    EXPECT_FALSE(ActivateProject(path(QStringLiteral("C.opr"))));
}

TEST_F(StudioTest, ProjectsAreFoundByFileNameAndRemovedFromTheGroup)
{
    const auto a = makeProject(QStringLiteral("A.opr"));
    open(a);
    struct Case {
        QString name;
        bool found;
    } cases[] = {
        {a->GetFileName(), true},
        {ChangeFileExt(a->GetFileName(), QStringLiteral(".OPR")), true}, // extensions ignore case
        {path(QStringLiteral("a.opr")), false},                          // the rest does not
        {path(QStringLiteral("A.kpxproj")), false},
        {QString(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(qUtf8Printable(c.name));
        // The three lookups share one matching rule and must agree for each name, including the
        // empty one.
        EXPECT_EQ(bool(ProjectFromName(c.name)), c.found);
        EXPECT_EQ(ProjectExistsInProjectGroup(c.name), c.found);
        IPtr<IOTAProject> p;
        EXPECT_EQ(GetOTAProject(c.name, p), c.found);
    }
    IPtr<IOTAProjectGroup> group;
    EXPECT_TRUE(GetOTAProjectGroup(group));
    EXPECT_EQ(group->GetProjectCount(), 1);
    RemoveProjFromPM(a->GetFileName());
    EXPECT_FALSE(ProjectExistsInProjectGroup(a->GetFileName()));
    // The group is still there but holds no project, so the active name is empty.
    EXPECT_EQ(ActiveProjectName(), QString());
    kx::closeAllProjects();
    // The variable still holds the group from the first call. A failed lookup must clear it and
    // not leave the old group in the caller's hands.
    EXPECT_FALSE(GetOTAProjectGroup(group));
    EXPECT_FALSE(group);
}

TEST_F(StudioTest, SaveAllIsEnabledAsItsCommandIs)
{
    kx::resetMainMenu(false);
    EXPECT_FALSE(IsSaveAllEnabled()); // no File menu
    kx::resetMainMenu(true);
    TMenuItem* item = kx::HostMainMenu()->FindItem(QStringLiteral("FileSaveAllItem"));
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(IsSaveAllEnabled());
    item->SetEnabled(false);
    EXPECT_FALSE(IsSaveAllEnabled());

    // With an action, the action's update decides.
    bool canSave = true;
    TAction action;
    // The handler runs when the state is asked for, so changing canSave is enough to change the
    // answer. The item was disabled above, yet the action's state decides while one is attached.
    action.OnUpdate = [&](TComponent*) { action.SetEnabled(canSave); };
    item->SetAction(&action);
    EXPECT_TRUE(IsSaveAllEnabled());
    canSave = false;
    EXPECT_FALSE(IsSaveAllEnabled());
    // The action is a local variable, so it is detached before it goes out of scope and the menu
    // item is left pointing at it.
    item->SetAction(nullptr);

    // A new menu: the kept item went with the old one.
    kx::resetMainMenu(false);
    EXPECT_FALSE(IsSaveAllEnabled());
    // Puts the File menu back for the tests that run later.
    kx::resetMainMenu(true);
}

} // namespace
