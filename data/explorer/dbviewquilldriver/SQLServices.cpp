/*
 * Splits the entries of a statement list at semicolons, in place and in order, keeping the text up
 * to the first END together when it also holds a BEGIN.
 */
#include "dbviewquilldriver/SQLServices.h"

#include "rtl/StringList.h"

namespace SQLServices {

void TSQLUtils::FixupSQLStatements(TStringList* SQLStrings)
{
    if (!SQLStrings) return;
    int added = 0;
    const int count = SQLStrings->Count();
    for (int i = 0; i < count; ++i) {
        // Each insert moves the later entries down by one, which added makes up for.
        QString text = SQLStrings->Strings(i + added);
        for (;;) {
            // 1-based positions, as the cut is described.
            qsizetype cut = text.indexOf(u';') + 1;
            if (cut == 0) break;
            const QString upper = text.toUpper();
            const qsizetype begin = upper.indexOf(QLatin1String("BEGIN"));
            const qsizetype end = upper.indexOf(QLatin1String("END"));
            // In "BEGIN x; END;" the first cut is 8 and END starts at index 9, so the cut becomes
            // 13 and takes in the last semicolon.
            if (begin >= 0 && end >= 0 && end + 1 + 3 > cut) cut = end + 1 + 3;
            // A cut past the text leaves no rest.
            const QString rest = cut < text.size() ? text.mid(cut) : QString();
            if (rest.isEmpty()) break;
            SQLStrings->Insert(i + added, text.left(cut));
            ++added;
            SQLStrings->Put(i + added, rest);
            text = rest;
        }
    }
}

} // namespace SQLServices
