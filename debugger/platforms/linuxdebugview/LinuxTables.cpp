// The exception lists and command-set changes of the target debuggers.
#include "linuxdebugview/TargetTables.h"

// A signal's code is its row position plus one, so the row order matters: inserting a row would
// renumber those after it.
QList<TExceptionRange> PosixExceptionList(bool SigIntOwned, bool WithBadAccess)
{
    struct Row {
        const char* Name;
        bool Stop;
    };
    static const Row rows[] = {
        {"SIGHUP", true},    {"SIGINT", true},         {"SIGQUIT", true},   {"SIGILL", true},   {"SIGTRAP", true},
        {"SIGABRT", true},   {"SIGEMT", true},         {"SIGFPE", true},    {"SIGKILL", true},  {"SIGBUS", true},
        {"SIGSEGV", true},   {"SIGSYS", true},         {"SIGPIPE", true},   {"SIGALRM", true},  {"SIGTERM", true},
        {"SIGURG", false},   {"SIGSTOP", true},        {"SIGTSTP", true},   {"SIGCONT", false}, {"SIGCHLD", false},
        {"SIGTTIN", true},   {"SIGTTOU", true},        {"SIGIO", false},    {"SIGXCPU", true},  {"SIGXFSZ", true},
        {"SIGVTALRM", true}, {"SIGPROF", true},        {"SIGWINCH", false}, {"SIGINFO", false}, {"SIGUSR1", true},
        {"SIGUSR2", true},   {"EXC_BAD_ACCESS", true},
    };
    QList<TExceptionRange> list;
    // Leaving out the last entry works only while EXC_BAD_ACCESS stays the final row; both counts
    // must follow the table's length.
    const int count = WithBadAccess ? 32 : 31;
    for (int i = 0; i < count; ++i) {
        TExceptionRange r;
        r.Name = QLatin1String(rows[i].Name);
        r.FirstCode = r.LastCode = static_cast<std::uint32_t>(i + 1);
        r.Stop = rows[i].Stop;
        // Code 5 is SIGTRAP, which the debugger owns in both variants; code 2 is SIGINT, owned
        // only on request.
        r.DebuggerOwned = (i + 1 == 5) || (i + 1 == 2 && SigIntOwned);
        list << r;
    }
    return list;
}

// Removal runs first, so a command in both lists ends up set. From bits 1 and 2, removing 1 and
// adding 3 leaves 2 and 3.
std::uint32_t ChangeCommandSet(std::uint32_t Inherited, std::initializer_list<int> Remove,
                               std::initializer_list<int> Add)
{
    for (int m : Remove) Inherited &= ~(1u << m);
    for (int m : Add) Inherited |= 1u << m;
    return Inherited;
}
