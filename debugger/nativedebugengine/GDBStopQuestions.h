// The question a reported stop asks the front end (its language), sent as
// soon as the stop is read and answered when the suspension step runs on
// the main thread.  Sent: the request went out (or failed at once, the
// result says so) and is still to be used; Wait: the ticket of its reply,
// while that is still to be collected.
#pragma once

#include "GDBProcess.h"
#include "GDBResult.h"

struct TGDBProcess::TStopQuestions {
    TGdbShowResult Language;
    QString LanguageToken;
    bool LanguageSent = false;
    TReplyWaitList::TTicket LanguageWait; // set while the reply is to be collected
    // Not asked: the stop is in the source file of the stop whose answer is
    // in force, and the language follows the stopped frame's file.
    bool LanguageKnown = false;
    QString LanguageSource; // the stop's source file
};
