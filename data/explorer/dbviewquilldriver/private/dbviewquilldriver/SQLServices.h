// The plug-in's statement splitter for other packages: each line of a
// script holding several statements becomes one line per statement.
//
// The splitter reads no SQL: it cuts after every ";" of a line, also inside
// literals and comments, and when a line holds both "BEGIN" and "END" (as
// plain text, also inside longer words) a cut before the END moves to just
// after the END and the character that follows it.
#pragma once

#include "dbviewquilldriver/Export.h"

class TStringList;

namespace SQLServices {

class DBVIEWQUILLDRIVER_EXPORT TSQLUtils {
public:
    // Splits the lines in place; the ";" stays at the end of the part
    // before it, the rest keeps its leading blanks, and a line whose rest
    // after the ";" is empty keeps its text.  Nothing for no list.
    static void FixupSQLStatements(TStringList* SQLStrings);
};

} // namespace SQLServices
