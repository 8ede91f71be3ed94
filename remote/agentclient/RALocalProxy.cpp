// The local agent (RALocalProxy.h): the agent's methods carried out in
// process on this machine's files and tools.
#include "RALocalProxy.h"

#include "hostcore/Cryptutils.h"

#include "RAToolProcess.h"
#include "RAUtils.h"

#include "hostcore/HostExceptions.h"
#include "rezaveza/Wire.h"
#include "rtl/CodePages.h"
#include "rtl/Paths.h"
#include "rtl/StringList.h"
#include "rtl/SysUtils.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QLocale>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTcpSocket>
#include <QThread>

#include <cmath>
#include <cstdio>
#include <cstring>

namespace RALocalProxy {

using namespace RAClientBase;

namespace {

const QString CancelText = QStringLiteral("Operation canceled by user");
const QString DeviceTimeoutText = QStringLiteral("Connection device timeout");
// Both markers carry a blank at either end, so cutting the launcher text at a marker leaves no
// stray blank on the path or the device id. GetAndroidLauncher appends them and Run looks for them
// verbatim, so a change to the text has to serve both.
const QString DebugMarker = QStringLiteral(" %@debugmode% ");
const QString DeviceMarker = QStringLiteral(" %androiddevice% ");
// RetryBusyPackageManager searches the tool's output for this exact text, including the two blanks
// after "Manager.".
const QString BusyPackageManager =
    QStringLiteral("Error: Could not access the Package Manager.  Is the system running?");
const QString LauncherActivity = QStringLiteral("/com.vantrel.vozarurevo.ZUVNativeActivity");
// Taken when the run parameters name no "-debugport=" or give one that is not a number. An
// explicit 0 asks for an unused port instead.
constexpr int DefaultDebugPort = 64311;
// Milliseconds, handed to each DoRun of a run. They count only when no callback is given, since
// with one the listener decides how long to wait.
constexpr int DeviceRunTimeout = 60000;
constexpr int EmulatorRunTimeout = 240000;
constexpr std::int32_t ArchiveFlag = 2;

// Unit-wide state: whether the first device listing is still to come, and
// the adb whose server that listing started.
bool gFirstDeviceQuery = true;
QString gStartedAdbPath;

// The holder is a function-local static, so it is built on first use and SetHostPasswordDecrypter
// may be called at any point in start-up. It is returned by reference because that setter assigns
// through it.
TPasswordDecrypter& Decrypter()
{
    static TPasswordDecrypter d = [](const QString& p) { return Cryptutils::DecryptPassword(p); };
    return d;
}

// "Unable to create process: %s" with the system's message for an error
// number; a "%1" in that message names the program.
QString FormatBadExeErrorMessage(int ErrorCode, const QString& Program)
{
    // Both placeholder spellings are brought to "%s" first, so one replacement puts the program
    // name in. A message with neither is used unchanged.
    QString msg = QString::fromLocal8Bit(std::strerror(ErrorCode));
    const int at = msg.indexOf(QLatin1String("%1"));
    if (at >= 0) msg.replace(at, 2, QStringLiteral("%s"));
    if (msg.contains(QLatin1String("%s"))) msg.replace(QLatin1String("%s"), Program);
    return QStringLiteral("Unable to create process: %1").arg(msg);
}

// A text split into lines (CR LF, LF or CR), each followed by CR LF.
QString AsLines(const QString& Text)
{
    // The text "a\nb" becomes "a\r\nb\r\n". DoRun takes an empty result to mean that the stream
    // held nothing and then turns to the other stream.
    TStringList lines;
    lines.SetText(Text);
    QString r;
    for (const QString& l : lines) r += l + QStringLiteral("\r\n");
    return r;
}

// Literal items of a command text ("shell getprop ro.product.model").
TToolArgs Words(const QString& Text)
{
    // Splits at every blank and drops empty pieces, so it suits only items that hold no blank
    // themselves. A path or a name from outside is added with Quoted or Lit instead.
    TToolArgs r;
    for (const QString& w : Text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) r.append(Lit(w));
    return r;
}

// The first line of Text (read with GetLine) that holds What; empty when
// none does.
QString FirstLineHolding(QString Text, const QString& What)
{
    // Text is a copy because GetLine eats the text it reads. GetLine gives up a last piece that
    // has no line feed, so only lines that end in one can be found here.
    while (!Text.isEmpty()) {
        const QString line = TLocalMethodsClient::GetLine(Text);
        if (line.contains(What)) return line;
    }
    return QString();
}

QString Unquote(const QString& Text)
{
    // Takes off one surrounding pair only: "CN=A B" in quotes becomes CN=A B, and two quotes alone
    // become the empty text. The size test keeps a single quote character from counting as both
    // ends.
    if (Text.size() >= 2 && Text.startsWith(QLatin1Char('"')) && Text.endsWith(QLatin1Char('"')))
        return Text.mid(1, Text.size() - 2);
    return Text;
}

// A line of the emulator console, without its line end; false when none
// came within Ms.
bool ReadConsoleLine(QTcpSocket& Socket, int Ms, QString& Line)
{
    // Ms limits each wait, not the whole line: a line that arrives in pieces gets the full time
    // again after each piece. A closed connection also ends the wait with false, and Line is then
    // left as it was.
    while (!Socket.canReadLine()) {
        if (!Socket.waitForReadyRead(Ms)) return false;
    }
    QByteArray bytes = Socket.readLine();
    while (bytes.endsWith('\n') || bytes.endsWith('\r')) bytes.chop(1);
    Line = QString::fromLatin1(bytes);
    return true;
}

// Dates of files that the local agent reports: local time.
TDateTime LocalFileTime(const QFileInfo& Info) { return kx::fromQDateTime(Info.lastModified()); }

// Holds one reference to a callback for as long as an operation runs, so
// that a callback nobody else references is freed when it ends.
using CallbackHold = IPtr<TVEVizerivCallback>;

} // namespace

// ---- command-line items --------------------------------------------------------------

TToolArg Lit(const QString& Text) { return {Text, Text, false}; }

// Value goes to the program and Shown goes into messages. The quotes are therefore only for the
// reader and are no part of the argument the tool receives.
TToolArg Quoted(const QString& Text) { return {Text, QStringLiteral("\"%1\"").arg(Text), false}; }

// The counterpart of Quoted for text that may already carry quotes: the message repeats it as
// typed, while the tool gets it without the outer pair.
TToolArg AsGiven(const QString& Text) { return {Unquote(Text), Text, false}; }

// ShowQuoted changes the value as well as the display. With false, a password typed as "ab" in
// quotes is passed as ab; with true the quotes are kept as part of the password and the mask is
// shown in quotes. The flag set here makes DoRun replace the value in its final message.
TToolArg Secret(const QString& Text, bool ShowQuoted)
{
    TToolArg a{ShowQuoted ? Text : Unquote(Text), PasswordMask, true};
    if (ShowQuoted) a.Shown = QStringLiteral("\"%1\"").arg(PasswordMask);
    return a;
}

// Builds text for messages, not for execution: DoRun passes the values as a list. Because it joins
// the Shown parts, a Secret item appears as the mask.
QString CommandLineText(const QString& Program, const TToolArgs& Params)
{
    QStringList shown;
    for (const TToolArg& a : Params) shown.append(a.Shown);
    // Both texts go in through one arg call, which fills the places in a single pass, so a "%2"
    // inside the program path is not taken for a placeholder.
    return QStringLiteral("\"%1\" %2").arg(Program, shown.join(QLatin1Char(' ')));
}

// Each part between dots must begin with a letter and go on with letters, digits or underscores.
// So com.acme.app_1 and plain app pass, while an empty name, 1app, a..b and "a;b" are refused. Run
// and DoPreDebug both rely on it before the name goes into a device shell command.
bool IsValidAndroidPackageName(const QString& Name)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z][A-Za-z0-9_]*(\\.[A-Za-z][A-Za-z0-9_]*)*$"));
    return re.match(Name).hasMatch();
}

// The result goes in front of the adb command, since -s is a global option of adb. Without an id
// there are no items at all, not an empty one, and adb picks the device itself.
TToolArgs DeviceItem(const QString& DeviceId)
{
    if (DeviceId.isEmpty()) return {};
    return {Lit(QStringLiteral("-s")), Quoted(DeviceId)};
}

void SetHostPasswordDecrypter(TPasswordDecrypter D) { Decrypter() = std::move(D); }

QString HostDecryptPassword(const QString& Password)
{
    const TPasswordDecrypter& d = Decrypter();
    // An empty function set by the host switches decryption off, and the password then passes
    // through unchanged.
    return d ? d(Password) : Password;
}

// ---- construction ------------------------------------------------------------------------

TUnopenedConnection::TUnopenedConnection() : FNoConnection(std::make_unique<TRUDConnection>(TRUDProperties())) {}

// TLocalMethodsClient hands FNoConnection to the constructor of TServerMethodsClient, so the
// connection must exist before that base is built and outlive it. Keeping it in a class of its own
// allows this, provided that class stays ahead of TServerMethodsClient in the base list.
TUnopenedConnection::~TUnopenedConnection() = default;

// The proxy takes no nil connection: the local agent hands it one that is
// never opened.
TLocalMethodsClient::TLocalMethodsClient() : TServerMethodsClient(FNoConnection.get(), false)
{
    // These two stand for a file that is not there: GetFileInfo and FileExistsEx report size -1
    // and the moment this agent was created.
    FDummySize = -1;
    FDummyDateTime = Now();
}

TLocalMethodsClient::~TLocalMethodsClient() = default;

// The methods that return bool catch exceptions, store them here and answer false, so GetLastError
// is where their callers find the reason.
void TLocalMethodsClient::SetException(const Exception& E, std::int32_t Number)
{
    FLastError = E.Message();
    FLastErrNo = Number;
}

// Look at the method's result first. DoRun also leaves the captured output of a successful tool in
// FLastError, with ErrToolOutput as the number, so a text here does not by itself mean failure.
// DoRun clears the text at its start but not the number, which can stem from an earlier call.
QString TLocalMethodsClient::GetLastError(std::int32_t& ErrorCode)
{
    ErrorCode = FLastErrNo;
    return FLastError;
}

void TLocalMethodsClient::SetBusyRetry(int MaxTries, int DelayMs)
{
    // Negative values count as zero. With zero tries, RetryBusyPackageManager gives up on the
    // first busy answer.
    FBusyRetryLimit = std::max(MaxTries, 0);
    FBusyRetryDelay = std::max(DelayMs, 0);
}

// ---- progress protocol -----------------------------------------------------------------

bool TLocalMethodsClient::Cancelled(TVEVizerivCallback* Callback)
{
    // The flag tells the latest answer only, since each call resets it before asking. Code that
    // needs to know of an earlier cancel must read FCancelled before it calls this again. Without
    // a callback nothing can be cancelled.
    FCancelled = false;
    if (!Callback) return false;
    const QJsonValue reply = Callback->Execute(QJsonArray{int(RAClientBase::PROGRESS_LISTENER_ABORT)});
    bool ok = false;
    // Only a reply that reads as the number 1 means go on. Another number, an empty reply or a
    // text that is no number counts as a cancel.
    const int v = rezaveza::jsonValueText(reply).trimmed().toInt(&ok);
    if (!ok || v != 1) {
        FCancelled = true;
        FLastError = CancelText;
    }
    return FCancelled;
}

void TLocalMethodsClient::Completed(TVEVizerivCallback* Callback)
{
    if (Callback) Callback->Execute(QJsonArray{int(RAClientBase::PROGRESS_LISTENER_COMPLETED)});
}

void TLocalMethodsClient::StateChanged(TVEVizerivCallback* Callback, IProgressListenerControl State,
                                       const QString& Text)
{
    if (Callback) Callback->Execute(QJsonArray{int(State), Text});
}

// ---- paths ------------------------------------------------------------------------------------

QString TLocalMethodsClient::FixupRelativePathIfNeeded(const QString& Path)
{
    // An empty path stays empty instead of being expanded, so callers such as CleanDirEx can still
    // tell that none was given.
    if (Path.isEmpty()) return Path;
    return ExpandFileName(kx::normalizeSeparators(Path));
}

QString TLocalMethodsClient::FixupDirectoryName(const QString& Dir)
{
    // Without this test an empty name would gain a delimiter and turn into a real folder.
    if (Dir.isEmpty()) return Dir;
    return IncludeTrailingPathDelimiter(FixupRelativePathIfNeeded(Dir));
}

QString TLocalMethodsClient::FormFileName(const QString& Dir, const QString& Name)
{
    // An empty name gives an empty path even when a folder is known, which keeps the folder itself
    // from being taken for the file. FileExistsEx relies on it.
    if (Name.isEmpty()) return QString();
    if (Dir.isEmpty()) return FixupRelativePathIfNeeded(Name);
    return ExpandFileName(IncludeTrailingPathDelimiter(kx::normalizeSeparators(Dir)) + kx::normalizeSeparators(Name));
}

QString TLocalMethodsClient::FixupOutputPath(const QString& Path)
{
    // Meant for paths a tool is about to write. It creates the missing folder as a side effect,
    // and because it is called while the arguments are being built, this happens before the tool
    // starts.
    const QString r = FixupRelativePathIfNeeded(Path);
    const QString folder = ExtractFilePath(r);
    if (!folder.isEmpty() && !QFileInfo::exists(RAUtils::FormExtendedPath(folder)))
        QDir().mkpath(RAUtils::FormExtendedPath(folder));
    return r;
}

bool TLocalMethodsClient::GetFileInfo(const QString& Path, TDateTime& DateTime, std::int64_t& Size,
                                      std::int32_t& Attributes)
{
    // The outputs are set on both ways out. A folder gives 0x10 and size 0, a writable file 0x80,
    // another file 0x01. A missing file or an exception ends in the dummy values below with false,
    // and FLastError is not touched.
    try {
        const QFileInfo fi(RAUtils::FormExtendedPath(Path));
        if (fi.exists()) {
            Attributes = fi.isDir() ? 0x10 : (fi.isWritable() ? 0x80 : 0x01);
            Size = fi.isDir() ? 0 : fi.size();
            DateTime = LocalFileTime(fi);
            return true;
        }
    } catch (const std::exception&) {
    }
    Attributes = 0;
    Size = FDummySize;
    DateTime = FDummyDateTime;
    return false;
}

// ---- output parsers -------------------------------------------------------------------------

QString TLocalMethodsClient::GetLine(QString& Text)
{
    // Cuts the first line off Text and returns it trimmed, which also removes the CR. A rest
    // without a line feed is dropped and answered with an empty text: "a\r\nb" gives "a", then ""
    // with Text empty. Each call thus shortens the text, so loops that run until it is empty come
    // to an end. An empty result may also be a blank line.
    const int lf = Text.indexOf(QLatin1Char('\n'));
    if (lf < 0) {
        Text.clear();
        return QString();
    }
    const QString line = Trim(Text.left(lf));
    Text.remove(0, lf + 1);
    return line;
}

bool TLocalMethodsClient::GetValue(const QString& Key, const QString& Line, QString& Value)
{
    // The match is case-sensitive and at the very start of the line. That works for indented
    // output because GetLine has already trimmed it. Value keeps its content when the key does not
    // match.
    if (!Line.startsWith(Key)) return false;
    Value = Line.mid(Key.size());
    return true;
}

QString TLocalMethodsClient::GetToken(QString& Text)
{
    // Takes the first word off Text. From "u0_a5   1234 77 x" it returns u0_a5 and leaves "1234 77
    // x", as the trim swallows the extra blanks. A last word with no blank after it is not
    // returned, and Text then stays as it is.
    const int blank = Text.indexOf(QLatin1Char(' '));
    if (blank < 0) return QString();
    const QString token = Trim(Text.left(blank));
    Text = Trim(Text.mid(blank + 1));
    return token;
}

// ---- tool runner -------------------------------------------------------------------------------

bool TLocalMethodsClient::DoRun(const QString& Path, const TToolArgs& Params, const QString& WorkDir, bool Wait,
                                bool Capture, int TimeOut, TVEVizerivCallback* Callback)
{
    // Wait and Capture choose the mode. With both, the output is gathered until the tool ends;
    // with Capture alone the call returns at the first output and lets the tool run on; with Wait
    // alone output is used only to explain a failure; with neither the tool is started detached.
    // Captured output is handed back in FLastError, so callers must copy it before the next run.
    FLastError.clear();
    bool result = false;
    try {
        // Tested ahead of the start so that a missing program gets its own error number instead of
        // the one for a failed process start.
        const QFileInfo program(RAUtils::FormExtendedPath(Path));
        if (!program.exists()) {
            FLastError = QStringLiteral("Could not find program, '%1'").arg(Path);
            FLastErrNo = ErrProgramNotFound;
            return false;
        }

        QString dir;
        // A working folder that does not exist is not an error: the tool then runs in the
        // program's own folder, as it does when none is given.
        if (!WorkDir.isEmpty() && QFileInfo::exists(RAUtils::FormExtendedPath(WorkDir)))
            dir = FixupDirectoryName(WorkDir);
        else
            dir = ExtractFilePath(kx::normalizeSeparators(Path));

        std::fflush(stdout);
        std::fflush(stderr);

        QStringList args;
        for (const TToolArg& a : Params) args.append(a.Value);

        // True here means only that the process was started. Its output and exit code are not
        // seen, and neither the time-out nor the callback is used.
        if (!Capture && !Wait) {
            int error = 0;
            if (!RAToolProcess::StartDetached(Path, args, dir, error))
                throw ENonAIRException(FormatBadExeErrorMessage(error, Path));
            return true;
        }

        int error = 0;
        std::unique_ptr<RAToolProcess::TToolProcess> tool = RAToolProcess::TToolProcess::Start(Path, args, dir, error);
        if (!tool) throw ENonAIRException(FormatBadExeErrorMessage(error, Path));
        result = true;
        // Only a cancel answered during this run fails it.
        bool cancelled = false;

        if (Capture) {
            // A callback switches the time-out off, because the listener can cancel whenever it
            // likes. A time-out of 0 means no limit.
            const bool timeOutCounts = TimeOut != 0 && !Callback;
            int left = TimeOut;
            QByteArray collected;
            bool firstOutput = false;
            for (;;) {
                tool->Pump(RunPollPeriod, !Wait);
                // The time left is counted in poll rounds, not read from a clock: each round takes
                // off RunPollPeriod however long Pump really took.
                left -= RunPollPeriod;
                const QByteArray got = tool->TakeOutput();
                if (!got.isEmpty()) {
                    collected += got;
                    FLastErrNo = ErrToolOutput;
                }
                // This test comes before the one for the end of the tool, so a short tool that
                // prints and exits in the same round still returns its text. Its exit code is then
                // examined below.
                if (!collected.isEmpty() && !Wait) {
                    firstOutput = true;
                    break;
                }
                if (tool->Ended()) break;
                if (timeOutCounts && left <= 0) break;
                if (Cancelled(Callback)) {
                    cancelled = true;
                    break;
                }
            }
            // The collected output is the last error (a cancel's text wins).
            if (!cancelled && !collected.isEmpty()) FLastError = kx::fromAnsi(collected);
            // A non-zero exit code makes the run fail but the output stays in FLastError. A
            // time-out in this mode kills the tool and leaves the result true, so the caller gets
            // whatever was read until then, as GetAndroidTargets does with its 20 seconds.
            if (tool->Ended()) {
                if (tool->ExitCode() != 0) result = false;
            } else if (firstOutput) {
                // DoPreDebug depends on this: gdbserver prints its first line and must then go on
                // serving the debugger after this call has returned.
                tool->KeepRunning(); // the caller wanted only its first output
            } else {
                tool->Kill(); // timed out or cancelled
            }
            if (cancelled) result = false;
        } else {
            // Three ways to wait: with a callback until the tool ends or the listener cancels,
            // with a time-out until it runs out, otherwise without limit. Unlike the capture
            // branch, a time-out here is a failure with a text of its own.
            if (Callback) {
                for (;;) {
                    tool->Pump(RunPollPeriod, false);
                    if (tool->Ended()) break;
                    if (Cancelled(Callback)) {
                        cancelled = true;
                        break;
                    }
                }
            } else if (TimeOut != 0) {
                int left = TimeOut;
                for (;;) {
                    tool->Pump(RunPollPeriod, false);
                    left -= RunPollPeriod;
                    if (tool->Ended() || left <= 0) break;
                }
                if (!tool->Ended()) {
                    tool->Kill();
                    FLastError = DeviceTimeoutText;
                    FLastErrNo = ErrToolOutput;
                    result = false;
                }
            } else {
                while (!tool->Ended()) tool->Pump(RunPollPeriod, false);
            }
            if (cancelled) {
                tool->Kill();
                result = false;
            } else if (result && tool->Ended() && tool->ExitCode() != 0) {
                // The error output explains the failure best, and the normal output is used only
                // when that is empty. The message reads like: Unable to execute '"/sdk/zipalign" 4
                // "a.apk" "b.apk"' (Error 1), with the tool's lines below it.
                QString text = AsLines(kx::fromAnsi(tool->StdErr()));
                if (text.isEmpty()) text = AsLines(kx::fromAnsi(tool->StdOut()));
                if (!text.isEmpty()) text.prepend(QStringLiteral("\r\n"));
                FLastError = QStringLiteral("Unable to execute '%1' (Error %2)")
                                 .arg(CommandLineText(Path, Params))
                                 .arg(tool->ExitCode()) +
                             text;
                FLastErrNo = ErrToolOutput;
                result = false;
            }
        }
    } catch (const ENonAIRException& e) {
        // This handler has to stay ahead of the general one: the exception is an Exception too,
        // and there it would lose the number for a failed process start.
        SetException(e, ErrCreateProcess);
        result = false;
    } catch (const Exception& e) {
        SetException(e);
        result = false;
    }
    // A tool may repeat a password it was given: it never reaches a message.
    for (const TToolArg& a : Params)
        if (a.Secret && !a.Value.isEmpty()) FLastError.replace(a.Value, PasswordMask);
    return result;
}

bool TLocalMethodsClient::RunWait(const QString& Path, const TToolArgs& Params)
{
    // Blocks until the tool ends, with no time limit and no way to cancel. The result is true when
    // the tool started and its exit code was 0.
    return DoRun(Path, Params, QString(), true, false, 0, nullptr);
}

// ---- files -----------------------------------------------------------------------------------------

bool TLocalMethodsClient::PutFile(const QString& Dir, const QString& Name, std::int32_t TSDate, std::int32_t TSTime,
                                  std::int64_t Size, QIODevice* Stream, std::int32_t Flags)
{
    return PutFileEx(Dir, Name, TSDate, TSTime, Size, Stream, Flags, nullptr);
}

bool TLocalMethodsClient::PutFileEx(const QString& Dir, const QString& Name, std::int32_t TSDate,
                                    std::int32_t TSTime, std::int64_t Size, QIODevice* Stream, std::int32_t Flags,
                                    TVEVizerivCallback* Callback)
{
    CallbackHold hold(Callback);
    try {
        const QString target = FormFileName(Dir, Name);
        return RAUtils::PutFile(target, TSDate, TSTime, Size, Stream, Flags, Callback);
    } catch (const Exception& e) {
        SetException(e);
        return false;
    }
}

bool TLocalMethodsClient::CleanDir(const QString& Dir, QIODevice* Stream) { return CleanDirEx(Dir, Stream, nullptr); }

bool TLocalMethodsClient::CleanDirEx(const QString& Dir, QIODevice* Stream, TVEVizerivCallback* Callback)
{
    CallbackHold hold(Callback);
    try {
        // Two forms of the folder are needed: raw as the caller spelled it, to recognise it at the
        // start of the listed lines, and full to build the paths that are compared.
        const QString raw = kx::normalizeSeparators(Dir);
        const QString full = FixupDirectoryName(Dir);
        // A folder that is not given or does not exist has nothing to clean, which counts as
        // success.
        if (full.isEmpty() || !QFileInfo::exists(RAUtils::FormExtendedPath(full))) return true;

        TStringList lines;
        // The stream lists the files to keep, one to a line. Without a stream the keep list is
        // empty.
        if (Stream) lines.SetText(kx::decodeTextFile(Stream->readAll()));
        const QString rawDir = IncludeTrailingPathDelimiter(raw);
        TStringList keep;
        // Names that differ only in case are one entry here, and repeated lines are ignored.
        keep.SetCaseSensitive(false);
        keep.SetSorted(true);
        keep.SetDuplicates(dupIgnore);
        for (const QString& line : lines) {
            QString rest = kx::normalizeSeparators(line);
            // Lines may carry the folder or be relative to it. With Dir "out", both
            // "out/res/a.png" and "res/a.png" end up as the full path of out/res/a.png. The
            // delimiter at the end of rawDir keeps "output/x" from being taken for a line that
            // begins with "out".
            if (rest.startsWith(rawDir, Qt::CaseInsensitive)) rest.remove(0, rawDir.size());
            keep.Add(FixupRelativePathIfNeeded(full + rest));
        }
        bool allDeleted = false;
        return RAUtils::CleanDir(full, keep, Callback, true, allDeleted);
    } catch (const TRAException& e) {
        // Such an exception brings its own text and number, and both are kept for GetLastError.
        FLastError = e.LastError();
        FLastErrNo = e.LastErrNo();
        return false;
    } catch (const Exception& e) {
        SetException(e);
        return false;
    }
}

bool TLocalMethodsClient::FileExistsEx(const QString& Dir, const QString& Name, std::int32_t& TSDate,
                                       std::int32_t& TSTime, std::int64_t& Size, std::int32_t Flags)
{
    bool result = false;
    // The outputs get their dummy values before anything can throw, so the caller finds defined
    // values whatever the result.
    Size = FDummySize;
    TDateTime time = FDummyDateTime;
    RAUtils::TDateTimeToTSDateTime(time, TSDate, TSTime);
    try {
        const QString path = FormFileName(Dir, Name);
        const QFileInfo fi(RAUtils::FormExtendedPath(path));
        if (!path.isEmpty() && fi.exists() && !fi.isDir()) {
            std::int32_t attributes = 0;
            GetFileInfo(path, time, Size, attributes);
            // With the archive flag the size comes from GetArchiveFileSize, which is given the
            // name, and replaces the size found on disk.
            if (Flags & ArchiveFlag) Size = GetArchiveFileSize(path);
            result = true;
        } else if (!path.isEmpty() && (Flags & ArchiveFlag)) {
            // The file may lie there in archive form: "<name>.__RA<size>".
            const QString plain = RemoveArchiveFileMarker(path);
            const QString prefix = ExtractFileName(plain) + ArchiveFileMarker;
            // Entries come sorted by name and the first one that starts with the prefix wins,
            // whatever its case. For lib.so the search finds a file such as lib.so.__RA followed
            // by its size; the size is then read from that name and the date from the entry
            // itself.
            const QFileInfoList entries =
                QDir(RAUtils::FormExtendedPath(ExtractFilePath(plain)))
                    .entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
            for (const QFileInfo& e : entries) {
                if (!e.fileName().startsWith(prefix, Qt::CaseInsensitive)) continue;
                Size = GetArchiveFileSize(e.fileName());
                time = LocalFileTime(e);
                result = true;
                break;
            }
        }
        // Converted a second time because time may have changed since the dummy value was stored.
        // A file that is simply missing gives false without an error text.
        RAUtils::TDateTimeToTSDateTime(time, TSDate, TSTime);
    } catch (const Exception& e) {
        SetException(e);
    }
    return result;
}

// ---- packaging and signing ------------------------------------------------------------------------

bool TLocalMethodsClient::CreateAndroidPackageFile(const QString& SDKPath, const QString& SrcDir,
                                                   const QString& ClassDir, const QString& ResDir,
                                                   const QString& AssetDir, const QString& Manifest,
                                                   const QString& BasePath, const QString& OutPath, bool Debug)
{
    try {
        // BasePath is passed exactly as given, while the other paths are expanded against the
        // current folder.
        TToolArgs p{Lit(QStringLiteral("package")),
                    Lit(QStringLiteral("-f")),
                    Lit(QStringLiteral("-M")),
                    Quoted(FixupRelativePathIfNeeded(Manifest)),
                    Lit(QStringLiteral("-F")),
                    Quoted(FixupRelativePathIfNeeded(OutPath)),
                    Lit(QStringLiteral("-I")),
                    Quoted(BasePath)};
        if (!ResDir.isEmpty()) p << Lit(QStringLiteral("-S")) << Quoted(FixupRelativePathIfNeeded(ResDir));
        if (!AssetDir.isEmpty()) p << Lit(QStringLiteral("-A")) << Quoted(FixupRelativePathIfNeeded(AssetDir));
        if (Debug) p << Lit(QStringLiteral("--debug-mode")) << Lit(QStringLiteral("--error-on-failed-insert"));
        // The source and class folders are positional arguments, so they follow all the options.
        p << Quoted(FixupRelativePathIfNeeded(SrcDir));
        if (!ClassDir.isEmpty()) p << Quoted(FixupRelativePathIfNeeded(ClassDir));
        // SDKPath is the tool itself, not a folder: it is the program that gets started. The other
        // packaging and signing methods use their first parameter in the same way.
        return RunWait(FixupRelativePathIfNeeded(SDKPath), p);
    } catch (const Exception& e) {
        SetException(e);
        return false;
    }
}

bool TLocalMethodsClient::JarSignApplication(const QString& SDKPath, const QString& Path, const QString& Alias,
                                             const QString& KeyStore, const QString& SigAlg,
                                             const QString& DigestAlg, const QString& StorePass,
                                             const QString& KeyPass, bool DecryptPass)
{
    try {
        // With DecryptPass false the passwords are taken as plain text. In both cases they enter
        // the list through Secret, so the command line in an error message shows the mask.
        const QString storePass = DecryptPass ? HostDecryptPassword(StorePass) : StorePass;
        const QString keyPass = DecryptPass ? HostDecryptPassword(KeyPass) : KeyPass;
        TToolArgs p{Lit(QStringLiteral("-keystore")), Quoted(FixupRelativePathIfNeeded(KeyStore)),
                    Lit(QStringLiteral("-storepass")), Secret(storePass),
                    Lit(QStringLiteral("-keypass")), Secret(keyPass)};
        if (!SigAlg.isEmpty()) p << Lit(QStringLiteral("-sigalg")) << AsGiven(SigAlg);
        if (!DigestAlg.isEmpty()) p << Lit(QStringLiteral("-digestalg")) << AsGiven(DigestAlg);
        // The signing tool expects the file and then the alias, after its options.
        p << Quoted(FixupRelativePathIfNeeded(Path)) << Quoted(Alias);
        return RunWait(FixupRelativePathIfNeeded(SDKPath), p);
    } catch (const Exception& e) {
        SetException(e);
        return false;
    }
}

bool TLocalMethodsClient::ZipAlignApplication(const QString& SDKPath, const QString& Path, const QString& OutPath,
                                              std::int32_t Size)
{
    try {
        // Size is the alignment and comes first, followed by the input and the output file.
        // Building this list also creates the output folder.
        const TToolArgs p{Lit(QString::number(Size)), Quoted(FixupRelativePathIfNeeded(Path)),
                          Quoted(FixupOutputPath(OutPath))};
        return RunWait(FixupRelativePathIfNeeded(SDKPath), p);
    } catch (const Exception& e) {
        SetException(e);
        return false;
    }
}

bool TLocalMethodsClient::StripDebug(const QString& SDKPath, const QString& Path, const QString& OutPath)
{
    try {
        TToolArgs p{Lit(QStringLiteral("--strip-debug")), Lit(QStringLiteral("--strip-unneeded")),
                    Quoted(FixupRelativePathIfNeeded(Path))};
        // Without an output path no -o is given, and the tool then rewrites the input file in
        // place.
        if (!OutPath.isEmpty()) p << Lit(QStringLiteral("-o")) << Quoted(FixupOutputPath(OutPath));
        return RunWait(FixupRelativePathIfNeeded(SDKPath), p);
    } catch (const Exception& e) {
        SetException(e);
        return false;
    }
}

bool TLocalMethodsClient::GenerateKeyPair(const QString& SDKPath, const QString& Alias, const QString& KeyAlg,
                                          std::int32_t KeySize, const QString& SigAlg, const QString& Dname,
                                          const QString& KeyPass, std::int32_t ValidDays, const QString& KeyStore,
                                          const QString& StorePass)
{
    try {
        // Alias, algorithms and name may arrive with quotes around them; AsGiven shows those and
        // strips them from the value, so a quoted name with blanks stays one argument. The
        // passwords are used as they come: the host's decrypter is not involved here.
        const TToolArgs p{Lit(QStringLiteral("-genkey")),
                          Lit(QStringLiteral("-alias")),
                          AsGiven(Alias),
                          Lit(QStringLiteral("-keyalg")),
                          AsGiven(KeyAlg),
                          Lit(QStringLiteral("-keysize")),
                          Lit(QString::number(KeySize)),
                          Lit(QStringLiteral("-sigalg")),
                          AsGiven(SigAlg),
                          Lit(QStringLiteral("-dname")),
                          AsGiven(Dname),
                          Lit(QStringLiteral("-keypass")),
                          Secret(KeyPass),
                          Lit(QStringLiteral("-validity")),
                          Lit(QString::number(ValidDays)),
                          Lit(QStringLiteral("-keystore")),
                          Quoted(FixupRelativePathIfNeeded(KeyStore)),
                          Lit(QStringLiteral("-storepass")),
                          Secret(StorePass)};
        return RunWait(FixupRelativePathIfNeeded(SDKPath), p);
    } catch (const Exception& e) {
        SetException(e);
        return false;
    }
}

bool TLocalMethodsClient::CreateUWPPackageFile(const QString& ToolPath, const QString& PackageFile,
                                               const QString& MapFile)
{
    try {
        const TToolArgs p{Lit(QStringLiteral("pack")), Lit(QStringLiteral("-f")),
                          Quoted(FixupRelativePathIfNeeded(MapFile)), Lit(QStringLiteral("-p")),
                          Quoted(FixupRelativePathIfNeeded(PackageFile))};
        return RunWait(FixupRelativePathIfNeeded(ToolPath), p);
    } catch (const Exception& e) {
        SetException(e);
        return false;
    }
}

bool TLocalMethodsClient::SignUWPPackage(const QString& ToolPath, const QString& PackageFile,
                                         const QString& CertificateFile, const QString& DigestAlg,
                                         const QString& Password)
{
    try {
        TToolArgs p{Lit(QStringLiteral("sign")), Lit(QStringLiteral("-f")),
                    Quoted(FixupRelativePathIfNeeded(CertificateFile))};
        // Left out entirely when empty, since -p needs a value after it. This password always goes
        // through the host's decrypter, and quotes typed around it are kept as part of it.
        if (!Password.isEmpty()) p << Lit(QStringLiteral("-p")) << Secret(HostDecryptPassword(Password), true);
        p << Lit(QStringLiteral("-fd")) << AsGiven(DigestAlg) << Quoted(FixupRelativePathIfNeeded(PackageFile));
        return RunWait(FixupRelativePathIfNeeded(ToolPath), p);
    } catch (const Exception& e) {
        SetException(e);
        return false;
    }
}

// ---- targets, launcher, devices, emulator ---------------------------------------------------------

bool TLocalMethodsClient::RunCapturedUnredirected(const QString& Tool, const TToolArgs& Params, int TimeOut)
{
    void* old = nullptr;
    // A 32-bit process on 64-bit Windows sees some system folders redirected, which would change
    // the files that paths refer to. The switch applies to the calling thread, so it must be
    // turned back on every way out, exceptions included. It is reverted only if it was really
    // made, because otherwise old holds no valid state.
    const bool switched = RAUtils::IsWow64Process() && RAUtils::DisableWow64FsRedirection(old);
    try {
        const bool ok = DoRun(Tool, Params, QString(), true, true, TimeOut, nullptr);
        if (switched) RAUtils::RevertWow64FsRedirection(old);
        return ok;
    } catch (...) {
        if (switched) RAUtils::RevertWow64FsRedirection(old);
        throw;
    }
}

std::optional<QStringList> TLocalMethodsClient::GetAndroidTargets(const QString& SDKPath)
{
    try {
        QStringList targets;
        const QString tool = FixupRelativePathIfNeeded(SDKPath);
        // A tool that fails gives an empty list, while an exception gives no list at all, so
        // callers can tell the two apart.
        const bool ok = RunCapturedUnredirected(tool, Words(QStringLiteral("list targets -c")), 20000);
        if (ok && !FLastError.isEmpty()) {
            QString text = FLastError;
            while (!text.isEmpty()) {
                const QString line = GetLine(text);
                // Platform targets such as android-19 are kept; lines with another beginning are
                // dropped.
                if (line.startsWith(QLatin1String("android-"))) targets.append(line);
            }
        }
        return targets;
    } catch (const Exception& e) {
        SetException(e);
        return std::nullopt;
    }
}

QString TLocalMethodsClient::GetAndroidLauncher(const QString& SDKPath, const QString& DeviceId, bool Debug)
{
    // Packs three things into one text that Run takes apart again, for example "/sdk/adb
    // %androiddevice% emulator-5554 %@debugmode% ". The debug marker must come last, because Run
    // cuts it off first and takes all that follows the device marker as the id.
    QString r = FixupRelativePathIfNeeded(SDKPath);
    if (!DeviceId.isEmpty()) r += DeviceMarker + DeviceId;
    if (Debug) r += DebugMarker;
    return r;
}

TJSONList TLocalMethodsClient::GetDevices(const QString& DeviceSDKPath, const QString& EmulatorSDKPath, bool /*Device*/)
{
    try {
        // The result is one flat array with ten values per device: kind ("0" virtual, "1" real),
        // name, target, id, running, online, height, width, density and diagonal. Both places that
        // append must keep this order and number, or every later device shifts.
        QJsonArray list;
        const QString adb = FixupRelativePathIfNeeded(DeviceSDKPath);
        const QString android = FixupRelativePathIfNeeded(EmulatorSDKPath);
        TVirtualDeviceList avds;

        // The virtual devices the android tool knows.
        const bool ok = RunCapturedUnredirected(android, Words(QStringLiteral("list avd")), 0);
        if (ok && !FLastError.isEmpty()) {
            QString text = FLastError;
            QString name, target;
            bool skipping = false;
            while (!text.isEmpty()) {
                const QString line = GetLine(text);
                // Once a name and a target are paired, the rest of that entry is passed over until
                // a blank line or a line of dashes. Otherwise a later line of the same entry could
                // be taken for the start of the next device.
                if (skipping) {
                    if (line.isEmpty() || line.startsWith(QLatin1String("---"))) skipping = false;
                    continue;
                }
                QString value;
                bool gaveName = false;
                if (name.isEmpty() && GetValue(QStringLiteral("Name: "), line, value)) {
                    name = value;
                    gaveName = true;
                }
                if (!gaveName && target.isEmpty() && GetValue(QStringLiteral("Target: "), line, value)) target = value;
                if (!name.isEmpty() && !target.isEmpty()) {
                    avds.append({name, target});
                    name.clear();
                    target.clear();
                    skipping = true;
                }
            }
        }

        // Only the first listing of the process tells whether the adb
        // server runs already; if not, the next adb command starts it and
        // the unit stops it at its end.
        if (gFirstDeviceQuery) {
            gFirstDeviceQuery = false;
            if (!RAUtils::IsAppRunning(adb, false)) gStartedAdbPath = adb;
        }

        if (DoRun(adb, {Lit(QStringLiteral("devices"))}, QString(), true, true, 0, nullptr) && !FLastError.isEmpty()) {
            QString text = FLastError;
            // adb puts a tab between id and state. With blanks, "emulator-5554 device" fits the
            // tests below, and the heading that ends in "attached" does not. A device in another
            // state is left out.
            text.replace(QLatin1Char('\t'), QLatin1Char(' '));
            const QLocale locale;
            while (!text.isEmpty()) {
                const QString line = GetLine(text);
                const bool online = line.endsWith(QLatin1String(" device"));
                if (!online && !line.endsWith(QLatin1String(" offline"))) continue;
                QString id = line.left(line.indexOf(QLatin1Char(' ')));
                std::int32_t height = 0, width = 0, density = 1;
                double diagonal = 0;
                bool densityFound = false;
                QString kind, name, target;
                if (id.startsWith(QLatin1String("emulator-"))) {
                    kind = QStringLiteral("0");
                    // Passing avds lets the call take the matching virtual device out of that
                    // list, so the loop after this one adds only those that are not running.
                    name = GetEmulatorDisplayName(id, target, &avds);
                } else {
                    kind = QStringLiteral("1");
                    // This may replace id by a longer spelling that the device answers to, so it
                    // must run before the screen query and before id goes into the list.
                    name = GetDeviceDisplayName(adb, id, line, density, densityFound);
                    GetDeviceScreenInfo(adb, id, height, width, density, densityFound);
                    // The diagonal in inches from pixels and dots per inch: 1920 by 1080 at 480
                    // gives about 2203 / 480 = 4.59. A reported density of 0 would divide by zero,
                    // so the diagonal then stays 0.
                    if (density != 0)
                        diagonal = std::sqrt(double(height) * height + double(width) * width) / density;
                }
                QString diag = FloatToStr(diagonal);
                // The number is written with the user's decimal sign, so 4.59 becomes 4,59 where a
                // comma is usual.
                diag.replace(QLatin1Char('.'), locale.decimalPoint());
                list << kind << name << target << id << QStringLiteral("true")
                     << (online ? QStringLiteral("true") : QStringLiteral("false")) << QString::number(height)
                     << QString::number(width) << QString::number(density) << diag;
            }
        }

        for (const auto& avd : avds)
            list << QStringLiteral("0") << avd.first << avd.second << QString() << QStringLiteral("false")
                 << QStringLiteral("false") << QStringLiteral("0") << QStringLiteral("0") << QStringLiteral("1")
                 << QStringLiteral("0");
        return list;
    } catch (const Exception& e) {
        SetException(e);
        return TJSONList();
    }
}

QString TLocalMethodsClient::GetEmulatorDisplayName(const QString& Id, QString& Target,
                                                    TVirtualDeviceList* VirtualDevices)
{
    QString name;
    Target.clear();
    try {
        int port = -1;
        // The number in the id is the port of the emulator's console on this machine:
        // emulator-5554 listens on 5554. Anything that is no valid port skips the connection, and
        // the id then serves as the name.
        if (Id.startsWith(QLatin1String("emulator-"))) port = StrToIntDef(Id.mid(9), -1);
        if (port > 0 && port < 65536) {
            QTcpSocket console;
            console.connectToHost(QStringLiteral("localhost"), quint16(port));
            if (console.waitForConnected(FConsoleTimeout)) {
                QString line;
                // The console greets with some lines and ends them with OK. They must be read
                // before the command is sent, or the first greeting line would be taken for the
                // name.
                while (ReadConsoleLine(console, FConsoleTimeout, line))
                    if (line.compare(QLatin1String("OK"), Qt::CaseInsensitive) == 0) break;
                console.write("avd name\r\n");
                console.waitForBytesWritten(FConsoleTimeout);
                if (ReadConsoleLine(console, FConsoleTimeout, line)) name = line;
            }
            console.abort();
        }
        if (name.isEmpty()) return Id;
        if (VirtualDevices) {
            for (qsizetype i = 0; i < VirtualDevices->size(); ++i) {
                if (VirtualDevices->at(i).first.compare(name, Qt::CaseInsensitive) != 0) continue;
                Target = VirtualDevices->at(i).second;
                // Removed so that the caller does not list it again as a device that is not
                // running. The loop stops at once, as the indexes behind it have moved.
                VirtualDevices->removeAt(i);
                break;
            }
        }
        return name;
    } catch (...) {
        return Id;
    }
}

QString TLocalMethodsClient::QueryAdb(const QString& AdbPath, const QString& DeviceId, const QString& Command)
{
    // An empty result can mean a failed command or an empty answer. QueryDeviceModel runs its
    // first command directly because it has to tell these apart.
    if (DoRun(AdbPath, DeviceItem(DeviceId) + Words(Command), QString(), true, true, 0, nullptr))
        return Trim(FLastError);
    return QString();
}

QString TLocalMethodsClient::QueryDeviceModel(const QString& AdbPath, const QString& DeviceId)
{
    if (!DoRun(AdbPath, DeviceItem(DeviceId) + Words(QStringLiteral("shell getprop ro.product.model")), QString(), true,
               true, 0, nullptr))
        return QString();
    const QString model = Trim(FLastError);
    // An empty answer shows that the device responds but has no model, so the manufacturer is
    // worth asking for. If the command itself failed, the method has already returned and spares a
    // second attempt.
    if (!model.isEmpty()) return model;
    return QueryAdb(AdbPath, DeviceId, QStringLiteral("shell getprop ro.product.manufacturer"));
}

QString TLocalMethodsClient::GetDeviceDisplayName(const QString& AdbPath, QString& DeviceId,
                                                  const QString& DeviceLine, std::int32_t& Density,
                                                  bool& DensityFound)
{
    DensityFound = false;
    QString model, manufacturer;
    try {
        model = QueryDeviceModel(AdbPath, DeviceId);

        // adb may list an id that holds blanks: the whole line before the state.
        QString secondId = DeviceLine;
        // Cuts the state and its blank: 7 characters for " device", 8 for " offline". From "My Tab
        // 01 device" the caller took the id My, while this gives My Tab 01, which is tried when
        // the short id brings no model. The spelling that answers is written back to DeviceId.
        secondId.chop(DeviceLine.endsWith(QLatin1String(" device")) ? 7 : 8);
        secondId = Trim(secondId);
        if (model.isEmpty() && secondId != DeviceId) {
            model = QueryDeviceModel(AdbPath, secondId);
            if (!model.isEmpty()) DeviceId = secondId;
        }

        if (!model.isEmpty()) {
            // A value that is no number becomes 1 but still counts as found, so
            // GetDeviceScreenInfo will not replace it.
            const QString density = QueryAdb(AdbPath, DeviceId, QStringLiteral("shell getprop ro.sf.lcd_density"));
            if (!density.isEmpty()) {
                DensityFound = true;
                Density = StrToIntDef(density, 1);
            }
        } else {
            // The second source, used when the property queries named no model: the same values
            // are picked out of the device's properties file.
            const QString cat = QStringLiteral("shell cat system/build.prop");
            QString props = QueryAdb(AdbPath, DeviceId, cat);
            if (props.isEmpty() && secondId != DeviceId) {
                props = QueryAdb(AdbPath, secondId, cat);
                if (!props.isEmpty()) DeviceId = secondId;
            }
            props += QLatin1Char('\n'); // the trimmed text lost its last line end
            while (!props.isEmpty()) {
                const QString line = GetLine(props);
                QString value;
                if (model.isEmpty() && GetValue(QStringLiteral("ro.product.model="), line, value)) {
                    model = value;
                } else if (manufacturer.isEmpty() && GetValue(QStringLiteral("ro.product.manufacturer="), line, value)) {
                    manufacturer = value;
                } else if (!DensityFound && GetValue(QStringLiteral("ro.sf.lcd_density="), line, value)) {
                    Density = StrToIntDef(value, 1);
                    DensityFound = true;
                }
                // The manufacturer does not hold the loop up, as it is only the name of last
                // resort before the id.
                if (!model.isEmpty() && DensityFound) break;
            }
        }
    } catch (...) {
    }
    if (!model.isEmpty()) return model;
    if (!manufacturer.isEmpty()) return manufacturer;
    return DeviceId;
}

bool TLocalMethodsClient::GetDeviceScreenInfo(const QString& AdbPath, const QString& DeviceId, std::int32_t& Height,
                                              std::int32_t& Width, std::int32_t& Density, bool DensityKnown)
{
    // True on every path, even when the command fails or throws. The caller sees a failure only in
    // sizes that keep the values it passed in.
    try {
        if (!DoRun(AdbPath, DeviceItem(DeviceId) + Words(QStringLiteral("shell dumpsys window")), QString(), true,
                   true, 0, nullptr) ||
            FLastError.isEmpty())
            return true;
        QString text = FLastError;
        while (!text.isEmpty()) {
            const QString line = GetLine(text);
            if (!line.startsWith(QLatin1String("init="))) continue;
            // From "init=1080x1920 480dpi cur=..." the rest has x at 4 and the blank at 9: the
            // width is 1080, the height is the 4 characters from 5 on, 1920, and the density is
            // what stands before "dpi", 480. Parts that are missing become 0 for the sizes and 1
            // for the density.
            const QString rest = line.mid(5);
            const int x = rest.indexOf(QLatin1Char('x'));
            Width = StrToIntDef(x < 0 ? QString() : rest.left(x), 0);
            const int blank = x < 0 ? -1 : rest.indexOf(QLatin1Char(' '), x + 1);
            Height = StrToIntDef(x < 0 ? QString() : rest.mid(x + 1, blank < 0 ? -1 : blank - x - 1), 0);
            if (!DensityKnown) {
                const QString after = blank < 0 ? QString() : Trim(rest.mid(blank + 1));
                const int dpi = after.indexOf(QLatin1String("dpi"));
                Density = StrToIntDef(dpi < 0 ? QString() : after.left(dpi), 1);
            }
            break;
        }
    } catch (...) {
    }
    return true;
}

bool TLocalMethodsClient::VerifyEmulatorStarted(const QString& AdbPath, const QString& EmulatorName)
{
    if (!DoRun(AdbPath, {Lit(QStringLiteral("devices"))}, QString(), true, true, 0, nullptr) || FLastError.isEmpty())
        return false;
    QString text = FLastError;
    text.replace(QLatin1Char('\t'), QLatin1Char(' '));
    while (!text.isEmpty()) {
        const QString line = GetLine(text);
        if (!line.endsWith(QLatin1String(" device"))) continue;
        const QString id = line.left(line.indexOf(QLatin1Char(' ')));
        if (!id.startsWith(QLatin1String("emulator-"))) continue;
        QString target;
        // If the console does not answer yet, the call returns the id, which does not match the
        // name, so a booting emulator counts as not started. Upper and lower case must agree here.
        if (GetEmulatorDisplayName(id, target, nullptr) == EmulatorName) return true;
    }
    return false;
}

bool TLocalMethodsClient::StartAndroidEmulator(const QString& DeviceSDKPath, const QString& EmulatorSDKPath,
                                               const QString& EmulatorName, TVEVizerivCallback* Callback)
{
    CallbackHold hold(Callback);
    try {
        const QString adb = FixupRelativePathIfNeeded(DeviceSDKPath);
        const QString emulator = FixupRelativePathIfNeeded(EmulatorSDKPath);
        const TToolArgs p{Lit(QStringLiteral("@") + EmulatorName), Lit(QStringLiteral("-gpu")),
                          Lit(QStringLiteral("on"))};
        if (!RunWait(emulator, p)) return false;
        // With a callback there is no time limit: the wait ends when the emulator is up or the
        // listener cancels, and completion is reported only in the first case.
        if (Callback) {
            for (;;) {
                if (VerifyEmulatorStarted(adb, EmulatorName)) {
                    Completed(Callback);
                    return true;
                }
                if (Cancelled(Callback)) return false;
            }
        }
        QElapsedTimer since;
        since.start();
        for (;;) {
            if (VerifyEmulatorStarted(adb, EmulatorName)) return true;
            // The time is looked at after the check, so the emulator is asked for at least once
            // whatever the limit.
            if (since.elapsed() >= FEmulatorStartTimeout) return false;
        }
    } catch (const Exception& e) {
        SetException(e);
        return false;
    }
}

// ---- Android run ------------------------------------------------------------------------------------

bool TLocalMethodsClient::RetryBusyPackageManager(const QString& AdbPath, const TToolArgs& Params, int TimeOut,
                                                  TVEVizerivCallback* Callback)
{
    // Expects FLastError to hold the output of the same command just run by the caller, because
    // adb can report the busy package manager in a run that otherwise succeeds. True means the
    // latest output no longer has that text; the caller still has to examine it for other errors.
    int tries = 0;
    while (FLastError.contains(BusyPackageManager)) {
        // The package manager comes up some time after the device boots:
        // ask again after a pause, a bounded number of times.
        if (tries >= FBusyRetryLimit) return false;
        ++tries;
        // The pause is cut into slices so that a cancel is noticed early. A delay of 250 with a
        // period of 100 sleeps 100, 100 and 50.
        for (int waited = 0; waited < FBusyRetryDelay; waited += RunPollPeriod) {
            QThread::msleep(unsigned(std::min(RunPollPeriod, FBusyRetryDelay - waited)));
            if (Callback && Cancelled(Callback)) return false;
        }
        if (!DoRun(AdbPath, Params, QString(), true, true, TimeOut, Callback)) return false;
    }
    return true;
}

bool TLocalMethodsClient::RunAsTest(const QString& PackageName, const QString& DeviceId, const QString& AdbPath,
                                    TVEVizerivCallback* Callback, QString& DataDir)
{
    // Asks the device to print the working folder under the application's own user. Success shows
    // that run-as is allowed for this package and also gives its data folder.
    const TToolArgs p = DeviceItem(DeviceId) + TToolArgs{Lit(QStringLiteral("shell")), Lit(QStringLiteral("run-as")),
                                                         Lit(PackageName)} +
                        Words(QStringLiteral("/system/bin/sh -c pwd"));
    const bool ok = DoRun(AdbPath, p, QString(), true, true, 0, Callback);
    const QString output = Trim(FLastError);
    const QString denied = QStringLiteral("run-as: ");
    if (ok && !FLastError.isEmpty()) {
        DataDir = output;
        return !output.startsWith(denied);
    }
    // With no usable output the customary location is assumed. Silence counts as permission, and a
    // text that starts with "run-as: " counts as refusal.
    DataDir = QStringLiteral("/data/data/") + PackageName;
    if (FLastError.isEmpty()) return true;
    return !output.startsWith(denied);
}

bool TLocalMethodsClient::Run(const QString& Dir, const QString& Name, const QString& Params, const QString& WorkDir,
                              const TJSONList& /*EnvList*/, const QString& Launcher, const QString& UserName,
                              std::int32_t& Pid, QString& CommandFile, TVEVizerivCallback* Callback)
{
    CommandFile.clear();
    Pid = -1;
    // The flag is a member and may still be set from an earlier operation. Left so, it would stop
    // this run halfway and suppress the completion message.
    FCancelled = false;
    CallbackHold hold(Callback);
    const QString packageFile = FormFileName(Dir, Name);

    QString adb = Launcher;
    bool debug = false;
    QString deviceId;
    // The debug marker is last in the text and must go first; what then follows the device marker
    // is exactly the device id. What remains is the path of adb.
    if (const int at = adb.indexOf(DebugMarker); at >= 0) {
        debug = true;
        adb.truncate(at);
    }
    if (const int at = adb.indexOf(DeviceMarker); at >= 0) {
        deviceId = adb.mid(at + DeviceMarker.size());
        adb.truncate(at);
    }
    std::int32_t debugPort = DefaultDebugPort;
    if (const int at = Params.indexOf(QLatin1String("-debugport=")); at >= 0) {
        // 11 is the length of "-debugport=". From "-debugport=7000 -autolaunch" the text up to the
        // blank gives 7000; without a blank the rest of the parameters is taken.
        const int from = at + 11;
        const int blank = Params.indexOf(QLatin1Char(' '), from);
        debugPort = StrToIntDef(Params.mid(from, blank < 0 ? -1 : blank - from), DefaultDebugPort);
        if (debugPort == 0) debugPort = RAUtils::GetUnusedPort();
    }
    const int timeOut = deviceId.contains(QLatin1String("emulator-")) ? EmulatorRunTimeout : DeviceRunTimeout;
    const bool cleanInstall = Params.contains(QLatin1String("-cleaninstall"));
    const bool autoLaunch = Params.contains(QLatin1String("-autolaunch"));
    const TToolArgs device = DeviceItem(deviceId);

    // The steps sit in a lambda so that each of their many returns passes the one place below that
    // reports completion.
    auto steps = [&]() -> bool {
        // The package name reaches the device's shell: nothing but a valid
        // application id goes there.
        if (!IsValidAndroidPackageName(UserName)) {
            FLastError = QStringLiteral("Invalid Android package name: '%1'").arg(UserName);
            FLastErrNo = ErrToolOutput;
            return false;
        }

        if (cleanInstall) {
            StateChanged(Callback, RAClientBase::PROGRESS_LISTENER_UNINSTALL, UserName);
            const TToolArgs p = device + TToolArgs{Lit(QStringLiteral("uninstall")), Lit(UserName)};
            // A failed uninstall does not stop the run, since the application may simply not be
            // installed. A cancel or a package manager that stays busy does.
            if (DoRun(adb, p, QString(), true, true, timeOut, Callback)) {
                if (!RetryBusyPackageManager(adb, p, timeOut, Callback)) return false;
            }
            if (FCancelled) return false;
        }

        StateChanged(Callback, RAClientBase::PROGRESS_LISTENER_INSTALL, packageFile);
        TToolArgs install = device + TToolArgs{Lit(QStringLiteral("install"))};
        // Replaces an installed application and keeps its data. After an uninstall there is
        // nothing to replace.
        if (!cleanInstall) install << Lit(QStringLiteral("-r"));
        install << Quoted(packageFile);
        if (!DoRun(adb, install, QString(), true, true, timeOut, Callback)) return false;
        if (!RetryBusyPackageManager(adb, install, timeOut, Callback)) return false;
        // adb may end normally although the device refused the package, so the output has to be
        // searched as well. Only the line that gives the reason goes into the message.
        if (FLastError.contains(QLatin1String("Failure ["))) {
            const QString line = FirstLineHolding(FLastError, QStringLiteral("Failure ["));
            FLastError = QStringLiteral("Unable to install %1.\r\n%2").arg(packageFile, line);
            FLastErrNo = ErrToolOutput;
            return false;
        }

        const QString workDir = WorkDir.isEmpty() ? ExtractFilePath(packageFile) : WorkDir;
        StateChanged(Callback, RAClientBase::PROGRESS_LISTENER_LAUNCH, UserName);
        TToolArgs launch = device + Words(QStringLiteral("shell am start"));

        bool runAs = false;
        QString dataDir;
        QString gdbServer = QStringLiteral("lib/gdbserver");
        if (debug) {
            // With automatic launch run-as is not tried, and the application is left to start
            // gdbserver itself.
            if (!autoLaunch) runAs = RunAsTest(UserName, deviceId, adb, Callback, dataDir);
            if (runAs) {
                const TToolArgs runAsItems =
                    device + TToolArgs{Lit(QStringLiteral("shell")), Lit(QStringLiteral("run-as")), Lit(UserName)};
                if (DoRun(adb, runAsItems + Words(QStringLiteral("ls -l lib/gdbserver")), QString(), true, true,
                          timeOut, Callback)) {
                    // In a listing such as "-rwxr-x--- system ..." position 9 is the execute right
                    // for others and position 10 the blank after it. The length test guards both
                    // reads and also covers the case that no line was found.
                    const QString line = FirstLineHolding(FLastError, QStringLiteral("gdbserver"));
                    // Not executable by others: use a copy in the application's cache.
                    if (line.size() > 10 && line[9] == QLatin1Char('-') && line[10] == QLatin1Char(' ')) {
                        const QString cached = QStringLiteral("cache/gdbserver");
                        const TToolArgs list = runAsItems + Words(QStringLiteral("ls cache/gdbserver"));
                        DoRun(adb, list, QString(), true, true, timeOut, Callback);
                        // The line must equal the path. An error of ls may contain the path too,
                        // as in "cache/gdbserver: No such file", and must not pass for a hit.
                        if (FirstLineHolding(FLastError, cached) != cached) {
                            // The results of these commands are not examined, as mkdir for
                            // instance fails when the folder exists. The second listing decides:
                            // if the copy is still missing, the run-as way is given up.
                            for (const char* cmd : {"mkdir cache", "cp lib/gdbserver cache/", "chmod 755 cache/gdbserver"})
                                DoRun(adb, runAsItems + Words(QString::fromLatin1(cmd)), QString(), false, true,
                                      timeOut, Callback);
                            if (DoRun(adb, list, QString(), true, true, timeOut, Callback) &&
                                FirstLineHolding(FLastError, cached) != cached)
                                runAs = false;
                        }
                        gdbServer = cached;
                    }
                }
            }
            // Without run-as the application gets the port as an integer extra of its start
            // intent, and DoPreDebug then waits for the gdbserver that it starts.
            if (!runAs) launch << Lit(QStringLiteral("--ei")) << Lit(QStringLiteral("port")) << Lit(QString::number(debugPort));
        }

        // Several runs above have their results ignored, so a cancel given during one of them is
        // caught here, before the application starts.
        if (FCancelled) return false;
        launch << Lit(QStringLiteral("-n")) << Lit(UserName + LauncherActivity);
        // Started detached, so true means only that the command is on its way. When debugging,
        // DoPreDebug finds out whether the process appears.
        if (!DoRun(adb, launch, workDir, false, false, timeOut, Callback)) return false;
        if (!debug) return true;
        return DoPreDebug(packageFile, UserName, adb, deviceId, debugPort, Pid, CommandFile, timeOut, runAs, dataDir,
                          gdbServer, Callback);
    };

    bool result = false;
    try {
        result = steps();
    } catch (...) {
        // The listener hears of the end even when an exception passes through, unless it cancelled
        // itself. An error from that last message is swallowed so that the first exception reaches
        // the caller. Unlike most methods here, Run does not turn exceptions into a last error.
        if (!FCancelled) {
            try {
                Completed(Callback);
            } catch (...) {
            }
        }
        throw;
    }
    if (!FCancelled) Completed(Callback);
    return result;
}

bool TLocalMethodsClient::DoPreDebug(const QString& PackageFile, const QString& PackageName, const QString& AdbPath,
                                     const QString& DeviceId, std::int32_t DebugPort, std::int32_t& Pid,
                                     QString& CommandFile, int TimeOut, bool RunAs, const QString& DataDir,
                                     const QString& GDBServerPath, TVEVizerivCallback* Callback)
{
    if (!IsValidAndroidPackageName(PackageName)) {
        FLastError = QStringLiteral("Invalid Android package name: '%1'").arg(PackageName);
        FLastErrNo = ErrToolOutput;
        return false;
    }
    const TToolArgs device = DeviceItem(DeviceId);
    const bool emulator = DeviceId.startsWith(QLatin1String("emulator-"));
    Pid = -1;
    QElapsedTimer since;
    since.start();
    int gdbParent = 1;
    // With run-as this method starts gdbserver itself further down, so only the application's
    // process has to be waited for.
    bool gdbFound = RunAs;
    bool success = false;

    // Wait for the application's process (and, without run-as, for the
    // gdbserver it starts).
    for (;;) {
        if (DoRun(AdbPath, device + Words(QStringLiteral("shell ps")), QString(), true, true, TimeOut, Callback) &&
            !FLastError.isEmpty()) {
            QString text = FLastError;
            while (!text.isEmpty() && !(Pid != -1 && gdbFound)) {
                const QString line = GetLine(text);
                // The second column of the process list is the process id: "u0_a61 1234 180 ...
                // com.acme.app" gives 1234. The blank in front of the name keeps paths that merely
                // contain it from matching.
                if (Pid == -1 && line.contains(QLatin1Char(' ') + PackageName)) {
                    QString rest = line;
                    GetToken(rest);
                    Pid = StrToIntDef(GetToken(rest), -1);
                }
                if (!gdbFound && line.contains(PackageName + QStringLiteral("/gdbserver"))) {
                    QString rest = line;
                    GetToken(rest);
                    GetToken(rest);
                    // The third column is the parent. A gdbserver whose parent is 1 no longer
                    // belongs to a running application, and a column that cannot be read also
                    // gives 1; in both cases the search goes on.
                    gdbParent = StrToIntDef(GetToken(rest), 1);
                    gdbFound = gdbParent != 1;
                }
            }
        }
        if (Pid != -1 && gdbFound) {
            success = true;
            break;
        }
        // Only the wait without a callback is limited by time. With one, FCancelled is read before
        // asking again, because DoRun may have received the cancel already and a new question
        // would reset the flag.
        if (!Callback) {
            if (since.elapsed() >= TimeOut) {
                FLastError = DeviceTimeoutText;
                break;
            }
        } else if (FCancelled || Cancelled(Callback)) {
            // The application came up but its gdbserver did not, so the cancel text gives way to
            // the likely cause, a port that is taken.
            if (Pid != -1 && Pid != gdbParent)
                FLastError = QStringLiteral("Unable to start gdbserver on port '%1'. Port is already in use").arg(DebugPort);
            break;
        }
        QThread::msleep(20);
    }
    if (!success) {
        FLastErrNo = ErrToolOutput;
        return false;
    }

    if (RunAs) {
        StateChanged(Callback, RAClientBase::PROGRESS_LISTENER_GDBSERVER, QStringLiteral("GDBServer"));
        // On an emulator gdbserver listens on a socket file in the application's data folder, on a
        // device on a TCP port. The forward command below must name the same end.
        TToolArgs p = device + TToolArgs{Lit(QStringLiteral("shell")), Lit(QStringLiteral("run-as")), Lit(PackageName),
                                         Lit(GDBServerPath)};
        if (emulator)
            p << Lit(QStringLiteral("+debug-socket")) << Lit(QStringLiteral("--attach")) << Lit(QString::number(Pid));
        else
            p << Lit(QStringLiteral("--attach")) << Lit(QStringLiteral("tcp:%1").arg(DebugPort))
              << Lit(QString::number(Pid));
        // Capture without Wait returns at gdbserver's first output and leaves it running. That
        // first output also tells whether it could open its socket, which is tested next.
        bool ok = DoRun(AdbPath, p, QString(), false, true, TimeOut, Callback);
        if (ok && FLastError.contains(QLatin1String("Can't open socket:"))) {
            const QString line = FirstLineHolding(FLastError, QStringLiteral("Can't open socket:"));
            FLastError = QStringLiteral("Unable to start gdbserver on port '%1'\r\n%2").arg(DebugPort).arg(line);
            FLastErrNo = ErrToolOutput;
            ok = false;
        }
        if (!ok) return false;
    }

    // The debugger connects to this port on the host, and adb passes the traffic to the device.
    // The same number goes into the setup file below.
    const int localPort = RAUtils::GetUnusedPort();
    TToolArgs forward = device + TToolArgs{Lit(QStringLiteral("forward")), Lit(QStringLiteral("tcp:%1").arg(localPort))};
    if (emulator)
        forward << Lit(QStringLiteral("localfilesystem:%1/debug-socket").arg(DataDir));
    else
        forward << Lit(QStringLiteral("tcp:%1").arg(DebugPort));
    if (!DoRun(AdbPath, forward, QString(), true, false, TimeOut, Callback)) return false;

    // The folder above the one that holds the package: /proj/bin/app.apk gives /proj/. The debug
    // files go into its "debug" folder if that exists, otherwise into the library folder.
    const QString outputDir = IncludeTrailingPathDelimiter(ExtractFilePath(ExcludeTrailingPathDelimiter(
        ExtractFilePath(PackageFile))));
    QString debugDir = outputDir + QStringLiteral("debug");
    if (!QFileInfo::exists(RAUtils::FormExtendedPath(debugDir))) debugDir = outputDir + QStringLiteral("library/lib/armeabi-v7a");

    // Copies of the device's system files give the debugger their symbols. The results are
    // ignored, so a file that cannot be pulled does not stop the session.
    for (const char* file : {"/system/bin/app_process", "/system/bin/linker", "/system/lib/libc.so"})
        DoRun(AdbPath, device + TToolArgs{Lit(QStringLiteral("pull")), Lit(QString::fromLatin1(file)), Quoted(debugDir)},
              QString(), true, false, TimeOut, Callback);

    // The library is named after the package: "My App.apk" gives libMy_App.so.
    QString library = QStringLiteral("lib") + ChangeFileExt(ExtractFileName(PackageFile), QString()) + QStringLiteral(".so");
    library.replace(QLatin1Char(' '), QLatin1Char('_'));
    // The search path "." and the bare library name are relative, so the debugger has to run in
    // debugDir. Pending breakpoints are switched on so that ones in libraries not loaded yet are
    // accepted without a question.
    const QString setup = QStringLiteral("set solib-search-path .\r\n"
                                         "set breakpoint pending on\r\n"
                                         "file %1\r\n"
                                         "target remote :%2")
                              .arg(library)
                              .arg(localPort);
    const QString path = IncludeTrailingPathDelimiter(debugDir) + QStringLiteral("gdb.setup");
    // QSaveFile puts the file in place only at commit, so a failed write leaves no half-written
    // setup. CommandFile is set after that and thus names a finished file.
    QSaveFile file(RAUtils::FormExtendedPath(path));
    if (!file.open(QIODevice::WriteOnly) || file.write(kx::toAnsi(setup)) < 0 || !file.commit())
        throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(path, file.errorString()));
    CommandFile = path;
    return true;
}

// ---- unit-wide state ------------------------------------------------------------------------------------

bool FirstDeviceQueryPending() { return gFirstDeviceQuery; }

QString StartedAdbPath() { return gStartedAdbPath; }

void initialization()
{
    // After this the next GetDevices checks again whether an adb server is already running.
    gFirstDeviceQuery = true;
    gStartedAdbPath.clear();
}

void finalization()
{
    // The server is stopped only if the first device listing of this process found none running;
    // one that was there before is left alone. Clearing the path makes a second call skip this
    // step.
    if (!gStartedAdbPath.isEmpty()) {
        TLocalMethodsClient agent;
        agent.DoRun(TLocalMethodsClient::FixupRelativePathIfNeeded(gStartedAdbPath), {Lit(QStringLiteral("kill-server"))},
                    QString(), true, false, 0, nullptr);
        gStartedAdbPath.clear();
    }
    RAToolProcess::StopKeptTools();
}

} // namespace RALocalProxy
