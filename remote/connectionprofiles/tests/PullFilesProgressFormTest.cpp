// The file transfer progress window driven offscreen: when it opens, what
// the reports show, the log with Copy and Select All, completion with and
// without errors, Cancel once and twice; and the service's "WithProgress"
// operations against the stand-in agent behind it.
#include "PullFilesProgressForm.h"
#include "RemoteOpsTestSupport.h"

#include "remoteagentclient/RACipher.h"
#include "toolkitregistry/PlatformSDK.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

using namespace remoteops;
using namespace PullFilesProgressForm;

namespace {

// Drives the progress window through UpdateProgress, called with a report type, current and total
// item, status, path, file name, percent and AutoClose. The types used are 0 for a start, 1 for a
// step, 2 for an error, 3 for completion and 4 for the closing report. The window is found through
// the free function CurrentWindow() and not held by the fixture, so one left open by a test would
// still be there for the next.
class ProgressWindowTest : public RemoteOpsTest {
protected:
    // The window goes first, while the unit is still initialized, because the base TearDown runs
    // finalization() and closes the projects.
    void TearDown() override
    {
        // No window outlives its test.
        if (TProgressModel* w = CurrentWindow()) w->Close();
        QCoreApplication::processEvents();
        RemoteOpsTest::TearDown();
    }
    // Looks the window up afresh on each call, so the result can turn null as soon as a report or
    // a click closes it.
    static TProgressForm* form() { return CurrentWindow() ? CurrentWindow()->Form() : nullptr; }
    // Presses the window's button as soon as the window waits for the user
    // after errors; records what the window showed then.
    void closeWhenWaiting()
    {
        // Polling is needed because the completing report does not return until the window is
        // closed, so the test cannot press the button after it. The timer must therefore be
        // started before that report, and fires in the event loop that runs during the wait. It
        // serves a single closing.
        auto* timer = new QTimer(qApp);
        timer->setInterval(20);
        QObject::connect(timer, &QTimer::timeout, [this, timer] {
            TProgressModel* w = CurrentWindow();
            // The service tests start the timer before the operation has opened a window, so a
            // missing window just means trying again 20 ms later.
            if (!w || !w->State().WaitForErrors) return;
            // The state, button text and log count are copied before the click, since the click
            // closes the window. The timer is still emitting its signal here, hence deleteLater
            // instead of a direct delete.
            waitingState_ = w->State();
            waitingButton_ = w->Form()->CancelButton->text();
            waitingLog_ = w->Form()->ErrorTree->count();
            w->Form()->CancelButton->click();
            timer->deleteLater();
        });
        timer->start();
    }
    TProgressState waitingState_;
    QString waitingButton_;
    // -1 tells a window that never waited from one that waited with an empty log, which would give
    // 0.
    int waitingLog_ = -1;
};

TEST_F(ProgressWindowTest, OpensOnlyOnAStartWithValidCounts)
{
    // With no window open, a step and a closing report answer true, so the sender carries on, but
    // neither opens one. A start whose counts are -1 answers false.
    EXPECT_TRUE(UpdateProgress(1, 1, 3, "step", "", "", -1, true));
    EXPECT_TRUE(UpdateProgress(4, -1, -1, "", "", "", -1, true));
    EXPECT_FALSE(UpdateProgress(0, -1, -1, "Title", "", "", -1, true));
    EXPECT_FALSE(CurrentWindow());

    QWidget other;
    other.show();
    ASSERT_TRUE(UpdateProgress(0, 0, 5, "Updating Remote Files", "", "", -1, true));
    ASSERT_TRUE(form());
    EXPECT_TRUE(form()->isVisible());
    EXPECT_EQ(form()->windowTitle(), "Updating Remote Files");
    EXPECT_FALSE(other.isEnabled());
    // The window opens shorter by the height of the hidden error panel and grows to the full
    // ClientHeight once an error arrives.
    EXPECT_EQ(form()->height(), TProgressForm::ClientHeight - TProgressForm::ErrorPanelHeight);
    EXPECT_EQ(form()->width(), TProgressForm::ClientWidth);
    EXPECT_FALSE(form()->ErrorPanel->isVisible());
    EXPECT_EQ(form()->OverallProgressBar->maximum(), 5);
    EXPECT_EQ(form()->ProgressLabel->text(), "Progress"); // item 0 names no count

    ASSERT_TRUE(UpdateProgress(1, 2, 5, "Updating files on remote machine", "", "", -1, true));
    EXPECT_EQ(form()->ProgressLabel->text(), "Processing 2 of 5 items");
    EXPECT_EQ(form()->OverallProgressBar->value(), 2);
    EXPECT_EQ(form()->StatusLabel->text(), "Updating files on remote machine");
    // The step gave -1 as its percent, which leaves the file bar at 0.
    EXPECT_EQ(form()->FileProgressBar->value(), 0);

    // Byte counts carry no item counts: the item display stays.
    const QString longName = QString(300, 'n') + ".h";
    // 232 characters, with "home" as the first folder and "sys" as the last part: the two pieces
    // that must survive the shortening.
    const QString longPath = "/home/user/projects/" + QString(200, 'd') + "/include/sys";
    ASSERT_TRUE(UpdateProgress(1, -1, -1, "Copied 5000 of 10000 bytes", longPath, longName, 50, true));
    form()->Refresh(); // what the next paint shows
    EXPECT_EQ(form()->ProgressLabel->text(), "Processing 2 of 5 items");
    EXPECT_EQ(form()->FileProgressBar->value(), 50);
    const QString fileShown = form()->FileLabel->text();
    // A bare name has no folders to drop, so its beginning is kept and the text cut to the label's
    // width. The path below loses its middle instead and keeps its own kind of separator.
    EXPECT_LT(fileShown.size(), longName.size());
    EXPECT_TRUE(fileShown.startsWith("nnnn"));
    EXPECT_LE(form()->FileLabel->fontMetrics().horizontalAdvance(fileShown), form()->FileLabel->width());
    const QString pathShown = form()->PathLabel->text();
    EXPECT_TRUE(pathShown.startsWith("/home/...")) << qPrintable(pathShown);
    EXPECT_TRUE(pathShown.endsWith("/sys")) << qPrintable(pathShown);
    EXPECT_FALSE(pathShown.contains('\\'));

    // Completion without errors and with AutoClose: the window goes and
    // the other window works again.
    EXPECT_TRUE(UpdateProgress(3, -1, -1, "", "", "", -1, true));
    EXPECT_FALSE(CurrentWindow());
    EXPECT_TRUE(other.isEnabled());
    // After a normal end the closing report answers true. After a cancelled one it answers false,
    // as CancelOnceStopsTwiceCloses checks.
    EXPECT_TRUE(UpdateProgress(4, -1, -1, "", "", "", -1, true));
}

TEST_F(ProgressWindowTest, MinimizeNameKeepsTheFirstFolderAndTheName)
{
    const QFontMetrics fm(QApplication::font());
    struct Case {
        QString path;
        int width;
    };
    const QString deep = "C:\\Program Files\\Vendor\\Product\\" + QString(40, 'x') + "\\lib\\file.ocu";
    // The first case has one pixel to spare and needs no shortening. The next two try the same
    // path with both separators, and the last has just "/a/" in front of 80 letters, so there is
    // hardly any folder to drop.
    for (const Case& c : {Case{deep, fm.horizontalAdvance(deep) + 1}, Case{deep, 200},
                          Case{QString(deep).replace('\\', '/'), 200}, Case{"/a/" + QString(80, 'f'), 100}}) {
        const QString shown = MinimizeName(c.path, fm, c.width);
        EXPECT_LE(fm.horizontalAdvance(shown), c.width) << qPrintable(shown);
        // A path that fits must come back unchanged, without dots, so the checks for a shortened
        // one are skipped.
        if (fm.horizontalAdvance(c.path) <= c.width) {
            EXPECT_EQ(shown, c.path);
            continue;
        }
        EXPECT_TRUE(shown.contains("...")) << qPrintable(shown);
        // The inserted "..." must be joined with the separator the path itself uses; the two kinds
        // may not be mixed.
        const QChar sep = c.path.contains('/') ? '/' : '\\';
        EXPECT_FALSE(shown.contains(sep == '/' ? '\\' : '/')) << qPrintable(shown);
    }
    const QString shown = MinimizeName(deep, fm, 200);
    EXPECT_TRUE(shown.startsWith("C:\\...\\")) << qPrintable(shown);
    EXPECT_TRUE(shown.endsWith("\\file.ocu")) << qPrintable(shown);
}

TEST_F(ProgressWindowTest, ErrorsShowTheLogAndWaitForTheUser)
{
    ASSERT_TRUE(UpdateProgress(0, 0, 2, "Pull", "", "", -1, true));
    // An error report answers true: it is logged and the operation goes on with the next item.
    EXPECT_TRUE(UpdateProgress(2, 1, 2, "File does not exist: a.h", "", "", -1, true));
    // An empty status still makes a row, with a default text, so the count of rows matches the
    // count of errors.
    EXPECT_TRUE(UpdateProgress(2, 2, 2, "", "", "", -1, true));
    ASSERT_TRUE(form());
    EXPECT_TRUE(CurrentWindow()->State().ThereError);
    EXPECT_EQ(form()->height(), TProgressForm::ClientHeight);
    EXPECT_TRUE(form()->ErrorPanel->isVisible());
    ASSERT_EQ(form()->ErrorTree->count(), 2);
    EXPECT_EQ(form()->ErrorTree->item(0)->text(), "File does not exist: a.h");
    EXPECT_EQ(form()->ErrorTree->item(1)->text(), "Unknown Error");

    // Select All, then Copy through the log's own actions.
    const QList<QAction*> actions = form()->ErrorTree->actions();
    ASSERT_EQ(actions.size(), 2);
    EXPECT_EQ(actions[0]->text(), "&Copy");
    EXPECT_EQ(actions[0]->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_C));
    EXPECT_EQ(actions[1]->text(), "Select &All");
    EXPECT_EQ(actions[1]->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_A));
    // Select All comes first so that both rows are selected when Copy runs. The rows are joined by
    // a line feed, with none after the last.
    actions[1]->trigger();
    EXPECT_EQ(form()->ErrorTree->selectedItems().size(), 2);
    actions[0]->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), "File does not exist: a.h\nUnknown Error");

    // Finished with errors: even with AutoClose the window waits for Close.
    closeWhenWaiting();
    // This call returns once the timer has pressed Close, so the values checked below were
    // recorded while it was still running.
    EXPECT_TRUE(UpdateProgress(3, -1, -1, "", "", "", -1, true));
    EXPECT_EQ(waitingButton_, "Close");
    EXPECT_EQ(waitingState_.ProgressText, "Operation completed");
    EXPECT_EQ(waitingLog_, 2);
    EXPECT_FALSE(CurrentWindow());
}

TEST_F(ProgressWindowTest, CancelOnceStopsTwiceCloses)
{
    ASSERT_TRUE(UpdateProgress(0, 0, 3, "Pull", "", "", -1, true));
    form()->CancelButton->click();
    EXPECT_TRUE(CancelRequested());
    ASSERT_TRUE(CurrentWindow()); // still open until the next report
    // The first click just sets the request; it takes this next report to answer false, which
    // stops the sender, and to close the window.
    EXPECT_FALSE(UpdateProgress(1, 1, 3, "step", "", "", -1, true));
    EXPECT_FALSE(CurrentWindow());
    // The cancelled state outlives the window, so a late report still hears the refusal. The next
    // valid start resets it.
    EXPECT_FALSE(UpdateProgress(4, -1, -1, "", "", "", -1, true)); // the closing report too

    ASSERT_TRUE(UpdateProgress(0, 0, 3, "Pull", "", "", -1, true));
    EXPECT_FALSE(CancelRequested()); // a new window starts afresh
    form()->CancelButton->click();
    // The second click closes the window at once, without waiting for a report.
    form()->CancelButton->click();
    EXPECT_FALSE(CurrentWindow());

    // Without AutoClose the finished window stays until Close.
    ASSERT_TRUE(UpdateProgress(0, 0, 1, "Pull", "", "", -1, false));
    // Unlike completion after errors with AutoClose, this report returns while the window is still
    // open, so no timer is needed to press Close.
    EXPECT_TRUE(UpdateProgress(3, -1, -1, "", "", "", -1, false));
    ASSERT_TRUE(form());
    EXPECT_EQ(form()->CancelButton->text(), "Close");
    EXPECT_TRUE(form()->ErrorPanel->isVisible());
    // Left, top, width and height: the panel runs from y 50 down to 273. It is shown here although
    // no error was reported.
    EXPECT_EQ(form()->ErrorPanel->geometry(), QRect(0, 50, 504, 223));
    form()->CancelButton->click();
    EXPECT_FALSE(CurrentWindow());
}

TEST_F(ProgressWindowTest, AWindowLeftOpenGoesAtOnceWhenThePackageUnloads)
{
    // A finished window without AutoClose waits for the user; the package
    // may go first.  Its widget must be gone before the event loop runs
    // again, and the other windows usable.
    QWidget other;
    other.show();
    ASSERT_TRUE(UpdateProgress(0, 0, 1, "Pull", "", "", -1, false));
    EXPECT_TRUE(UpdateProgress(3, -1, -1, "", "", "", -1, false));
    // The QPointer turns null when the widget is destroyed. Checked straight after CloseOnUnload
    // with no event processing between, it proves an immediate delete; a deferred one would leave
    // it set.
    QPointer<TProgressForm> open = form();
    ASSERT_TRUE(open);
    EXPECT_FALSE(other.isEnabled());
    CloseOnUnload();
    EXPECT_FALSE(open);
    EXPECT_FALSE(CurrentWindow());
    EXPECT_TRUE(other.isEnabled());
    CloseOnUnload(); // nothing open: nothing to do
    // A new window opens afresh.
    ASSERT_TRUE(UpdateProgress(0, 0, 1, "Pull", "", "", -1, true));
    EXPECT_TRUE(form());
}

// ---- the service behind the window ---------------------------------------------------------

TEST_F(ProgressWindowTest, PutFilesWithProgressOverTheAgent)
{
    auto agent = startAgent();
    WriteFile(dir_.filePath("l/a.txt"), "alpha");
    TRemoteProfileManager mgr(nullptr);
    const OTAProfile p = profile(mgr, "lin", "Linux64", agent->port());
    // The local file goes to the folder "w" below the agent's scratch folder, so it arrives as
    // scratch_/w/a.txt. The removal further down names it relative to the same scratch folder.
    EXPECT_TRUE(mgr.PutFilesWithProgress(p, {{dir_.filePath("l/a.txt"), "w", "", 0}}));
    EXPECT_EQ(ReadFile(scratch_ + "/w/a.txt"), "alpha");
    EXPECT_FALSE(CurrentWindow()); // closed by itself
    EXPECT_TRUE(mgr.RemoveRemoteFilesWithProgress(p, {"w/a.txt"}));
    EXPECT_FALSE(QFileInfo::exists(scratch_ + "/w/a.txt"));
    expectFrameClosed(mgr, p);
}

TEST_F(ProgressWindowTest, AWrongPasswordShowsTheClientsTextAndNoSecret)
{
    const QString secret = "Hunter2-secret";
    // The agent expects another password than the profile holds, so the operation fails and its
    // window waits, with closeWhenWaiting pressing the button.
    auto agent = startAgent({{"password", "the-right-one"}});
    TRemoteProfileManager mgr(nullptr);
    const OTAProfile p = profile(mgr, "lin", "Linux64", agent->port(), secret);
    closeWhenWaiting();
    EXPECT_FALSE(mgr.PutFilesWithProgress(p, {{dir_.filePath("x"), "w", "", 0}}));
    ASSERT_EQ(waitingState_.Log.size(), 1);
    const QString line = waitingState_.Log.first();
    EXPECT_FALSE(line.isEmpty());
    // The password may appear in the log neither plain nor encrypted once or twice.
    for (const QString& s : {secret, RACipher::Encrypt(secret), RACipher::Encrypt(RACipher::Encrypt(secret))})
        EXPECT_FALSE(line.contains(s)) << qPrintable(line);
    EXPECT_FALSE(CurrentWindow());

    // A closed port: the connection-failure text or the client's own.
    kxtest::RefusingPort closed;
    const OTAProfile gone = profile(mgr, "gone", "Linux64", closed.port());
    // The first timer removed itself after its click, so this second failure needs its own. The
    // log again holds one line, not two, because a new window starts with an empty log.
    closeWhenWaiting();
    EXPECT_FALSE(mgr.RemoveRemoteFilesWithProgress(gone, {"a"}));
    ASSERT_EQ(waitingState_.Log.size(), 1);
    EXPECT_FALSE(waitingState_.Log.first().isEmpty());
}

TEST_F(ProgressWindowTest, PullWithProgressAsksBeforeOverwriting)
{
    const QString remote = dir_.filePath("agent-linux");
    WriteFile(remote + "/inc/a.h", "// a");
    WriteFile(remote + "/inc/b.h", "// b");
    auto agent = startAgent();
    TRemoteProfileManager mgr(nullptr);
    const OTAProfile p = profile(mgr, "lin", "Linux64", agent->port());
    const QString cache = dir_.filePath("cache");
    IPtr<IOTAPlatformSDKLinux> sdk(new PlatformSDKManager::TPlatformSDKLinux);
    sdk->SetSystemRoot(cache);
    TOTARemoteProfilePathItem item;
    item.Path = remote + "/inc";
    item.Mask = "*.h";
    sdk->SetPaths({item});
    mgr.SetPlatformSDK(IPtr<IOTAPlatformSDK>(sdk));
    ASSERT_TRUE(mgr.GetProfileFilesWithProgress(p));
    EXPECT_FALSE(CurrentWindow());
    const QString local = cache + remote + "/inc/";
    EXPECT_EQ(ReadFile(local + "a.h"), "// a");
    EXPECT_TRUE(kx::DialogScript::asked().isEmpty());

    // Changed on the agent: asked once, "No to All" keeps both.
    WriteFile(remote + "/inc/a.h", "// a, changed");
    WriteFile(remote + "/inc/b.h", "// b, changed");
    // One answer is scripted for two changed files, so the first answer has to cover the second
    // file too.
    kx::DialogScript::push(mrNoToAll);
    ASSERT_TRUE(mgr.GetProfileFilesWithProgress(p));
    ASSERT_EQ(kx::DialogScript::asked().size(), 1);
    EXPECT_TRUE(kx::DialogScript::asked()[0].text.contains("already exists."));
    EXPECT_EQ(ReadFile(local + "a.h"), "// a");
    EXPECT_EQ(ReadFile(local + "b.h"), "// b");
    // "Yes to All" takes both.
    kx::DialogScript::clear();
    // The clear above also emptied the record of questions, so the count is 1 again. That a
    // question comes at all shows that the earlier "No to All" ended with its own pull.
    kx::DialogScript::push(mrYesToAll);
    ASSERT_TRUE(mgr.GetProfileFilesWithProgress(p));
    EXPECT_EQ(kx::DialogScript::asked().size(), 1);
    EXPECT_EQ(ReadFile(local + "a.h"), "// a, changed");
    EXPECT_EQ(ReadFile(local + "b.h"), "// b, changed");
    expectFrameClosed(mgr, p);
}

} // namespace
