// The refactoring front end with the stand-in engine loaded as the add-in
// the package registers: searches and renames on Pascal units opened in
// the editor, Free Pascal units among them, and a missing engine.
#include "refactorengine/RefactorEngineTest.h"

#include "restructurer/FindReferencesFrm.h"
#include "restructurer/RefactorCmds.h"
#include "restructurer/RefactorReg.h"
#include "restructurer/RefactoringFrm.h"

#include "hostcore/HostEvents.h"
#include "hostdesign/DocumentModules.h"
#include "hostdesign/EditorAPI.h"
#include "hostdesign/MainMenu.h"
#include "hostdesign/ToolsAPI.h"
#include "hostdotnet/ManagedAddIns.h"
#include "kxtest/FpcSource.h"
#include "loom/Dialogs.h"
#include "ornithhostcore/PascalScanner.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>

namespace {

// The package's units started as the loader starts them, the main form
// there; and stopped again.
void startPackage()
{
    // What earlier tests left behind is cleared first, the dialog record included, so that
    // messages counted later come from this start.
    kx::resetMainMenu();
    kx::DialogScript::clear();
    kx::clearShownEditorPlaces();
    RefactoringFrm::initialization();
    FindReferencesFrm::initialization();
    RefactorCmds::initialization();
    // The units are initialized before this event because it is what makes the command module and
    // the windows. The engine is registered last, when these are already there.
    kx::fireMainFormCreated();
    RefactorReg::IDERegister();
}

void stopPackage()
{
    // The modules close while the commands and the engine are still present; then the units stop
    // in the reverse of their starting order.
    kx::closeAllModules();
    RefactorReg::finalization();
    RefactorCmds::finalization();
    FindReferencesFrm::finalization();
    RefactoringFrm::finalization();
    kx::mainFormDestroyed();
    kx::resetIDEServices();
    kx::DialogScript::clear();
}

class RefactorEngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        startPackage();
        // The engine's own test interface is looked up among the IDE services, so it can be found
        // only after startPackage has registered the add-in. Without the engine it is null.
        Test = Supports<IRefactorEngineTest>(KestrixIDEServices());
    }
    void TearDown() override
    {
        // The reference is given up before the add-in is unregistered, so the fixture holds
        // nothing of the engine past that point.
        Test = nullptr;
        stopPackage();
    }
    // The unit opened as the current module, the caret at a place.
    IPtr<TEditBuffer> open(const QString& File, const QString& Text, int Line, int Col)
    {
        const IPtr<TEditBuffer> buffer = kx::createModule(File, Text)->Buffer();
        buffer->GetTopView()->SetCursorPos(TOTAEditPos{Col, Line});
        return buffer;
    }
    // The lines of the search's results, as the window shows them.
    QList<int> resultLines()
    {
        QList<int> lines;
        TFindReferencesForm* form = FindReferencesForm();
        TBaseVirtualTree* tree = form->RefactoringTree();
        // The newest search is the last root node; below it come the file nodes and below those
        // the results. The first file's results alone are read, which suits searches within a
        // single unit.
        const PVirtualNode search = tree->GetLastChild(nullptr);
        const PVirtualNode file = tree->GetFirstChild(search);
        for (PVirtualNode n = tree->GetFirstChild(file); n; n = tree->GetNextSibling(n))
            lines << form->Slots(n)->Line->GetLine();
        return lines;
    }
    IPtr<IRefactorEngineTest> Test;
};

const QString sUnit = QStringLiteral("unit Counter;\n"
                                     "interface\n"
                                     "var Count: Integer; { Count in a comment }\n"
                                     "procedure Bump;\n"
                                     "implementation\n"
                                     "procedure Bump;\n"
                                     "var Local: Integer;\n"
                                     "begin\n"
                                     "  Local := 'Count';\n"
                                     "  Count := count + Local;\n"
                                     "end;\n"
                                     "end.\n");

TEST_F(RefactorEngineTest, FindReferencesFillsTheWindowAndTheResultsFollowTheEdits)
{
    ASSERT_TRUE(Test) << "the engine comes as the package's add-in";
    ASSERT_TRUE(RefactorCommands());
    TRefactorCommands* cmds = RefactorCommands();
    const IPtr<TEditBuffer> buffer = open("/src/Counter.pas", sUnit, 3, 6);
    kx::UpdateActions();
    ASSERT_TRUE(cmds->actnMMFindRefs->Enabled());
    EXPECT_TRUE(cmds->actnMMRename->Enabled());
    EXPECT_FALSE(cmds->actnNoRefactorings->Visible());
    EXPECT_TRUE(kx::dispatchKey(TextToShortCut("Ctrl+Shift+Return")));
    EXPECT_EQ(Test->Runs("FindReferencesKind"), 1);
    TFindReferencesForm* form = FindReferencesForm();
    ASSERT_TRUE(form && form->Visible());
    EXPECT_EQ(resultLines(), (QList<int>{3, 10, 10}));
    EXPECT_EQ(form->Status(), "  3 references found");
    const PVirtualNode first = form->RefactoringTree()->GetFirstChild(
        form->RefactoringTree()->GetFirstChild(form->RefactoringTree()->GetLastChild(nullptr)));
    EXPECT_EQ(form->TextParts(first).Bold, "Count");

    // Lines inserted above the result: opening it goes to the moved line.
    buffer->Replace(0, 0, "{ header }\n{ more }\n");
    form->SelectNode(first);
    form->OpenResult();
    EXPECT_EQ(kx::shownEditorPlaces(), QStringList{"/src/Counter.pas:5:5"});
    EXPECT_TRUE(Test->FailedWindowCalls().isEmpty());

    // Find Local References keeps to the routine.
    buffer->GetTopView()->SetCursorPos(TOTAEditPos{5, 12});
    kx::UpdateActions();
    ASSERT_TRUE(cmds->actnFindLocalRefs->Execute());
    EXPECT_EQ(resultLines(), (QList<int>{12, 12}));
}

TEST_F(RefactorEngineTest, RenameAddsAPendingRefactoringThatApplyAndUndoCarryOut)
{
    const IPtr<TEditBuffer> buffer = open("/src/Counter.pas", sUnit, 10, 4);
    // The new name is given to the engine beforehand, so the rename can run without asking for
    // one.
    Test->SetRenameTo("Total");
    kx::UpdateActions();
    ASSERT_TRUE(RefactorCommands()->actnMMRename->Execute());
    TRefactoringForm* form = RefactoringForm();
    ASSERT_TRUE(form->Visible());
    ASSERT_EQ(form->RefactoringTree()->ChildCount(nullptr), 1);
    const PVirtualNode root = form->RefactoringTree()->GetFirstChild(nullptr);
    EXPECT_EQ(form->NodeText(root), "Rename 'Count' to 'Total'");
    EXPECT_EQ(form->RefactoringTree()->ChildCount(root), 3);
    EXPECT_EQ(buffer->Text(), sUnit) << "nothing changes before Apply";
    // The window's actions also change on an update, so one is needed here before Apply and again
    // below before Undo.
    kx::UpdateActions();
    ASSERT_TRUE(form->actnRefactor->Enabled());
    form->actnRefactor->Execute();
    EXPECT_TRUE(buffer->Text().contains("var Total: Integer; { Count in a comment }"));
    EXPECT_TRUE(buffer->Text().contains("  Total := Total + Local;"));
    EXPECT_TRUE(buffer->Text().contains("'Count'")) << "strings stay";
    kx::UpdateActions();
    ASSERT_TRUE(form->actnUndo->Enabled());
    form->actnUndo->Execute();
    EXPECT_EQ(buffer->Text(), sUnit) << "one undo takes the whole rename back";
}

TEST_F(RefactorEngineTest, FailingStatusesPassToTheActionHandlingAndWindowsAnswerFailures)
{
    open("/src/Counter.pas", sUnit, 3, 6);
    // The failure is meant for the next call of that name. The plain update after the throw
    // succeeds, so the second failure is met by Run.
    Test->FailNext("UpdateState");
    EXPECT_THROW(RefactorCommands()->actnMMFindRefs->Update(), Exception);
    kx::UpdateActions();
    Test->FailNext("Run");
    EXPECT_THROW(RefactorCommands()->actnMMFindRefs->Execute(), Exception);
    // The window gone: the engine's calls answer failing statuses.
    FindReferencesFrm::finalization();
    kx::UpdateActions();
    EXPECT_THROW(RefactorCommands()->actnMMFindRefs->Execute(), Exception) << "no window to fill";
    FindReferencesFrm::initialization();
}

TEST_F(RefactorEngineTest, FindReferencesMatchAWholeWordSearchOfTheCodeInFreePascalUnits)
{
    const QString root = kxtest::fpcSourceRoot();
    if (root.isEmpty()) GTEST_SKIP() << "the Free Pascal sources (fpc-source) are not installed";
    struct Case {
        const char* file;
        const char* identifier;
    };
    for (const Case& c : {Case{"rtl/objpas/types.pp", "TPoint"}, Case{"rtl/objpas/fgl.pp", "FCount"}}) {
        QFile f(root + QLatin1Char('/') + QLatin1String(c.file));
        // Checks the test's own data: a reserved word would not be an identifier to search for.
        ASSERT_FALSE(TPascalScanner::IsReservedWord(QString::fromLatin1(c.identifier)));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << c.file;
        // Latin-1 turns each byte into one character, so any file can be read and the columns are
        // byte counts.
        const QString text = QString::fromLatin1(f.readAll());
        // The code without comments and strings, line by line.
        QString code = text;
        // Works out the expected places independently of the engine. A blanked stretch is spaces
        // by the time the loop walks through it, so the quote in "{ it's }" opens no string and
        // slashes inside a string open no comment.
        for (qsizetype i = 0; i < code.size(); ++i) {
            // Line breaks are kept and other characters become spaces, so the lines and columns
            // found in the blanked text also hold for the original.
            auto blank = [&](qsizetype from, qsizetype to) {
                for (qsizetype k = from; k < to && k < code.size(); ++k)
                    if (code[k] != QLatin1Char('\n')) code[k] = QLatin1Char(' ');
            };
            if (code[i] == QLatin1Char('{')) {
                const qsizetype e = code.indexOf(QLatin1Char('}'), i);
                blank(i, e < 0 ? code.size() : e + 1);
            } else if (code.mid(i, 2) == QLatin1String("(*")) {
                // The search starts past the opening pair, so that "(*)" is not taken as closing
                // itself.
                const qsizetype e = code.indexOf(QLatin1String("*)"), i + 2);
                blank(i, e < 0 ? code.size() : e + 2);
            } else if (code.mid(i, 2) == QLatin1String("//")) {
                const qsizetype e = code.indexOf(QLatin1Char('\n'), i);
                blank(i, e < 0 ? code.size() : e);
            } else if (code[i] == QLatin1Char('\'')) {
                // A doubled quote needs no special case: 'it''s' is read as two strings side by
                // side and both are blanked.
                const qsizetype e = code.indexOf(QLatin1Char('\''), i + 1);
                blank(i, e < 0 ? code.size() : e + 1);
            }
        }
        // The word boundaries keep FCount from matching inside a longer name, and case is ignored
        // because Pascal identifiers ignore it.
        const QRegularExpression word(QStringLiteral("\\b%1\\b").arg(QLatin1String(c.identifier)),
                                      QRegularExpression::CaseInsensitiveOption);
        QList<int> expected;
        int firstLine = 0, firstCol = 0;
        const QStringList lines = code.split(QLatin1Char('\n'));
        for (int l = 0; l < lines.size(); ++l)
            for (auto it = word.globalMatch(lines[l]); it.hasNext();) {
                const auto m = it.next();
                // One entry for each match, not for each line, which is how resultLines counts as
                // well.
                expected << l + 1;
                // Lines count from 1, so a firstLine of 0 means that nothing has been found yet.
                // The column is turned from 0-based to 1-based.
                if (!firstLine) firstLine = l + 1, firstCol = int(m.capturedStart()) + 1;
            }
        ASSERT_GT(expected.size(), 1) << c.file;
        // The engine gets the original text with its comments and strings. The caret sits on the
        // first expected match.
        open(root + QLatin1Char('/') + QLatin1String(c.file), text, firstLine, firstCol);
        kx::UpdateActions();
        ASSERT_TRUE(RefactorCommands()->actnMMFindRefs->Execute()) << c.file;
        EXPECT_EQ(resultLines(), expected) << c.file;
        // Three lines inserted at the top: the first result opens three lines lower.
        kx::currentModule()->Buffer()->Replace(0, 0, "{ one }\n{ two }\n{ three }\n");
        TFindReferencesForm* form = FindReferencesForm();
        const PVirtualNode search = form->RefactoringTree()->GetLastChild(nullptr);
        form->SelectNode(form->RefactoringTree()->GetFirstChild(form->RefactoringTree()->GetFirstChild(search)));
        form->OpenResult();
        EXPECT_EQ(kx::shownEditorPlaces().value(kx::shownEditorPlaces().size() - 1),
                  QStringLiteral("%1/%2:%3:%4").arg(root, QLatin1String(c.file)).arg(firstLine + 3).arg(firstCol))
            << c.file;
        // Closed so that the next case's unit is the current module.
        kx::closeAllModules();
    }
}

// Without a SetUp of its own, so that the test can change the environment before the package
// starts.
class RefactorMissingEngineTest : public ::testing::Test {};

TEST_F(RefactorMissingEngineTest, TheStartUpNamesTheFileAndTheCommandsStayDisabled)
{
    // The folder is read while the package starts, so the variable is set around that call and
    // removed again, leaving later tests their real engine.
    qputenv("KPX_BIN_DIR", QByteArray("/nonexistent-bin"));
    startPackage();
    qunsetenv("KPX_BIN_DIR");
    // startPackage clears the dialog record first, so the single message comes from this start.
    ASSERT_EQ(kx::DialogScript::asked().size(), 1);
    // The package registers a .dll name, and the message gives the full path that was tried, here
    // ending in .so.
    EXPECT_TRUE(kx::DialogScript::asked().first().text.contains("/nonexistent-bin/Kestrix.Studio.Refactoring.so"))
        << kx::DialogScript::asked().first().text.toStdString();
    ASSERT_TRUE(RefactorCommands()) << "the commands are there";
    // The unit that gives enabled commands when the engine is loaded; here the open module brings
    // no items and the commands stay off.
    kx::createModule("/src/Counter.pas", sUnit);
    kx::UpdateActions();
    EXPECT_FALSE(RefactorCommands()->actnMMFindRefs->Enabled());
    EXPECT_FALSE(RefactorCommands()->actnMMRename->Enabled());
    EXPECT_TRUE(RefactorCommands()->actnNoRefactorings->Visible());
    // Called by hand because this fixture has no TearDown.
    stopPackage();
}

} // namespace
