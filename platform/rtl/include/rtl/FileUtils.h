// Saving files so that a failed save never loses the old file.
#pragma once

#include "rtl/Export.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QFileDevice>
#include <QString>

#include <optional>
#include <span>

namespace kx {

// Writes `bytes` to `path` through a temporary file beside it: the data is
// written, flushed to disk and then renamed over the target, so readers see
// either the old or the new file, never a part of one.  When `permissions`
// is given the new file gets exactly them (for example ReadOwner|WriteOwner
// for files holding secrets, mode 0600); otherwise an existing target keeps
// its mode and a new file gets the usual mode for new files.  A symbolic
// link as target is followed (the file it names is replaced).
//
// On failure the answer is false, *error (when given) is the message
// 'Cannot create file "<path>". <reason>', the old file
// is left as it was and the temporary file is removed.
RTL_EXPORT bool writeFileAtomically(const QString& path, const QByteArray& bytes,
                                    std::optional<QFileDevice::Permissions> permissions = std::nullopt,
                                    QString* error = nullptr);
// The same for a text held in pieces: the file holds them one after the
// other (a text kept in blocks is saved without being joined first).
RTL_EXPORT bool writeFileAtomically(const QString& path, std::span<const QByteArrayView> pieces,
                                    std::optional<QFileDevice::Permissions> permissions = std::nullopt,
                                    QString* error = nullptr);

// The longest name, in bytes of the file-name encoding (UTF-8), that a file
// written by writeFileAtomically may have: the system's limit for one
// file-name component (NAME_MAX) less what the temporary file's name adds
// (a leading "." and a trailing ".XXXXXX").
RTL_EXPORT qsizetype atomicFileNameLimit();
// True when `name` (one component, no folder) is within that limit.
RTL_EXPORT bool fitsAtomicFileName(const QString& name);

// The permission set of mode 0600.
inline constexpr QFileDevice::Permissions ownerOnlyPermissions()
{
    return QFileDevice::ReadOwner | QFileDevice::WriteOwner;
}

// Reads the whole file; false (and *error) when it cannot be opened or read.
RTL_EXPORT bool readFileBytes(const QString& path, QByteArray* out, QString* error = nullptr);

} // namespace kx
