// Tests of the project to-do file: its tokenizer (tokens, comments in
// comment mode, comments cut short, literals, line starts), and the project
// manager over a real project: the file made beside the project file and
// added to the project without an editor, items added, read back and
// deleted byte for byte, the host's updaters registry answering for the
// file's module, no project, and a to-do path that is a folder.
#include "tasklist/IDEToDoMgr.h"
#include "tasklist/IDEToDoUpdaters.h"

#include "hostdesign/DocumentModules.h"
#include "hostdesign/EditorAPI.h"
#include "hostdesign/ProjectAPI.h"
#include "hostdesign/ProjectManagerNodes.h"
#include "hostdesign/ProjectModel.h"
#include "rtl/Exceptions.h"

#include "kxtest/QtPrinters.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

// One token as the tests compare it. Pos counts bytes from 1, and Text is a copy of the token's
// bytes, so a list of these outlives the scanner that made it.
struct Tok {
    int Kind;
    int Pos;
    QByteArray Text;
    bool operator==(const Tok&) const = default;
};
// GoogleTest finds this printer by argument lookup, so it has to stay in the namespace of Tok. A
// failed comparison then shows 2@1:a1 instead of raw bytes.
void PrintTo(const Tok& T, std::ostream* Os) { *Os << T.Kind << "@" << T.Pos << ":" << T.Text.toStdString(); }

// Collects the tokens up to tkEnd, which is not stored itself. CommentMode picks the call that
// advances: NextTokenComment returns comments as tokens, NextToken passes over them.
QList<Tok> scan(const QByteArray& Source, bool CommentMode)
{
    TToDoFileScanner s;
    // The start already reads the first token, and in comment mode, so the loop stores before it
    // advances. A source that begins with a comment would therefore list that comment even with
    // CommentMode false.
    s.StartScannerString(Source);
    QList<Tok> out;
    for (int steps = 0; s.TokenKind() != TToDoFileScanner::tkEnd; CommentMode ? s.NextTokenComment() : s.NextToken()) {
        out.append({s.TokenKind(), s.GetTokenPos(), s.GetTokenIdent().toByteArray()});
        // A token is expected to take at least one byte. A scanner that stands still is stopped
        // here after size + 2 entries, and the overlong list fails the comparison instead of
        // hanging the test.
        if (++steps > Source.size() + 1) break;
    }
    return out;
}

} // namespace

TEST(ToDoFileScannerTest, TokensAndComments)
{
    // The literal starts at 7 and is 7 bytes long with its doubled quote, so after a blank the
    // plus is at 15. A single punctuation character has its own character code as kind, and :=
    // arrives as two tokens. The jump from y at 25 to 3 at 31 is the skipped {c}.
    EXPECT_EQ(scan("a1 := 'it''s' + #13; x..y {c} 3.", false), (QList<Tok>{{2, 1, "a1"},
                                                                           {':', 4, ":"},
                                                                           {'=', 5, "="},
                                                                           {19, 7, "'it''s'"},
                                                                           {'+', 15, "+"},
                                                                           {3, 17, "#13"},
                                                                           {';', 20, ";"},
                                                                           {2, 22, "x"},
                                                                           {134, 23, ".."},
                                                                           {2, 25, "y"},
                                                                           {3, 31, "3"},
                                                                           {'.', 32, "."}}))
        << "comments are skipped outside comment mode";

    struct Case {
        const char* Name;
        QByteArray Source;
        QList<Tok> Comments;
    };
    // Positions are byte offsets from 1, so a broken UTF-8 byte counts as one: {\xe2} fills 1 to
    // 3, x is 4 and the next brace is 5. A line comment's token includes its line break; without
    // one at the end of the source it gives no comment. The NUL case passes its length of 8, since
    // a QByteArray made from a plain C string would stop at the first NUL.
    const QList<Case> cases = {
        {"three kinds",
         "{ TODO: a }\r\n(* b *) text // c\r\nz",
         {{18, 1, "{ TODO: a }"}, {18, 14, "(* b *)"}, {18, 27, "// c\r\n"}}},
        {"a brace in a literal", "'{ no' {yes}", {{18, 8, "{yes}"}}},
        {"a literal ends at the line end", "'open\n{yes}", {{18, 7, "{yes}"}}},
        {"no nesting", "{ a { b } c }", {{18, 1, "{ a { b }"}}},
        {"unterminated brace", "{a} {open", {{18, 1, "{a}"}}},
        {"line comment without its line break", "{a}\n// last", {{18, 1, "{a}"}}},
        {"CR alone ends no line comment", "// a\r{b}\n", {{18, 1, "// a\r{b}\n"}}},
        {"NUL bytes end no scan", QByteArray("\0{a}\0{b}", 8), {{18, 2, "{a}"}, {18, 6, "{b}"}}},
        {"a broken character hides no closer", "{\xe2}x{\xf0\x9f}", {{18, 1, "{\xe2}"}, {18, 5, "{\xf0\x9f}"}}},
        {"binary", "\xff\x01(*\xfe*)\x80", {{18, 3, "(*\xfe*)"}}},
        {"empty", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        QList<Tok> comments;
        // Comment mode also returns the text between comments as tokens, so the list is reduced to
        // kind 18 before it is compared.
        for (const Tok& t : scan(c.Source, true))
            if (t.Kind == 18) comments << t;
        EXPECT_EQ(comments, c.Comments);
    }
}

// Checks what the scanner reports about a comment besides its token: its place, its text without
// the delimiters, and the callback, which also runs for comments that NextToken skips.
TEST(ToDoFileScannerTest, CommentPlacesAndColumns)
{
    TToDoFileScanner s;
    int seen = 0;
    // The callback runs while the scanner stands on the comment, so its place and text are read
    // here. The count is raised first, which makes 2 the second comment.
    s.OnComment = [&](TToDoFileScanner& S) {
        ++seen;
        if (seen == 2) {
            EXPECT_EQ(S.CommentStart(), 9);
            EXPECT_EQ(S.CommentEnd(), 16);
            EXPECT_EQ(S.CommentText(), " b ");
            EXPECT_FALSE(S.SingleLineComment());
        }
    };
    // The first line takes bytes 1 to 5 and x is byte 6, so the second comment opens at 9. Its
    // closing parenthesis is byte 15, and CommentEnd gives 16, the position just after it.
    s.StartScannerString(QByteArray("//a\r\nx  (* b *)\ny"));
    EXPECT_EQ(s.TokenKind(), 18) << "the start reads a token in comment mode";
    EXPECT_TRUE(s.SingleLineComment());
    EXPECT_EQ(s.CommentText(), "a");
    s.NextToken();
    EXPECT_EQ(s.GetTokenIdent(), "x");
    EXPECT_EQ(s.SymbolCol(), 1);
    // This step passes over the second comment and lands on y. Only the callback saw that comment,
    // which is why the count ends at 2.
    s.NextToken();
    EXPECT_EQ(s.GetTokenIdent(), "y");
    EXPECT_EQ(s.SymbolCol(), 1);
    EXPECT_EQ(seen, 2);
}

namespace {

// Gives each test its own folder and freshly registered to-do units. The managers under test work
// on the active project, so a test calls open before it makes one, unless it checks the case
// without a project.
class ProjectToDoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        IDEToDoUpdaters::initialization();
        IDEToDoMgr::initialization();
    }
    // Modules and projects are closed first, while the to-do units are still registered, because
    // closing a module also notifies its handlers. The units then go down in the reverse order of
    // SetUp.
    void TearDown() override
    {
        kx::closeAllModules();
        kx::closeAllProjects();
        IDEToDoMgr::finalization();
        IDEToDoUpdaters::finalization();
    }
    IPtr<IOTAProject> open(const QString& Name)
    {
        const IPtr<IOTAProject> p = kx::newProject(dir.filePath(Name));
        kx::openProject(p);
        return p;
    }
    // Opened without the Text flag, so CR LF pairs reach the comparison as they are on disk. The
    // marker text keeps a missing file apart from an empty one.
    static QByteArray read(const QString& Path)
    {
        QFile f(Path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
    }
    // Compares full paths as strings, so File must be spelled the way the project stores it. A
    // project without a module list counts as not having the file.
    static bool projectHas(const IPtr<IOTAProject>& Project, const QString& File)
    {
        const auto modules = Supports<IOTAProjectModules>(Project);
        for (int i = 0; modules && i < modules->GetModuleCount(); ++i)
            if (modules->GetModuleInfo(i).FileName == File) return true;
        return false;
    }
    // A fixture member is destroyed after TearDown, so the folder is removed once the modules and
    // projects using its files are closed.
    QTemporaryDir dir;
};

} // namespace

TEST_F(ProjectToDoTest, TheFileIsMadeAddedAndWrittenWithoutAnEditor)
{
    const IPtr<IOTAProject> project = open(u"Proj1.oproj"_s);
    const QString todo = dir.filePath(u"Proj1.todo"_s);
    // The name passed in has no effect: the path comes from the active project. Construction alone
    // already makes the file and adds it to the project, as the checks below show before any item
    // is added.
    IPtr<TProjectToDoManager> m(new TProjectToDoManager(u"ignored"_s));
    EXPECT_EQ(m->GetName(), todo);
    EXPECT_TRUE(QFile::exists(todo));
    EXPECT_TRUE(projectHas(project, todo)) << "the file joins the project";
    EXPECT_TRUE(m->InProject());

    m->AddItem(0, kx::FormatItem(u" call back"_s, {}, {}, 0, false));
    m->AddItem(0, kx::FormatItem(u" two\nlines"_s, u"Ann"_s, u"UI"_s, 2, true));
    EXPECT_EQ(read(todo), QByteArray("{TODO : call back}\r\n{DONE 2 -oAnn -cUI : two\r\nlines}\r\n"));
    EXPECT_TRUE(kx::openEditors().isEmpty()) << "the to-do file is never shown";
    // Adding writes to the file but builds no item list, so Parse has to run before items are
    // counted or fetched.
    EXPECT_FALSE(m->GetIsParsed());

    m->Parse();
    ASSERT_EQ(m->GetItemCount(), 2);
    // This item is held across the deletion of the one before it. The object stays usable, but its
    // place in the file is out of date by then, which the last check of the test relies on.
    const IPtr<INTAToDoItem> second = m->GetItem(1);
    EXPECT_EQ(second->GetText(), u" two\r\nlines"_s);
    EXPECT_EQ(second->GetOwner(), u"Ann"_s);
    EXPECT_EQ(second->GetKind(), u"Project To-Do file"_s);
    EXPECT_EQ(second->GetModuleName(), QString());
    EXPECT_TRUE(second->CanEdit());
    EXPECT_FALSE(second->CanShow());

    m->GetItem(0)->Delete();
    EXPECT_EQ(read(todo), QByteArray("\r\n{DONE 2 -oAnn -cUI : two\r\nlines}\r\n"))
        << "the comment goes, its line break stays";
    EXPECT_FALSE(second->CanEdit()) << "items of an edited file offer no edit until parsed again";
}

TEST_F(ProjectToDoTest, TheHostsUpdatersRegistryGivesTheFilesModuleUpdater)
{
    const QString todo = dir.filePath(u"Notes.TODO"_s);
    QFile f(todo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("{TODO : x}\r\n");
    f.close();
    const QString pas = dir.filePath(u"Unit1.pas"_s);

    const auto creators = Updaters::CreateUpdatersFor(todo);
    ASSERT_TRUE(creators) << "the extension in any letter case";
    EXPECT_TRUE(dynamic_cast<TToDoCreateUpdaters*>(creators.get()));
    // The cast also gives null when there are no creators for the extension, so the check holds
    // whether another kind answers for .pas or none does.
    EXPECT_FALSE(dynamic_cast<TToDoCreateUpdaters*>(Updaters::CreateUpdatersFor(pas).get()));
    // An empty module yields an empty updater rather than an error.
    EXPECT_FALSE(creators->CreateModuleUpdater({}));

    // The document module answers through its registered module updater.
    const IPtr<TDocumentModule> module = kx::openModule(todo);
    const auto updater = Supports<Updaters::IModuleUpdater>(module);
    ASSERT_TRUE(updater);
    EXPECT_EQ(updater->GetModuleName(), u"Notes.TODO"_s);
    EXPECT_EQ(updater->GetModuleTab(), u"Notes.TODO"_s);
    EXPECT_TRUE(updater->SourceIsValid());
    EXPECT_TRUE(updater->GetIsEditable());
    EXPECT_TRUE(updater->ShowSource());
    EXPECT_FALSE(updater->GetReadOnly());
    EXPECT_FALSE(updater->HasCompanionFile());
    EXPECT_EQ(updater->HasForm(), QString());
    const auto todoUpdater = Supports<IToDoUpdater>(module);
    ASSERT_TRUE(todoUpdater);
    int items = 0;
    // ParseItems hands each item to the callback and keeps no list, so the test does its own
    // counting.
    todoUpdater->ParseItems([&](QByteArrayView, int) { ++items; }, 0);
    EXPECT_EQ(items, 1);

    // The registration is withdrawn while the module is still open. The module then no longer
    // offers the updater interface, so the answer is looked up at each request and not kept from
    // the opening.
    IDEToDoUpdaters::finalization();
    EXPECT_FALSE(dynamic_cast<TToDoCreateUpdaters*>(Updaters::CreateUpdatersFor(todo).get()));
    EXPECT_FALSE(Supports<Updaters::IModuleUpdater>(module)) << "finalization takes the registration back";
    // Registered again so that the finalization in TearDown finds the state SetUp left.
    IDEToDoUpdaters::initialization();
}

// Follows the handler through a module's life: attached on opening by the file's extension,
// answering for interfaces the updater lacks, and detached on closing.
TEST_F(ProjectToDoTest, TheGauntletGivesToDoModulesTheirHandler)
{
    const IPtr<IOTAProject> project = open(u"Proj1.oproj"_s);
    const QString todo = dir.filePath(u"Proj1.todo"_s);
    const QString text = dir.filePath(u"readme.txt"_s);
    // Both files get the same to-do text, so the extension alone can explain the different result.
    // Each QFile closes at the end of its pass, which puts the text on disk before the modules
    // open.
    for (const QString& file : {todo, text}) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("{TODO : x}\r\n");
    }
    EXPECT_TRUE(kx::openModule(text)->ModuleHandlers().isEmpty()) << "only to-do files get the handler";

    const IPtr<TDocumentModule> module = kx::openModule(todo);
    ASSERT_EQ(module->ModuleHandlers().size(), 1);
    auto* handler = dynamic_cast<TTodoCodeMgrModHandler*>(module->ModuleHandlers().at(0).get());
    ASSERT_TRUE(handler);
    EXPECT_EQ(handler->SourceModule(), module.get());
    const auto associated = Supports<Updaters::IAssociatedModule>(module);
    ASSERT_TRUE(associated) << "what the updater does not answer, the handler does";
    EXPECT_EQ(associated->GetSource(), u"{TODO : x}\r\n"_s);
    EXPECT_FALSE(associated->IsModuleOwnedByProject(project));
    // Ownership is decided by the project's file list. The file lies beside the project from the
    // start, yet the answer turns true only with this call.
    kx::projectAddFiles(dynamic_cast<TConfigurableProject*>(project.get()), {todo});
    EXPECT_TRUE(associated->IsModuleOwnedByProject(project));
    // Changing the buffer does not write the file; the Save through the associated interface does.
    module->Buffer()->SetText(u"{DONE : x}\r\n"_s);
    associated->Save();
    EXPECT_EQ(read(todo), QByteArray("{DONE : x}\r\n"));

    // The module closes: the handler hears it and is let go.
    ASSERT_TRUE(kx::closeModule(todo));
    // The local reference keeps the closed module alive, so it can still be asked what it has
    // left.
    EXPECT_TRUE(module->ModuleHandlers().isEmpty());
    EXPECT_FALSE(Supports<IToDoUpdater>(module));
}

TEST_F(ProjectToDoTest, TheFileFollowsTheProjectsRename)
{
    const IPtr<IOTAProject> project = open(u"Proj1.oproj"_s);
    IPtr<TProjectToDoManager> m(new TProjectToDoManager({}));
    // The text is taken as a ready comment body, without FormatItem; AddItem still adds the braces
    // and the line break.
    m->AddItem(0, u"TODO : x"_s);
    auto* configurable = dynamic_cast<TConfigurableProject*>(project.get());
    ASSERT_TRUE(configurable);
    const QString renamed = dir.filePath(u"Proj2.todo"_s);
    // The result lists the new paths of the files that were moved, here just the to-do file that
    // the manager's construction put into the project.
    EXPECT_EQ(kx::projectRenameItems(configurable, dir.filePath(u"Proj2.oproj"_s)), QStringList{renamed});
    EXPECT_FALSE(QFile::exists(dir.filePath(u"Proj1.todo"_s)));
    EXPECT_EQ(read(renamed), QByteArray("{TODO : x}\r\n"));
    EXPECT_TRUE(projectHas(project, renamed));
    EXPECT_FALSE(projectHas(project, dir.filePath(u"Proj1.todo"_s)));
}

TEST_F(ProjectToDoTest, AnOpenToDoModuleIsRenamedWithItsText)
{
    const IPtr<IOTAProject> project = open(u"Proj1.oproj"_s);
    IPtr<TProjectToDoManager> m(new TProjectToDoManager({}));
    m->AddItem(0, u"TODO : x"_s);
    const QString old = dir.filePath(u"Proj1.todo"_s);
    const IPtr<TDocumentModule> module = kx::openModule(old);
    // The buffer now differs from the file. The rename has to carry this text into the module of
    // the new name and also write it to disk, where the old file held only the first item.
    module->Buffer()->SetText(u"{TODO : x}\r\n{TODO 2: not yet saved}\r\n"_s);
    auto* configurable = dynamic_cast<TConfigurableProject*>(project.get());
    const QString renamed = dir.filePath(u"Proj2.todo"_s);
    EXPECT_EQ(kx::projectRenameItems(configurable, dir.filePath(u"Proj2.oproj"_s)), QStringList{renamed});
    EXPECT_FALSE(kx::findModule(old));
    const IPtr<TDocumentModule> again = kx::findModule(renamed);
    ASSERT_TRUE(again) << "the module is open under the new name";
    EXPECT_EQ(again->Buffer()->Text(), u"{TODO : x}\r\n{TODO 2: not yet saved}\r\n"_s);
    EXPECT_EQ(read(renamed), QByteArray("{TODO : x}\r\n{TODO 2: not yet saved}\r\n"));
    EXPECT_FALSE(QFile::exists(old));

    kx::closeAllModules();
}

TEST_F(ProjectToDoTest, OtherNotesAndCommentKindsAreRead)
{
    // The returned reference can be dropped, since the host keeps the opened project active.
    open(u"Notes.oproj"_s);
    QFile f(dir.filePath(u"Notes.todo"_s));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Four spots look like items or comments but three items come out: the brace in the quoted
    // text opens no comment, and the last line comment has no line break behind it. The keyword
    // counts in lower case too.
    f.write("notes 'x {no}'\r\n{ TODO 1: a }\r\n// DONE: b\r\n(* todo -cZ: c *) trailing text // TODO: cut");
    f.close();
    IPtr<TProjectToDoManager> m(new TProjectToDoManager({}));
    m->Parse();
    ASSERT_EQ(m->GetItemCount(), 3);
    EXPECT_EQ(m->GetItem(0)->GetPriority(), 1);
    // For a line comment the item's text runs on through the line break, unlike the bracketed
    // kinds.
    EXPECT_EQ(m->GetItem(1)->GetText(), u" b\r\n"_s);
    EXPECT_EQ(m->GetItem(2)->GetCategory(), u"Z"_s);
}

TEST_F(ProjectToDoTest, AnOpenToDoModuleIsEditedInItsEditor)
{
    open(u"Open.oproj"_s);
    const QString todo = dir.filePath(u"Open.todo"_s);
    QFile f(todo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("{TODO : x}\r\n");
    f.close();
    const IPtr<TDocumentModule> module = kx::openModule(todo);
    ASSERT_TRUE(Supports<IToDoUpdater>(module));
    IPtr<TProjectToDoManager> m(new TProjectToDoManager({}));
    m->Parse();
    ASSERT_EQ(m->GetItemCount(), 1);
    m->GetItem(0)->SetChecked(true);
    EXPECT_EQ(module->Buffer()->Text(), u"{DONE : x}\r\n"_s);
}

TEST_F(ProjectToDoTest, WithoutAProjectOrWithAFolderNothingBreaks)
{
    IPtr<TProjectToDoManager> none(new TProjectToDoManager(u"x.todo"_s));
    // Without a project there is no path and so no updater. Adding then does nothing and parsing
    // leaves the manager unparsed, both without an exception.
    EXPECT_FALSE(none->GetUpdater());
    none->AddItem(0, u"TODO : x"_s);
    none->Parse();
    EXPECT_EQ(none->GetItemCount(), 0);
    EXPECT_FALSE(none->GetIsParsed());

    // The folder must exist before the manager is made, so that the path derived from the
    // project's name is already taken.
    ASSERT_TRUE(QDir(dir.path()).mkdir(u"Folder.todo"_s));
    open(u"Folder.oproj"_s);
    IPtr<TProjectToDoManager> m(new TProjectToDoManager({}));
    m->Parse();
    EXPECT_EQ(m->GetItemCount(), 0);
    // Here the item would be lost although a project is there, so adding throws, whereas making
    // the manager and parsing pass quietly.
    EXPECT_THROW(m->AddItem(0, u"TODO : x"_s), Exception) << "a folder cannot take the item";
    EXPECT_TRUE(QFileInfo(dir.filePath(u"Folder.todo"_s)).isDir());
}

// ProjectChanged asks for the manager's removal through OnDeleteRequest when its file is no longer
// wanted. The running count shows which call asked: 0 after the first two, then 1, 2 and 3.
TEST_F(ProjectToDoTest, ManagersLeaveWithTheProjectUnlessTheirFileStays)
{
    const IPtr<IOTAProject> project = open(u"Keep.oproj"_s);
    const QString listed = dir.filePath(u"Listed.pas"_s);
    auto* configurable = dynamic_cast<TConfigurableProject*>(project.get());
    ASSERT_TRUE(configurable);
    configurable->AddFile(listed);
    int deleted = 0;
    // The callback only counts and releases nothing, so a manager that has asked to go can still
    // be used afterwards. It refers to the local counter, which outlives the managers.
    auto make = [&](const QString& Name, bool Managed) {
        IPtr<TSourceToDoManager> m(new TSourceToDoManager(Name, {}, Managed));
        m->OnDeleteRequest = [&](TSourceToDoManager*) { ++deleted; };
        return m;
    };
    // The three differ in one thing each: listed in the project, owned through the Managed flag,
    // or neither.
    const IPtr<TSourceToDoManager> inProject = make(listed, false);
    const IPtr<TSourceToDoManager> managed = make(dir.filePath(u"Other.h"_s), true);
    const IPtr<TSourceToDoManager> outside = make(dir.filePath(u"Outside.pas"_s), false);
    EXPECT_TRUE(inProject->InProject());
    EXPECT_TRUE(managed->InProject());
    EXPECT_FALSE(outside->InProject());
    inProject->ProjectChanged();
    managed->ProjectChanged();
    EXPECT_EQ(deleted, 0);
    outside->ProjectChanged();
    EXPECT_EQ(deleted, 1) << "a file neither in the project nor open goes";

    IPtr<TProjectToDoManager> projectManager(new TProjectToDoManager({}));
    projectManager->OnDeleteRequest = [&](TSourceToDoManager*) { ++deleted; };
    projectManager->ProjectChanged();
    EXPECT_EQ(deleted, 2) << "the project's to-do manager leaves with the project";

    // Closing the project changes the answer for the listed file but not for the managed one, so
    // the same call that left the count at 0 above now raises it.
    kx::closeAllProjects();
    EXPECT_FALSE(inProject->InProject()) << "without an active project only owned managers are in it";
    EXPECT_TRUE(managed->InProject());
    inProject->ProjectChanged();
    EXPECT_EQ(deleted, 3);
}

TEST_F(ProjectToDoTest, TheFileCreatorMakesAnEmptyHiddenFileOfTheProject)
{
    const IPtr<IOTAProject> project = open(u"Proj1.oproj"_s);
    IPtr<TToDoFileCreator> c(new TToDoFileCreator(dir.filePath(u"Proj1.todo"_s)));
    EXPECT_EQ(c->GetImplFileName(), dir.filePath(u"Proj1.todo"_s));
    const IPtr<IOTAFile> source = c->GetSource();
    ASSERT_TRUE(source);
    // The source object exists but its text is empty, so a new to-do file starts with no bytes.
    EXPECT_EQ(source->GetSource(), QString());
    EXPECT_TRUE(c->GetIncludeInProject());
    EXPECT_FALSE(c->GetShowSource());
    EXPECT_EQ(Supports<IOTAProject>(c->GetOwner()).get(), project.get());
}

// The hidden module's buffer is the one copy of the file's text: items the
// updater adds and deletes are in the file at once, and a forced save of
// the module writes them back unchanged.
TEST_F(ProjectToDoTest, ItemsAddedThroughTheUpdaterSurviveAForcedSaveOfTheHiddenModule)
{
    const IPtr<IOTAProject> project = open(u"Proj1.oproj"_s);
    auto* configurable = dynamic_cast<TConfigurableProject*>(project.get());
    ASSERT_TRUE(configurable);
    const QString todo = dir.filePath(u"Proj1.todo"_s);
    IPtr<TProjectToDoManager> m(new TProjectToDoManager({}));
    // The manager's constructor has already opened the module, so it is looked up here and not
    // opened.
    const IPtr<TDocumentModule> module = kx::findModule(todo);
    ASSERT_TRUE(dynamic_cast<TToDoModule*>(module.get())) << "the file is open as a to-do module";
    EXPECT_FALSE(module->Shown());
    EXPECT_FALSE(module->CanAddClosedFile());
    EXPECT_FALSE(module->MustPromptForSaveName());
    ASSERT_EQ(module->OwnerModules().size(), 1);
    EXPECT_EQ(Supports<IOTAProject>(module->OwnerModules().at(0)).get(), project.get());

    // Joining the new file to the project may already have marked it modified. Clearing the flag
    // makes the later check depend on the added items.
    configurable->SetModified(false);
    for (const char* body : {" one", " two", " three"})
        m->AddItem(0, kx::FormatItem(QString::fromUtf8(body), {}, {}, 0, false));
    const QByteArray three("{TODO : one}\r\n{TODO : two}\r\n{TODO : three}\r\n");
    EXPECT_EQ(read(todo), three);
    EXPECT_EQ(module->Buffer()->Text(), QString::fromUtf8(three));
    EXPECT_TRUE(project->GetModified()) << "a change marks the owner project modified";
    EXPECT_TRUE(kx::openEditors().isEmpty());

    module->Save(true, false); // forced, keeping the name, whatever is asked
    EXPECT_EQ(read(todo), three);
    const auto associated = Supports<Updaters::IAssociatedModule>(module);
    ASSERT_TRUE(associated);
    associated->Save();
    EXPECT_EQ(read(todo), three);

    m->Parse();
    ASSERT_EQ(m->GetItemCount(), 3);
    // Removing the middle item leaves its CR LF behind, hence the blank line between one and three
    // in the expected text.
    m->GetItem(1)->Delete();
    module->Save(false, false);
    EXPECT_EQ(read(todo), QByteArray("{TODO : one}\r\n\r\n{TODO : three}\r\n"));
    m->Parse();
    EXPECT_EQ(m->GetItemCount(), 2);

    // A second manager (the list made again) finds the same module.
    IPtr<TProjectToDoManager> again(new TProjectToDoManager({}));
    // Both managers write through the one module, so the new item lands after the earlier edits
    // and the save that follows loses nothing.
    again->AddItem(0, u"TODO : four"_s);
    module->Save();
    EXPECT_EQ(read(todo), QByteArray("{TODO : one}\r\n\r\n{TODO : three}\r\n{TODO : four}\r\n"));
    EXPECT_EQ(kx::openModules().size(), 1);
}

TEST_F(ProjectToDoTest, AToDoFileBesideTheProjectKeepsItsItemsAndJoinsIt)
{
    const IPtr<IOTAProject> project = open(u"Proj1.oproj"_s);
    const QString todo = dir.filePath(u"Proj1.todo"_s);
    // The file is written after the project opens but before the manager is made, so construction
    // meets an existing file and must adopt it with its text.
    QFile f(todo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("{TODO : older}\r\n");
    f.close();
    IPtr<TProjectToDoManager> m(new TProjectToDoManager({}));
    EXPECT_TRUE(projectHas(project, todo));
    m->AddItem(0, u"TODO : newer"_s);
    EXPECT_EQ(read(todo), QByteArray("{TODO : older}\r\n{TODO : newer}\r\n")) << "not replaced by an empty file";
    m->Parse();
    EXPECT_EQ(m->GetItemCount(), 2);
}

TEST_F(ProjectToDoTest, TheHiddenModuleFollowsTheProjectsRename)
{
    const IPtr<IOTAProject> project = open(u"Proj1.oproj"_s);
    IPtr<TProjectToDoManager> m(new TProjectToDoManager({}));
    m->AddItem(0, u"TODO : x"_s);
    const QString old = dir.filePath(u"Proj1.todo"_s);
    const QString renamed = dir.filePath(u"Proj2.todo"_s);
    auto* configurable = dynamic_cast<TConfigurableProject*>(project.get());
    EXPECT_EQ(kx::projectRenameItems(configurable, dir.filePath(u"Proj2.oproj"_s)), QStringList{renamed});
    EXPECT_FALSE(kx::findModule(old));
    const IPtr<TDocumentModule> module = kx::findModule(renamed);
    ASSERT_TRUE(dynamic_cast<TToDoModule*>(module.get())) << "still a to-do module";
    EXPECT_FALSE(module->Shown());
    EXPECT_EQ(module->OwnerModules().size(), 1);
    EXPECT_TRUE(kx::openEditors().isEmpty());
    EXPECT_EQ(read(renamed), QByteArray("{TODO : x}\r\n"));
    EXPECT_FALSE(QFile::exists(old));

    configurable->Rename(dir.filePath(u"Proj2.oproj"_s));
    IPtr<TProjectToDoManager> after(new TProjectToDoManager({}));
    after->AddItem(0, u"TODO : y"_s);
    module->Save();
    EXPECT_EQ(read(renamed), QByteArray("{TODO : x}\r\n{TODO : y}\r\n"));
}
