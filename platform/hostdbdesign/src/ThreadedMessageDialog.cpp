/*
 * Shows a modal wait dialog on the calling thread while a worker thread does the work. ShowMessage
 * starts the worker and runs the dialog until the work ends, the user cancels or the timer fires.
 * Execute does the work, then the success procedure, then Finish. Both sides settle under one
 * mutex who was first, so the caller either gets the work's answer or leaves at once with an error
 * text. ShowMessage owns the thread: it deletes it after waiting, or lets it delete itself later
 * once given up.
 */
#include "hostdbdesign/ThreadedMessageDialog.h"

#include "loom/Dialogs.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QLabel>
#include <QLoggingCategory>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>
#include <mutex>

const QString sThreadedDialogCaption = QStringLiteral("Please Wait");
const QString sThreadedDialogCancelled = QStringLiteral("The operation was cancelled");
const QString sThreadedDialogTimedOut = QStringLiteral("The operation did not finish within %d ms");

namespace {
Q_LOGGING_CATEGORY(lcThreadedDialog, "kx.hostdbdesign")

std::atomic<int> pendingThreads{0};

// The hand-over between the dialog and the worker once the work is done:
// either the dialog gives the work up first, or the worker starts the
// procedure first and the dialog then waits for it.
enum class Stage { Working, AfterWork, GivenUp };

// A modal result of the timer's own, so that ShowMessage can choose between the time-out and the
// cancel text.
constexpr int kTimedOut = 100;

} // namespace

struct TThreadedMessageDialogThreadState {
    std::mutex lock;
    Stage stage = Stage::Working;
    // Written by the worker without the lock; ShowMessage reads it only after WaitFor.
    std::exception_ptr procError;
};

TThreadedMessageDialogThread::TThreadedMessageDialogThread()
    : state_(std::make_unique<TThreadedMessageDialogThreadState>())
{}

TThreadedMessageDialogThread::~TThreadedMessageDialogThread()
{
    // Finish and the members it uses must outlive a running Execute.
    if (isRunning()) WaitFor();
}

void TThreadedMessageDialogThread::Execute()
{
    QString error;
    bool ok = false;
    try {
        ok = Work(error);
    } catch (const Exception& e) {
        error = e.Message();
        ok = false;
    }
    errorMessage_ = error;
    succeeded_.store(ok);
    bool runProc = false;
    {
        std::lock_guard<std::mutex> guard(state_->lock);
        if (state_->stage == Stage::Working) {
            state_->stage = Stage::AfterWork;
            // The target is the caller's string, which may be gone once the dialog has given up,
            // so it is written only while the stage is still Working.
            if (errorTarget_) *errorTarget_ = error;
            runProc = ok && static_cast<bool>(afterSuccess_);
        }
    }
    if (runProc) {
        try {
            // Runs outside the lock but after the stage became AfterWork, so a Cancel arriving now
            // waits for the procedure instead of abandoning it.
            afterSuccess_();
        } catch (...) {
            // Kept for ShowMessage to rethrow on the calling thread, since an exception leaving a
            // thread's function would end the process.
            state_->procError = std::current_exception();
        }
    }
    try {
        Finish();
    } catch (...) {
        qCWarning(lcThreadedDialog) << "closing the message dialog failed:" << currentExceptionText();
    }
}

bool TThreadedMessageDialog::ShowMessage(const QString& message, TThreadedMessageDialogThread* thread,
                                         const std::function<void()>& proc, QString& errorMessage,
                                         std::uint32_t timeout)
{
    if (!thread) throw Exception(QStringLiteral("No work to wait for"));
    // Both members must be set before Start, because the worker reads them without further
    // hand-over.
    thread->afterSuccess_ = proc;
    thread->errorTarget_ = &errorMessage;

    QDialog form;
    form.setObjectName(QStringLiteral("ThreadedMessageDialog"));
    form.setWindowTitle(sThreadedDialogCaption);
    auto* layout = new QVBoxLayout(&form);
    auto* label = new QLabel(message, &form);
    label->setObjectName(QStringLiteral("MessageLabel"));
    layout->addWidget(label);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, &form);
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("CancelButton"));
    QObject::connect(buttons, &QDialogButtonBox::rejected, &form, [&form] { form.done(mrCancel); });
    layout->addWidget(buttons);

    // The thread's end closes the dialog (queued to this thread).
    QObject::connect(thread, &QThread::finished, &form, [&form] { form.done(mrOk); });
    QTimer timer;
    timer.setSingleShot(true);
    // Zero and INFINITE both mean no time limit, so the timer stays unstarted.
    if (timeout != 0 && timeout != INFINITE) {
        QObject::connect(&timer, &QTimer::timeout, &form, [&form] { form.done(kTimedOut); });
        // QTimer takes an int, so a timeout of 3000000000 ms is cut to 2147483647 instead of
        // turning negative.
        timer.start(static_cast<int>(std::min<std::uint32_t>(timeout, 0x7FFFFFFFu)));
    }
    thread->Start();

    // With no scripted answer a headless run has nobody to close the dialog, so it is told to wait
    // for the work.
    if (kx::DialogScript::headless() && kx::DialogScript::pending() == 0) kx::DialogScript::push(WaitAnswer());
    TModalResult result = ShowModalForm(&form);
    timer.stop();
    QObject::disconnect(thread, nullptr, &form, nullptr);

    if (result != mrOk && !thread->Finished()) {
        std::unique_lock<std::mutex> guard(thread->state_->lock);
        if (thread->state_->stage == Stage::Working) {
            thread->state_->stage = Stage::GivenUp;
            guard.unlock();
            errorMessage = result == kTimedOut ? Format(sThreadedDialogTimedOut, {static_cast<qint64>(timeout)})
                                               : sThreadedDialogCancelled;
            // The dialog keeps the thread until it ends by itself.
            ++pendingThreads;
            auto released = std::make_shared<std::atomic<bool>>(false);
            auto release = [thread, released] {
                // The finished signal and the direct check below can both call this; the shared
                // flag lets just the first one count down and delete.
                if (released->exchange(true)) return;
                --pendingThreads;
                thread->deleteLater();
            };
            QObject::connect(thread, &QThread::finished, thread, release);
            // It may have ended before the connection was made.
            if (thread->isFinished()) release();
            return false;
        }
    }
    // The work has ended (or its procedure runs): take its answer.
    thread->WaitFor();
    const bool ok = thread->Succeeded();
    std::exception_ptr procError = thread->state_->procError;
    // Result and exception are copied out first, and the delete comes before the rethrow so that
    // the thread is freed on that path too.
    delete thread;
    if (procError) std::rethrow_exception(procError);
    return ok;
}

int TThreadedMessageDialog::PendingThreads() { return pendingThreads.load(); }

kx::DialogAnswer TThreadedMessageDialog::WaitAnswer()
{
    kx::DialogAnswer answer;
    answer.result = mrCancel;
    answer.onForm = [](QWidget* widget) {
        auto* form = qobject_cast<QDialog*>(widget);
        if (!form) return;
        // The nested loop keeps the form open until something else finishes it: the thread's end
        // or the time-out.
        QEventLoop loop;
        bool ended = false;
        QObject::connect(form, &QDialog::finished, &loop, [&] {
            ended = true;
            loop.quit();
        });
        if (!ended) loop.exec();
    };
    return answer;
}
