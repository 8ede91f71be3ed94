// Template folders: the user's and the IDE's folder, the first load, the
// newer of two files, reloading and saving, and files the loading skips.
#include "SnippetTestSupport.h"

#include <QFile>

#include <unistd.h>

using namespace snippettest;

namespace {

// The helpers turn the state of the service into values that compare in one line: a template by
// its shortcut, the kinds of notifications received and the number of templates stored.
class FoldersTest : public FolderServiceTest {
protected:
    // The index goes on unchecked: for an unknown shortcut FindByID() gives -1, and
    // GetCodeObjects() answers that with null. Callers can therefore test the result to see
    // whether a template was loaded.
    IPtr<IOTACodeTemplate> byShortcut(const QString& shortcut, const QString& opts = kPascal)
    {
        return service->GetCodeObjects(service->FindByID(shortcut, opts));
    }
    // The kinds keep the order in which they arrived, so a test can check a sequence such as
    // added, removed, added. To see later ones alone, a test clears notifier->calls first.
    QList<TOTATemplateNotificationType> kinds() const
    {
        QList<TOTATemplateNotificationType> r;
        for (const auto& c : notifier->calls) r << c.kind;
        return r;
    }
    // GetCodeObjectCount() counts slots, and a removed template leaves an empty one behind, so
    // only the slots that still hold a template are added up.
    int stored() const
    {
        int n = 0;
        for (int i = 0; i < manager->GetCodeObjectCount(); ++i) n += manager->GetCodeObjects(i) ? 1 : 0;
        return n;
    }
};

// The ages are given to the files explicitly. Being years apart, they make clear which file is
// newer, whatever the clock or the resolution of the file system.
const TDateTime kOld = EncodeDateTime(2020, 1, 1, 10, 0, 0, 0);
const TDateTime kNew = EncodeDateTime(2024, 1, 1, 10, 0, 0, 0);

TEST_F(FoldersTest, TheFoldersLieBelowTheDocumentsAndTemplateFolders)
{
    const QString dir = CodeTemp::TemplateDir();
    EXPECT_EQ(dir, path(QStringLiteral("docs/code_templates")));
    EXPECT_TRUE(QFileInfo(dir).isDir()) << "created on demand";
    EXPECT_EQ(CodeTemp::IDETemplateDir(), path(QStringLiteral("ide/code_templates")));
    // Checked after IDETemplateDir() has been called, so it proves that asking for the path does
    // not create the folder, unlike TemplateDir() above.
    EXPECT_FALSE(QFileInfo::exists(CodeTemp::IDETemplateDir())) << "the IDE's folder is never made";
}

TEST_F(FoldersTest, TheFirstLoadReadsBothFoldersAndTheirSubfoldersOnce)
{
    writeFile(user(QStringLiteral("a.xml")), kpxText(QStringLiteral("a")));
    // Lies two folders deep and has its extension in capitals, so it is found only if the search
    // descends fully and ignores the case of the extension.
    writeFile(user(QStringLiteral("sub/deeper/b.XML")), vsText(QStringLiteral("b")));
    writeFile(user(QStringLiteral("sub/c.txt")), kpxText(QStringLiteral("c")));
    writeFile(ide(QStringLiteral("d.xml")), kpxText(QStringLiteral("d"), QStringLiteral("SQL")));
    EXPECT_EQ(service->GetCodeObjectCount(), 0) << "nothing before the first ValidateTemplates";
    service->ValidateTemplates();
    EXPECT_EQ(stored(), 3);
    const auto a = byShortcut(QStringLiteral("a"));
    ASSERT_TRUE(a);
    EXPECT_EQ(a->GetTemplateFormat(), KPXTemplates::kFormat);
    EXPECT_EQ(a->GetFileName(), user(QStringLiteral("a.xml")));
    EXPECT_FALSE(a->GetIsDirty()) << "loading leaves templates clean";
    const auto b = byShortcut(QStringLiteral("b"), QStringLiteral("Kestrix.EditOptions.C#"));
    ASSERT_TRUE(b);
    EXPECT_EQ(b->GetTemplateFormat(), MSTemplates::kFormat);
    EXPECT_TRUE(byShortcut(QStringLiteral("d"), QStringLiteral("Kestrix.EditOptions.SQL")));
    EXPECT_FALSE(byShortcut(QStringLiteral("c"))) << "other extensions are not template files";
    EXPECT_EQ(kinds(), (QList<TOTATemplateNotificationType>{ntTemplateAdded, ntTemplateAdded, ntTemplateAdded}));
    // The user's folder comes before the IDE's. This order decides which of two files with equal
    // ages is kept.
    EXPECT_EQ(manager->DirList(), (QStringList{user(QString()), ide(QString())}));

    // Added after the first load. A second ValidateTemplates() does not look at the folders again,
    // so the count stays at 3.
    writeFile(user(QStringLiteral("e.xml")), kpxText(QStringLiteral("e")));
    service->ValidateTemplates();
    EXPECT_EQ(stored(), 3) << "the second call loads nothing";
    // Files on disk are written only when changed in the IDE.
    service->SaveTemplates();
    EXPECT_EQ(readText(ide(QStringLiteral("d.xml"))), kpxText(QStringLiteral("d"), QStringLiteral("SQL")));
    EXPECT_EQ(readText(user(QStringLiteral("a.xml"))), kpxText(QStringLiteral("a")));
}

// The user's folder is read first, so the IDE's file has to be strictly newer to replace a
// template that is already filed. The code of each file names its folder and so tells which one
// was kept.
TEST_F(FoldersTest, OfTwoFilesWithOneShortcutTheNewerWinsAndATieGoesToTheUsersFolder)
{
    struct Case {
        TDateTime userAge, ideAge;
        const char* winner;
        QList<TOTATemplateNotificationType> told;
    };
    // In the second case the user's template is added, then removed for the newer one of the IDE,
    // which gives three notifications. In the other two the IDE's file is dropped without a word,
    // so there is just the one.
    const Case cases[] = {
        {kNew, kOld, "user", {ntTemplateAdded}},
        {kOld, kNew, "ide", {ntTemplateAdded, ntTemplateRemoved, ntTemplateAdded}},
        {kNew, kNew, "user", {ntTemplateAdded}},
    };
    for (const Case& c : cases) {
        // Each case needs a service that has not loaded yet, since the folders are read just once.
        // The pair is called in this order so that the fixture's own TearDown still has a SetUp to
        // undo after the last case.
        TearDown();
        SetUp();
        writeFile(user(QStringLiteral("t.xml")),
                  kpxText(QStringLiteral("same"), QStringLiteral("Ornith"), QStringLiteral("user")), c.userAge);
        // The shortcut differs from the user's in case only, so both files must count as the same
        // template.
        writeFile(ide(QStringLiteral("t.xml")),
                  kpxText(QStringLiteral("SAME"), QStringLiteral("Ornith"), QStringLiteral("ide")), c.ideAge);
        service->ValidateTemplates();
        EXPECT_EQ(stored(), 1);
        EXPECT_EQ(byShortcut(QStringLiteral("same"))->GetCode(), QString::fromLatin1(c.winner)) << c.winner;
        EXPECT_EQ(kinds(), c.told) << c.winner;
    }
}

TEST_F(FoldersTest, BadFilesAreSkippedSilentlyAndTheOthersLoad)
{
    writeFile(user(QStringLiteral("good.xml")), kpxText(QStringLiteral("good")));
    writeFile(user(QStringLiteral("malformed.xml")), QStringLiteral("<codetemplate version=\"1.0.0\""));
    // Well-formed and in the right namespace, but with a version the reader does not accept, so no
    // reader takes the file.
    writeFile(
        user(QStringLiteral("version.xml")),
        kpxText(QStringLiteral("v")).replace(QStringLiteral("version=\"1.0.0\""), QStringLiteral("version=\"9.0\"")));
    writeFile(user(QStringLiteral("notemplate.xml")),
              QStringLiteral("<?xml version=\"1.0\"?><project><item/></project>"));
    // The reader takes this file and fails later, on a word that is no Boolean. The template begun
    // by then must not be kept.
    writeFile(user(QStringLiteral("badbool.xml")),
              kpxText(QStringLiteral("bb"))
                  .replace(QStringLiteral("<template "), QStringLiteral("<template inplace=\"perhaps\" ")));
    writeFile(user(QStringLiteral("empty.xml")), QString());
    writeFile(user(QStringLiteral("unreadable.xml")), kpxText(QStringLiteral("unreadable")));
    QFile::setPermissions(user(QStringLiteral("unreadable.xml")), QFileDevice::Permissions());
    // A superuser can read the file in spite of its permissions. The expected count therefore
    // depends on what access() reports, not on the permissions that were set.
    const bool canStillRead =
        ::access(QFile::encodeName(user(QStringLiteral("unreadable.xml"))).constData(), R_OK) == 0;
    // A template with thousands of points.
    QString points;
    for (int i = 0; i < 5000; ++i) points += QStringLiteral("<point name=\"p%1\"><text>v</text></point>").arg(i);
    writeFile(user(QStringLiteral("many.xml")),
              kpxText(QStringLiteral("many"))
                  .replace(QStringLiteral("<description>"), points + QStringLiteral("<description>")));
    // A folder loop through a symbolic link, and a link to a file.
    QDir().mkpath(user(QStringLiteral("loop")));
    // The link leads back to the folder the search started in. If links were followed, the search
    // would go round in circles and meet the same files again under longer paths.
    ASSERT_TRUE(QFile::link(user(QString()), user(QStringLiteral("loop/up"))));
    writeFile(user(QStringLiteral("loop/inner.xml")), kpxText(QStringLiteral("inner")));

    service->ValidateTemplates();
    EXPECT_TRUE(byShortcut(QStringLiteral("good")));
    EXPECT_TRUE(byShortcut(QStringLiteral("inner")));
    const auto many = byShortcut(QStringLiteral("many"));
    ASSERT_TRUE(many);
    EXPECT_EQ(many->GetPointsCount(), 5000);
    // The three that load in any case are good, inner and many; unreadable makes the fourth where
    // the permissions do not stop the reading.
    EXPECT_EQ(stored(), canStillRead ? 4 : 3) << "each file once, the bad ones skipped";
    if (!canStillRead) {
        EXPECT_FALSE(byShortcut(QStringLiteral("unreadable")));
    }
    EXPECT_FALSE(byShortcut(QStringLiteral("v")));
    EXPECT_FALSE(byShortcut(QStringLiteral("bb")));
    // No other kind may appear: a bad file must be turned down before its template is added, not
    // added and then removed.
    for (const auto& c : notifier->calls) EXPECT_EQ(c.kind, ntTemplateAdded);

    // A file that went between listing and reading.
    manager->LoadFile(user(QStringLiteral("gone.xml")));
    EXPECT_EQ(stored(), canStillRead ? 4 : 3);
    QFile::setPermissions(user(QStringLiteral("unreadable.xml")), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// Takes templates through the whole cycle of reloading, saving and removing, in steps that build
// on each other: the file ages and the dirty marks left by one step are what the next one starts
// from.
TEST_F(FoldersTest, ReloadingKeepsTheIndexAndTheOldFilingAndSavingWritesChangedTemplatesOnly)
{
    const QString file = user(QStringLiteral("r.xml"));
    writeFile(file, kpxText(QStringLiteral("old"), QStringLiteral("Ornith"), QStringLiteral("first")), kOld);
    writeFile(user(QStringLiteral("other.xml")), vsText(QStringLiteral("vs")), kOld);
    service->ValidateTemplates();
    const int index = service->FindByID(QStringLiteral("old"), kPascal);
    ASSERT_GE(index, 0);
    const auto t = service->GetCodeObjects(index);

    // Changed outside the IDE, with a new shortcut: reloaded in place.
    writeFile(file, kpxText(QStringLiteral("new"), QStringLiteral("Ornith"), QStringLiteral("second")), kNew);
    notifier->calls.clear();
    service->ReloadTemplates();
    // The object itself must stay the same, not just its index, so that whoever holds the template
    // sees the new content.
    EXPECT_EQ(service->GetCodeObjects(index).get(), t.get());
    EXPECT_EQ(t->GetCode(), QStringLiteral("second"));
    EXPECT_EQ(t->GetShortcut(), QStringLiteral("new"));
    EXPECT_FALSE(t->GetIsDirty()) << "reloading leaves the template clean";
    EXPECT_EQ(kinds(), QList<TOTATemplateNotificationType>{ntTemplateReloaded});
    EXPECT_EQ(service->FindByID(QStringLiteral("new"), kPascal), -1)
        << "filed under its old shortcut until the next start";
    TTemplateIndexArray found;
    service->MatchTemplates(QStringLiteral("new"), kPascal, found);
    EXPECT_EQ(found, TTemplateIndexArray{index}) << "the incomplete match reads the current shortcut";
    // The reload has recorded the age of the file, so a second call finds no difference and the
    // count of notifications stays at 1.
    service->ReloadTemplates();
    EXPECT_EQ(kinds().size(), 1) << "an unchanged age reloads nothing";

    // Changed in the IDE: saved through its format's writer.
    const QString vsBefore = readText(user(QStringLiteral("other.xml")));
    // Setting the code marks this template as changed, while the one from other.xml stays clean.
    // That is why SaveTemplates() writes r.xml alone.
    t->SetCode(QStringLiteral("third"));
    service->SaveTemplates();
    EXPECT_EQ(xmllintErrors(file), QString());
    EXPECT_TRUE(readText(file).contains(QStringLiteral("<![CDATA[third]]>")));
    EXPECT_EQ(readText(user(QStringLiteral("other.xml"))), vsBefore) << "a clean template is not written";

    // A format without a writer keeps the template unsaved and marked.
    const auto vs = byShortcut(QStringLiteral("vs"), QStringLiteral("Kestrix.EditOptions.C#"));
    // Registering a null factory takes the writer of this format away. SaveTemplate() then leaves
    // both the file and the mark as they are, so the change is not lost from memory.
    service->RegisterWriter(IPtr<IOTATemplateWriterFactory>(), MSTemplates::kFormat);
    vs->SetCode(QStringLiteral("changed"));
    service->SaveTemplate(vs);
    EXPECT_TRUE(vs->GetIsDirty());
    EXPECT_EQ(readText(user(QStringLiteral("other.xml"))), vsBefore);

    // A removed template leaves a slot SaveTemplates skips.
    service->RemoveTemplate(vs);
    service->SaveTemplates();

    // A file no reader handles any more: the template stays, cleared.
    writeFile(file, QStringLiteral("<?xml version=\"1.0\"?><other/>"), kOld);
    service->ReloadTemplate(t);
    EXPECT_EQ(service->GetCodeObjects(index).get(), t.get());
    EXPECT_EQ(t->GetShortcut(), QString());
    EXPECT_EQ(t->GetFileName(), QString());
    // A file that no longer parses: the template goes.
    writeFile(user(QStringLiteral("s.xml")), kpxText(QStringLiteral("s")), kOld);
    // Unlike a second ValidateTemplates(), this call also takes in a file that is new in the
    // folder.
    service->ReloadTemplates();
    const auto s = byShortcut(QStringLiteral("s"));
    ASSERT_TRUE(s);
    writeFile(user(QStringLiteral("s.xml")), QStringLiteral("<broken"), kNew);
    service->ReloadTemplate(s);
    EXPECT_FALSE(byShortcut(QStringLiteral("s")));
    EXPECT_EQ(kinds().last(), ntTemplateRemoved);
}

} // namespace
