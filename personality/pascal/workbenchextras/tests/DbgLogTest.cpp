// The Event Log view: multi-line rows, following new entries, the local
// menu's states, saving with and without an extension, copy and paste,
// colours, and the subscriptions it takes and gives back.
#include "workbenchextras/DbgLog.h"

#include "LogFixture.h"

#include "hostdesign/IDERegistry.h"
#include "kxtest/QtPrinters.h"

#include <QAction>
#include <QClipboard>
#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QListView>
#include <QTemporaryDir>

#include <memory>

using DbgLog::TDebugLogView;

namespace {

class DbgLogTest : public wbxtest::LogFixture {};

// The view follows new entries from the event loop.
void settle() { QCoreApplication::processEvents(); }

// A file that cannot be opened yields "<missing>" instead of an empty string, so a save that wrote
// nothing and a save that never made the file give different failures.
QString readAll(const QString& name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QStringLiteral("<missing>");
}

// Implements both the text and the colour interface. Its colours are fixed RGB values, which lets
// a test tell an item's own colours from those of its kind.
class TColoredItem final : public TInterfacedObject, public INTALogItem, public INTALogItemColors {
public:
    KX_INTERFACES(INTALogItem, INTALogItemColors)
    QString GetText() override { return QStringLiteral("own"); }
    QColor GetForegroundColor() override { return QColor(1, 2, 3); }
    QColor GetBackgroundColor() override { return QColor(7, 8, 9); }
};

} // namespace

TEST_F(DbgLogTest, LineBreaksOfEveryFormCountOnce)
{
    // A "\r\n" or "\n\r" pair is one break, while "\r\r" and "\n\n" are two. Empty text still has
    // one line, and a break at the end opens a further one: "a\rb\nc\r" has three breaks and
    // therefore 4 lines.
    const struct {
        const char16_t* text;
        int lines;
    } cases[] = {
        {u"", 1},       {u"one", 1},        {u"a\r\nb\nc", 3}, {u"a\n\rb", 2},    {u"a\r\rb", 3},
        {u"a\n\nb", 3}, {u"a\r\n\r\nb", 3}, {u"\n", 2},        {u"a\rb\nc\r", 4},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TDebugLogView::LineCount(QString::fromUtf16(c.text)), c.lines)
            << QString::fromUtf16(c.text).toStdString();
    TDebugLogView view;
    add(QStringLiteral("a\r\nb\nc"));
    // The row height comes from the same count: "a\r\nb\nc" has three lines, so the row is three
    // times LineHeight.
    EXPECT_EQ(view.RowHeight(0), 3 * view.Model()->LineHeight);
    EXPECT_GE(view.Model()->LineHeight, 20);
}

TEST_F(DbgLogTest, FollowsNewEntriesUntilARowAboveTheLastIsFocused)
{
    TDebugLogView view;
    EXPECT_TRUE(view.AutoScroll());
    for (int i = 0; i < 4; ++i) add(QString::number(i));
    // Four entries arrived before the loop ran. Following must end on the last of them, row 3, and
    // move the selection there instead of extending it, hence one selected row.
    settle();
    QListView* tree = view.LogTree();
    EXPECT_EQ(tree->currentIndex().row(), 3);
    EXPECT_EQ(tree->selectionModel()->selectedRows().size(), 1);

    // Row 1 lies above the last row, 3, so focusing it stops the following. The next entry must
    // then leave the focus on row 1 even after the event loop ran.
    tree->setCurrentIndex(view.Model()->index(1));
    EXPECT_FALSE(view.AutoScroll());
    add(QStringLiteral("4"));
    settle();
    EXPECT_EQ(tree->currentIndex().row(), 1);

    // With "4" added the log holds five entries, so index 4 is the last row. Focusing it resumes
    // following, and "5" takes the focus to row 5.
    tree->setCurrentIndex(view.Model()->index(4));
    EXPECT_TRUE(view.AutoScroll());
    add(QStringLiteral("5"));
    settle();
    EXPECT_EQ(tree->currentIndex().row(), 5);

    // An emptied log starts following again.
    tree->setCurrentIndex(view.Model()->index(0));
    // Following is switched off first, so that the true expected after the clear has to come from
    // the clear.
    EXPECT_FALSE(view.AutoScroll());
    view.ClearLogItemClick();
    EXPECT_EQ(view.EventCount(), 0);
    EXPECT_TRUE(view.AutoScroll());
    add(QStringLiteral("after"));
    settle();
    EXPECT_EQ(tree->currentIndex().row(), 0);
}

TEST_F(DbgLogTest, LocalMenuFollowsTheLogAndItsLength)
{
    TDebugLogView view;
    // The states are worked out when the menu pops up, so the handler is called again before each
    // group of checks. With an empty log there is nothing to clear or save, yet a comment can be
    // added.
    view.LogPopupMenuPopup();
    EXPECT_FALSE(view.ClearLogItem()->isEnabled());
    EXPECT_FALSE(view.SaveLogItem()->isEnabled());
    EXPECT_TRUE(view.AddCommentItem()->isEnabled());
    add(QStringLiteral("x"));
    // A log length of 0 leaves no room for a comment, so that item must be disabled at the next
    // popup.
    DebugMgr().Options().SetLogLength(0);
    view.LogPopupMenuPopup();
    EXPECT_FALSE(view.AddCommentItem()->isEnabled());
    DebugMgr().Options().SetLogLength(5);
    // Added after the length was raised to 5, so the log holds an entry here whatever the length
    // of 0 did to "x".
    add(QStringLiteral("y"));
    view.LogPopupMenuPopup();
    EXPECT_TRUE(view.ClearLogItem()->isEnabled());
    EXPECT_TRUE(view.SaveLogItem()->isEnabled());
    EXPECT_TRUE(view.AddCommentItem()->isEnabled());
}

TEST_F(DbgLogTest, SaveAddsTxtAndAsksOnlyForTheAddedName)
{
    TDebugLogView view;
    add(QStringLiteral("first"));
    add(QStringLiteral("second"));
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString bare = dir.filePath(QStringLiteral("events"));
    const QString txt = bare + QStringLiteral(".txt");

    // A new file: no question.
    kx::DialogScript::pushText(bare);
    // The scripted answer is a name without an extension, and the view writes to that name plus
    // ".txt". Each entry ends with a line feed, the last one included.
    view.SaveLogItemClick();
    EXPECT_EQ(readAll(txt), QStringLiteral("first\nsecond\n"));
    EXPECT_EQ(kx::DialogScript::asked().size(), 1);

    // Existing: No keeps it, Yes overwrites it.
    add(QStringLiteral("third"));
    // Forgets the record of the first save, so the count of 2 below covers this save alone: the
    // file name, then the overwrite question.
    kx::DialogScript::clearAsked();
    kx::DialogScript::pushText(bare);
    // Answers are used in the order they were pushed, so the file name has to go in before the
    // reply to the question.
    kx::DialogScript::push(mrNo);
    view.SaveLogItemClick();
    // Has to hold before asked()[1] is read. The question must name the file with the added
    // extension, not the name that was typed.
    ASSERT_EQ(kx::DialogScript::asked().size(), 2);
    EXPECT_TRUE(kx::DialogScript::asked()[1].text.contains(txt));
    EXPECT_EQ(readAll(txt), QStringLiteral("first\nsecond\n"));
    kx::DialogScript::pushText(bare);
    kx::DialogScript::push(mrYes);
    view.SaveLogItemClick();
    EXPECT_EQ(readAll(txt), QStringLiteral("first\nsecond\nthird\n"));

    // A name with an extension is written as chosen without a question here.
    const QString log = dir.filePath(QStringLiteral("events.log"));
    kx::DialogScript::clearAsked();
    kx::DialogScript::pushText(log);
    view.SaveLogItemClick();
    EXPECT_EQ(kx::DialogScript::asked().size(), 1);
    EXPECT_EQ(readAll(log), QStringLiteral("first\nsecond\nthird\n"));
}

TEST_F(DbgLogTest, SaveToAnUnwritableFolderSaysWhy)
{
    TDebugLogView view;
    add(QStringLiteral("x"));
    // On Linux no folder can be created under /proc, so opening the file fails whatever rights the
    // tests run with.
    kx::DialogScript::pushText(QStringLiteral("/proc/no-such-folder/events.txt"));
    kx::DialogScript::push(mrOk);
    view.SaveLogItemClick();
    const auto asked = kx::DialogScript::asked();
    // Two dialogs are expected: the file name, then the error message that the pushed mrOk
    // answers.
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[1].type, mtError);
    EXPECT_TRUE(asked[1].text.contains(QStringLiteral("/proc/no-such-folder/events.txt")));
}

TEST_F(DbgLogTest, PasteAddsOneEntryPerNonEmptyLineAndCopyJoinsTheSelection)
{
    TDebugLogView view;
    // The text has three lines and the middle one is empty. That one is skipped, leaving two
    // entries.
    QGuiApplication::clipboard()->setText(QStringLiteral("x\r\n\r\ny"));
    EXPECT_TRUE(view.GetEditState() & esCanPaste);
    EXPECT_TRUE(view.EditAction(eaPaste));
    ASSERT_EQ(view.EventCount(), 2);
    EXPECT_EQ(view.GetEvent(0), QStringLiteral("x"));
    EXPECT_EQ(view.GetEvent(1), QStringLiteral("y"));

    add(QStringLiteral("tab\there "));
    EXPECT_TRUE(view.EditAction(eaSelectAll));
    EXPECT_TRUE(view.GetEditState() & esCanCopy);
    EXPECT_TRUE(view.EditAction(eaCopy));
    // Entries are joined with "\r\n" and no break follows the last. The tab and the trailing space
    // of the third entry are gone from the copy: "tab\there " becomes "tabhere".
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("x\r\ny\r\ntabhere"));
    // Cut is refused by a false result, as the view does not carry out this edit action.
    EXPECT_FALSE(view.EditAction(eaCut));
}

TEST_F(DbgLogTest, ColoursComeFromTheItemOrTheKindAndOnlyWhenSwitchedOn)
{
    TDebugLogView view;
    add(QStringLiteral("bp"), litBreakpoint);
    // This entry has the breakpoint kind and also an item with colours of its own, so the checks
    // on row 1 show that the item takes precedence over the kind.
    DebugMgr().AddLogStr(QStringLiteral("own"), litBreakpoint, nullptr, IPtr<INTALogItem>(new TColoredItem));
    const QColor bpFg = DebugMgr().Options().LogColors()[litBreakpoint].Foreground;
    const QColor bpBg = DebugMgr().Options().LogColors()[litBreakpoint].Background;
    QColor fg, bg;
    TDebugLogView::GetColors(0, false, fg, bg);
    EXPECT_EQ(fg, bpFg);
    EXPECT_EQ(bg, bpBg);
    // With the second argument true the pair comes back swapped: the kind's background serves as
    // the foreground and the other way round.
    TDebugLogView::GetColors(0, true, fg, bg);
    EXPECT_EQ(fg, bpBg);
    EXPECT_EQ(bg, bpFg);
    TDebugLogView::GetColors(1, false, fg, bg);
    EXPECT_EQ(fg, QColor(1, 2, 3));
    EXPECT_EQ(bg, QColor(7, 8, 9));

    // The switch takes effect in the model's data(): when it is on the role gives the kind's
    // background, when it is off an invalid variant, which leaves the row to the default painting.
    DebugMgr().Options().SetUseLogColors(true);
    EXPECT_EQ(view.Model()->data(view.Model()->index(0), Qt::BackgroundRole).value<QColor>(), bpBg);
    DebugMgr().Options().SetUseLogColors(false);
    EXPECT_FALSE(view.Model()->data(view.Model()->index(0), Qt::BackgroundRole).isValid());
}

TEST_F(DbgLogTest, CommentsAreAddedAsDefaultEntries)
{
    TDebugLogView view;
    kx::DialogScript::pushText(QStringLiteral("look here"));
    view.AddCommentItemClick();
    // The second click is answered with Cancel and must add nothing, so the count stays at 1.
    kx::DialogScript::push(mrCancel);
    view.AddCommentItemClick();
    ASSERT_EQ(view.EventCount(), 1);
    EXPECT_EQ(DebugMgr().Log()[0].Kind, litDefault);
    EXPECT_EQ(view.GetEvent(0), QStringLiteral("look here"));
}

TEST_F(DbgLogTest, AViewGivesBackExactlyItsSubscriptions)
{
    // Handlers may already be subscribed before a view exists, so the checks below are relative to
    // these counts.
    const int logHandlers = DebugMgr().LogListChanged.Count();
    const int optionHandlers = DebugMgr().DebugOptionsChanged.Count();
    {
        TDebugLogView a;
        // Held by pointer so that it can be destroyed while the other view lives. Its destructor
        // must remove its own handler and leave the one of a in place, which the new entry then
        // proves.
        auto b = std::make_unique<TDebugLogView>();
        EXPECT_EQ(DebugMgr().LogListChanged.Count(), logHandlers + 2);
        b.reset();
        EXPECT_EQ(DebugMgr().LogListChanged.Count(), logHandlers + 1);
        EXPECT_EQ(DebugMgr().DebugOptionsChanged.Count(), optionHandlers + 1);
        add(QStringLiteral("still served"));
        EXPECT_EQ(a.Model()->rowCount(), 1);
    }
    // Leaving the block destroyed the remaining view, so both counts must be back where they
    // began.
    EXPECT_EQ(DebugMgr().LogListChanged.Count(), logHandlers);
    EXPECT_EQ(DebugMgr().DebugOptionsChanged.Count(), optionHandlers);
}

TEST_F(DbgLogTest, UnitRegistersTheDesktopClass)
{
    DbgLog::initialization();
    bool found = false;
    for (const auto& r : kx::registeredDesktopForms())
        found |= r.className == QStringLiteral("TDebugLogView") && r.section == QStringLiteral("DebugLogView");
    EXPECT_TRUE(found);
    DbgLog::finalization();
    for (const auto& r : kx::registeredDesktopForms()) EXPECT_NE(r.className, QStringLiteral("TDebugLogView"));
}

TEST_F(DbgLogTest, ALargeLogFetchesOnlyShownRows)
{
    // Lifts the length limit, so that the 5000 entries are not cut down to the configured length.
    DebugMgr().Options().SetLogUnlimited(true);
    TDebugLogView view;
    view.resize(400, 300);
    view.show();
    for (int i = 0; i < 5000; ++i) DebugMgr().AddLogStr(QString::number(i), litDefault);
    // Reset after the entries were added, so that the count covers the scroll and the repaint and
    // not the filling.
    view.Model()->Fetched = 0;
    view.LogTree()->scrollToBottom();
    view.LogTree()->viewport()->repaint();
    // The widget is 300 pixels high and a line takes at least 20, so about 15 rows fit. The bound
    // of 500 leaves ample room for extra fetches, yet is far below the 5000 that a pass over the
    // whole log would cost.
    EXPECT_LT(view.Model()->Fetched, 500);
    // Entries of megabytes and control characters are shown as they are.
    const QString huge = QString(2 * 1024 * 1024, QLatin1Char('z')) + QChar(0x01) + QChar(0x07);
    DebugMgr().AddLogStr(huge, litDefault);
    // The text is 2097154 characters long, two of them control characters, and must come back
    // unshortened and unaltered.
    EXPECT_EQ(view.GetEvent(view.EventCount() - 1), huge);
}
