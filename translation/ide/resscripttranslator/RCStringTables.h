// The string-table scanner behind PolyxGetStringTable and the loader of
// notes embedded in older translated scripts (private to the package).
#pragma once

#include "translationkernel/PolyxZazaRaze.h"

#include <QByteArray>
#include <QString>
#include <vector>

namespace rcscan {

struct Entry {
    QByteArray id;
    // The literal: offset of its opening quote and size in bytes, quotes
    // included.
    qsizetype start = 0;
    qsizetype size = 0;
    // The literal's bytes; with joined literals the pieces as one literal.
    QByteArray literal;
};

struct Result {
    std::vector<Entry> entries;
    // The first fault, with its line; empty when none.
    QString problem;
};

// Scans every string table of `text`.  With `joinLiterals`, literals that
// directly follow an entry's literal continue it.
Result scan(const QByteArray& text, const TPolyxLeadBytes& leadBytes, int codePage, bool joinLiterals);

// The text of a literal (quotes included) in the code page, as UTF-16, with
// its escapes as the tools keep them.
QString literalText(const QByteArray& literal, int codePage);

} // namespace rcscan
