// The agent client's shared vocabulary: platform names, path items, the
// error class, the archive-file marker and the adapters between streams,
// virtual file systems and filters.
#include "remoteagentclient/RAClientBase.h"
#include "RALog.h"
#include "rtl/Exceptions.h"

namespace RAClientBase {

// Gives the client its shared values and lets ordinary device code work on a virtual file system.
// The marker functions put a size behind a file name and read it back, relying on one rule for
// where the extension begins. TVirtualFileStream turns reads, writes and seeks into calls on one
// file handle, and it logs exceptions from the file system instead of passing them on, so callers
// see only counts and positions. The two Accept methods answer a folder walk with a number that
// decides whether an entry is taken.
const QString XcodePlatformNames[4] = {
    QStringLiteral("MacOSX"),
    QStringLiteral("iPhoneOS"),
    QStringLiteral("iPhoneSimulator"),
    QStringLiteral("Linux"),
};

void TRAPathItem::Init()
{
    // A reused item must carry nothing over from its last use, so every field below goes back to
    // empty or false.
    Path.clear();
    MaskOrFramework.clear();
    IncludeSubDir = false;
    DestDir.clear();
    Flags.clear();
}

// The base class gets an empty text; the message and the error number live in this class's own
// fields.
TRAException::TRAException(const QString& lastError, std::int32_t lastErrNo)
    : Exception(QString()), lastError_(lastError), lastErrNo_(lastErrNo)
{}

TRAException::~TRAException() = default;

// ---- archive-file marker -----------------------------------------------------

namespace {

// The extension of the file name: from the last dot of the last name (a dot
// in a folder name does not count); empty when there is none.
QString extensionOf(const QString& Name)
{
    // Scanning from the end lets the first separator settle it: "lib.tar.gz" gives ".gz", while
    // "v1.2/readme" meets the slash before a dot and gives an empty text.
    for (qsizetype i = Name.size() - 1; i >= 0; --i) {
        const QChar c = Name.at(i);
        if (c == QLatin1Char('.')) return Name.mid(i);
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':')) break;
    }
    return QString();
}

} // namespace

QString FormArchiveFileName(const QString& Name, std::int64_t Size)
{
    // -1 stands for an unknown size and is written as "*", which GetArchiveFileSize cannot parse
    // and so reads back as -1.
    if (Size == -1) return Name + ArchiveFileMarker + QLatin1Char('*');
    return Name + ArchiveFileMarker + QString::number(Size);
}

QString RemoveArchiveFileMarker(const QString& Name)
{
    const QString ext = extensionOf(Name);
    // Cuts marker and size together, because the extension runs to the end of the name; other
    // names come back unchanged.
    if (ext.startsWith(ArchiveFileMarker)) return Name.left(Name.size() - ext.size());
    return Name;
}

std::int64_t GetArchiveFileSize(const QString& Name)
{
    const QString ext = extensionOf(Name);
    if (!ext.startsWith(ArchiveFileMarker)) return -1;
    bool ok = false;
    // The whole rest after the marker must be a decimal number: "120" gives 120, while "120x" or
    // an empty rest gives -1.
    const int v = ext.mid(ArchiveFileMarker.size()).toInt(&ok, 10);
    return ok ? std::int64_t(v) : -1;
}

bool HasArchiveFileMarker(const QString& Name, QString& NewName, std::int64_t& Size)
{
    // Cleared first, so a false result leaves NewName empty and Size at -1.
    NewName.clear();
    Size = GetArchiveFileSize(Name);
    if (Size == -1) return false;
    NewName = RemoveArchiveFileMarker(Name);
    return true;
}

// ---- adapters ----------------------------------------------------------------

TVirtualFileStream::TVirtualFileStream(const IPtr<IVirtualFile>& FileSystem, const QString& Name, std::int32_t Mode)
    : FFileSystem(FileSystem)
{
    try {
        if (FFileSystem) FHandle = FFileSystem->Open(Name, Mode == 0 ? 0 : 1, false);
    } catch (...) {
        qCWarning(lcRemoteAgentClient, "Opening a virtual file failed: %s", qUtf8Printable(currentExceptionText()));
        FHandle = -1;
    }
    // Unbuffered, so that each read and write goes straight to the file system and its position
    // stays in step with the device's.
    QIODevice::open((Mode == 0 ? QIODevice::ReadOnly : QIODevice::ReadWrite) | QIODevice::Unbuffered);
}

TVirtualFileStream::~TVirtualFileStream()
{
    if (!FFileSystem) return;
    try {
        FFileSystem->Flush(FHandle);
    } catch (...) {
        qCWarning(lcRemoteAgentClient, "Closing a virtual file failed: %s", qUtf8Printable(currentExceptionText()));
    }
    // A separate try block, so that a failed flush still lets the handle be closed; nothing may
    // escape a destructor.
    try {
        FFileSystem->Close(FHandle);
    } catch (...) {
        qCWarning(lcRemoteAgentClient, "Closing a virtual file failed: %s", qUtf8Printable(currentExceptionText()));
    }
}

qint64 TVirtualFileStream::readData(char* data, qint64 maxlen)
{
    if (!FFileSystem || maxlen <= 0) return 0;
    try {
        // The file system counts in 32 bits, so a larger request is cut to 2147483647 bytes and
        // answered short. Its failure value 0xFFFFFFFF becomes 0 instead of a huge count.
        const std::uint32_t n = FFileSystem->Read(FHandle, data, std::uint32_t(std::min<qint64>(maxlen, 0x7FFFFFFF)));
        return n == 0xFFFFFFFFu ? 0 : qint64(n);
    } catch (...) {
        qCWarning(lcRemoteAgentClient, "Reading a virtual file failed: %s", qUtf8Printable(currentExceptionText()));
        return 0;
    }
}

qint64 TVirtualFileStream::writeData(const char* data, qint64 len)
{
    if (!FFileSystem || len <= 0) return 0;
    try {
        const std::uint32_t n =
            FFileSystem->Write(FHandle, const_cast<char*>(data), std::uint32_t(std::min<qint64>(len, 0x7FFFFFFF)));
        // A failure is reported as 0 bytes, which WriteAll treats as an error just like a negative
        // count.
        return n == 0xFFFFFFFFu ? 0 : qint64(n);
    } catch (...) {
        qCWarning(lcRemoteAgentClient, "Writing a virtual file failed: %s", qUtf8Printable(currentExceptionText()));
        return 0;
    }
}

std::int32_t TVirtualFileStream::SeekRaw(std::int32_t Offset, std::int32_t Origin) const
{
    if (!FFileSystem) return 0;
    try {
        return FFileSystem->Seek(FHandle, Offset, Origin);
    } catch (...) {
        qCWarning(lcRemoteAgentClient, "Seeking in a virtual file failed: %s", qUtf8Printable(currentExceptionText()));
        return 0;
    }
}

bool TVirtualFileStream::seek(qint64 pos)
{
    // Only the low 32 bits of the offset reach the file system.
    const std::int32_t at = SeekRaw(std::int32_t(std::uint32_t(pos & 0xFFFFFFFF)), 0);
    return QIODevice::seek(at < 0 ? 0 : at);
}

qint64 TVirtualFileStream::size() const
{
    // Measures by moving to the end, then goes back to the remembered position so that the next
    // read or write is not displaced.
    const std::int32_t cur = SeekRaw(0, 1);
    const std::int32_t end = SeekRaw(0, 2);
    SeekRaw(cur, 0);
    return end < 0 ? 0 : end;
}

std::uint8_t TFileIterationAdapter::Accept(const QString&, const QString&, bool, std::int32_t& Flags)
{
    // Takes every entry: DoGetFiles goes on with an entry only on answer 1, and 3 ends the folder.
    Flags = FFlags;
    return 1;
}

std::uint8_t TFrameworkFileIterationAdapter::Accept(const QString& Dir, const QString& Name, bool IsDir,
                                                    std::int32_t& Flags)
{
    // Answer 2 makes DoGetFiles skip the entry. The framework fetch names its own stub here, since
    // it has already fetched it; the inner filter is not asked about it.
    if (Name == FName) return 2;
    if (FFilter) return FFilter->Accept(Dir, Name, IsDir, Flags);
    return 1;
}

} // namespace RAClientBase
