// Table and column names that break SQL written by hand: quotes of both
// kinds, a name that looks quoted, a statement end with a comment, brackets,
// comment markers, reserved words, spaces and non-Latin letters.  The data
// layers' tests open, edit and drop tables of these names and check that
// every other table is left as it was.
#pragma once

#include <QList>
#include <QString>

namespace kxtest {

struct HostileSqlName {
    QString table;
    QString column;
};

inline const QList<HostileSqlName>& hostileSqlNames()
{
    static const QList<HostileSqlName> names = {
        {QStringLiteral("\"KEEP\""), QStringLiteral("\"V\"")},
        {QStringLiteral("x\"; DROP TABLE KEEP; --"), QStringLiteral("select")},
        {QStringLiteral("имя таблицы"), QStringLiteral("имя")},
        {QStringLiteral(" [b]'s /* c */"), QStringLiteral("a;b")},
        {QStringLiteral("`tick` -- x"), QStringLiteral("it's")},
    };
    return names;
}

} // namespace kxtest
