// Drives a machine-interface debugger front end (Debian's gdb, or our LLDB
// front end) over pipes for the engine's tests and the transcript capture:
// sends request lines, reads replies up to the prompt, waits for stops, and
// keeps the whole exchange as a transcript.
//
// Transcript format: every request line is written as ">>> " + the line +
// LF; everything the front end printed follows verbatim.
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

class TMiDriver {
public:
    // Program and arguments of the front end; Prompt is its prompt line
    // ("(gdb) \n" for gdb, "(gdb)\r\n" for the LLDB front end).
    TMiDriver(const QString& Program, const QStringList& Args, const QString& Prompt);
    ~TMiDriver();

    bool Start(QString* Error);
    // Sends Line and reads until its result record and the prompt after it
    // (console lines: the next result record).  With WaitStop, goes on
    // until an execution stop and the prompt after it.  Answers the output.
    QString Request(const QString& Line, bool WaitStop = false, int TimeoutMs = 120000);
    // Reads further output until Needle appears followed by a prompt.
    QString WaitFor(const QString& Needle, int TimeoutMs = 120000);
    // gdb in asynchronous mode ("mi-async on") prints no prompt after an
    // execution stop: a stop then ends with its own line.
    void SetPromptAfterStop(bool Value) { FPromptAfterStop = Value; }
    void Finish();

    const QString& Transcript() const { return FTranscript; }
    const QString& Prompt() const { return FPrompt; }
    qint64 ProcessId() const { return FProcess.processId(); }

private:
    bool ReadUntil(qsizetype From, const QString& Needle, int TimeoutMs, qsizetype* Found);

    QString FProgram;
    QStringList FArgs;
    QString FPrompt;
    QProcess FProcess;
    QString FBuffer; // everything read so far
    qsizetype FConsumed = 0;
    QString FTranscript;
    bool FPromptAfterStop = true;
};

// Splits a transcript's output into the replies a kernel would deliver
// (the text before each prompt line), with the requests sent before each.
struct TMiExchange {
    QStringList Requests; // sent since the previous reply
    QString Reply;        // without the prompt line
};
QList<TMiExchange> SplitTranscript(const QString& Transcript, const QString& Prompt);
