// The host's unit updater and class completer (see PascalUnitUpdater.h).
#include "ornithhostcore/PascalUnitUpdater.h"

#include "ornithhostcore/PascalScanner.h"

#include <QRegularExpression>

#include <functional>

namespace Updaters {

namespace {

// Pascal identifiers ignore case, so names are compared that way throughout: "tfoo" matches
// "TFoo".
bool puuSame(QStringView A, QStringView B) { return A.compare(B, Qt::CaseInsensitive) == 0; }

// "TOuter.TInner" gives "TInner"; a name without a dot comes back whole.
QString puuLastPart(const QString& FullName) { return FullName.section(u'.', -1); }

// A dotted unit name: identifiers joined by ".".
bool puuIsUnitName(const QString& Name)
{
    if (Name.isEmpty()) return false;
    // The split keeps empty parts, and IsValidIdent refuses an empty string, so "A..B" and "A."
    // fail here.
    for (const QString& part : Name.split(u'.'))
        if (!IsValidIdent(part)) return false;
    return true;
}

[[noreturn]] void puuNotIdent(const QString& Name)
{
    throw Exception(QStringLiteral("'%1' is not a valid identifier").arg(Name));
}

// Looks only at what the class itself declares, one level deep: the name of a nested type counts,
// the members inside that type do not.
bool puuClassHasMember(const TPasType& T, const QString& Name)
{
    for (const TPasField& f : T.Fields)
        if (puuSame(f.Name, Name)) return true;
    for (const TPasRoutine& r : T.Methods)
        if (puuSame(r.Name, Name)) return true;
    for (const TPasProperty& p : T.Properties)
        if (puuSame(p.Name, Name)) return true;
    for (const TPasType& n : T.NestedTypes)
        if (puuSame(n.Name, Name)) return true;
    return false;
}

// Goes down into nested types at any depth, so a name used only inside another class is found too.
bool puuUnitHasType(const QList<TPasType>& Types, const QString& Name)
{
    for (const TPasType& t : Types)
        if (puuSame(t.Name, Name) || puuUnitHasType(t.NestedTypes, Name)) return true;
    return false;
}

// Queues a replacement of every identifier token spelled Old in [From, To).
int puuReplaceIdents(TPascalCodeUpdater& U, const QString& Text, qsizetype From, qsizetype To, const QString& Old,
                     const QString& New, QList<qsizetype>& Done)
{
    // Compares whole tokens, so replacing Foo leaves FooBar alone. The edits are only queued and
    // Text stays as it is, which keeps the positions of later tokens right. Returns how many
    // replacements were queued.
    int n = 0;
    TPascalScanner s(Text);
    s.SkipTo(From);
    for (const TPascalToken* k = &s.Next(); k->Kind != ptkEnd && k->Position < To; k = &s.Next()) {
        // Done carries the positions already queued across calls that share one updater, so ranges
        // that overlap do not replace the same token twice.
        if (k->Kind != ptkIdentifier || !puuSame(s.TokenText(*k), Old) || Done.contains(k->Position)) continue;
        Done << k->Position;
        U.DeleteLen(k->Position, k->Length);
        U.Add(k->Position, New);
        ++n;
    }
    return n;
}

// The header of an empty body for a method declared as R in class FullName.
QString puuBodyFor(const TPasRoutine& R, const QString& FullName, const QString& Text)
{
    // Indexed by R.Kind, so the order here must follow the order of that enum.
    static const char* const kKeywords[] = {"procedure", "function", "constructor", "destructor", "operator"};
    QString h = R.IsClassMember ? QStringLiteral("class ") : QString();
    h += QLatin1String(kKeywords[int(R.Kind)]) + u' ' + FullName + u'.' + R.Name;
    // The span holds offsets into the text R was parsed from, so Text must be that same text:
    // AddMember passes its probe text, Execute the unit's text.
    if (R.ParamsSpan.IsValid())
        h += Text.mid(R.ParamsSpan.Start.Offset, R.ParamsSpan.End.Offset - R.ParamsSpan.Start.Offset);
    if (!R.ResultType.isEmpty()) h += QStringLiteral(": ") + R.ResultType;
    // A class method Run without parameters in TJob gives "class procedure TJob.Run;", then begin,
    // an empty line and end.
    return h + QStringLiteral(";\r\nbegin\r\n\r\nend;\r\n");
}

} // namespace

// A null manager is refused here, so the other methods use FManager without a check.
TUnitUpdater::TUnitUpdater(const IPtr<Pasmgr::TUnitManager>& Manager) : FManager(Manager)
{
    if (!FManager) throw Exception(QStringLiteral("No unit to update"));
}

// Gets the class manager cached for the file and validates it with a throwaway updater. The
// methods that edit call this before they queue anything, so a unit that does not parse raises
// before it is touched.
TPascalClassManager* TUnitUpdater::Fresh()
{
    TPascalClassManager* cm = Pasmgr::ManagerCache::GetClassManager(FManager->FileName());
    TPascalCodeUpdater check(cm);
    check.Validate(); // raises EParseError
    return cm;
}

void TUnitUpdater::Commit(TPascalCodeUpdater& Updater)
{
    // The manager is marked modified only after the commit has gone through; if the commit throws,
    // the mark is not set.
    Updater.CommitUpdates();
    FManager->Modified();
}

void TUnitUpdater::AddUsedUnit(const QString& UnitName)
{
    const QString name = UnitName.trimmed();
    if (!puuIsUnitName(name)) puuNotIdent(name);
    TPascalClassManager* cm = Fresh();
    // A unit that is already used is no error: nothing is queued or committed.
    if (cm->UsesUnit(name)) return;
    TPascalCodeUpdater u(cm);
    u.EnsureUnitsUsed({name});
    // The unit is known not to be used yet, so an empty queue means that there was no place to put
    // it.
    if (!u.HasUpdates())
        throw Exception(QStringLiteral("%1 has no interface section to add '%2' to").arg(u.GetModuleName(), name));
    Commit(u);
}

void TUnitUpdater::AddMember(const QString& ClassName, const QString& Text, int Visibility)
{
    TPascalClassManager* cm = Fresh();
    // Lookups go by the last part of the name; the full ClassName is kept for messages and for the
    // header of the new body.
    const QString cls = puuLastPart(ClassName);
    const TPasType* type = cm->FindClass(cls);
    if (!type) throw Exception(QStringLiteral("Class '%1' not found").arg(ClassName));
    // Semicolons at the end are cut so that exactly one can be put back below: "X: Integer;;"
    // becomes "X: Integer". Those between directives stay, as in "procedure Run; virtual".
    QString decl = Text.trimmed();
    while (decl.endsWith(u';')) decl.chop(1);
    decl = decl.trimmed();
    if (decl.isEmpty()) throw Exception(QStringLiteral("Nothing to add"));
    // What was typed is read as the body of a class of its own.
    const bool routine =
        QRegularExpression(QStringLiteral("^(class\\s+)?(procedure|function|constructor|destructor)\\b"),
                           QRegularExpression::CaseInsensitiveOption)
            .match(decl)
            .hasMatch();
    const bool property =
        QRegularExpression(QStringLiteral("^(class\\s+)?property\\b"), QRegularExpression::CaseInsensitiveOption)
            .match(decl)
            .hasMatch();
    // Letting the unit parser read the text gives the name, parameters and directives without a
    // second parser here. The semicolon closes the declaration whose own one was cut.
    const QString probeText = QStringLiteral("unit P; interface type TP = class\r\n") + decl
                              + QStringLiteral(";\r\nend; implementation end.");
    const TPasUnit probe = ParsePascalUnit(probeText);
    // Points into probe, which must therefore live until the body has been built from it below.
    const TPasType* parsed = probe.Types.isEmpty() ? nullptr : &probe.Types.first();
    QString name;
    // The leading keyword picks the list to look in, and that list must hold exactly one entry, so
    // two methods typed at once are refused.
    if (parsed && routine && parsed->Methods.size() == 1) name = parsed->Methods.first().Name;
    else if (parsed && property && parsed->Properties.size() == 1) name = parsed->Properties.first().Name;
    else if (parsed && !routine && !property && parsed->Fields.size() == 1 && !parsed->Fields.first().Type.isEmpty())
        name = parsed->Fields.first().Name;
    if (name.isEmpty() || !IsValidIdent(name))
        throw Exception(QStringLiteral("'%1' is not a field, method or property declaration").arg(Text.trimmed()));
    // A name that is already taken passes only for a routine typed with the overload directive; a
    // field or property is refused.
    if (puuClassHasMember(*type, name)) {
        const bool overload = routine && parsed->Methods.first().Directives.contains(QStringLiteral("overload"));
        if (!overload) throw Exception(QStringLiteral("'%1' is already declared in %2").arg(name, ClassName));
    }
    const auto pos = cm->ClassPos(cls);
    if (!pos) throw Exception(QStringLiteral("Class '%1' not found").arg(ClassName));
    // A number out of range is clamped, not refused: -1 becomes 0, and one past the end becomes
    // Automated.
    const auto vis = TPasVisibility(qBound(0, Visibility, int(TPasVisibility::Automated)));
    TPascalCodeUpdater u(cm);
    const QString line = decl + u';';
    const TPasSectionPos* section = pos->Section(vis);
    // Pascal does not allow a field after a method or property in the same section, so a field
    // cannot simply go to the section's end.
    if (!routine && !property && section) {
        // Fields go before the section's first method or property.
        qsizetype first = -1;
        // A negative KeywordStart marks a section without a visibility keyword; the search then
        // starts at the class name.
        const qsizetype from = section->KeywordStart >= 0 ? section->KeywordStart : pos->NameStart;
        // Methods and properties are kept in separate lists, so the smallest offset over both
        // loops is the first of either in the section.
        for (const TPasRoutine& r : type->Methods)
            if (r.Span.Start.Offset > from && r.Span.Start.Offset < section->End
                && (first < 0 || r.Span.Start.Offset < first))
                first = r.Span.Start.Offset;
        for (const TPasProperty& p : type->Properties)
            if (p.Span.Start.Offset > from && p.Span.Start.Offset < section->End
                && (first < 0 || p.Span.Start.Offset < first))
                first = p.Span.Start.Offset;
        if (first >= 0) {
            // The insert lands behind the indentation of the declaration found, so the field takes
            // that indentation over, and the line break with four spaces indents the declaration
            // pushed down.
            u.Add(first, line + QStringLiteral("\r\n    "));
            Commit(u);
            return;
        }
    }
    // Without a section of this visibility, the updater is left to place the line by class and
    // visibility.
    if (section) u.Add(section->End, QStringLiteral("\r\n    ") + line);
    else u.AddBySection(cls, vis, line);
    // An abstract method has no body. For other routines the body is queued in the same updater as
    // the declaration, so one commit writes both.
    if (routine && !parsed->Methods.first().Directives.contains(QStringLiteral("abstract")))
        u.Add(pos->ImplementationInsert,
              QStringLiteral("\r\n") + puuBodyFor(parsed->Methods.first(), ClassName, probeText));
    Commit(u);
}

// Replaces the old name as an identifier token from the start to the end of the unit's text, which
// takes in the declaration, references to the type and the headers of its methods.
void TUnitUpdater::RenameClass(const QString& FullName, const QString& NewName)
{
    const QString name = NewName.trimmed();
    if (!IsValidIdent(name)) puuNotIdent(name);
    TPascalClassManager* cm = Fresh();
    const QString old = puuLastPart(FullName);
    if (!cm->FindClass(old)) throw Exception(QStringLiteral("Class '%1' not found").arg(FullName));
    // A change of case alone, such as TFoo to TFOO, counts as the same name and writes nothing.
    if (puuSame(old, name)) return;
    if (puuUnitHasType(cm->Unit().Types, name))
        throw Exception(QStringLiteral("'%1' is already declared in %2").arg(name, cm->Unit().Name));
    TPascalCodeUpdater u(cm);
    QList<qsizetype> done;
    puuReplaceIdents(u, cm->Text(), 0, cm->Text().size(), old, name, done);
    Commit(u);
}

// Does the work for both RenameMember and RenameProperty, since the member check covers fields,
// methods, properties and nested types alike.
void TUnitUpdater::RenameInClass(const QString& ClassName, const QString& OldName, const QString& NewName)
{
    const QString name = NewName.trimmed();
    if (!IsValidIdent(name)) puuNotIdent(name);
    TPascalClassManager* cm = Fresh();
    const TPasType* type = cm->FindClass(puuLastPart(ClassName));
    if (!type) throw Exception(QStringLiteral("Class '%1' not found").arg(ClassName));
    if (!puuClassHasMember(*type, OldName))
        throw Exception(QStringLiteral("'%1' is not declared in %2").arg(OldName, ClassName));
    // Must come before the check for a taken name, which would otherwise find the member itself.
    if (puuSame(OldName, name)) return;
    if (puuClassHasMember(*type, name))
        throw Exception(QStringLiteral("'%1' is already declared in %2").arg(name, ClassName));
    TPascalCodeUpdater u(cm);
    QList<qsizetype> done;
    const QString& text = cm->Text();
    // The class body, then its methods' implementations (headers and bodies).
    puuReplaceIdents(u, text, type->Span.Start.Offset, type->Span.End.Offset, OldName, name, done);
    // A routine with a body is searched to the end of that body, one without only over its header.
    for (const TPasRoutine* r : cm->Unit().Implementations(ClassName))
        puuReplaceIdents(u, text, r->Span.Start.Offset, r->Body.IsValid() ? r->Body.End.Offset : r->Span.End.Offset,
                         OldName, name, done);
    Commit(u);
}

void TUnitUpdater::RenameMember(const QString& ClassName, const QString& OldName, const QString& NewName)
{
    RenameInClass(ClassName, OldName, NewName);
}

void TUnitUpdater::RenameProperty(const QString& ClassName, const QString& OldName, const QString& NewName)
{
    RenameInClass(ClassName, OldName, NewName);
}

// A null manager is accepted here; Execute then returns false.
TPascalClassCompleter::TPascalClassCompleter(const IPtr<Pasmgr::TUnitManager>& Manager) : FManager(Manager) {}

// Adds empty bodies for the methods of the class at Pos that have none. False means that no class
// was found there; true also covers a class with nothing to add, where FAdded stays 0.
bool TPascalClassCompleter::Execute(qsizetype Pos)
{
    // Cleared first, so that a run that ends early does not show the results of the one before.
    FClassName.clear();
    FMethodName.clear();
    FAdded = 0;
    if (!FManager) return false;
    TPascalClassManager* cm = Pasmgr::ManagerCache::GetClassManager(FManager->FileName());
    TPascalCodeUpdater u(cm);
    u.Validate();
    // The type and routine pointers below point into this unit, and they are last read before the
    // commit.
    const TPasUnit& unit = cm->Unit();
    // The innermost class whose declaration holds Pos, else the class of the method implemented there.
    const TPasType* type = nullptr;
    QString fullName;
    // A std::function, because the lambda has to call itself by name for the nested types.
    const std::function<void(const QList<TPasType>&, const QString&)> walk = [&](const QList<TPasType>& Types,
                                                                                 const QString& Prefix) {
        for (const TPasType& t : Types) {
            if (t.Kind != TPasTypeKind::Class && t.Kind != TPasTypeKind::Object) continue;
            if (t.Span.IsValid() && Pos >= t.Span.Start.Offset && Pos <= t.Span.End.Offset) {
                // Set before going deeper, so a nested class that also holds Pos overwrites its
                // outer one, and fullName grows to "TOuter.TInner".
                type = &t;
                fullName = Prefix + t.Name;
                walk(t.NestedTypes, fullName + u'.');
            }
        }
    };
    walk(unit.Types, QString());
    if (!type)
        for (const TPasRoutine& r : unit.Routines)
            if (!r.ClassName.isEmpty() && r.Span.IsValid() && Pos >= r.Span.Start.Offset
                && Pos <= (r.Body.IsValid() ? r.Body.End.Offset : r.Span.End.Offset)) {
                type = cm->FindClass(puuLastPart(r.ClassName));
                fullName = r.ClassName;
                FMethodName = r.Name;
            }
    if (!type) return false;
    FClassName = fullName;
    const auto pos = cm->ClassPos(type->Name);
    if (!pos) return false;
    QString bodies;
    QString firstAdded;
    for (const TPasRoutine* r : pos->Methods()) {
        // Neither kind has a body to write in this unit.
        if (r->Directives.contains(QStringLiteral("abstract")) || r->Directives.contains(QStringLiteral("external")))
            continue;
        if (FMethodName.isEmpty() && Pos >= r->Span.Start.Offset && Pos <= r->Span.End.Offset) FMethodName = r->Name;
        bool implemented = false;
        // Overloads are matched by their number of parameters: with Add(A) and Add(A, B) declared
        // and only Add(A) implemented, just the second gets a body.
        for (const TPasRoutine* i : unit.Implementations(fullName, r->Name))
            if (i->Params.size() == r->Params.size()) implemented = true;
        if (implemented) continue;
        bodies += QStringLiteral("\r\n") + puuBodyFor(*r, fullName, cm->Text());
        if (firstAdded.isEmpty()) firstAdded = r->Name;
        ++FAdded;
    }
    // With Pos on no method, the first one given a body is reported; the name stays empty if none
    // was added.
    if (FMethodName.isEmpty()) FMethodName = firstAdded;
    if (FAdded > 0) {
        // All bodies go in as one text at one place, which keeps them in the order of the loop.
        u.Add(pos->ImplementationInsert, bodies);
        u.CommitUpdates();
    }
    FManager->Parse();
    return true;
}

} // namespace Updaters
