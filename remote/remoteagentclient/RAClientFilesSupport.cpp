// The shared helpers of the agent client's file transfer
// (RAClientFilesSupport.h): local path forms, file times, local file
// information.
#include "RAClientFilesSupport.h"

#include "RAUtils.h"

#include "rtl/PathForms.h"
#include "rtl/Paths.h"
#include "rtl/SysUtils.h"

#include <QFile>

#include <sys/stat.h>

#include <cmath>

namespace RAClientBase::FilesSupport {

namespace {

// Offset of local time from UTC at an instant, in seconds.  (localtime_r
// reads the time zone once; a walk over many files converts many times.)
long LocalOffset(time_t Epoch)
{
    struct tm t {};
    ::localtime_r(&Epoch, &t);
    return t.tm_gmtoff;
}

} // namespace

QString LocalForm(const QString& Path) { return kx::isDrivePath(Path) ? Path : kx::normalizeSeparators(Path); }

QString ExpandLocal(const QString& Path)
{
    if (Path.isEmpty() || kx::isDrivePath(Path)) return Path;
    return ExpandFileName(kx::normalizeSeparators(Path));
}

TDateTime EpochToLocal(const struct timespec& Time, bool KeepMilliseconds)
{
    const qint64 ms = (qint64(Time.tv_sec) + LocalOffset(Time.tv_sec)) * 1000
                      + (KeepMilliseconds ? qint64(Time.tv_nsec / 1000000) : 0);
    return double(ms) / double(MSecsPerDay) + UnixDateDelta;
}

struct timespec LocalToEpoch(TDateTime Date)
{
    if (Date < 1) {
        const qint64 ms = kx::toUnixMSecs(Date);
        return {time_t(ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000)), long(((ms % 1000) + 1000) % 1000) * 1000000};
    }
    const qint64 local = std::llround((Date - UnixDateDelta) * double(MSecsPerDay));
    const qint64 localSec = local >= 0 ? local / 1000 : -((-local + 999) / 1000);
    const long ms = long(local - localSec * 1000);
    const long offset = LocalOffset(time_t(localSec));
    time_t epoch = time_t(localSec - offset);
    const long actual = LocalOffset(epoch);
    if (actual != offset) epoch = time_t(localSec - actual);
    return {epoch, ms * 1000000};
}

bool KeepsMilliseconds(const QString& Platform)
{
    return Platform == QLatin1String("Win32") || Platform == QLatin1String("Win64");
}

bool LocalFileInfo(const QString& Path, const QString& Platform, TDateTime& LastWriteTime, std::int64_t& Size)
{
    struct stat st {};
    if (::stat(QFile::encodeName(Path).constData(), &st) != 0) return false;
    Size = st.st_size;
    LastWriteTime = EpochToLocal(st.st_mtim, KeepsMilliseconds(Platform));
    return true;
}

QJsonValue ListValue(const std::optional<QJsonArray>& List) { return List ? QJsonValue(*List) : QJsonValue(); }

} // namespace RAClientBase::FilesSupport
