// The questions a reported stop asks the front end, sent as soon as the
// stop is read and answered when the suspension step runs on the main
// thread.  Sent: the request went out (or failed at once, the result says
// so) and is still to be used; Wait: its reply is still to be collected.
#pragma once

#include "GDBProcess.h"
#include "GDBResult.h"

struct TGDBProcess::TStopQuestions {
    TGdbShowResult Language;
    QString LanguageToken;
    bool LanguageSent = false;
    bool LanguageWait = false;

    TThreadInfoResult Threads{false};
    QString ThreadsToken;
    bool ThreadsSent = false;
    bool ThreadsWait = false;
};
