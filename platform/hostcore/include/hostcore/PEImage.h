// The host's image test: whether a file is a PE image (a Windows program or
// library) and of which bitness, read from its headers only.
//
// The file is outside input.  The reader takes the DOS header (64 bytes),
// the offset of the PE header it names, and at that offset the signature,
// the file header and the magic number of the optional header; every
// offset is checked against the file's size before it is read, in a form
// that cannot wrap.  A file that is not a regular file, is cut short, or
// whose signatures or magic number are wrong is no image.
#pragma once

#include "rtl/Export.h"

#include <QString>

#include <cstddef>

namespace kx {

enum class PEImageKind { None = 0, Image32 = 32, Image64 = 64 };

// The kind of the image in memory (the whole file or at least its headers).
HOSTCORE_EXPORT PEImageKind parsePEImageKind(const char* data, std::size_t size);
// The kind of the image in the file; None when it cannot be read.
HOSTCORE_EXPORT PEImageKind peImageKind(const QString& fileName);

} // namespace kx

// The image test of the host: true when the file is an image of the
// platform's bitness, a 32-bit image for "Win32" and a 64-bit image for
// "Win64"; false for every other platform.
HOSTCORE_EXPORT bool IsImageOfPlatform(const QString& FileName, const QString& Platform);
