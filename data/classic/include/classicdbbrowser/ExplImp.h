// Importing a server database's rules into the data dictionary: the texts
// of domains, rules and defaults by driver, the check of an SQL expression
// (a refused one is kept commented out) and the upgrade of an older
// dictionary to the current version.
#pragma once

#include "classicdbbrowser/Export.h"

#include "vqe/Dictionary.h"

#include <QString>

namespace ExplImp {

// The text of a domain, rule or check: group 1 of the driver's pattern
// (empty without a match or a pattern); control characters become blanks,
// and for MSSQL and SYBASE at-signs too.
CLASSICDBBROWSER_EXPORT QString DomainText(const QString& driver, const QString& text);

struct TDefaultText {
    QString Default;
    bool Required = false;
};
// The default of a column's or domain's definition text, and whether it is
// NOT NULL.
CLASSICDBBROWSER_EXPORT TDefaultText DefaultText(const QString& driver, const QString& text);

// The text as a comment: "/*", the text, "*/", with any "*/" inside broken
// up so that the comment ends where it should.
CLASSICDBBROWSER_EXPORT QString CommentOut(const QString& text);

// An expression checked by the engine: itself when valid (or empty), else
// commented out.
CLASSICDBBROWSER_EXPORT QString CheckSQL(const QList<TDrFieldDesc>& fields, int kind, const QString& fieldName,
                                         const QString& text);

// Upgrades the dictionary kept in <table> of <file> to the current version:
// everything is exported to a temporary file created for this alone, the
// export is read back before anything is deleted, the dictionary is made
// again with its name and description and the export imported; the file is
// removed only then.  On failure the error names the kept export.
CLASSICDBBROWSER_EXPORT void UpgradeDictionary(const QString& file, const QString& table);

} // namespace ExplImp
