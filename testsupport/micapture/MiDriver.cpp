// TMiDriver: a front end on pipes, for tests and transcript capture.
#include "MiDriver.h"

#include <QElapsedTimer>
#include <QRegularExpression>

// Runs a command-line debugger as a child process, sends it request lines and cuts its output into
// replies. Start must come first: it reads up to the first prompt. Request and WaitFor then search
// the collected output through ReadUntil, return what lies between FConsumed and the new end, and
// move FConsumed there, so each piece is returned once. The same pieces go into a transcript, with
// requests marked by ">>> ", which is the form SplitTranscript takes apart again.
TMiDriver::TMiDriver(const QString& Program, const QStringList& Args, const QString& Prompt)
    : FProgram(Program), FArgs(Args), FPrompt(Prompt)
{
    // Error output lands in the same buffer as standard output, so it shows up in replies and in
    // the transcript.
    FProcess.setProcessChannelMode(QProcess::MergedChannels);
}

TMiDriver::~TMiDriver() { Finish(); }

bool TMiDriver::Start(QString* Error)
{
    FProcess.start(FProgram, FArgs);
    // Deadlines of minutes: they only end a hang, and a debugger (lldb's
    // Python module above all) starts slowly on a machine running two test
    // suites at once.
    if (!FProcess.waitForStarted(60000)) {
        if (Error) *Error = FProcess.errorString();
        return false;
    }
    // The first prompt ends the banner.
    qsizetype at = -1;
    if (!ReadUntil(0, FPrompt, 240000, &at)) {
        if (Error) *Error = QStringLiteral("no prompt from %1: %2").arg(FProgram, FBuffer.left(2000));
        return false;
    }
    FTranscript += FBuffer.left(at + FPrompt.size());
    FConsumed = at + FPrompt.size();
    return true;
}

bool TMiDriver::ReadUntil(qsizetype From, const QString& Needle, int TimeoutMs, qsizetype* Found)
{
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        // Searches again from From on each pass, so a needle that arrives split over two reads is
        // still found.
        const qsizetype at = FBuffer.indexOf(Needle, From);
        if (at >= 0) {
            *Found = at;
            return true;
        }
        if (timer.elapsed() > TimeoutMs || FProcess.state() == QProcess::NotRunning) {
            // One last read after the deadline or the exit, since output may have arrived after
            // the previous one. On failure Found is left unwritten.
            FBuffer += QString::fromUtf8(FProcess.readAll());
            const qsizetype last = FBuffer.indexOf(Needle, From);
            if (last >= 0) {
                *Found = last;
                return true;
            }
            return false;
        }
        // Waits in short steps so that the deadline and the end of the process are noticed.
        FProcess.waitForReadyRead(100);
        FBuffer += QString::fromUtf8(FProcess.readAll());
    }
}

QString TMiDriver::Request(const QString& Line, bool WaitStop, int TimeoutMs)
{
    FTranscript += QStringLiteral(">>> ") + Line + QLatin1Char('\n');
    FProcess.write(Line.toUtf8() + "\n");
    // Output that came in after the previous reply lies behind this point and becomes part of this
    // one.
    const qsizetype start = FConsumed;
    // The result record of this request: its token and "^", or for a
    // console line the next result record without token.
    static const QRegularExpression tokenRe(QStringLiteral("^(\\d{13})"));
    const auto m = tokenRe.match(Line);
    // For "1234567890123-exec-run" the needle is a line feed, then "1234567890123^"; the line feed
    // ties it to the start of a line.
    const QString resultNeedle =
        m.hasMatch() ? QLatin1Char('\n') + m.captured(1) + QLatin1Char('^') : QStringLiteral("\n^");
    qsizetype at = -1, end = -1;
    // From the line feed before, so a record at the very start matches.
    bool ok = ReadUntil(start > 0 ? start - 1 : 0, resultNeedle, TimeoutMs, &at);
    if (ok) ok = ReadUntil(at + 1, FPrompt, TimeoutMs, &end);
    if (ok && WaitStop) {
        qsizetype stop = -1;
        // TimeoutMs applies to each ReadUntil separately, so a request that waits for a stop can
        // take several times as long.
        ok = ReadUntil(end, QStringLiteral("*stopped"), TimeoutMs, &stop);
        if (ok && FPromptAfterStop) {
            ok = ReadUntil(stop, FPrompt, TimeoutMs, &end);
        } else if (ok) {
            // The stop record's own line end stands for the prompt.
            qsizetype lineEnd = -1;
            ok = ReadUntil(stop, QStringLiteral("\n"), TimeoutMs, &lineEnd);
            // Chosen so that adding the prompt's length below gives the end of the line: with the
            // line feed at 99 and a prompt of 6, end is 94 and stopAt 100.
            if (ok) end = lineEnd + 1 - FPrompt.size();
        }
    }
    // On a timeout or exit everything received so far is returned and consumed; the caller must
    // look at the text to tell.
    if (!ok) end = FBuffer.size() - FPrompt.size();
    const qsizetype stopAt = std::max(start, end + FPrompt.size());
    const QString out = FBuffer.mid(start, stopAt - start);
    FTranscript += out;
    FConsumed = stopAt;
    return out;
}

QString TMiDriver::WaitFor(const QString& Needle, int TimeoutMs)
{
    const qsizetype start = FConsumed;
    qsizetype at = -1, end = -1;
    // Sends nothing, and returns without waiting if needle and prompt are already in the
    // unconsumed output.
    bool ok = ReadUntil(start, Needle, TimeoutMs, &at);
    if (ok) ok = ReadUntil(at, FPrompt, TimeoutMs, &end);
    if (!ok) end = FBuffer.size() - FPrompt.size();
    const qsizetype stopAt = std::max(start, end + FPrompt.size());
    const QString out = FBuffer.mid(start, stopAt - start);
    FTranscript += out;
    FConsumed = stopAt;
    return out;
}

void TMiDriver::Finish()
{
    // Makes a second call harmless, as the destructor calls Finish again.
    if (FProcess.state() == QProcess::NotRunning) return;
    FProcess.write("-gdb-exit\n");
    if (!FProcess.waitForFinished(5000)) {
        FProcess.kill();
        FProcess.waitForFinished(5000);
    }
}

QList<TMiExchange> SplitTranscript(const QString& Transcript, const QString& Prompt)
{
    QList<TMiExchange> out;
    TMiExchange cur;
    const QStringList lines = Transcript.split(QLatin1Char('\n'));
    const QString promptLine = Prompt.left(Prompt.size() - 1); // without the LF
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& l = lines[i];
        // A transcript that ends in a line feed splits into one empty last piece, which would add
        // a blank line to the reply.
        if (i == lines.size() - 1 && l.isEmpty()) break;
        if (l.startsWith(QLatin1String(">>> "))) {
            QString request = l.mid(4);
            if (request.endsWith(QLatin1Char('\r'))) request.chop(1);
            // Requests collect until a prompt line closes the exchange, so several sent before one
            // prompt share its reply.
            cur.Requests << request;
        } else if (l == promptLine) {
            out << cur;
            cur = TMiExchange();
        } else {
            cur.Reply += l + QLatin1Char('\n');
        }
    }
    // Keeps a last exchange that was cut off before its prompt.
    if (!cur.Reply.isEmpty() || !cur.Requests.isEmpty()) out << cur;
    return out;
}
