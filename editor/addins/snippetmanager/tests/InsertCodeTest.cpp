// Inserting templates into the host's edit views: step by step with the
// points' places and the live sync edit, removal of the typed shortcut,
// scripts (a recording engine), automatic expansion on the template keys,
// and bad input, each followed by one undo.
#include "SnippetTestSupport.h"

#include "snippetmanager/CodeTemplatePoints.h"

#include "hostdesign/EditorAPI.h"
#include "kxtest/QtPrinters.h"

namespace {

// Records every script it runs; a script "cancel" cancels, "raise" raises.
class TRecordingEngine : public TInterfacedObject, public IOTACodeTemplateScriptEngine {
public:
    KX_INTERFACES(IOTACodeTemplateScriptEngine)
    QString GetIDString() override { return QStringLiteral("test.recorder"); }
    QString GetLanguage() override { return QStringLiteral("Recorder"); }
    // The entry is written before the script's text is acted on, so a run that cancels or raises
    // is recorded too.
    void Execute(const IPtr<IOTACodeTemplate>& t, const IPtr<IOTACodeTemplatePoint>& point,
                 const IPtr<IInterface>& syncPoints, const IPtr<IOTACodeTemplateScript>& script, bool& cancel) override
    {
        // An entry reads shortcut, dot and point, execution flags, script text, and "+points" when
        // sync points were passed: "sc.p 15 point +points". A script of the template itself has no
        // point part, as in "sc 1 check".
        runs.append(QStringLiteral("%1%2 %3 %4%5")
                        .arg(t->GetShortcut(), point ? QLatin1Char('.') + point->GetID() : QString())
                        .arg(script->GetExecution())
                        .arg(script->GetScript(), syncPoints ? QStringLiteral(" +points") : QString()));
        if (script->GetScript().contains(QLatin1String("cancel"))) cancel = true;
        if (script->GetScript().contains(QLatin1String("raise"))) throw Exception(QStringLiteral("script failed"));
    }
    QStringList runs;
};

// The language matches the one the recording engine reports, which is how the service finds the
// engine for the script. The flags can be combined: validation is 1, enter 2, leave 4 and sync
// event 8.
IPtr<IOTACodeTemplateScript> script(TOTATemplateScriptExecution execution, const QString& text)
{
    IPtr<IOTACodeTemplateScript> s(new TCodeTemplateScript);
    s->SetScriptLanguage(QStringLiteral("Recorder"));
    s->SetExecution(execution);
    s->SetScript(text);
    return s;
}

class InsertCodeTest : public snippettest::ServiceTest {
protected:
    void SetUp() override
    {
        ServiceTest::SetUp();
        // A copy, not a reference, because the automatic completion test changes the shared
        // options. TearDown writes the copy back so that later tests see the original values.
        options = kx::editorEnvironmentOptions();
        engine = IPtr<TRecordingEngine>(new TRecordingEngine);
        service->RegisterScriptEngine(IPtr<IOTACodeTemplateScriptEngine>(engine.get()));
    }
    void TearDown() override
    {
        kx::editorEnvironmentOptions() = options;
        kx::closeAllEditors();
        ServiceTest::TearDown();
    }
    // A template of the Pascal editor with editable points of those values.
    int add(const QString& shortcut, const QString& code, const QList<QPair<QString, QString>>& points = {},
            TOTATemplateInvokeKind invoke = ikAuto, TOTATemplateKind kind = tkAny,
            const QString& edOpts = snippettest::kPascal)
    {
        last = newTemplate(shortcut, edOpts);
        last->SetCode(code);
        // With this delimiter a point with the id p is written $p$ in the code.
        last->SetDelimiter(QStringLiteral("$"));
        last->SetInvokeKind(invoke);
        last->SetKind(kind);
        for (const auto& [id, value] : points) {
            IPtr<IOTACodeTemplatePoint> p(static_cast<IOTACodeTemplateObject*>(new TCodeTemplatePoint));
            p->SetID(id);
            p->SetValue(value);
            // The editable flag decides whether a sync edit starts: without any editable point the
            // insertion is finished at once.
            p->SetEditable(true);
            last->AddPoint(p);
        }
        // The index is what InsertCode takes. The template itself stays in "last", so a test can
        // add scripts to it afterwards.
        return manager->AddTemplate(last);
    }
    IPtr<TEditView> open(const QString& text, TOTAEditPos caret, const QString& name = QStringLiteral("/src/u.pas"))
    {
        buffer = kx::openEditor(name, text);
        IPtr<TEditView> v(buffer->View(0));
        v->SetCursorPos(caret);
        // Kept for the comparison after an undo.
        original = text;
        return v;
    }
    IPtr<IOTAEditView> intf(const IPtr<TEditView>& v)
    {
        return IPtr<IOTAEditView>(static_cast<IOTAEditView140*>(v.get()));
    }
    bool insert(const IPtr<TEditView>& v, int index, bool remove = false, const IPtr<IOTATemplateArgs>& args = nullptr)
    {
        return service->InsertCode(index, intf(v), remove, args);
    }
    static QStringList offsets(const IPtr<IOTASyncEditPoints>& points)
    {
        QStringList out;
        for (int i = 0; points && i < points->GetCount(); ++i) {
            const auto p = points->GetPoints(i);
            QString s = p->GetName() + QLatin1Char('[') + p->GetText() + QLatin1Char(']');
            for (int o = 0; o < p->GetCount(); ++o)
                s += QStringLiteral("@%1:%2").arg(p->GetOffset(o).CharIndex).arg(p->GetOffset(o).Line);
            out << s;
        }
        return out;
    }

    kx::EditorEnvironmentOptions options;
    IPtr<TRecordingEngine> engine;
    IPtr<IOTACodeTemplate> last;
    IPtr<TEditBuffer> buffer;
    QString original;
};

} // namespace

// The caret stands behind four characters, at column 5, but at index 5, since "é" takes two bytes.
// The second x lies six characters on, at 11.
TEST_F(InsertCodeTest, InsertsAtTheCaretPlacesThePointsAndRunsALiveSyncEdit)
{
    const int index =
        add(QStringLiteral("and"), QStringLiteral("$a$ and $a$"), {{QStringLiteral("a"), QStringLiteral("x")}});
    // The caret stands after "é" and blanks: the points' character indexes
    // count the two bytes of "é".
    auto v = open(QStringLiteral("begin\n \u00e9  \nend"), {5, 2});
    ASSERT_TRUE(insert(v, index));
    EXPECT_EQ(buffer->Text(), QStringLiteral("begin\n \u00e9  x and x\nend"));
    EXPECT_TRUE(v->GetBlock()->GetSyncEditing());
    const IPtr<IOTASyncEditPoints> points = SyncEditManager().Points(v.get());
    EXPECT_EQ(offsets(points), (QStringList{"a[x]@5:2@11:2"}));
    EXPECT_EQ(v->GetCursorPos(), (TOTAEditPos{5, 2})) << "in the first editable point";
    EXPECT_EQ(manager->CurrentTemplate(), last);
    EXPECT_EQ(CodeTemp::SyncEditNotifierIndex() >= 0, true);

    // Typing in one occurrence changes both.
    v->SetCursorPos({6, 2});
    v->TypeText(QStringLiteral("yz"));
    EXPECT_EQ(buffer->Text(), QStringLiteral("begin\n \u00e9  xyz and xyz\nend"));
    EXPECT_EQ(offsets(points), (QStringList{"a[xyz]@5:2@13:2"}));

    // Each undo takes back one edit: the typing, then the whole insertion.
    ASSERT_TRUE(buffer->Undo());
    EXPECT_FALSE(v->GetBlock()->GetSyncEditing()) << "an undo ends the sync edit";
    EXPECT_EQ(manager->CurrentTemplate(), nullptr);
    ASSERT_TRUE(buffer->Undo());
    EXPECT_EQ(buffer->Text(), original);
}

TEST_F(InsertCodeTest, ThreeLinesAtColumnFiveAndTheSelectedTextWithItsIndent)
{
    // With a point the further lines get the caret's indent; without one
    // the code goes in as it stands, and no sync edit starts.
    const int lines =
        add(QStringLiteral("three"), QStringLiteral("one\n$p$\nthree"), {{QStringLiteral("p"), QStringLiteral("two")}});
    const int plain = add(QStringLiteral("plain"), QStringLiteral("one\ntwo\nthree"));
    auto v = open(QStringLiteral("    \n"), {5, 1});
    ASSERT_TRUE(insert(v, lines));
    EXPECT_EQ(buffer->Text(), QStringLiteral("    one\n    two\n    three\n"));
    EXPECT_EQ(offsets(SyncEditManager().Points(v.get())), (QStringList{"p[two]@4:2"}));
    // The sync edit is ended before the undo, so that what is undone is the insertion and the view
    // is free for the next one.
    SyncEditManager().End(v.get(), 1);
    ASSERT_TRUE(buffer->Undo());
    EXPECT_EQ(buffer->Text(), original);
    // The caret is set again because the next insertion depends on the column, whatever place the
    // undo left it at.
    v->SetCursorPos({5, 1});
    ASSERT_TRUE(insert(v, plain));
    EXPECT_EQ(buffer->Text(), QStringLiteral("    one\ntwo\nthree\n"));
    EXPECT_FALSE(v->GetBlock()->GetSyncEditing());
    EXPECT_EQ(v->FocusRequests(), 1) << "the edit control gets the focus instead";
    ASSERT_TRUE(buffer->Undo());
    EXPECT_EQ(buffer->Text(), original);

    // A selection of two lines is replaced; "selected" gets one indent step
    // before each line with the selected indent on, none with it off.
    const int wrap = add(QStringLiteral("wrap"), QStringLiteral("begin\n$selected$\nend;"));
    for (const bool useIndent : {true, false}) {
        kx::closeAllEditors();
        manager->SetUseSelectedIndent(useIndent);
        auto s = open(QStringLiteral("  a := 1;\n  b := 2;\n"), {1, 1});
        s->Select({1, 1}, {10, 2});
        ASSERT_TRUE(insert(s, wrap));
        // The selected lines keep their own two blanks. With the selected indent on, two more are
        // put before each, which makes four.
        EXPECT_EQ(buffer->Text(), useIndent ? QStringLiteral("begin\n    a := 1;\n    b := 2;\nend;\n")
                                            : QStringLiteral("begin\n  a := 1;\n  b := 2;\nend;\n"))
            << useIndent;
        ASSERT_TRUE(buffer->Undo());
        EXPECT_EQ(buffer->Text(), original);
    }
}

TEST_F(InsertCodeTest, RemovesTheTypedShortcutFirstAndUndoesBothAsOne)
{
    const int index = add(QStringLiteral("for"), QStringLiteral("for $i$ := 0 to 9 do\n  $end$;"),
                          {{QStringLiteral("i"), QStringLiteral("i")}});
    auto v = open(QStringLiteral("begin\n  FOR\nend."), {6, 2});
    ASSERT_TRUE(insert(v, index, true));
    EXPECT_EQ(buffer->Text(), QStringLiteral("begin\n  for i := 0 to 9 do\n    ;\nend."));
    // The end point is among the points as well, with an empty text, though it was not added to
    // the template.
    EXPECT_EQ(offsets(SyncEditManager().Points(v.get())), (QStringList{"i[i]@6:2", "end[]@4:3"}));
    // Ending the sync edit puts the caret on the end point.
    SyncEditManager().End(v.get(), 1);
    // Index 4 counts from 0 and column 5 from 1, so this is the same place as the end point above.
    EXPECT_EQ(v->GetCursorPos(), (TOTAEditPos{5, 3}));
    ASSERT_TRUE(buffer->Undo());
    EXPECT_EQ(buffer->Text(), original);
    // A second undo finds nothing, which shows that removing the shortcut and inserting the code
    // were recorded as one step.
    EXPECT_FALSE(buffer->Undo());
}

TEST_F(InsertCodeTest, ScriptsValidateEnterAndLeave)
{
    const int index =
        add(QStringLiteral("sc"), QStringLiteral("[$p$]$end$"), {{QStringLiteral("p"), QStringLiteral("v")}});
    last->AddScript(script(seValidation, QStringLiteral("check")));
    last->AddScript(script(seEnter | seLeave, QStringLiteral("both")));
    // All four flags together give the 15 in the recorded runs.
    last->GetPoints(0)->AddScript(script(seValidation | seEnter | seLeave | seSyncEvent, QStringLiteral("point")));

    // The enter scripts run when the sync edit starts, the point's when the
    // caret enters, leaves and types in it, the leave scripts at the end.
    auto v = open(QStringLiteral("x sc"), {5, 1});
    ASSERT_TRUE(insert(v, index, true));
    EXPECT_EQ(buffer->Text(), QStringLiteral("x [v]"));
    v->TypeText(QStringLiteral("w"));
    SyncEditManager().End(v.get(), 1);
    // The two validation runs come first and have no points, because nothing has been inserted
    // yet. Then follow the template's enter script, three runs of the point's script for entering,
    // typing and leaving, and last the template's leave script.
    EXPECT_EQ(engine->runs, (QStringList{"sc 1 check", "sc.p 15 point", "sc 6 both +points", "sc.p 15 point +points",
                                         "sc.p 15 point +points", "sc.p 15 point +points", "sc 6 both +points"}));
    EXPECT_EQ(manager->CurrentTemplate(), nullptr);
    EXPECT_EQ(manager->CurrentEditor(), nullptr);

    // A cancelling validation script leaves the typed shortcut in place.
    kx::closeAllEditors();
    engine->runs.clear();
    // The point now has two scripts, and the cancelling one runs after the other. The earlier runs
    // are therefore recorded, but no enter script follows them.
    last->GetPoints(0)->AddScript(script(seValidation, QStringLiteral("cancel")));
    auto w = open(QStringLiteral("x sc"), {5, 1});
    EXPECT_FALSE(insert(w, index, true));
    EXPECT_EQ(buffer->Text(), original);
    // Validation comes before the shortcut is removed, so a cancelled insertion leaves no undo
    // step behind.
    EXPECT_FALSE(buffer->Undo());
    EXPECT_EQ(engine->runs, (QStringList{"sc 1 check", "sc.p 15 point", "sc.p 1 cancel"}));
}

TEST_F(InsertCodeTest, ALeaveScriptThatRaisesStillClearsTheState)
{
    // Without editable points enter and leave run at once.
    const int index = add(QStringLiteral("r"), QStringLiteral("done$end$!"));
    last->AddScript(script(seEnter, QStringLiteral("enter")));
    last->AddScript(script(seLeave, QStringLiteral("raise")));
    auto v = open(QStringLiteral("\n"), {1, 1});
    // The exception reaches the caller, but by then the text is written. The text stays and can be
    // undone, and the current template and editor are cleared all the same.
    EXPECT_THROW(insert(v, index), Exception);
    EXPECT_EQ(buffer->Text(), QStringLiteral("done!\n"));
    EXPECT_EQ(engine->runs, (QStringList{"r 2 enter +points", "r 4 raise +points"}));
    EXPECT_EQ(manager->CurrentTemplate(), nullptr);
    EXPECT_EQ(manager->CurrentEditor(), nullptr);
    // "done" fills columns 1 to 4, so the end point is at column 5. The caret is moved before the
    // leave script runs and raises.
    EXPECT_EQ(v->GetCursorPos(), (TOTAEditPos{5, 1})) << "the caret went to the end point first";
    ASSERT_TRUE(buffer->Undo());
    EXPECT_EQ(buffer->Text(), original);
}

TEST_F(InsertCodeTest, AutoCompleteOnTheTemplateKeys)
{
    // C text: the editor's own lexer gives the syntax elements.
    const QString cOpts = QStringLiteral("Kestrix.EditOptions.C");
    // The four templates differ in invoke kind or template kind, and each has a code of its own,
    // so the resulting line tells which one was used.
    add(QStringLiteral("fa"), QStringLiteral("AUTO"), {}, ikAuto, tkAny, cOpts);
    add(QStringLiteral("fm"), QStringLiteral("MANUAL"), {}, ikManual, tkAny, cOpts);
    add(QStringLiteral("fn"), QStringLiteral("NONE"), {}, ikNone, tkAny, cOpts);
    add(QStringLiteral("fc"), QStringLiteral("NOTE"), {}, ikAuto, tkComment, cOpts);
    const QChar space(QLatin1Char(' ')), tab(QLatin1Char('\t'));
    struct Case {
        const char* name;
        const char* line;
        int col;
        QChar key;
        const char* result; // the line after, or nullptr when nothing expands
        bool select = false;
        // The first switch turns off expansion on both keys. The second turns off just the blank
        // key, and Tab still expands.
        bool completion = true, automatic = true;
    };
    // The blank key takes automatic templates, Tab also manual ones. Blanks behind the caret do
    // not hinder an expansion, while other text, a selection, a string, a character or a
    // preprocessor line does. In a comment just templates of the comment kind go in.
    const Case cases[] = {
        {"auto on the blank key", "  fa", 5, space, "  AUTO"},
        {"auto on the tab key", "  fa", 5, tab, "  AUTO"},
        {"any case of the shortcut", "  FA", 5, space, "  AUTO"},
        {"blanks after the caret", "  fa   ", 5, space, "  AUTO   "},
        {"manual on the blank key", "  fm", 5, space, nullptr},
        {"manual on the tab key", "  fm", 5, tab, "  MANUAL"},
        {"invoke kind none", "  fn", 5, tab, nullptr},
        {"another key", "  fa", 5, QLatin1Char('x'), nullptr},
        {"no such template", "  fb", 5, tab, nullptr},
        {"text after the caret", "  fa;", 5, space, nullptr},
        {"inside a string", "s = \"fa", 8, tab, nullptr},
        {"inside a character", "c = 'fa", 8, tab, nullptr},
        {"inside a preprocessor line", "#fa", 4, tab, nullptr},
        {"inside a comment", "// fa", 6, space, nullptr},
        {"a comment template in a comment", "// fc", 6, space, "// NOTE"},
        {"a selection", "  fa", 5, tab, nullptr, true},
        {"template completion off", "  fa", 5, tab, nullptr, false, false},
        {"automatic completion off", "  fa", 5, space, nullptr, false, true, false},
        {"automatic off, manual key", "  fa", 5, tab, "  AUTO", false, true, false},
    };
    for (const Case& c : cases) {
        kx::closeAllEditors();
        kx::editorEnvironmentOptions().CodeTemplateCompletion = c.completion;
        kx::editorEnvironmentOptions().AutoCompleteTemplates = c.automatic;
        // The line "next" makes sure that text on a following line does not count as text behind
        // the caret.
        auto v = open(QString::fromUtf8(c.line) + QStringLiteral("\nnext"), {c.col, 1}, QStringLiteral("/src/u.c"));
        if (c.select) v->Select({1, 1}, {3, 1});
        // The answer tells whether the key was used up. On an expansion the key is not typed as
        // well: "  fa" and a blank give "  AUTO" without a blank behind it.
        const bool expanded = service->AutoComplete(intf(v), c.key);
        EXPECT_EQ(expanded, c.result != nullptr) << c.name;
        EXPECT_EQ(buffer->Text().section(QLatin1Char('\n'), 0, 0), QString::fromUtf8(c.result ? c.result : c.line))
            << c.name;
        if (expanded) {
            ASSERT_TRUE(buffer->Undo()) << c.name;
            EXPECT_EQ(buffer->Text(), original) << c.name;
        }
    }
}

TEST_F(InsertCodeTest, BadInputInsertsNothingOrExactlyTheTextAndUndoesInOneStep)
{
    struct Case {
        const char* name;
        QString text;
        TOTAEditPos caret;
        QString code;
        QString expected; // empty: InsertCode answers false, buffer unchanged
        bool readOnly = false;
        int selectStyle = -1; // a selection from the caret to the text's end
    };
    const QString big = QString(300000, QLatin1Char('a'));
    // Delimiters that do not pair stay as text: "<$p$ $q" gives "<v $q". In the tab case x stands
    // at column 9 and the line ends before column 10, so a caret at 40 needs 30 blanks of filling.
    // Invalid bytes are replacement characters in the string, one for each, so column 3 is right
    // before the bracket.
    const Case cases[] = {
        {"a read-only buffer", "ab", {2, 1}, "X", {}, true},
        {"a column selection", "ab\ncd", {1, 1}, "X", {}, false, btColumn},
        {"unbalanced delimiters", "ab", {2, 1}, "<$p$ $q", "a<v $qb"},
        {"special names in another case", "", {1, 1}, "[$END$][$Selected$][$*$]", "[][][  ]"},
        {"invalid UTF-8 in the buffer",
         QString::fromUtf8("\xff\xc3(z"),
         {3, 1},
         "\u00e4$p$",
         QString::fromUtf8("\xff\xc3\u00e4v(z")},
        {"a caret far beyond a tabbed line's end",
         "\tx",
         {40, 1},
         "y",
         QStringLiteral("\tx") + QString(30, QLatin1Char(' ')) + QStringLiteral("y")},
        {"a very large selection",
         big,
         {1, 1},
         "<$selected$>",
         QStringLiteral("<") + big + QStringLiteral(">"),
         false,
         btNormal},
    };
    for (const Case& c : cases) {
        kx::closeAllEditors();
        const int index = add(QStringLiteral("t"), c.code, {{QStringLiteral("p"), QStringLiteral("v")}});
        manager->SetUseSelectedIndent(false);
        auto v = open(c.text, c.caret);
        // Read back from the buffer instead of taken from the case, so the comparisons use the
        // buffer's own form of the text.
        const QString before = buffer->Text();
        if (c.selectStyle >= 0) v->Select(c.caret, v->OffsetToEditPos(before.size()), c.selectStyle);
        buffer->SetIsReadOnly(c.readOnly);
        const bool written = insert(v, index);
        // Ended before any undo, so that exactly one undo stands against one insertion.
        SyncEditManager().End(v.get(), 1);
        EXPECT_EQ(written, !c.expected.isEmpty()) << c.name;
        if (c.expected.isEmpty()) {
            EXPECT_EQ(buffer->Text(), before) << c.name;
            // A refused insertion must not leave an empty undo step, or the user's next undo would
            // seem to do nothing.
            EXPECT_FALSE(buffer->Undo()) << c.name;
            continue;
        }
        EXPECT_EQ(buffer->Text(), c.expected) << c.name;
        ASSERT_TRUE(buffer->Undo()) << c.name;
        EXPECT_EQ(buffer->Text(), before) << c.name;
        manager->RemoveTemplate(last);
    }
}

TEST_F(InsertCodeTest, PointsStandOnTheirTextWhereTheEditorCountsLinesOtherwise)
{
    // Processing counts LF CR as one break, the editor as two: the point
    // still stands on its text in the buffer.
    const int index =
        add(QStringLiteral("lf"), QStringLiteral("a\n\r$p$;"), {{QStringLiteral("p"), QStringLiteral("v")}});
    auto v = open(QStringLiteral("x\n"), {2, 1});
    ASSERT_TRUE(insert(v, index));
    EXPECT_EQ(buffer->Text(), QStringLiteral("xa\n\r v;\n"));
    EXPECT_EQ(offsets(SyncEditManager().Points(v.get())), (QStringList{"p[v]@1:3"}));
    SyncEditManager().End(v.get(), 1);

    // A code that is blank after trimming writes nothing; its points stay
    // inside the buffer.
    const int blank = add(QStringLiteral("bl"), QStringLiteral("$p$   "), {{QStringLiteral("p"), QStringLiteral(" ")}});
    // Column 9 lies beyond "ab". As nothing is written, no blanks are filled in either, and the
    // point is moved back to index 2, the end of the text.
    auto w = open(QStringLiteral("ab"), {9, 1});
    EXPECT_FALSE(insert(w, blank));
    EXPECT_EQ(buffer->Text(), QStringLiteral("ab"));
    EXPECT_EQ(offsets(SyncEditManager().Points(w.get())), (QStringList{"p[]@2:1"}));
    // The insertion answered false, yet its points exist, so the sync edit has to be ended here
    // too.
    SyncEditManager().End(w.get(), 1);
}

TEST_F(InsertCodeTest, RemovingTheShortcutNeverTakesTextOutsideTheTypedWord)
{
    // The word at the caret is not the shortcut: nothing of the text after
    // the caret goes.
    const int index = add(QStringLiteral("for"), QStringLiteral("for;"));
    // The caret stands before "abc". Removal is asked for, but the word there is not the shortcut,
    // so the code goes in and the word stays whole.
    auto v = open(QStringLiteral("  abc"), {3, 1});
    ASSERT_TRUE(insert(v, index, true));
    EXPECT_EQ(buffer->Text(), QStringLiteral("  for;abc"));
    // Only the part of a longer word that the shortcut covers goes.
    auto w = open(QStringLiteral("  forr"), {7, 1});
    ASSERT_TRUE(insert(w, index, true));
    EXPECT_EQ(buffer->Text(), QStringLiteral("  for;r"));
}

TEST_F(InsertCodeTest, InsertByShortcutAndAnUnknownOne)
{
    const int index = add(QStringLiteral("hi"), QStringLiteral("hello"));
    ASSERT_GE(index, 0);
    auto v = open(QString(), {1, 1});
    // An unknown shortcut answers false and writes nothing; the text check below would show it if
    // it did.
    EXPECT_FALSE(service->InsertCodeByShortcut(QStringLiteral("nope"), snippettest::kPascal, intf(v), false, nullptr));
    EXPECT_TRUE(service->InsertCodeByShortcut(QStringLiteral("hi"), snippettest::kPascal, intf(v), false, nullptr));
    EXPECT_EQ(buffer->Text(), QStringLiteral("hello"));
    // An index past the stored templates is answered with false as well, not with an exception.
    EXPECT_FALSE(service->InsertCode(index + 7, intf(v), false, nullptr)) << "no template there";
}
