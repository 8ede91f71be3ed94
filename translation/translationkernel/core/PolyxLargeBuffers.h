// Buffers holding whole files: large ones are backed by huge pages where
// the system offers them, so that their first touch costs one page fault
// per 2 MB instead of one per 4 KB.
#pragma once

#include <QByteArray>

#include <cstddef>

class QIODevice;

namespace polyxlargebuffers {

// Asks for huge pages under the whole 2 MB blocks of [data, data + size);
// nothing where the system has none.
void AdviseHugePages(void* data, std::size_t size);

// What device.readAll() gives, read into one buffer made for it (a large
// file's blocks side by side on the thread pool).
QByteArray ReadAll(QIODevice& device);

} // namespace polyxlargebuffers
