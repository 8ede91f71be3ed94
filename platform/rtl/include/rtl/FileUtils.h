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

// A file saved as writeFileAtomically saves it, written piece by piece as
// its text is made: the pieces go to a temporary file beside the target, and
// commit flushes it to disk and renames it over the target.  Failing, each
// step gives false and the same message, and removes the temporary file;
// destroyed or discarded before commit, the target is left as it was.
class RTL_EXPORT AtomicFileWriter {
public:
    AtomicFileWriter() = default;
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    bool open(const QString& path, std::optional<QFileDevice::Permissions> permissions = std::nullopt,
              QString* error = nullptr);
    bool write(QByteArrayView bytes, QString* error = nullptr);
    bool commit(QString* error = nullptr);
    void discard();
    bool isOpen() const { return fd_ >= 0; }
    // The target as given to open.
    QString path() const { return path_; }
    // The temporary file the pieces go to while open (empty otherwise).
    QString temporaryPath() const;

private:
    bool fail(const QString& why, QString* error);

    QString path_;
    QByteArray target_, temporary_, folder_;
    unsigned mode_ = 0;
    int fd_ = -1;
};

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

// The running program's folder (the application's, else the executable's),
// clean and absolute.
RTL_EXPORT QString programFolder();

// Reads the whole file; false (and *error) when it cannot be opened or read.
RTL_EXPORT bool readFileBytes(const QString& path, QByteArray* out, QString* error = nullptr);

} // namespace kx
