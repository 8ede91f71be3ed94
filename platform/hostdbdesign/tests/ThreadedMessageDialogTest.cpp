// The cancelable wait: the dialog closes by itself when the work ends and
// answers the work's result; Cancel and the time-out answer False at once
// and leave the work to end on its own; the procedure runs on the worker
// only after a successful work; the dialog frees the thread in every case.
#include "hostdbdesign/ThreadedMessageDialog.h"

#include "loom/Dialogs.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace {

// A gate the test opens to let the work end.
struct Gate {
    std::mutex m;
    std::condition_variable cv;
    bool open = false;
    // The gate stays open once released, so a release before the wait is not lost.
    void release()
    {
        std::lock_guard<std::mutex> g(m);
        open = true;
        cv.notify_all();
    }
    void wait()
    {
        std::unique_lock<std::mutex> g(m);
        // The predicate covers a gate that is already open as well as spurious wake-ups.
        cv.wait(g, [this] { return open; });
    }
};

// What a test sees of its thread from outside. It must outlive the thread, whose destructor still
// counts alive down.
struct Probe {
    std::atomic<int> alive{0};
    std::atomic<bool> finished{false};
    // A plain pointer is enough: it is written by the worker and read only after ShowMessage has
    // waited for that worker.
    QThread* workThread = nullptr;
};

// A worker whose end the test controls: it waits at the gate, if given one, then returns the
// chosen result or raises.
class GatedThread : public TThreadedMessageDialogThread {
public:
    GatedThread(Probe& probe, Gate* gate, bool succeed, QString error = {})
        : probe_(probe), gate_(gate), succeed_(succeed), error_(std::move(error))
    {
        ++probe_.alive;
    }
    ~GatedThread() override
    {
        // The base destructor waits too, but by then this class's members and overrides are gone,
        // so a running Work has to be waited for here.
        if (isRunning()) WaitFor();
        --probe_.alive;
    }

protected:
    bool Work(QString& errorMessage) override
    {
        probe_.workThread = QThread::currentThread();
        if (gate_) gate_->wait();
        errorMessage = error_;
        // The error text is already set to "raise" at this point; the expected "the work raised"
        // shows that the exception's message replaces it.
        if (error_ == QLatin1String("raise")) throw Exception(QStringLiteral("the work raised"));
        return succeed_;
    }
    void Finish() override { probe_.finished = true; }

private:
    Probe& probe_;
    Gate* gate_;
    bool succeed_;
    QString error_;
};

// Lets the main thread's event loop free the threads given up.
void drainGivenUpThreads()
{
    // A limit of one minute, so that a thread that never ends fails the checks instead of hanging
    // the test run.
    QDeadlineTimer deadline(60000);
    while (TThreadedMessageDialog::PendingThreads() > 0 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    // The pending count drops before the deferred delete is carried out, and processEvents may
    // leave such deletes waiting, so they are sent explicitly; otherwise alive could still be 1.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

class ThreadedMessageDialogTest : public ::testing::Test {
protected:
    // The dialog script is shared by all tests, so answers left over from one must not reach the
    // next.
    void SetUp() override { kx::DialogScript::clear(); }
    void TearDown() override { kx::DialogScript::clear(); }
};

TEST_F(ThreadedMessageDialogTest, TheWorksAnswerAndErrorTextComeBackAndTheProcedureRunsOnTheWorkerOnlyAfterSuccess)
{
    struct Case {
        bool succeed;
        QString error;
        bool wantAnswer;
        QString wantError;
        bool wantProc;
    };
    const Case cases[] = {
        {true, {}, true, {}, true},
        {false, QStringLiteral("server down"), false, QStringLiteral("server down"), false},
        {true, QStringLiteral("raise"), false, QStringLiteral("the work raised"), false},
    };
    for (const Case& c : cases) {
        Probe probe;
        kx::DialogScript::push(TThreadedMessageDialog::WaitAnswer());
        QThread* procThread = nullptr;
        // Starts with old text to prove that a successful work clears the caller's string.
        QString error = QStringLiteral("stale");
        const bool answer = TThreadedMessageDialog::ShowMessage(
            QStringLiteral("Connecting to the database..."), new GatedThread(probe, nullptr, c.succeed, c.error),
            [&] { procThread = QThread::currentThread(); }, error, 0);
        EXPECT_EQ(answer, c.wantAnswer) << c.error.toStdString();
        EXPECT_EQ(error, c.wantError);
        EXPECT_EQ(procThread != nullptr, c.wantProc);
        if (c.wantProc) {
            EXPECT_EQ(procThread, probe.workThread);
            EXPECT_NE(procThread, QThread::currentThread());
        }
        EXPECT_TRUE(probe.finished.load());
        // Checked without draining events: when the work was waited for, the thread is deleted
        // before ShowMessage returns.
        EXPECT_EQ(probe.alive.load(), 0) << "the dialog frees the thread";
        const auto asked = kx::DialogScript::asked();
        ASSERT_EQ(asked.size(), 1);
        EXPECT_EQ(asked[0].kind, kx::DialogKind::Form);
        EXPECT_EQ(asked[0].caption, sThreadedDialogCaption);
        // Each case expects exactly one dialog, so the record is emptied before the next round.
        kx::DialogScript::clearAsked();
    }
}

TEST_F(ThreadedMessageDialogTest, CancelAndTimeOutAnswerFalseAtOnceAndTheThreadIsFreedWhenItEnds)
{
    struct Case {
        const char* name;
        bool cancel;
        QString wantError;
    };
    const Case cases[] = {
        {"cancel", true, sThreadedDialogCancelled},
        {"time-out", false, QStringLiteral("The operation did not finish within 30 ms")},
    };
    for (const Case& c : cases) {
        Probe probe;
        Gate gate;
        kx::DialogAnswer answer = TThreadedMessageDialog::WaitAnswer();
        if (c.cancel) {
            // For the cancel case the waiting callback is dropped and the Cancel button pressed
            // instead; the time-out case keeps waiting until the 30 ms timer closes the form.
            answer.onForm = {};
            answer.press = {QStringLiteral("Cancel")};
        }
        kx::DialogScript::push(answer);
        bool procRan = false;
        QString error;
        const bool ok = TThreadedMessageDialog::ShowMessage(
            QStringLiteral("Connecting..."), new GatedThread(probe, &gate, true), [&] { procRan = true; }, error,
            c.cancel ? 0 : 30);
        EXPECT_FALSE(ok) << c.name;
        EXPECT_EQ(error, c.wantError) << c.name;
        // The gate is still shut, so the given-up thread cannot have ended and the count is
        // exactly 1.
        EXPECT_EQ(TThreadedMessageDialog::PendingThreads(), 1) << c.name;
        EXPECT_EQ(probe.alive.load(), 1) << c.name << ": the work still runs";
        // Has to come before draining, which would otherwise wait for a work that cannot end. Gate
        // and probe stay alive until the thread is gone.
        gate.release();
        drainGivenUpThreads();
        EXPECT_EQ(TThreadedMessageDialog::PendingThreads(), 0) << c.name;
        EXPECT_EQ(probe.alive.load(), 0) << c.name << ": freed once ended";
        // Finish runs even for a work that was given up.
        EXPECT_TRUE(probe.finished.load()) << c.name;
        EXPECT_FALSE(procRan) << c.name << ": a given-up work never runs the procedure";
    }
}

TEST_F(ThreadedMessageDialogTest, HeadlessWithoutAScriptTheDialogWaitsForTheWork)
{
    ASSERT_TRUE(kx::DialogScript::headless());
    Probe probe;
    Gate gate;
    // Opened in advance, so the work passes the gate without waiting.
    gate.release();
    QString error;
    bool procRan = false;
    EXPECT_TRUE(TThreadedMessageDialog::ShowMessage(
        QStringLiteral("Working"), new GatedThread(probe, &gate, true), [&] { procRan = true; }, error,
        TThreadedMessageDialog::INFINITE));
    EXPECT_TRUE(procRan);
    EXPECT_EQ(probe.alive.load(), 0);
    // The waiting answer that ShowMessage pushed for itself has been used up and does not leak
    // into a later dialog.
    EXPECT_EQ(kx::DialogScript::pending(), 0);
}

TEST_F(ThreadedMessageDialogTest, AProcedureThatRaisesSomethingElseThanAnExceptionReachesTheCaller)
{
    Probe probe;
    kx::DialogScript::push(TThreadedMessageDialog::WaitAnswer());
    QString error;
    // An int is thrown on the worker and has to arrive here with its type unchanged, which a
    // handler for Exception alone would not manage.
    EXPECT_THROW(TThreadedMessageDialog::ShowMessage(
                     QStringLiteral("Working"), new GatedThread(probe, nullptr, true), [] { throw 42; }, error, 0),
                 int);
    // The thread is freed although ShowMessage leaves by an exception.
    EXPECT_EQ(probe.alive.load(), 0);
}

} // namespace
