// What the notes-file base's sources share inside the package: the
// message of a unit without a source, a language's code page, and the
// chunk size set for tests.
#pragma once

#include <QString>

#include <atomic>
#include <cstdint>

namespace polyxnotesfile_detail {

extern const QString SSourceTagError;
// The ANSI code page of a language; 0 for an unknown one.
std::int32_t codePageOf(std::uint32_t lcid);
// The least size of the chunks an XLIFF file is read in (0: by its size).
extern std::atomic<qsizetype> NotesChunkSize;

} // namespace polyxnotesfile_detail
