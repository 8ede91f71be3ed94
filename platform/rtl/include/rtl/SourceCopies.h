// Programs built from copies of their sources: a compiler that compiles a
// changed copy of a person's files (in a folder of its own) records here,
// per program, which copy folder or file stands for which original, and a
// debugger starting that program has its front end show, and set
// breakpoints in, the originals.
#pragma once

#include "rtl/Export.h"

#include <QList>
#include <QPair>
#include <QString>

namespace kx {

// The (copy, original) pairs of Program, replacing any it had; an empty
// list forgets it.  Folders or files; a pair of folders covers every file
// in the copy folder.  More specific pairs first.
RTL_EXPORT void setSourceCopies(const QString& Program, const QList<QPair<QString, QString>>& Copies);

// What setSourceCopies recorded for Program (none when nothing was).
RTL_EXPORT QList<QPair<QString, QString>> sourceCopies(const QString& Program);

} // namespace kx
