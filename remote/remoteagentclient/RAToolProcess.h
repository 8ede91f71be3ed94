// Child processes of the local agent's tool runner: a tool started with an
// argument vector (never through a shell) in a working folder of its own
// (the process-wide current folder is never changed), its standard output
// and standard error read through two pipes while it runs, so that a tool
// that writes a lot never blocks on a full pipe.
//
// A tool started with pipes leads a process group of its own: stopping it
// stops everything it started in that group.  A tool that is left running
// on purpose (the caller only wanted its first output) goes to a keeper
// that goes on draining its pipes and reaps it when it ends; the keeper
// stops such tools when the agent's unit ends.  A detached start leaves
// the program to run on by itself in a session of its own.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <sys/types.h>

namespace RAToolProcess {

class TToolProcess {
public:
    // Starts Program with Args in WorkDir.  Standard input is /dev/null,
    // standard output and standard error go to pipes.  Null on failure,
    // with the system's error number in ErrorCode.
    static std::unique_ptr<TToolProcess> Start(const QString& Program, const QStringList& Args, const QString& WorkDir,
                                               int& ErrorCode);
    // Stops the tool (and its process group) unless it ended or was kept.
    ~TToolProcess();
    TToolProcess(const TToolProcess&) = delete;
    TToolProcess& operator=(const TToolProcess&) = delete;

    // Reads both pipes until the tool ended or Ms milliseconds passed, and
    // with StopOnOutput also as soon as some output arrived.  Once the tool
    // ended, what its pipes still hold is read without waiting for more.
    void Pump(int Ms, bool StopOnOutput);

    bool Ended() const { return FEnded; }
    // Exit code of an ended tool; 128 + the signal for one a signal ended.
    int ExitCode() const { return FExitCode; }
    pid_t Pid() const { return FPid; }

    // Output of both pipes in the order it arrived, since the last call.
    QByteArray TakeOutput();
    // All that each pipe delivered so far.
    const QByteArray& StdOut() const { return FOut; }
    const QByteArray& StdErr() const { return FErr; }

    // Stops the tool's process group and reaps the tool.
    void Kill();
    // Leaves the tool running: the keeper drains its pipes and reaps it.
    void KeepRunning();

private:
    TToolProcess() = default;
    void ReadPipes();
    void CheckEnded(bool Block);
    void ClosePipes();

    pid_t FPid = -1;
    int FOutFd = -1;
    int FErrFd = -1;
    bool FEnded = false;
    bool FDone = false; // reaped, killed or handed to the keeper
    int FExitCode = 0;
    QByteArray FOut;
    QByteArray FErr;
    QByteArray FNew;
};

// Starts Program with Args in WorkDir, detached: a session of its own, no
// pipes, standard streams on /dev/null, nobody waits for it.  False with
// the system's error number in ErrorCode when it could not be started.
bool StartDetached(const QString& Program, const QStringList& Args, const QString& WorkDir, int& ErrorCode,
                   pid_t* Pid = nullptr);

// Tools left running with KeepRunning that have not ended yet.
int KeptToolCount();
// Stops every kept tool (terminate, then kill after a short grace) and
// waits for them.
void StopKeptTools();

} // namespace RAToolProcess
