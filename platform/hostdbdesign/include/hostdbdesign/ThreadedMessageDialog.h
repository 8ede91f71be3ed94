// The host's cancelable wait: a piece of work runs on a worker thread while
// a modal dialog shows a message and a Cancel button.
//
// TThreadedMessageDialogThread is the work: a subclass implements Work()
// (on the worker thread; answers success and may give an error text) and
// may override Finish() (also on the worker thread, always last, whether
// the work succeeded, failed or was given up).
//
// TThreadedMessageDialog::ShowMessage starts the thread and shows the
// dialog through the dialog service (loom/Dialogs.h):
// - the dialog closes by itself when the work has ended; the answer is the
//   work's;
// - Cancel, or the time-out passing first, answers False at once, with an
//   error text saying so; the work is left to end on its own (its result
//   is ignored);
// - after a successful work, the given procedure runs on the worker thread
//   (after the work's error text has reached the caller's variable, which
//   the procedure may then change) before Finish: whatever the work opened belongs to that thread (a
//   database handle can only be used where it was opened);
// - the dialog takes the thread over in every case: it is freed once it
//   has ended (at once when it has, else later by the main thread's event
//   loop).  The caller never touches it after the call.
// Headless, with no scripted answer, the dialog waits for the work (or the
// time-out) without a person; tests script WaitAnswer() or press "Cancel".
#pragma once

#include "hostdbdesign/Export.h"
#include "rtl/Thread.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

struct TThreadedMessageDialogThreadState;

namespace kx {
struct DialogAnswer;
}

class HOSTDBDESIGN_EXPORT TThreadedMessageDialogThread : public TThread {
public:
    TThreadedMessageDialogThread();
    ~TThreadedMessageDialogThread() override;

    // After the thread has ended: the work's answer and error text.
    bool Succeeded() const { return succeeded_.load(); }
    QString ErrorMessage() const { return errorMessage_; }

protected:
    virtual bool Work(QString& errorMessage) = 0;
    virtual void Finish() {}

private:
    friend class TThreadedMessageDialog;
    void Execute() final;

    std::function<void()> afterSuccess_;
    // The caller's error text: written by the worker once the work has
    // ended and not been given up (the caller waits for it then).
    QString* errorTarget_ = nullptr;
    std::unique_ptr<TThreadedMessageDialogThreadState> state_;
    std::atomic<bool> succeeded_{false};
    QString errorMessage_;
};

class HOSTDBDESIGN_EXPORT TThreadedMessageDialog {
public:
    // Time-out in milliseconds; 0 and INFINITE (0xFFFFFFFF) wait without a
    // limit.
    static constexpr std::uint32_t INFINITE = 0xFFFFFFFFu;

    // True only when the work succeeded; `errorMessage` receives the work's
    // error text, or the cancel or time-out text.  Takes `thread` over.
    static bool ShowMessage(const QString& message, TThreadedMessageDialogThread* thread,
                            const std::function<void()>& proc, QString& errorMessage, std::uint32_t timeout);

    // Threads given up (cancel, time-out) that have not ended yet.
    static int PendingThreads();

    // A scripted answer that lets the dialog run until it closes by itself
    // (the work ended, or the time-out).
    static kx::DialogAnswer WaitAnswer();
};

// The dialog's texts.
HOSTDBDESIGN_EXPORT extern const QString sThreadedDialogCaption;   // "Please Wait"
HOSTDBDESIGN_EXPORT extern const QString sThreadedDialogCancelled; // "The operation was cancelled"
HOSTDBDESIGN_EXPORT extern const QString sThreadedDialogTimedOut;  // "The operation did not finish within %d ms"
