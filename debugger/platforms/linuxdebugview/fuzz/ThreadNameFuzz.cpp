// Fuzz harness: thread-name messages as a debuggee's run-time library
// sends them ("Type=$1000,Flags=0,ThreadID=<id>,Name=<name>").
#include "hostdebugkernel/DebugMgr.h"
#include "linuxdebugview/LinuxDebugger.h"
#include "linuxdebugview/LinuxThread.h"

#include <cstddef>
#include <cstdint>

// Feeds arbitrary bytes, decoded as UTF-8, to the thread-name parser, with one process and one
// thread kept across all inputs.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    static TLinux64Debugger debugger;
    static TProcess* process = debugger.NewProcess();
    static Debug::TThread* self = DebuggerKernel()->ntfyNewThread(process, 1);
    const QString message = QString::fromUtf8(reinterpret_cast<const char*>(Data), static_cast<qsizetype>(Size));
    ApplyThreadNameMessage(self, message);
    // Names kept for threads still to come would otherwise carry over into the next input.
    FutureThreadNames().clear();
    return 0;
}
