/*
 * Supplies display texts for device states and platform numbers, and the local host name.
 */
#include "devicepreview/LivePreviewCommon.h"

#include <cerrno>

#include <unistd.h>

namespace LivePreviewCommon {

namespace {
QStringList& statusTexts()
{
    static QStringList texts;
    return texts;
}
} // namespace

void initialization()
{
    // The order must match the values of TListenerStatus, which index this list.
    statusTexts() = {sListenerUnavailable, sListenerIdle, sListenerBroadcasting, sListenerForbidden};
}

QString ListenerStatusText(TListenerStatus Status)
{
    if (statusTexts().isEmpty()) initialization();
    return statusTexts().value(int(Status));
}

QString PlatformName(int Platform)
{
    return Platform >= 0 && Platform < cPlatforms.size() ? cPlatforms[Platform] : sUnknownPlatform;
}

QString HostName()
{
    // A 16-byte buffer: at most 15 characters and the terminator.
    char buffer[16] = {};
    // A name too long for the 15 bytes offered is accepted in its cut form; other errors give an
    // empty string.
    if (::gethostname(buffer, sizeof buffer - 1) != 0 && errno != ENAMETOOLONG) return {};
    buffer[15] = '\0';
    return QString::fromLocal8Bit(buffer);
}

} // namespace LivePreviewCommon
