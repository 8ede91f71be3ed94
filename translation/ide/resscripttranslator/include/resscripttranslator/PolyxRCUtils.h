// Reading the STRINGTABLE blocks of a resource script: each entry's id with
// its C string literal (quotes included), or with the literal's byte offset
// and size in the script.
#pragma once

#include "resscripttranslator/Export.h"

#include "translationkernel/PolyxUtils.h"

#include <QIODevice>
#include <QString>
#include <cstdint>

// The list is cleared, then filled with the entries of every string table
// in file order (ids may repeat): a pair list gets id -> (resource name,
// literal text), a position list id -> (resource name, 0-based byte offset,
// size in bytes).  False when the text cannot be loaded.
//
// A script the resource compiler would reject (a literal without its
// closing quote, a table without END, a stray token inside a table, bytes
// that are not valid in the code page of `lcid`) still gives the entries
// read around the fault (the rest of a table is skipped after an
// unterminated literal); `problem`, when given, receives a description of
// the first fault with its line, and stays empty for a sound script.
RESSCRIPTTRANSLATOR_EXPORT bool PolyxGetStringTable(const QString& fileName, TPolyxStringPairList& list,
                                                    std::uint32_t lcid, QString* problem = nullptr);
RESSCRIPTTRANSLATOR_EXPORT bool PolyxGetStringTable(QIODevice& stream, TPolyxStringPairList& list, std::uint32_t lcid,
                                                    QString* problem = nullptr);
RESSCRIPTTRANSLATOR_EXPORT bool PolyxGetStringTable(const QString& fileName, TPolyxStringIntPairList& list,
                                                    std::uint32_t lcid, QString* problem = nullptr);
RESSCRIPTTRANSLATOR_EXPORT bool PolyxGetStringTable(QIODevice& stream, TPolyxStringIntPairList& list,
                                                    std::uint32_t lcid, QString* problem = nullptr);
