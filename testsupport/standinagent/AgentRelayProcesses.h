// The stand-in agent's debugger processes (the relay's helpers): starting a
// debugger on pipes in a Unix session of its own, killing such a session,
// and the exit handlers that take the debuggers along when a signal ends
// the agent.
#pragma once

#include <QString>
#include <QStringList>

#include <sys/types.h>

namespace standin {

// The debuggers whose process groups a fatal signal of the agent kills.
void registerDebugger(pid_t pid);
void unregisterDebugger(pid_t pid);
// Once per agent: SIGPIPE ignored; SIGTERM, SIGINT and SIGHUP kill every
// registered debugger's process group and then end the agent.
void installExitHandlers();

// The session id (field 6) of a process from /proc, or -1.
pid_t sessionOf(pid_t pid);
// Kills every process of the Unix session `sid` (a debugger and what it
// started, whatever process groups they made).
void killSession(pid_t sid);

QString errnoText(int e);

// Starts `program` (a path) with `args`; standard input and output (with
// errors) on pipes, in a new Unix session, killed when the starting thread
// ends.  Raises with the reason when it cannot be started.
pid_t spawn(const QString& program, const QStringList& args, int& toChild, int& fromChild);

} // namespace standin
