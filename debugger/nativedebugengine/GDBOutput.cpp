// ProcessGDBOutput: the main loop of the reply parser and the handling of
// each record kind.
#include "GDBOutput.h"

#include "EngineLog.h"
#include "GDBReplyWaits.h"
#include "GDBResult.h"
#include "GDBScanner.h"
#include "rtl/Exceptions.h"

namespace {

const QLatin1String kAndroidSignalHeader("Signal        Stop\\tPrint\\tPass to program\\tDescription\\n");

// Maps a signal number to its name in the target's own numbering and hands other text back
// unchanged. "10", for example, reads entry 9 and gives SIGUSR1 for Linux and Android but SIGBUS
// for Apple.
QString NumberedSignal(IGDBInternalProcess* P, const QString& Text)
{
    bool ok = false;
    const int n = Text.trimmed().toInt(&ok);
    // The bounds match the 31 names of both tables, so that n - 1 is a valid index. Empty text or
    // text that is already a name fails the conversion and goes back as it came.
    if (!ok || n < 1 || n > 31) return Text;
    const QStringList& table = (P->IsLinux() || P->IsAndroid()) ? LinuxSignalNames() : AppleSignalNames();
    return table[n - 1];
}

// Parses one reply with a single forward scanner that the record handlers share. A handler
// normally stops somewhere inside its line and leaves the rest to Run. One that has read up to the
// next line sets LineDone, so that Run does not skip a line nobody has looked at.
class TReplyParser {
public:
    TReplyParser(const QString& Reply, IGDBInternalProcess* Process) : S(Reply), P(Process)
    {
        Marker = P->GetEndOfLineMarker();
    }

    void Run()
    {
        while (!S.AtEnd()) {
            const qsizetype start = S.Position();
            LineDone = false;
            // Digits before the record character are the request's token: "12^done" gives "12" and
            // leaves the scanner on '^'. Only result records and raw lines use it.
            const QString token = S.Digits();
            switch (S.Current().unicode()) {
            case '&': LogStream(); break;
            case '*': ExecRecord(); break;
            case '+':
                S.Next();
                Log(QStringLiteral("+") + S.RestOfLine(Marker));
                LineDone = true;
                break;
            case '=': Notification(); break;
            case '@': TargetStream(); break;
            case '^': ResultRecord(token); break;
            case '~': ConsoleStream(); break;
            default: RawLine(token); break;
            }
            // The position test also covers a handler that set LineDone without moving; without it
            // the loop could come back to the same character for ever.
            if (!LineDone || S.Position() == start) S.SkipLine();
        }
    }

private:
    void Log(const QString& Text, TGDBEvent Event = etUnknown)
    {
        P->NotifyLogEvent(CreateGDBLogEvent(Event, Text, -1));
    }

    // "&": completes console requests matched by their echo.
    void LogStream()
    {
        S.Next();
        // For these requests the echoed command text is itself the key in the wait list, in place
        // of a numeric token.
        const QString text = S.CString();
        if (text.isEmpty()) return;
        if (TClaimedResult result{P->RemoveWaitObject(text)}) {
            // A ctCLKill request is complete with its echo alone. Other claimed requests take
            // their answer from the line after the echo.
            if (result->Command() != ctCLKill) {
                S.SkipLine();
                // The scanner now stands on the line after the echo. If that is not a '~' line it
                // belongs to someone else, so Run must not skip it.
                LineDone = true;
                if (S.Current() == QLatin1Char('~')) {
                    S.Next();
                    result->Error = !result->ReadConsole(S.CString());
                    // The console string has been read but its line has not been finished, so
                    // skipping is handed back to Run.
                    LineDone = false;
                } else if (result->NeedsConsoleText()) {
                    result->Error = true;
                }
            }
            // Error is settled before this point, because completing the result lets the waiting
            // caller go on.
            result.Complete();
            return;
        }
        // Reached only by text that no request was waiting for. On Android these two messages
        // count as the end of the process, with exit code -1.
        if (P->IsAndroid()
            && (text.contains(QLatin1String("Remote communication error.  Target disconnected."))
                || text.contains(QLatin1String("Error in sourced command file"))))
            P->NotifyProcessExited(-1, QString());
    }

    void ReadFrameAndThread(TGDBLocation& Location, std::int32_t& ThreadId)
    {
        Location = ReadFrameLocation(S);
        ThreadId = S.IntField(u"thread-id");
    }

    // The front ends print the exit code in octal ("012" is 10).
    static std::int32_t ExitCode(const QString& Text)
    {
        bool ok = false;
        const std::int32_t code = Text.trimmed().toInt(&ok, 8);
        // Text that is not valid octal, such as "9", is read again by ToInt, with -1 as the
        // fallback value.
        return ok ? code : TGDBScanner::ToInt(Text, -1);
    }

    // "*": execution stops and resumes.
    void ExecRecord()
    {
        S.Next();
        const QString word = S.Word();
        if (word == QLatin1String("stopped")) {
            if (S.Current() != QLatin1Char(',')) {
                // A bare "*stopped" has no fields to read, so the stop is reported with a dummy
                // location, no thread and an unknown reason.
                P->NotifyProcessSuspended(DummyLocation, -1, tsrUnknown);
                return;
            }
            S.Next();
            Stopped(S.Field(u"reason"));
        } else if (word == QLatin1String("running")) {
            // This record is only logged. The resume notification is sent for "^running", in
            // ResultRecord.
            Log(QStringLiteral("*") + word + S.RestOfLine(Marker));
            LineDone = true;
        }
    }

    // Turns the reason of a stop into a notification. The branches differ in which fields they
    // read and in whether the session hears of a suspension, a finished step, a signal, an
    // exception or an exit.
    void Stopped(const QString& Reason)
    {
        TGDBLocation loc;
        std::int32_t thread = -1;
        if (Reason == QLatin1String("breakpoint-hit")) {
            ReadFrameAndThread(loc, thread);
            const std::int32_t bkpt = S.IntField(u"bkptno");
            // The breakpoint's owner is asked first; only when it returns false is the stop passed
            // on as an ordinary suspension.
            if (!P->NotifyBreakpointOccurred(bkpt, loc, thread))
                P->NotifyProcessSuspended(loc, thread, tsrAtBreakpoint);
        } else if (Reason == QLatin1String("solib-event") && S.HasField(u"bkptno")) {
            // A module-load catchpoint: its owner decides like a breakpoint's.
            ReadFrameAndThread(loc, thread);
            const std::int32_t bkpt = S.IntField(u"bkptno");
            if (!P->NotifyBreakpointOccurred(bkpt, loc, thread))
                P->NotifyProcessSuspended(loc, thread, tsrAtBreakpoint);
        } else if (Reason == QLatin1String("watchpoint-trigger") || Reason == QLatin1String("read-watchpoint-trigger")
                   || Reason == QLatin1String("access-watchpoint-trigger")) {
            ReadFrameAndThread(loc, thread);
            P->NotifyProcessSuspended(loc, thread, tsrAtBreakpoint);
        } else if (Reason == QLatin1String("function-finished") || Reason == QLatin1String("location-reached")
                   || Reason == QLatin1String("end-stepping-range")) {
            ReadFrameAndThread(loc, thread);
            P->NotifyProcessSuspended(loc, thread, tsrStepDone);
        } else if (Reason == QLatin1String("watchpoint-scope")) {
            // No location is read and no suspension is reported from here; the session gets just
            // this one notification.
            P->NotifyWatchpointOutOfScope();
        } else if (Reason == QLatin1String("exited-signalled")) {
            // A process ended by a signal is reported with exit code 0, and the signal's name is
            // what tells it from a normal exit.
            P->NotifyProcessExited(0, S.Field(u"signal-name"));
        } else if (Reason == QLatin1String("exited")) {
            P->NotifyProcessExited(ExitCode(S.Field(u"exit-code")), QString());
        } else if (Reason == QLatin1String("exited-normally")) {
            // While the session is already dying, a normal exit is not announced again.
            if (!P->IsDying()) P->NotifyProcessExited(0, QString());
        } else if (Reason == QLatin1String("signal-received")) {
            SignalReceived();
        } else if (Reason == QLatin1String("exception-raised")) {
            TGDBException e;
            e.Kind = S.IntField(u"kind", 0);
            e.EObject = S.AddressField(u"object");
            e.Name = S.Field(u"name");
            e.Location.Address = S.AddressField(u"addr");
            // An exception record without a usable "addr" falls back to the address of its
            // handler.
            if (e.Location.Address == 0) e.Location.Address = S.AddressField(u"handler");
            P->NotifyExceptionRaised(e, S.IntField(u"thread-id"));
        } else {
            // Takes the remaining reasons, among them an empty one and a solib-event that carries
            // no bkptno.
            loc = ReadLocation(S);
            P->NotifyProcessSuspended(loc, S.IntField(u"thread-id"), tsrUnknown);
        }
    }

    void SignalReceived()
    {
        TGDBException e;
        e.Name = S.Field(u"signal-name");
        e.Desc = S.Field(u"signal-meaning");
        std::int32_t thread = -1;
        ReadFrameAndThread(e.Location, thread);
        if (P->IsLLDB()) {
            // The number has to become a name before the SIGKILL test below: a "signal" field of
            // "9" is SIGKILL in both tables and then ends the process.
            if (e.Name.isEmpty()) e.Name = NumberedSignal(P, S.Field(u"signal"));
            if (e.Name == QLatin1String("SIGKILL")) {
                // For LLDB a kill counts as the end of the process, so no signal notification
                // follows.
                P->NotifyProcessExited(0, e.Name);
                return;
            }
        }
        P->NotifySignalReceived(e, thread);
    }

    // "=": modules, threads, process id, breakpoints, debug hook.
    void Notification()
    {
        S.Next();
        const QString word = S.Word();
        // Remembered because the comma is consumed here: most branches have nothing to read
        // without it, and the last one puts it back into the logged text.
        const bool comma = S.Current() == QLatin1Char(',');
        if (comma) S.Next();
        auto is = [&word](const char* w) { return word == QLatin1String(w); };
        if (is("library-loaded")) {
            if (!comma) return;
            TGDBModule m;
            // A module is announced only if its record could be read as a loaded module; the
            // unload branch below has no such condition.
            if (ReadLoadedModule(S, P, m)) P->NotifyModuleLoaded(m);
        } else if (is("library-unloaded")) {
            if (!comma) return;
            TGDBModule m;
            ReadUnloadedModule(S, P, m);
            P->NotifyModuleUnLoaded(m);
        } else if (is("shlibs-added")) {
            if (!comma) return;
            TGDBModule m;
            ReadSharedLibraryInfo(S, m);
            P->NotifyModuleLoaded(m);
        } else if (is("dyld-load-address-was-not-resolved")) {
            P->NotifyProcessRestart();
        } else if (is("breakpoint-modified")) {
            if (!comma || !P->IsLLDB()) return;
            std::int32_t number = -1;
            TGDBLocation loc;
            // The value of "bkpt" is a record of its own, so its fields are read by a scanner over
            // that text. If it holds no number, -1 stays and nothing is reported.
            S.Nested(S.Field(u"bkpt"), [&](TGDBScanner& b) {
                number = b.IntField(u"number");
                loc = ReadLocation(b);
            });
            if (number != -1) P->NotifyBreakpointModified(number, loc);
        } else if (is("thread-group-created")) {
            if (!comma) return;
            const std::int32_t pid = S.IntField(u"id", 0);
            // Zero stands for a missing id. The created record carries the process id in "id", the
            // started record below in "pid".
            if (pid != 0) P->NotifyProcessPidCreated(pid);
        } else if (is("thread-group-started")) {
            if (!comma) return;
            const std::int32_t pid = S.IntField(u"pid", 0);
            if (pid != 0) P->NotifyProcessPidCreated(pid);
        } else if (is("thread-created") || is("thread-exited") || is("thread-selected")) {
            if (!comma) return;
            const std::int32_t id = S.IntField(u"id");
            if (id == -1) return;
            if (is("thread-created")) P->NotifyThreadCreated(id);
            else if (is("thread-exited")) P->NotifyThreadExited(id);
            else P->NotifyThreadSelected(id);
        } else if (is("debughook-added")) {
            if (!comma) return;
            const std::uint64_t addr = S.AddressField(u"addr");
            if (addr != 0) P->NotifyDebugHookLoaded(addr);
        } else if (is("shlib-state-modified") || is("dyld-load-address-was-resolved") || is("breakpoint-created")
                   || is("thread-group-added") || is("thread-group-exited")) {
            // ignored
        } else {
            // Restores the comma taken above, so that an unknown record is logged in the form in
            // which it came.
            const QString rest = (comma ? QStringLiteral(",") : QString()) + S.RestOfLine(Marker);
            LineDone = true;
            // A record of just a word and a line end is not worth a log event, and neither are
            // LLDB lines in which "==" follows the word.
            if (rest == QLatin1String("\n")) return;
            if (P->IsLLDB() && rest.startsWith(QLatin1String("=="))) return;
            Log(QStringLiteral("=") + word + rest);
        }
    }

    // "@": target output.
    void TargetStream()
    {
        S.Next();
        QString text = S.CString();
        if (text.isEmpty()) return;
        // Escapes are still two characters here, a backslash and a letter, hence chop(2). The
        // order matters: text ending in \r\n loses \n first and then \r, while the other way round
        // would leave the \r.
        if (text.endsWith(QLatin1String("\\n"))) text.chop(2);
        if (text.endsWith(QLatin1String("\\r"))) text.chop(2);
        Log(text, etConsole);
    }

    // Turns the undecoded escapes into blanks: \n becomes one space and \t three.
    static QString Displayed(QString Text)
    {
        Text.replace(QLatin1String("\\n"), QLatin1String(" "));
        Text.replace(QLatin1String("\\t"), QLatin1String("   "));
        return Text;
    }

    // "~": console output, language and settings reports.
    void ConsoleStream()
    {
        S.Next();
        const QString text = S.CString();
        if (text.isEmpty()) return;
        if (P->IsAndroid()) {
            if (text == kAndroidSignalHeader) {
                // The signal table's heading is dropped together with the console line that
                // follows it. Both lines are skipped here, so Run must not skip a third.
                S.SkipLine();
                if (S.Current() == QLatin1Char('~')) S.SkipLine();
                LineDone = true;
                return;
            }
            if (text.startsWith(QLatin1String("[New Thread ")) && text.endsWith(QLatin1String("]\\n"))) return;
            Log(Displayed(text), etConsole);
            // Android output ends here: the language and settings reports below are not looked
            // for.
            return;
        }
        const QString shown = Displayed(text);
        Log(shown, etConsole);
        static const QLatin1String kLanguage("Current language:  auto; currently ");
        static const QLatin1String kMaxChildren("target.max-children-count (int) = ");
        if (shown.startsWith(kLanguage)) {
            // Displayed has made the closing \n a space, which trimmed() removes: a report ending
            // in "currently c++\n" gives "c++".
            P->NotifyLanguageChanged(shown.mid(kLanguage.size()).trimmed());
        } else if (P->IsLLDB() && shown.startsWith(kMaxChildren)) {
            P->NotifySettingMaxChildrenCountChanged(TGDBScanner::ToInt(shown.mid(kMaxChildren.size()).trimmed(), -1));
        }
    }

    // "^": completes the request waiting under the token.
    void ResultRecord(const QString& Token)
    {
        S.Next();
        // Claiming takes the request off the wait list, so from here on this method has to
        // complete it on every path. A record without a token matches no request.
        TClaimedResult result{Token.isEmpty() ? nullptr : P->RemoveWaitObject(Token)};
        const QString word = S.Word();
        const bool comma = S.Current() == QLatin1Char(',');
        if (word == QLatin1String("done")) {
            // A plain "^done" has no fields and leaves the result's error flag as it was.
            if (comma && result) {
                S.Next();
                result->Error = !result->ReadFields(S, P);
            }
        } else if (word == QLatin1String("running")) {
            // Sent before the result is completed, so the session knows of the resume before the
            // waiting caller goes on.
            P->NotifyProcessResumed();
        } else if (word == QLatin1String("connected") || word == QLatin1String("exit")) {
            // nothing more
        } else if (word == QLatin1String("error")) {
            if (comma) S.Next();
            const QString msg = comma ? S.Field(u"msg") : QString();
            if (result) {
                const TMiCommand c = result->Command();
                result->ErrorMessage = msg;
                // For these two commands even an error record is searched for fields, and Error
                // tells whether that reading worked. ErrorMessage keeps the front end's text
                // either way.
                if (c == ctStackListFrames || c == ctStackListArguments) result->Error = !result->ReadFields(S, P);
                else result->Error = true;
            } else {
                UnmatchedError(msg);
            }
        } else {
            Log(QStringLiteral("^") + word + S.RestOfLine(Marker));
            LineDone = true;
            if (result) {
                // An unknown result class still completes its request.
                result->Error = true;
                result->ErrorMessage = QStringLiteral("unexpected reply: ^") + word;
            }
        }
        // Must stay last: the result belongs to the waiting caller, who may drop it as soon as it
        // is complete.
        result.Complete();
    }

    // Sorts errors that no request was waiting for. LLDB's unknown commands and Linux's missing
    // symbol table are only logged, four Android messages mean that the process is gone, and the
    // rest are reported as a fault, even with an empty text.
    void UnmatchedError(const QString& Msg)
    {
        if (P->IsLLDB() && Msg.contains(QLatin1String(" not in Command Factory"))) {
            Log(Msg, etError);
            return;
        }
        if (!Msg.isEmpty()) Log(Msg, etError);
        if (P->IsAndroid()
            && (Msg.contains(QLatin1String("The program is not being run."))
                || Msg.contains(QLatin1String("Watchdog timeout has expired.  Target detached."))
                || Msg.contains(QLatin1String("Remote connection closed"))
                || Msg.contains(QLatin1String("Remote communication error.  Target disconnected.")))) {
            P->NotifyProcessExited(-1, QString());
            return;
        }
        if (P->IsLinux() && Msg.contains(QLatin1String("No symbol table is loaded."))) return;
        P->NotifyProcessFaulted(Msg);
    }

    // Anything else: program output or front-end chatter.
    void RawLine(const QString& Token)
    {
        // On Linux without a separate console, program output shares this stream, and a
        // notification can follow it on the same line. The scan then stops in front of the
        // notification, and Run reads it as the next record.
        const bool stopAtNotes = P->IsLinux() && !P->SupportOutriderConsole();
        const QString line = stopAtNotes ? S.RestOfLineStoppingAtNotifications(Marker) : S.RestOfLine(Marker);
        LineDone = true;
        if (line.isEmpty()) return;
        if (P->IsLLDB()) {
            // LLDB's ready line is the one raw line that has an effect, accepted with either line
            // ending; other raw LLDB lines are dropped unlogged.
            if (line == QLatin1String("Process ready to launch\n")
                || line == QLatin1String("Process ready to launch\r\n"))
                P->NotifyProcessStarted();
            return;
        }
        // Run took leading digits for a token. Here they are part of the text, so output such as
        // "42 items" gets its "42" back.
        Log(Token + line);
    }

    TGDBScanner S;
    IGDBInternalProcess* P;
    QString Marker;
    // True when the scanner already stands at the start of the next record; Run clears it before
    // each one.
    bool LineDone = false;
};

} // namespace

// The order is the numbering: entry 0 is signal 1. Inserting or removing a name would shift those
// after it.
const QStringList& AppleSignalNames()
{
    static const QStringList names = {"SIGHUP",  "SIGINT",  "SIGQUIT", "SIGILL",  "SIGTRAP",   "SIGABRT", "SIGEMT",
                                      "SIGFPE",  "SIGKILL", "SIGBUS",  "SIGSEGV", "SIGSYS",    "SIGPIPE", "SIGALRM",
                                      "SIGTERM", "SIGURG",  "SIGSTOP", "SIGTSTP", "SIGCONT",   "SIGCHLD", "SIGTTIN",
                                      "SIGTTOU", "SIGIO",   "SIGXCPU", "SIGXFSZ", "SIGVTALRM", "SIGPROF", "SIGWINCH",
                                      "SIGINFO", "SIGUSR1", "SIGUSR2"};
    return names;
}

// Same layout as the Apple table but with different places: 7 is SIGBUS here and SIGEMT there, 17
// is SIGCHLD here and SIGSTOP there.
const QStringList& LinuxSignalNames()
{
    static const QStringList names = {"SIGHUP",  "SIGINT",    "SIGQUIT", "SIGILL",  "SIGTRAP",   "SIGABRT", "SIGBUS",
                                      "SIGFPE",  "SIGKILL",   "SIGUSR1", "SIGSEGV", "SIGUSR2",   "SIGPIPE", "SIGALRM",
                                      "SIGTERM", "SIGSTKFLT", "SIGCHLD", "SIGCONT", "SIGSTOP",   "SIGTSTP", "SIGTTIN",
                                      "SIGTTOU", "SIGURG",    "SIGXCPU", "SIGXFSZ", "SIGVTALRM", "SIGPROF", "SIGWINCH",
                                      "SIGIO",   "SIGPWR",    "SIGSYS"};
    return names;
}

void ProcessGDBOutput(const QString& Reply, IGDBInternalProcess* Process)
{
    // Without a session there is nobody to notify, so the reply is dropped.
    if (!Process) return;
    try {
        // Each reply gets a new parser, so no scanner state passes from one to the next. An
        // exception leaves Run, and the records after it in this reply are not read.
        TReplyParser(Reply, Process).Run();
    } catch (...) {
        qCWarning(lcEngine, "A debugger notification raised: %s", qUtf8Printable(currentExceptionText()));
        // The parser itself never raises; a notification that does must not
        // end the output thread.
    }
}
