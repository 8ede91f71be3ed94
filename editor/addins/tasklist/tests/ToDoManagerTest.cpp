// Tests of the to-do items and managers over real files: items found in
// Pascal and C files on disk and in open editors, the writers and the
// deletion changing exactly the comment's bytes (options in unusual
// orders included), edits refused after the file changed, renames with
// companion files, and the file-handler registry.
#include "tasklist/IDEToDoMgr.h"

#include "hostdesign/DocumentModules.h"
#include "hostdesign/EditorAPI.h"
#include "ornithhostcore/SourceToDoUpdaters.h"

#include "kxtest/QtPrinters.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// The tests create managers directly over files in a temporary directory, without the list or its
// parse thread. Open modules are closed before the manager unit is finalized.
class ToDoManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        IDEToDoMgr::initialization();
    }
    void TearDown() override
    {
        kx::closeAllModules();
        IDEToDoMgr::finalization();
    }
    QString write(const QString& Name, const QByteArray& Bytes)
    {
        // Opening for writing empties an existing file, which lets a test replace a file behind a
        // parsed manager. The file is closed on return, so the bytes are on disk by then.
        const QString path = dir.filePath(Name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Bytes);
        return path;
    }
    static QByteArray read(const QString& Path)
    {
        QFile f(Path);
        // A marker instead of empty bytes keeps a missing file from passing for an empty one.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
    }
    static IPtr<TSourceToDoManager> parsed(const QString& Path)
    {
        // Parse runs on the calling thread, so the items are ready on return. For a file no
        // handler takes, the manager comes back unparsed and without items.
        IPtr<TSourceToDoManager> m(new TSourceToDoManager(Path, {}, false));
        m->Parse();
        return m;
    }
    QTemporaryDir dir;
};

// A copy of an item's values, compared over all five fields. It stays as taken even if the item
// changes later.
struct ItemFields {
    QString Text, Owner, Category;
    int Priority = 0;
    bool Checked = false;
    bool operator==(const ItemFields&) const = default;
};
// GoogleTest finds this printer through the argument's namespace, so it has to stay in the same
// namespace as ItemFields.
void PrintTo(const ItemFields& F, std::ostream* Os)
{
    *Os << "text [" << F.Text.toStdString() << "] owner [" << F.Owner.toStdString() << "] category ["
        << F.Category.toStdString() << "] priority " << F.Priority << (F.Checked ? " done" : " open");
}
ItemFields fieldsOf(const IPtr<INTAToDoItem>& Item)
{
    return {Item->GetText(), Item->GetOwner(), Item->GetCategory(), Item->GetPriority(), Item->GetChecked()};
}

} // namespace

TEST_F(ToDoManagerTest, FindsItemsOfPascalAndCFilesOnDisk)
{
    // The literal must not yield an item, the second comment has no keyword, and the last comment
    // ends at the end of the file without a line break.
    const QString pas = write("a.pas", "unit a; { TODO 2 -oAnn -cUI : check }\n"
                                       "s := '{ TODO: in a literal }'; (* no item *)\n"
                                       "// done: ship it");
    const IPtr<TSourceToDoManager> m = parsed(pas);
    ASSERT_TRUE(m->GetIsParsed());
    ASSERT_EQ(m->GetItemCount(), 2);
    EXPECT_EQ(fieldsOf(m->GetItem(0)), (ItemFields{u" check "_s, u"Ann"_s, u"UI"_s, 2, false}));
    // Positions count from 1: eight bytes of "unit a; " stand before the brace, which gives 9.
    EXPECT_EQ(m->GetItem(0)->GetData(), 9) << "the comment's byte position";
    EXPECT_EQ(fieldsOf(m->GetItem(1)), (ItemFields{u" ship it"_s, {}, {}, 0, true}));
    EXPECT_EQ(m->GetItem(1)->GetModuleName(), pas);
    EXPECT_EQ(m->GetItem(1)->GetKind(), u"$Source"_s);
    EXPECT_TRUE(m->GetItem(1)->IsValid());
    EXPECT_FALSE(m->GetItem(0)->CanEdit()) << "a file not open in an editor offers no edit";
    // A manager answers an index out of range with null, whereas the list raises EListError.
    EXPECT_FALSE(m->GetItem(2)) << "an index out of range";

    // The quote inside the character literal must not open a string. If it did, the block comment
    // would be swallowed and the text in the real string would be read as a line comment.
    const IPtr<TSourceToDoManager> c =
        parsed(write("b.cpp", "int a = '\"'; /* TODO 1: c */ \"// TODO: no\"\n// DONE -cX: d\n"));
    ASSERT_EQ(c->GetItemCount(), 2);
    EXPECT_EQ(fieldsOf(c->GetItem(0)), (ItemFields{u" c "_s, {}, {}, 1, false}));
    EXPECT_EQ(fieldsOf(c->GetItem(1)), (ItemFields{u" d"_s, {}, u"X"_s, 0, true}));

    const IPtr<TSourceToDoManager> other = parsed(write("notes.txt", "{ TODO: x }"));
    EXPECT_FALSE(other->GetUpdater()) << "no handler takes a text file";
    EXPECT_FALSE(other->GetIsParsed());
    EXPECT_EQ(other->GetItemCount(), 0);
}

namespace {

// Comment is the source text before the edit and Expected the text after it. Where both are equal,
// the edit must leave the file as it was.
struct EditCase {
    const char* Name;
    QByteArray Comment;
    std::function<void(TSourceToDoItem&)> Edit;
    QByteArray Expected;
};

} // namespace

// Every byte outside the comment stays, also bytes that are no UTF-8.
TEST_F(ToDoManagerTest, WritersChangeOnlyTheirPartOfTheComment)
{
    // A status change writes the keyword in capitals and leaves the rest alone. Missing options
    // are added after the keyword in the order priority, owner, category, while existing ones are
    // replaced where they stand. Fields left out of ApplyChanges stay as they are.
    const QList<EditCase> cases = {
        {"check", "{ TODO: x }", [](TSourceToDoItem& I) { I.SetChecked(true); }, "{ DONE: x }"},
        {"uncheck", "{ done: x }", [](TSourceToDoItem& I) { I.SetChecked(false); }, "{ TODO: x }"},
        {"check to the same state", "{ TODO: x }", [](TSourceToDoItem& I) { I.SetChecked(false); }, "{ TODO: x }"},
        {"a new priority", "{ TODO: x }", [](TSourceToDoItem& I) { I.SetPriority(3); }, "{ TODO 3: x }"},
        {"priority 0 keeps both blanks", "{ TODO 3 : x }", [](TSourceToDoItem& I) { I.SetPriority(0); },
         "{ TODO  : x }"},
        {"owner after the priority", "{ TODO 2 : x }", [](TSourceToDoItem& I) { I.SetOwner("Ann"); },
         "{ TODO 2 -oAnn : x }"},
        {"owner after the keyword", "{ TODO : x }", [](TSourceToDoItem& I) { I.SetOwner("Ann"); },
         "{ TODO -oAnn : x }"},
        {"owner replaced", "{ TODO -oAnn : x }", [](TSourceToDoItem& I) { I.SetOwner("Bob"); }, "{ TODO -oBob : x }"},
        {"category cleared", "{ TODO -cUI : x }", [](TSourceToDoItem& I) { I.SetCategory(""); }, "{ TODO  : x }"},
        {"text", "(* TODO: x *)", [](TSourceToDoItem& I) { I.SetText(" y\r\nz "); }, "(* TODO: y\r\nz *)"},
        {"a priority above 5 reads 0 and is replaced", "{ TODO 7: x }", [](TSourceToDoItem& I) { I.SetPriority(1); },
         "{ TODO 1: x }"},
        {"category before owner, all changed in one run", "{ TODO -cUI -oAnn : x }",
         [](TSourceToDoItem& I) {
             // An edited item is invalid until the next parse, so several fields are changed in
             // one call. The category stays in front of the owner as in the source, and the new
             // priority goes right after the keyword.
             I.ApplyChanges(
                 {.Text = u" y "_s, .Owner = u"Bob"_s, .Category = u"Core"_s, .Priority = 4, .Checked = true});
         },
         "{ DONE 4 -cCore -oBob : y }"},
        {"options inserted before an existing one", "{ TODO -cUI : x }",
         [](TSourceToDoItem& I) { I.ApplyChanges({.Owner = u"Ann"_s, .Priority = 2}); }, "{ TODO 2 -oAnn -cUI : x }"},
        {"everything inserted at once", "{ todo: x }",
         [](TSourceToDoItem& I) {
             // The text runs from the colon to the closing brace, blanks included. Replacing " x "
             // by "z" therefore leaves no blank on either side.
             I.ApplyChanges({.Text = u"z"_s, .Owner = u"A"_s, .Category = u"B"_s, .Priority = 5, .Checked = true});
         },
         "{ DONE 5 -oA -cB:z}"},
        {"a later priority after an ended option", "{ TODO -oAnn -x 4 : x }",
         [](TSourceToDoItem& I) { I.ApplyChanges({.Owner = u"Bo"_s, .Priority = 1}); }, "{ TODO -oBo -x 1 : x }"},
        {"nothing changed", "{ TODO 1 -oA -cB : x }",
         [](TSourceToDoItem& I) {
             // The text is passed with its blanks, just as the item reports it. Without them it
             // would count as a change.
             I.ApplyChanges({.Text = u" x "_s, .Owner = u"A"_s, .Category = u"B"_s, .Priority = 1, .Checked = false});
         },
         "{ TODO 1 -oA -cB : x }"},
    };
    // The leading bytes are not valid UTF-8 and the accented letter takes two bytes, so a writer
    // that decoded the whole file or counted characters would damage it or miss its place. The
    // directive is a comment but no item.
    const QByteArray before = "\xff\xfeunit \xc3\xa9; {$H+}\r\n";
    // A stray byte and a second item follow the edited comment, hence the two items expected from
    // each parse.
    const QByteArray after = "\r\n\x80 end. { TODO: another }";
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString path = write("e.pas", before + c.Comment + after);
        const IPtr<TSourceToDoManager> m = parsed(path);
        ASSERT_EQ(m->GetItemCount(), 2);
        const ItemFields old = fieldsOf(m->GetItem(0));
        // The edits need the concrete item class, since ApplyChanges is called on it. The
        // temporary reference keeps the item alive until the call returns.
        c.Edit(*static_cast<TSourceToDoItem*>(m->GetItem(0).get()));
        EXPECT_EQ(read(path), before + c.Expected + after);
        if (c.Comment != c.Expected) {
            EXPECT_FALSE(m->GetItem(0)->IsValid()) << "an edited item is invalid until the next parse";
            EXPECT_EQ(fieldsOf(m->GetItem(0)), old) << "an item keeps its old fields";
        }
    }
}

TEST_F(ToDoManagerTest, AnItemReadsBackWhatTheWritersSet)
{
    // The category is written before the priority here, an order the writers themselves do not
    // produce for new options. The new owner holds a blank and must come back whole.
    const QString path = write("f.pas", "program f;\n{ TODO -cUI 3: old }\nbegin end.\n");
    IPtr<TSourceToDoManager> m = parsed(path);
    ASSERT_EQ(m->GetItemCount(), 1);
    static_cast<TSourceToDoItem*>(m->GetItem(0).get())
        ->ApplyChanges(
            {.Text = u" new text"_s, .Owner = u"Ann Lee"_s, .Category = u"Core"_s, .Priority = 5, .Checked = true});
    // The first parse's item keeps its old fields, so the values written are visible only after
    // parsing again, on an item fetched anew.
    m->Parse();
    ASSERT_EQ(m->GetItemCount(), 1);
    EXPECT_EQ(fieldsOf(m->GetItem(0)), (ItemFields{u" new text"_s, u"Ann Lee"_s, u"Core"_s, 5, true}));
}

TEST_F(ToDoManagerTest, DeletionRemovesExactlyTheComment)
{
    const QString path = write("g.pas", "a\r\n// TODO: one\r\n{ TODO: two }\r\nb");
    const IPtr<TSourceToDoManager> m = parsed(path);
    ASSERT_EQ(m->GetItemCount(), 2);
    // Deleting the second comment leaves its line break, so an empty line remains. It also marks
    // the manager as unparsed, and the first item is deleted only after a new parse.
    m->GetItem(1)->Delete();
    EXPECT_EQ(read(path), QByteArray("a\r\n// TODO: one\r\n\r\nb"));
    EXPECT_FALSE(m->GetIsParsed());
    m->Parse();
    ASSERT_EQ(m->GetItemCount(), 1);
    m->GetItem(0)->Delete();
    EXPECT_EQ(read(path), QByteArray("a\r\n\r\n\r\nb")) << "a line comment goes without its line break";
}

TEST_F(ToDoManagerTest, AFileChangedSinceTheParseIsNotEdited)
{
    const QString path = write("h.pas", "{ TODO: x }");
    const IPtr<TSourceToDoManager> m = parsed(path);
    ASSERT_EQ(m->GetItemCount(), 1);
    // Two bytes in front move the comment from position 1 to 3, so the place remembered by the
    // item no longer holds its comment. Both edits below are then dropped without an exception,
    // and the item turns invalid.
    write("h.pas", "xx{ TODO: x }");
    m->GetItem(0)->SetChecked(true);
    m->GetItem(0)->Delete();
    EXPECT_EQ(read(path), QByteArray("xx{ TODO: x }"));
    EXPECT_FALSE(m->GetItem(0)->IsValid());
    m->Parse();
    ASSERT_EQ(m->GetItemCount(), 1);
    m->GetItem(0)->SetChecked(true);
    EXPECT_EQ(read(path), QByteArray("xx{ DONE: x }")) << "after a new parse the item is edited again";
}

TEST_F(ToDoManagerTest, AnOpenModuleAnswersTheUpdaterAndIsEditedInItsEditor)
{
    const QString path = write("i.pas", "unit i; { TODO: \xc3\xa9t\xc3\xa9 }\n");
    const IPtr<TDocumentModule> module = kx::openModule(path);
    const IPtr<IToDoUpdater> updater = Supports<IToDoUpdater>(module);
    ASSERT_TRUE(updater);
    EXPECT_FALSE(Supports<IToDoUpdater>(kx::openModule(write("j.txt", "x")))) << "a text file's module answers none";

    // The buffer is changed but not saved: the file holds one item and the editor two, so the
    // count below tells which text was parsed.
    module->Buffer()->SetText(u"unit i; { TODO: \u00e9t\u00e9 } // TODO 2: more\n"_s);
    const IPtr<TSourceToDoManager> m = parsed(path);
    ASSERT_EQ(m->GetItemCount(), 2) << "the editor's text is parsed, not the file";
    EXPECT_TRUE(m->GetItem(1)->CanEdit());
    EXPECT_TRUE(m->GetItem(1)->CanDelete());
    // With the module open the edit goes into its buffer, and the file on disk keeps its bytes.
    m->GetItem(1)->SetChecked(true);
    EXPECT_EQ(module->Buffer()->Text(), u"unit i; { TODO: \u00e9t\u00e9 } // DONE 2: more\n"_s);
    EXPECT_EQ(read(path), QByteArray("unit i; { TODO: \xc3\xa9t\xc3\xa9 }\n")) << "the file waits for a save";

    // The edit made the item invalid, so it is parsed again before Show needs its position.
    m->Parse();
    m->GetItem(1)->Show();
    const TOTAEditPos pos = module->Buffer()->View(0)->GetCursorPos();
    EXPECT_EQ(pos.Line, 1);
    // Columns count characters: the second comment starts at 23 and its keyword, after two slashes
    // and a blank, at 26. Counting bytes would give 28, since each accented letter takes two.
    EXPECT_EQ(pos.Col, 26) << "the cursor stands on the keyword";

    kx::closeAllModules();
    EXPECT_FALSE(m->HasView());
}

TEST_F(ToDoManagerTest, MakeCommentKeepsEveryBodyWhole)
{
    // Each of the last four bodies breaks some comment form: a closing brace, both Pascal closers
    // at once, the C closer, and a line break that a line comment cannot hold. MakeComment has to
    // pick a form that suits the body in either language.
    const QList<QString> bodies = {
        kx::FormatItem(u" check"_s, u"Ann"_s, u"UI"_s, 2, false), kx::FormatItem(u" a } b"_s, {}, {}, 0, true),
        kx::FormatItem(u" a } *) b"_s, u"X"_s, {}, 5, false),     kx::FormatItem(u" a */ b"_s, {}, u"C"_s, 1, false),
        kx::FormatItem(u" two\r\nlines"_s, {}, {}, 3, false),
    };
    for (TSourceLanguage language : {TSourceLanguage::Pascal, TSourceLanguage::C}) {
        for (const QString& body : bodies) {
            SCOPED_TRACE(body.toStdString());
            IPtr<TSourceToDoUpdater> u(new TSourceToDoUpdater(u"x"_s, language));
            QString comment = body;
            u->MakeComment(comment);
            QList<QByteArray> walked;
            WalkSourceComments(comment.toUtf8(), language, [&](QByteArrayView c, int) { walked << c.toByteArray(); });
            // A form closed too early by the body would cut the comment short. Reading it back
            // with the source walker must give one comment whose text is everything after the
            // body's first colon.
            ASSERT_EQ(walked.size(), 1) << comment.toStdString();
            const auto parts = ParseToDoComment(walked[0], 1);
            ASSERT_TRUE(parts);
            const QString text = ToDoText(walked[0], *parts);
            EXPECT_EQ(text, body.mid(body.indexOf(u':') + 1));
        }
    }
}

TEST_F(ToDoManagerTest, RenameFollowsTheMainFileAndIsManagerIgnoresCase)
{
    // Only names are compared here, so these files need not exist. The header follows because its
    // path matches the renamed file up to the extension, and it keeps its own extension.
    IPtr<TSourceToDoManager> h(new TSourceToDoManager(u"/p/Unit1.h"_s, {}, false));
    h->Rename(u"/p/Unit1.cpp"_s, u"/p/Unit2.cpp"_s);
    EXPECT_EQ(h->GetName(), u"/p/Unit2.h"_s) << "the companion file follows";
    EXPECT_TRUE(h->IsManager(u"/P/UNIT2.H"_s));
    h->Rename(u"/p/Other.cpp"_s, u"/p/Third.cpp"_s);
    EXPECT_EQ(h->GetName(), u"/p/Unit2.h"_s);

    // The second argument names a separate source file. Renaming that file changes only the source
    // name, and IsManager then answers to the new one and no longer to the old.
    IPtr<TSourceToDoManager> s(new TSourceToDoManager(u"/p/A.pas"_s, u"/p/A.inc"_s, false));
    s->Rename(u"/p/A.inc"_s, u"/p/B.inc"_s);
    EXPECT_EQ(s->GetSourceFileName(), u"/p/B.inc"_s);
    EXPECT_EQ(s->GetName(), u"/p/A.pas"_s);
    EXPECT_TRUE(s->IsManager(u"/p/b.INC"_s));
    EXPECT_FALSE(s->IsManager(u"/p/A.inc"_s));
}

TEST_F(ToDoManagerTest, HandlerRegistryAndProcedureVariables)
{
    ASSERT_TRUE(CreateSourceToDoManagerProc);
    ASSERT_TRUE(GetCFileHandlerProc);
    const IPtr<IToDoManager> made = CreateSourceToDoManagerProc(u"/x.pas"_s, {}, true);
    ASSERT_TRUE(made);
    EXPECT_TRUE(made->InProject()) << "a managed manager without a project";

    // Handlers are registered by address, so they are static and outlive their registration.
    static const TToDoFileHandlerClass first{[](const QString& F) { return F.endsWith(u".pas"); }, nullptr};
    static const TToDoFileHandlerClass second{[](const QString& F) { return F.endsWith(u".zz"); }, nullptr};
    RegisterCFileHandlerProc(&first);
    RegisterCFileHandlerProc(&second);
    // The first test handler accepts .pas files too, but the built-in one was registered during
    // initialization and is asked before it.
    EXPECT_EQ(GetCFileHandlerProc(u"a.pas"_s), &kx::sourceToDoFileHandler()) << "the first registered answers";
    EXPECT_EQ(GetCFileHandlerProc(u"a.zz"_s), &second);
    UnregisterCFileHandlerProc(&second);
    EXPECT_EQ(GetCFileHandlerProc(u"a.zz"_s), nullptr);
    UnregisterCFileHandlerProc(&first);

    // Finalization empties the creation variable and the registry, so the lookup below calls the
    // function itself and not the variable.
    IDEToDoMgr::finalization();
    EXPECT_FALSE(CreateSourceToDoManagerProc);
    EXPECT_EQ(GetCFileHandler(u"a.pas"_s), nullptr);
    // Set up again so that the finalization in TearDown has a matching initialization.
    IDEToDoMgr::initialization();
}
