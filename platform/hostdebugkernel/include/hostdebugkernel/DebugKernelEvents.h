// The kernel's deferred answers: the completion record of a deferred
// request, the API-completion event its waiters join, the event pump that
// delivers completions, and the abort flag of a debug session that is being
// torn down.  Also the host's look-ups around them: the current debug-kernel
// debugger, code positions of source lines and addresses from their text.
#pragma once

#include "hostcore/Events.h"
#include "hostdebugkernel/Dbk.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>

class TDebugger;

// API numbers of the deferred requests.
enum TDbkApiNumber : std::int32_t {
    dbkApiInspector = 5,      // an inspector became ready (creation or refresh)
    dbkApiGetMember = 6,      // a data member was read
    dbkApiGetProperty = 7,    // a property was read
    dbkApiChangeProperty = 8, // a property was changed
    dbkApiChangeMember = 9,   // a data member was changed
};

// What a completed request delivers; texts are the kernel's UTF-8.
struct TDbkApiCompletion {
    std::int32_t ApiNum = 0;
    std::int32_t RequestNum = 0;
    bool Error = false;
    QByteArray Name, TypeName, Value;
    DbkProcAddr_t Address;
    std::uint32_t Flags = 0;
    IPtr<IDbkInspect> Inspector; // API 5: the inspector that became ready
};

class HOSTDEBUGKERNEL_EXPORT TDebugKernel {
public:
    // Set while the kernel tears a debug session down: inspection answers
    // "error" and caches nothing.
    static bool FAbortDBKSession;
    // Delivers the completions that are due to the API-completion event, in
    // the order they were posted.  A completion posted while delivering is
    // delivered by the next call.
    static void ProcessEvents();
    // Queues a completion; DelayPumps further calls of ProcessEvents pass
    // before it is delivered.
    static void PostCompletion(const TDbkApiCompletion& Completion, std::int32_t DelayPumps = 0);
    // Drops every queued completion (a session that ended).
    static void DiscardCompletions();
    static std::int32_t PendingCompletions();
    // A fresh request number for a deferred answer.
    static std::int32_t NewRequestNum();
};

// The kernel's API-completion event (TDbkApiEvent of the debugger kernel).
HOSTDEBUGKERNEL_EXPORT TMulticastEvent<const TDbkApiCompletion&>& DbkApiEvent();

// The debugger of the current process (null without one).
HOSTDEBUGKERNEL_EXPORT TDebugger* GetCurrentDbkDebugger();
// The code position of a source line in the current process; all zero when
// no module of it knows the file or there is no process.
HOSTDEBUGKERNEL_EXPORT DbkCodePos_t GetCodePos(const QString& FileName, std::int32_t Line);
// An address from its text ("0x1F", "1F", "$1F"; hexadecimal) in the given
// address form; false and a zero address for text that is no address.
HOSTDEBUGKERNEL_EXPORT bool StringToAddr(const QString& Text, std::uint32_t Form, DbkProcAddr_t& Address);
