// The local agent (RALocalProxy.h): the agent's methods carried out in
// process on this machine's files and tools.  This file holds the
// construction, progress protocol, paths, output parsers and files; the
// tool runner and packaging, the devices and the Android run have files of
// their own (RALocalProxyTools.cpp, RALocalProxyDevices.cpp,
// RALocalProxyAndroidRun.cpp).
#include "RALocalProxy.h"
#include "RALocalProxySupport.h"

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
using namespace LocalSupport;

namespace {

// Left in FLastError when the listener stops an operation, so GetLastError can report a cancel
// like other failures.
const QString CancelText = QStringLiteral("Operation canceled by user");
// A bit in the Flags argument, tested with a bitwise and: Flags of 2 or 3 select archive handling,
// 1 does not.
constexpr std::int32_t ArchiveFlag = 2;

// The function is held in a local static, which is built at first use. A host can thus install its
// own one early, whatever the order in which other static objects are set up. The reference lets
// SetHostPasswordDecrypter replace it in place.
TPasswordDecrypter& Decrypter()
{
    static TPasswordDecrypter d = [](const QString& p) { return Cryptutils::DecryptPassword(p); };
    return d;
}

QString Unquote(const QString& Text)
{
    // Takes off one pair of quotes and only when both are there. The size test matters for a text
    // of a single quote, which both starts and ends with one and is returned unchanged.
    if (Text.size() >= 2 && Text.startsWith(QLatin1Char('"')) && Text.endsWith(QLatin1Char('"')))
        return Text.mid(1, Text.size() - 2);
    return Text;
}

// Dates of files that the local agent reports: local time.
TDateTime LocalFileTime(const QFileInfo& Info) { return kx::fromQDateTime(Info.lastModified()); }

} // namespace

namespace LocalSupport {

TToolArgs Words(const QString& Text)
{
    TToolArgs r;
    // Splits at blanks only, and runs of blanks make no empty arguments: "-a  -b" gives two.
    // Quotes have no meaning here, so a path with a blank in it must be added with Quoted or
    // AsGiven instead.
    for (const QString& w : Text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) r.append(Lit(w));
    return r;
}

} // namespace LocalSupport

// ---- command-line items --------------------------------------------------------------

TToolArg Lit(const QString& Text) { return {Text, Text, false}; }

// The quotes go into the shown text only. The first field, the argument's real value, stays bare.
TToolArg Quoted(const QString& Text) { return {Text, QStringLiteral("\"%1\"").arg(Text), false}; }

// For text that may already carry quotes: the value loses them, while the display keeps what the
// caller wrote.
TToolArg AsGiven(const QString& Text) { return {Unquote(Text), Text, false}; }

TToolArg Secret(const QString& Text, bool ShowQuoted)
{
    // The display gets the mask whatever the text is, and the last field marks the argument as
    // secret. With ShowQuoted the text counts as bare and is kept whole; otherwise an outer pair
    // of quotes is taken off the value.
    TToolArg a{ShowQuoted ? Text : Unquote(Text), PasswordMask, true};
    if (ShowQuoted) a.Shown = QStringLiteral("\"%1\"").arg(PasswordMask);
    return a;
}

QString CommandLineText(const QString& Program, const TToolArgs& Params)
{
    QStringList shown;
    // Only the Shown fields are used, so secrets appear as the mask. The result is meant for
    // reading, not for starting a process.
    for (const TToolArg& a : Params) shown.append(a.Shown);
    // Both texts are put in by one arg call, so a "%2" inside the program's path is not replaced.
    // Program "adb" with Lit("-s") and Quoted("X1") gives "adb" -s "X1", with the quotes as shown.
    return QStringLiteral("\"%1\" %2").arg(Program, shown.join(QLatin1Char(' ')));
}

bool IsValidAndroidPackageName(const QString& Name)
{
    // Each part between dots has to begin with a letter: "com.example.app" and the single part
    // "app" pass, while "com..app", "com.1app" and an empty name do not.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z][A-Za-z0-9_]*(\\.[A-Za-z][A-Za-z0-9_]*)*$"));
    return re.match(Name).hasMatch();
}

TToolArgs DeviceItem(const QString& DeviceId)
{
    // No id adds no arguments at all, so the result can be joined to a command line without a
    // test. "X1" gives the two items -s and "X1".
    if (DeviceId.isEmpty()) return {};
    return {Lit(QStringLiteral("-s")), Quoted(DeviceId)};
}

// Replaces the default for the whole process. An empty function is allowed and turns deciphering
// off.
void SetHostPasswordDecrypter(TPasswordDecrypter D) { Decrypter() = std::move(D); }

QString HostDecryptPassword(const QString& Password)
{
    const TPasswordDecrypter& d = Decrypter();
    // With no function installed the stored text is taken to be the plain password.
    return d ? d(Password) : Password;
}

// ---- construction ------------------------------------------------------------------------

TUnopenedConnection::TUnopenedConnection() : FNoConnection(std::make_unique<TRUDConnection>(TRUDProperties())) {}

// Destroying the unique_ptr needs the complete TRUDConnection type, which is known here.
TUnopenedConnection::~TUnopenedConnection() = default;

// The proxy takes no nil connection: the local agent hands it one that is
// never opened.
TLocalMethodsClient::TLocalMethodsClient() : TServerMethodsClient(FNoConnection.get(), false)
{
    // The proxy base is built from FNoConnection, so the base that holds it has to come earlier in
    // the class's list of bases. The two dummy values are what the file queries report for a file
    // they do not find: size -1 and the time at which this object was made.
    FDummySize = -1;
    FDummyDateTime = Now();
}

TLocalMethodsClient::~TLocalMethodsClient() = default;

void TLocalMethodsClient::SetException(const Exception& E, std::int32_t Number)
{
    // Fills the pair that GetLastError hands out, so local failures are read in the same way as
    // the remote agent's.
    FLastError = E.Message();
    FLastErrNo = Number;
}

QString TLocalMethodsClient::GetLastError(std::int32_t& ErrorCode)
{
    // Reading does not clear the error. It stays until a later failure overwrites it, so it should
    // be asked for only after a false result.
    ErrorCode = FLastErrNo;
    return FLastError;
}

void TLocalMethodsClient::SetBusyRetry(int MaxTries, int DelayMs)
{
    // Negative values count as 0.
    FBusyRetryLimit = std::max(MaxTries, 0);
    FBusyRetryDelay = std::max(DelayMs, 0);
}

// ---- progress protocol -----------------------------------------------------------------

bool TLocalMethodsClient::Cancelled(const TCallbackRef& Callback)
{
    // The flag describes the latest question only, so it is reset even when there is no callback
    // to ask.
    FCancelled = false;
    if (!Callback) return false;
    const QJsonValue reply = Callback->Execute(QJsonArray{int(RAClientBase::PROGRESS_LISTENER_ABORT)});
    bool ok = false;
    const int v = rezaveza::jsonValueText(reply).trimmed().toInt(&ok);
    // Only a reply that reads as the number 1 lets the work go on. 0, another number or a text
    // that is no number all count as a cancel, so a listener that gives no proper answer stops the
    // operation.
    if (!ok || v != 1) {
        FCancelled = true;
        FLastError = CancelText;
    }
    return FCancelled;
}

void TLocalMethodsClient::Completed(const TCallbackRef& Callback)
{
    // Sends the code alone, while StateChanged sends the code and a text; the receiver has to cope
    // with both lengths.
    if (Callback) Callback->Execute(QJsonArray{int(RAClientBase::PROGRESS_LISTENER_COMPLETED)});
}

void TLocalMethodsClient::StateChanged(const TCallbackRef& Callback, IProgressListenerControl State,
                                       const QString& Text)
{
    if (Callback) Callback->Execute(QJsonArray{int(State), Text});
}

// ---- paths ------------------------------------------------------------------------------------

QString TLocalMethodsClient::FixupRelativePathIfNeeded(const QString& Path)
{
    // An empty path stays empty and is not expanded, because callers take it to mean that no path
    // was given.
    if (Path.isEmpty()) return Path;
    return ExpandFileName(kx::normalizeSeparators(Path));
}

QString TLocalMethodsClient::FixupDirectoryName(const QString& Dir)
{
    // Returned before the delimiter is added: CleanDirEx relies on an empty result to see that
    // there is nothing to clean.
    if (Dir.isEmpty()) return Dir;
    return IncludeTrailingPathDelimiter(FixupRelativePathIfNeeded(Dir));
}

QString TLocalMethodsClient::FormFileName(const QString& Dir, const QString& Name)
{
    // Without a name there is no file, so the directory alone is not returned; FileExistsEx tests
    // for this empty result.
    if (Name.isEmpty()) return QString();
    if (Dir.isEmpty()) return FixupRelativePathIfNeeded(Name);
    // Separators are normalized in both parts before they are joined, and the whole is expanded
    // last, so ".." in Name is resolved against Dir.
    return ExpandFileName(IncludeTrailingPathDelimiter(kx::normalizeSeparators(Dir)) + kx::normalizeSeparators(Name));
}

QString TLocalMethodsClient::FixupOutputPath(const QString& Path)
{
    const QString r = FixupRelativePathIfNeeded(Path);
    const QString folder = ExtractFilePath(r);
    // Makes the missing folders so that a tool can write its output there. The result of mkpath is
    // not looked at, so a failure shows only when the file is written. The extended form serves
    // these disk calls; the caller gets the ordinary path.
    if (!folder.isEmpty() && !QFileInfo::exists(RAUtils::FormExtendedPath(folder)))
        QDir().mkpath(RAUtils::FormExtendedPath(folder));
    return r;
}

bool TLocalMethodsClient::GetFileInfo(const QString& Path, TDateTime& DateTime, std::int64_t& Size,
                                      std::int32_t& Attributes)
{
    try {
        const QFileInfo fi(RAUtils::FormExtendedPath(Path));
        if (fi.exists()) {
            // One value is chosen, not a combination: a directory gives 0x10 whether writable or
            // not, a writable file 0x80 and any other file 0x01.
            Attributes = fi.isDir() ? 0x10 : (fi.isWritable() ? 0x80 : 0x01);
            // A directory reports 0, which keeps it apart from the -1 of a path that does not
            // exist.
            Size = fi.isDir() ? 0 : fi.size();
            DateTime = LocalFileTime(fi);
            return true;
        }
    } catch (const std::exception&) {
    }
    // Reached both when nothing is there and when the query threw. The outputs are then set to the
    // dummy values, and no last error is recorded.
    Attributes = 0;
    Size = FDummySize;
    DateTime = FDummyDateTime;
    return false;
}

// ---- output parsers -------------------------------------------------------------------------

QString TLocalMethodsClient::GetLine(QString& Text)
{
    const int lf = Text.indexOf(QLatin1Char('\n'));
    // Only text ended by a line feed counts as a line; a remainder without one is dropped and Text
    // becomes empty. An empty result may also be a blank line, so a loop should test Text and not
    // the line.
    if (lf < 0) {
        Text.clear();
        return QString();
    }
    // Trimming also removes the carriage return: "a\r\nb\n" gives "a" and leaves "b\n" in Text.
    const QString line = Trim(Text.left(lf));
    Text.remove(0, lf + 1);
    return line;
}

bool TLocalMethodsClient::GetValue(const QString& Key, const QString& Line, QString& Value)
{
    // The comparison minds case, and Value is left unchanged when the key does not match. The rest
    // is not trimmed: key "Name:" on "Name: x" gives " x".
    if (!Line.startsWith(Key)) return false;
    Value = Line.mid(Key.size());
    return true;
}

QString TLocalMethodsClient::GetToken(QString& Text)
{
    const int blank = Text.indexOf(QLatin1Char(' '));
    // The last word has no blank behind it, so it is not returned as a token but stays in Text.
    // From "a  b c" the calls give "a", then "b", then an empty text with "c" left over.
    if (blank < 0) return QString();
    const QString token = Trim(Text.left(blank));
    Text = Trim(Text.mid(blank + 1));
    return token;
}

// ---- files -----------------------------------------------------------------------------------------

bool TLocalMethodsClient::PutFile(const QString& Dir, const QString& Name, std::int32_t TSDate, std::int32_t TSTime,
                                  std::int64_t Size, TStreamRef Stream, std::int32_t Flags)
{
    return PutFileEx(Dir, Name, TSDate, TSTime, Size, std::move(Stream), Flags, nullptr);
}

bool TLocalMethodsClient::PutFileEx(const QString& Dir, const QString& Name, std::int32_t TSDate, std::int32_t TSTime,
                                    std::int64_t Size, TStreamRef Stream, std::int32_t Flags,
                                    const TCallbackRef& Callback)
{
    try {
        const QString target = FormFileName(Dir, Name);
        // The stream is only lent to the helper; it stays owned by the parameter until this method
        // returns.
        return RAUtils::PutFile(target, TSDate, TSTime, Size, Stream.get(), Flags, Callback);
    } catch (const Exception& e) {
        SetException(e);
        return false;
    }
}

bool TLocalMethodsClient::CleanDir(const QString& Dir, TStreamRef Stream)
{
    return CleanDirEx(Dir, std::move(Stream), nullptr);
}

bool TLocalMethodsClient::CleanDirEx(const QString& Dir, TStreamRef Stream, const TCallbackRef& Callback)
{
    try {
        // Two forms of the directory are needed: raw as the caller wrote it, to recognize it at
        // the start of the listed lines, and full as the expanded path that the files are compared
        // under.
        const QString raw = kx::normalizeSeparators(Dir);
        const QString full = FixupDirectoryName(Dir);
        // A directory that is not there is already clean, so this counts as success.
        if (full.isEmpty() || !QFileInfo::exists(RAUtils::FormExtendedPath(full))) return true;

        TStringList lines;
        if (Stream) lines.SetText(kx::decodeTextFile(Stream->readAll()));
        const QString rawDir = IncludeTrailingPathDelimiter(raw);
        TStringList keep;
        // These settings come before the first Add, because duplicates are ignored only in a
        // sorted list, and sorting has to follow the case rule in force.
        keep.SetCaseSensitive(false);
        keep.SetSorted(true);
        keep.SetDuplicates(dupIgnore);
        for (const QString& line : lines) {
            QString rest = kx::normalizeSeparators(line);
            // Lines may name files with or without the directory. For Dir "out", both "out/a.txt"
            // and "a.txt" end as a.txt under full. Without the removal the first would become
            // "out/out/a.txt" and the real file would not be on the keep list.
            if (rest.startsWith(rawDir, Qt::CaseInsensitive)) rest.remove(0, rawDir.size());
            keep.Add(FixupRelativePathIfNeeded(full + rest));
        }
        bool allDeleted = false;
        // allDeleted is required by the helper but not used here; only its result is passed on.
        return RAUtils::CleanDir(full, keep, Callback, true, allDeleted);
    } catch (const TRAException& e) {
        // This handler comes first because the exception brings its own text and number, which the
        // general handler below would not take over.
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
    // The outputs get the values for a missing file first, so they are defined even if the search
    // below throws.
    Size = FDummySize;
    TDateTime time = FDummyDateTime;
    RAUtils::TDateTimeToTSDateTime(time, TSDate, TSTime);
    try {
        const QString path = FormFileName(Dir, Name);
        const QFileInfo fi(RAUtils::FormExtendedPath(path));
        // A directory of this name does not count as the file. With the archive bit set it goes on
        // to the search in the other branch.
        if (!path.isEmpty() && fi.exists() && !fi.isDir()) {
            std::int32_t attributes = 0;
            GetFileInfo(path, time, Size, attributes);
            // With the archive bit the size on disk is replaced by the one that GetArchiveFileSize
            // gives for this path.
            if (Flags & ArchiveFlag) Size = GetArchiveFileSize(path);
            result = true;
        } else if (!path.isEmpty() && (Flags & ArchiveFlag)) {
            // The file may lie there in archive form: "<name>.__RA<size>".
            const QString plain = RemoveArchiveFileMarker(path);
            // The marker is part of the prefix, so for "a.txt" the entry "a.txt.__RA120" matches
            // while "a.txt.bak" does not.
            const QString prefix = ExtractFileName(plain) + ArchiveFileMarker;
            const QFileInfoList entries =
                QDir(RAUtils::FormExtendedPath(ExtractFilePath(plain)))
                    .entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
            for (const QFileInfo& e : entries) {
                // Entries come sorted by name and the first match ends the search, so with several
                // archives of one file the result does not depend on the order on disk.
                if (!e.fileName().startsWith(prefix, Qt::CaseInsensitive)) continue;
                Size = GetArchiveFileSize(e.fileName());
                time = LocalFileTime(e);
                result = true;
                break;
            }
        }
        // Runs for found and missing files alike; when nothing was found, time still holds the
        // dummy date.
        RAUtils::TDateTimeToTSDateTime(time, TSDate, TSTime);
    } catch (const Exception& e) {
        SetException(e);
    }
    return result;
}

} // namespace RALocalProxy
