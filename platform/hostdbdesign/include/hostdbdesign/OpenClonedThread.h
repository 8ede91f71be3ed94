#pragma once
// The work of a threaded connection open: the worker opens a copy of the
// user's connection (which the work owns), and closes it again on the same
// thread when the dialog is done with it.  `TConnection` has Open(),
// Connected() and Close(); its errors are rtl Exceptions.

#include "hostdbdesign/ThreadedMessageDialog.h"
#include "rtl/Exceptions.h"

#include <QString>

template <class TConnection>
class TOpenClonedThread : public TThreadedMessageDialogThread {
public:
    explicit TOpenClonedThread(TConnection* copy) : FConnection(copy) {}
    ~TOpenClonedThread() override
    {
        if (isRunning()) WaitFor();
        delete FConnection;
    }

protected:
    TConnection* Connection() const { return FConnection; }

    bool Work(QString& errorMessage) override
    {
        errorMessage.clear();
        // The component-object set-up a worker would need elsewhere has
        // nothing to do here; the open is the whole work.
        try {
            FConnection->Open();
            return FConnection->Connected();
        } catch (const Exception& e) {
            errorMessage = e.Message();
            return false;
        }
    }

    // The copy is closed on the thread that opened it.
    void Finish() override
    {
        try {
            FConnection->Close();
        } catch (const Exception&) {
            // A close that fails leaves nothing to undo.
        }
    }

private:
    TConnection* FConnection;
};
