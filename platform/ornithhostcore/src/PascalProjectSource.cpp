/*
 * Adds a unit to, or removes it from, the uses clause of a program or library source. Both
 * operations parse the main source with a TPascalClassManager, look for the unit among the parsed
 * entries, and queue a text change at offsets of that same text in a TPascalCodeUpdater. The
 * change takes effect through commit, which turns a thrown Exception into a false result and a
 * message. A unit that is already listed, or already absent, counts as success and leaves the
 * source alone.
 */
#include "ornithhostcore/PascalProjectSource.h"

#include "ornithhostcore/PascalCodeUpdater.h"

#include <QDir>
#include <QFileInfo>

namespace {

bool isProgramOrLibrary(const TPasUnit& Unit)
{
    return Unit.Kind == TPasModuleKind::Program || Unit.Kind == TPasModuleKind::Library;
}

// Drops just the last suffix, so a dotted unit keeps its full name: "My.Unit.pas" gives "My.Unit".
QString unitName(const QString& UnitFile) { return QFileInfo(UnitFile).completeBaseName(); }

// Whether a uses entry names that unit file (its "in" file, relative to the
// main source's folder, else its name).
bool namesUnit(const TPasUsedUnit& Entry, const QString& MainSource, const QString& UnitFile)
{
    if (!Entry.InFile.isEmpty()) {
        const QString listed =
            QFileInfo(QDir(QFileInfo(MainSource).absolutePath()), QString(Entry.InFile).replace(u'\\', u'/'))
                .absoluteFilePath();
        return QDir::cleanPath(listed) == QDir::cleanPath(QFileInfo(UnitFile).absoluteFilePath());
    }
    return Entry.Name.compare(unitName(UnitFile), Qt::CaseInsensitive) == 0;
}

// Just past an entry: past its "in" string when it has one, and past the
// "{Form}" comment that names its form.
qsizetype entryEnd(const QString& Text, const TPasUsedUnit& Entry)
{
    qsizetype end = Entry.Span.End.Offset;
    if (!Entry.InFile.isEmpty()) {
        // The search starts after the entry's span, at the opening quote. If there is no quote,
        // the loop does not run and the end stays where the span ends.
        qsizetype at = Text.indexOf(u'\'', end);
        for (at = at < 0 ? Text.size() : at + 1; at < Text.size(); ++at)
            if (Text[at] == u'\'') {
                // A doubled quote is part of the file name, as in 'O''Neil.pas', and does not
                // close the string.
                if (at + 1 < Text.size() && Text[at + 1] == u'\'') {
                    ++at;
                    continue;
                }
                end = at + 1;
                break;
            }
    }
    // Blanks move only this probe, not the end, so they stay outside the entry unless a comment
    // follows them.
    qsizetype at = end;
    while (at < Text.size() && Text[at].isSpace()) ++at;
    if (at < Text.size() && Text[at] == u'{')
        if (const qsizetype close = Text.indexOf(u'}', at); close > 0) end = close + 1;
    return end;
}

bool commit(TPascalCodeUpdater& Updater, QString* Error)
{
    try {
        Updater.CommitUpdates();
    } catch (const Exception& e) {
        if (Error) *Error = e.Message();
        return false;
    }
    return true;
}

} // namespace

bool AddUnitToProjectSource(const QString& MainSource, const QString& UnitFile, QString* Error, const QString& FormName)
{
    TPascalClassManager source(MainSource);
    const QString& text = source.Text();
    const TPasUnit& unit = source.Unit();
    if (!isProgramOrLibrary(unit)) {
        if (Error) *Error = QStringLiteral("%1 is no program or library source").arg(MainSource);
        return false;
    }
    // The name alone is enough for a match here, even if the path differs, because a Pascal
    // program cannot use two units of one name.
    for (const TPasUsesClause* clause : {&unit.InterfaceUses, &unit.ImplementationUses})
        for (const TPasUsedUnit& u : clause->Units)
            if (namesUnit(u, MainSource, UnitFile) || u.Name.compare(unitName(UnitFile), Qt::CaseInsensitive) == 0)
                return true;
    const QString relative =
        QDir(QFileInfo(MainSource).absolutePath()).relativeFilePath(QFileInfo(UnitFile).absoluteFilePath());
    // Quotes in the path are doubled to keep the Pascal string whole. The two-argument arg() fills
    // both places in one pass, so a "%1" inside a file name is not replaced.
    QString entry =
        QStringLiteral("%1 in '%2'").arg(unitName(UnitFile), QString(relative).replace(u'\'', QStringLiteral("''")));
    // A "}" in the form name would close the comment early, so it is taken out.
    if (!FormName.isEmpty()) entry += QStringLiteral(" {%1}").arg(QString(FormName).remove(u'}'));
    TPascalCodeUpdater updater(&source);
    if (const qsizetype end = source.InterfaceUsesEnd(); end >= 0) {
        updater.Add(end, QStringLiteral(",\n  ") + entry);
    } else {
        // A new clause just past the header's ";".
        const qsizetype semi = unit.NameSpan.IsValid() ? text.indexOf(u';', unit.NameSpan.End.Offset) : -1;
        // The ";" is sought after the header's name, so a parameter list such as "(Input, Output)"
        // is passed over as well.
        if (semi < 0) {
            if (Error) *Error = QStringLiteral("%1 has no program or library header").arg(MainSource);
            return false;
        }
        updater.Add(semi + 1, QStringLiteral("\n\nuses\n  %1;").arg(entry));
    }
    return commit(updater, Error);
}

bool RemoveUnitFromProjectSource(const QString& MainSource, const QString& UnitFile, QString* Error)
{
    TPascalClassManager source(MainSource);
    const QString& text = source.Text();
    const TPasUnit& unit = source.Unit();
    if (!isProgramOrLibrary(unit)) {
        if (Error) *Error = QStringLiteral("%1 is no program or library source").arg(MainSource);
        return false;
    }
    const TPasUsesClause& clause = unit.InterfaceUses;
    qsizetype index = -1;
    for (qsizetype i = 0; i < clause.Units.size() && index < 0; ++i)
        if (namesUnit(clause.Units[i], MainSource, UnitFile)) index = i;
    if (index < 0) return true;
    TPascalCodeUpdater updater(&source);
    const auto& units = clause.Units;
    // Delete takes a start and an end offset, not a count. A sole entry takes the whole clause
    // with it, since an empty "uses ;" is not valid Pascal. Otherwise one comma must go too:
    // removing B from "A, B, C" cuts ", B", and removing A cuts "A, " up to the start of B.
    if (units.size() == 1) updater.Delete(clause.Span.Start.Offset, clause.Span.End.Offset);
    else if (index > 0)
        // From the end of the entry before it: its "," goes too.
        updater.Delete(entryEnd(text, units[index - 1]), entryEnd(text, units[index]));
    else updater.Delete(units[0].Span.Start.Offset, units[1].Span.Start.Offset);
    return commit(updater, Error);
}
