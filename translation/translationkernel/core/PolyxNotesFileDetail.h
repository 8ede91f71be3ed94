// What the notes-file base's sources share inside the package: the
// message of a unit without a source, a language's code page, the chunk
// size set for tests, and the base's own items in its list.
#pragma once

#include "translationkernel/PolyxNotes.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <typeinfo>

namespace polyxnotesfile_detail {

extern const QString SSourceTagError;
// The ANSI code page of a language; 0 for an unknown one.
std::int32_t codePageOf(std::uint32_t lcid);
// The least size of the chunks an XLIFF file is read in (0: by its size).
extern std::atomic<qsizetype> NotesChunkSize;

// The item an entry of the base's list holds when it is of the base's own
// kind, or null; found from the entry's type alone, without a search of
// the class tree.
inline const TPolyxNotesItem* ownItem(const IInterface* entry)
{
    if (!entry || typeid(*entry) != typeid(TPolyxNotesItem)) return nullptr;
    return static_cast<const TPolyxNotesItem*>(dynamic_cast<const void*>(entry));
}

} // namespace polyxnotesfile_detail
