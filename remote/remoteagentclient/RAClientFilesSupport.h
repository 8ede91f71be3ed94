// Helpers shared by the parts of the agent client's file transfer
// (RAClientFilesPut.cpp, RAClientFilesFetch.cpp, RAClientFilesMirror.cpp,
// RAClientFetchWriter.cpp): messages, local path and time forms, the
// update bracket of a virtual file system and the local file a fetch writes.
#pragma once

#include "remoteagentclient/RAClientBase.h"

#include "RAClientProxy.h"
#include "RALog.h"
#include "rtl/Exceptions.h"

#include <QIODevice>
#include <QJsonValue>
#include <QString>

#include <ctime>
#include <optional>

namespace RAClientBase::FilesSupport {

inline const QString SFileNotFound = QStringLiteral("File does not exist: %1");

// Attribute bit of a folder.
inline constexpr std::int32_t faDirectory = 0x10;

// A path as the local file system takes it: drive-letter paths (data
// written on Windows) keep their form, others get "/" separators.
QString LocalForm(const QString& Path);

// The expanded form of a local path (a trailing separator is kept).
QString ExpandLocal(const QString& Path);

// A file time as a local date-time, with or without its milliseconds.
TDateTime EpochToLocal(const struct timespec& Time, bool KeepMilliseconds);

// A local date-time as a file time (to the millisecond).
struct timespec LocalToEpoch(TDateTime Date);

// Whether file times keep their milliseconds for a target platform
// (Win32 and Win64 only).
bool KeepsMilliseconds(const QString& Platform);

// Size and last-write time (local time) of a local file, links followed;
// for targets other than Win32/Win64 the milliseconds are dropped.  False
// when there is no such file.
bool LocalFileInfo(const QString& Path, const QString& Platform, TDateTime& LastWriteTime, std::int64_t& Size);

// A filter list as a JSON value (null when there is none).
QJsonValue ListValue(const std::optional<QJsonArray>& List);

// Brackets a batch of transfers on the virtual file system, if any.
class UpdateBracket {
public:
    explicit UpdateBracket(const IPtr<IVirtualFile>& FileSystem) : fs_(FileSystem)
    {
        if (fs_) fs_->BeginUpdate();
    }
    ~UpdateBracket()
    {
        if (fs_) {
            try {
                fs_->EndUpdate();
            } catch (...) {
                qCWarning(lcRemoteAgentClient, "Ending a file system update failed: %s",
                          qUtf8Printable(currentExceptionText()));
            }
        }
    }
    UpdateBracket(const UpdateBracket&) = delete;
    UpdateBracket& operator=(const UpdateBracket&) = delete;

private:
    IPtr<IVirtualFile> fs_;
};

// The local file a fetch writes.  When the target exists, a new file
// beside it takes its place when the copy is kept, and goes otherwise; so
// a fetch that is stopped or fails never destroys an older copy.  When
// there is no target yet, the target itself is created (exclusively) and
// removed again when the copy is not kept.  A plain descriptor under a
// random-access device (the listener may read back what was written).
// (RAClientFetchWriter.cpp)
class FetchTarget : public QIODevice {
public:
    FetchTarget(const QString& Target, bool Exists);
    ~FetchTarget() override;
    FetchTarget(const FetchTarget&) = delete;
    FetchTarget& operator=(const FetchTarget&) = delete;

    bool isSequential() const override { return false; }
    bool seek(qint64 Pos) override;
    qint64 size() const override;
    // Sets the file's time, closes it and puts it in the target's place;
    // raises when that fails.
    void Commit(TDateTime Date);

protected:
    qint64 readData(char* Data, qint64 MaxSize) override;
    qint64 writeData(const char* Data, qint64 Size) override;

private:
    QString target_;
    QString temp_;
    int fd_ = -1;
    bool committed_ = false;
};

// Writes all of Data to Device; raises with the write error's text (or
// the disk-full message when the file system is full).
void WriteAll(QIODevice* Device, const char* Data, qint64 Size, const QString& Target);

} // namespace RAClientBase::FilesSupport
