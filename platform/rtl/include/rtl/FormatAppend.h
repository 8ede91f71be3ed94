// Format's text appended to a string the caller keeps: a writer that formats
// many lines into one buffer keeps the buffer's room instead of making a new
// string for each line.  The rules and errors are Format's (rtl/Format.h);
// on an error `out` may hold a part of the text.
#pragma once

#include "rtl/Export.h"
#include "rtl/Format.h"

#include <QString>

#include <span>

RTL_EXPORT void FormatAppend(QString& out, const QString& format, std::span<const TVarRec> args);
