// The host's Pascal declaration parser (see PascalUnit.h): recursive
// descent over the tokenizer's code tokens (directives and comments left
// out).  Every step consumes a token or returns to a caller that does, and
// recursion (nested types and routines) stops at a fixed depth, so any
// text ends with bounded stack.
#include "ornithhostcore/PascalUnit.h"

#include "PascalUnitParser.h"
#include "PascalUnitTokens.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace Pup::UnitParse {

// Records a point from which a later parse can be matched, or finds that this parse has caught up
// with an old one. True means stop: the state here equals the old point FSyncPoint, and the loops
// above must return without reading on. Without a trail it does nothing.
bool PasUnitParser::Checkpoint(uint8_t Mode)
{
    if (!FTrail) return false;
    if (FOldTrail && FAt >= FSyncFrom) {
        // Past FSyncFrom the tokens match the old ones except for a shift in index: with FTokDelta
        // 3, token 103 here was token 100 before.
        const size_t old = size_t(ptrdiff_t(FAt) - FTokDelta);
        const auto& pts = FOldTrail->Points;
        // The binary search needs Points sorted by token, which holds because the parser only
        // moves forward when it records them.
        auto it = std::lower_bound(pts.begin(), pts.end(), old,
                                   [](const Pup::TCheckpoint& C, size_t T) { return C.Tok < T; });
        // Several points can share a token: the type loop records one at the word that ends the
        // section, and the unit loop records another at the same place. The mode and the interface
        // or implementation state must match too, since the same tokens read differently under
        // another.
        for (; it != pts.end() && it->Tok == old; ++it)
            if (it->Mode == Mode && bool(it->InImplementation) == FInImplementation) {
                FStop = true;
                FSyncPoint = size_t(it - pts.begin());
                return true;
            }
    }
    // The head is copied only after a change, or for the first point. Points in between share the
    // last copy through its index.
    if (FHeadChanged || FTrail->Heads.empty()) {
        FTrail->Heads.push_back(pupHead(FUnit));
        FHeadChanged = false;
    }
    // The list sizes tell how many types and routines were complete at this point.
    FTrail->Points.push_back({uint32_t(FAt), Mode, uint8_t(FInImplementation), uint32_t(FUnit.Types.size()),
                              uint32_t(FUnit.Routines.size()), int32_t(FUnit.UnclosedBlocks),
                              uint32_t(FTrail->Heads.size() - 1)});
    return false;
}

// The end is exclusive: a token of 3 characters at offset 10 ends at 13.
TPasPos PasUnitParser::EndOf(const TTok& T) const
{
    // Only comments and strings stay on one line... except block comments,
    // which are not code tokens here; a code token never spans a line.
    return {T.Line, FToks.Column(T) + int(T.Length), qsizetype(T.Position) + qsizetype(T.Length)};
}

// Joins the tokens From up to but not including To, with one space wherever the source had a gap
// of any kind. Line breaks and comments therefore shrink to a single space, and tokens that
// touched stay together.
QString PasUnitParser::Slice(size_t From, size_t To) const
{
    QString out;
    for (size_t i = From; i < To && i < FToks.size(); ++i) {
        const TTok& t = FToks[i];
        if (t.Kind == ptkEnd) break;
        // An escaped name's position lies just after its "&", so one is taken off to find where it
        // really starts; otherwise the "&" would count as a gap.
        if (!out.isEmpty() && i > From
            && FToks[i - 1].Position + FToks[i - 1].Length < t.Position - (t.Escaped ? 1 : 0))
            out.append(u' ');
        if (t.Escaped) out.append(u'&');
        out.append(FToks.TokenText(t));
    }
    return out;
}

// Takes a dot only when a name follows it, so a trailing dot stays for the caller. Blanks around
// dots are lost: "A . B" gives "A.B". The result is empty when no name stands here.
QString PasUnitParser::DottedName()
{
    QString name;
    while (Tok().Kind == ptkIdentifier) {
        name += Text();
        Step();
        if (!IsChar('.') || Tok(1).Kind != ptkIdentifier) break;
        name += u'.';
        Step();
    }
    return name;
}

// Reads from "uses" through the ";". Commas and stray tokens are stepped over, and the unit's span
// covers the name without its "in" part.
void PasUnitParser::ParseUses(TPasUsesClause& Clause)
{
    Clause.Span.Start = Here();
    Step();
    while (!AtEnd() && !IsChar(';')) {
        if (Tok().Kind == ptkIdentifier) {
            TPasUsedUnit u;
            u.Span.Start = Here();
            u.Name = DottedName();
            u.Span.End = SpanEnd(u.Span);
            if (Is(Pup::kw_in) && Tok(1).Kind == ptkString) {
                Step();
                // Drops the opening quote, and the closing one if the string has it, then turns
                // doubled quotes into single ones: 'a''b.pas' gives a'b.pas. The size test keeps a
                // lone quote from counting as both.
                u.InFile = Text()
                               .mid(1)
                               .chopped(Text().endsWith(u'\'') && Text().size() > 1 ? 1 : 0)
                               .replace(QStringLiteral("''"), QStringLiteral("'"));
                Step();
            }
            Clause.Units.append(std::move(u));
            continue;
        }
        if (IsSectionWord()) break; // a clause cut short
        Step();
    }
    if (IsChar(';')) Step();
    Clause.Span.End = SpanEnd(Clause.Span);
}

// Goes past the next ";" that is outside brackets and record bodies, so "array of record A: Byte;
// end;" ends at its last semicolon. An "end" outside brackets is left unread, because it closes a
// body the caller is still in.
void PasUnitParser::SkipToSemicolon()
{
    int parens = 0;
    while (!AtEnd()) {
        if (IsChar('(') || IsChar('[')) ++parens;
        else if ((IsChar(')') || IsChar(']')) && parens > 0) --parens;
        else if (IsChar(';') && parens == 0) {
            Step();
            // After "of", the word "object" belongs to a method pointer type and opens no body,
            // hence the look back.
            return;
        } else if (Is(Pup::kw_record) || (Is(Pup::kw_object) && !PrevIs(Pup::kw_of))) {
            Step();
            SkipBalancedEnd();
            continue;
        } else if (Is(Pup::kw_end) && parens == 0) return;
        Step();
    }
}

void PasUnitParser::SkipBalancedEnd()
{
    // Just past a record's (or a type body's) opening word: to and past
    // the "end" that closes it.  Declarations only: a variant "case" has no
    // "end" of its own.
    int depth = 1;
    while (!AtEnd()) {
        // These words open a body only right after "=". A forward "class;" and a "class of" have
        // no "end", and "class function" inside a body does not follow "=", so none of them may
        // raise the depth.
        const bool typeBody =
            (Is(Pup::kw_class) || Is(Pup::kw_interface) || Is(Pup::kw_object) || Is(Pup::kw_dispinterface)) && FAt > 0
            && FToks[FAt - 1].Kind == '=' && !IsChar(';', 1) && !Is(Pup::kw_of, 1);
        if (Is(Pup::kw_record) || typeBody) ++depth;
        else if (Is(Pup::kw_end) && --depth == 0) {
            Step();
            return;
        }
        Step();
    }
    // The text ran out before the closing "end".
    ++FUnit.UnclosedBlocks;
}

void PasUnitParser::SkipDeclarations()
{
    // The body of a "const", "var", "label", "exports" or "resourcestring"
    // section: declarations up to the next section word.  A routine type
    // after ":" or "=" is part of a declaration.
    Step();
    while (!AtEnd()) {
        // In "var F: function: Integer;" the routine word follows ":" and is part of the type, so
        // the section goes on. Elsewhere it starts a routine and is left for the caller.
        if (IsSectionWord()
            && !(IsRoutineKeyword() && FAt > 0 && (FToks[FAt - 1].Kind == ':' || FToks[FAt - 1].Kind == '=')))
            return;
        // A record may hold words that look like a new section, such as its own methods, so the
        // body is passed in one go.
        if (Is(Pup::kw_record)) {
            Step();
            SkipBalancedEnd();
            continue;
        }
        if (IsChar('(')) {
            // A typed constant's value: to the matching ")".
            int parens = 0;
            do {
                if (IsChar('(')) ++parens;
                else if (IsChar(')')) --parens;
                Step();
            } while (!AtEnd() && parens > 0);
            continue;
        }
        Step();
    }
}

// Reads a "begin" or "asm" block through its matching "end" and leaves the following ";" or "."
// unread. Each of begin, try, case, asm and record has its own "end": "begin try ... finally ...
// end end" counts 1, 2, 1, 0. If the text runs out, the span ends there and the result is false.
bool PasUnitParser::ParseBlock(TPasSpan& Span)
{
    Span.Start = Here();
    const bool isAsm = Is(Pup::kw_asm);
    Step();
    int depth = 1;
    while (!AtEnd()) {
        if (Is(Pup::kw_end)) {
            if (--depth == 0) {
                Span.End = EndOf(Tok());
                Step();
                return true;
            }
        } else if (!isAsm
                   && (Is(Pup::kw_begin) || Is(Pup::kw_try) || Is(Pup::kw_case) || Is(Pup::kw_asm)
                       || Is(Pup::kw_record)))
            ++depth;
        Step();
    }
    Span.End = Here();
    ++FUnit.UnclosedBlocks;
    return false;
}

// The names of a group share one prototype, so "const A, B: Integer = 0" gives two parameters,
// each with modifier "const", type "Integer" and default "0".
void PasUnitParser::ParseParams(TPasRoutine& R)
{
    // At "(": groups split by ";" at depth 0.
    R.ParamsSpan.Start = Here();
    Step();
    int depth = 0;
    while (!AtEnd()) {
        if (depth == 0 && IsChar(')')) break;
        TPasParam proto;
        if (Is(Pup::kw_const) || Is(Pup::kw_var) || Is(Pup::kw_out) || Is(Pup::kw_constref)) {
            proto.Modifier = Text().toLower();
            Step();
        }
        QStringList names;
        while (Tok().Kind == ptkIdentifier) {
            names.append(Text());
            Step();
            if (!IsChar(',')) break;
            Step();
        }
        // 0 stands for "not given". It cannot be a real start, since the opening parenthesis
        // always comes before.
        size_t typeFrom = 0, typeTo = 0, defFrom = 0, defTo = 0;
        if (IsChar(':')) {
            Step();
            typeFrom = FAt;
        }
        // Brackets are counted so that a ";" or ")" inside them does not end the type. An untyped
        // parameter stops here at once and gets an empty Type.
        while (!AtEnd()) {
            if (IsChar('(') || IsChar('[')) ++depth;
            else if (IsChar(')') || IsChar(']')) {
                if (depth == 0) break;
                --depth;
            } else if (depth == 0 && (IsChar(';') || IsChar('='))) break;
            Step();
        }
        if (typeFrom) typeTo = FAt;
        if (IsChar('=')) {
            Step();
            defFrom = FAt;
            // The same count for the default value, so the commas and brackets of "[a, b]" stay
            // inside it.
            while (!AtEnd() && !(depth == 0 && (IsChar(';') || IsChar(')')))) {
                if (IsChar('(') || IsChar('[')) ++depth;
                else if ((IsChar(')') || IsChar(']')) && depth > 0) --depth;
                Step();
            }
            defTo = FAt;
        }
        proto.Type = typeFrom ? Slice(typeFrom, typeTo) : QString();
        proto.Default = defFrom ? Slice(defFrom, defTo) : QString();
        for (const QString& n : names) {
            TPasParam p = proto;
            p.Name = n;
            R.Params.append(std::move(p));
        }
        if (IsChar(';')) Step();
        else if (!IsChar(')')) break;
    }
    if (IsChar(')')) {
        R.ParamsSpan.End = EndOf(Tok());
        Step();
    } else R.ParamsSpan.End = SpanEnd(R.ParamsSpan);
}

// Keeps the first word of each directive in lower case, which lets ParseRoutineBody and other
// users compare it directly; its arguments are passed over. Stops at the first word that is no
// directive.
void PasUnitParser::ParseDirectives(TPasRoutine& R)
{
    // After the header's ";": "virtual;", "message WM_X;", "external 'lib' name 'x';", ...
    for (;;) {
        bool found = false;
        if (IsChar('[')) { // "[public, alias: 'x']"
            while (!AtEnd() && !IsChar(']')) Step();
            Step();
            if (IsChar(';')) Step();
            continue;
        }
        if (Pup::kKwFlags[Tok().Kw] & Pup::kfDirective) found = true;
        // "public" opens a visibility section in a class body; as a directive
        // it is followed by ";" or "name".
        if (found && Is(Pup::kw_public) && !(IsChar(';', 1) || Is(Pup::kw_name, 1))) found = false;
        if (!found) return;
        R.Directives.append(Text().toLower());
        // "inline" with a parenthesis holds the routine's machine code, so no begin block follows;
        // a plain "inline;" is only a hint.
        if (Is(Pup::kw_inline) && IsChar('(', 1)) R.InlineCode = true;
        Step();
        while (!AtEnd() && !IsChar(';') && !IsSectionWord()) Step();
        // The skip before this also stops at a section word, so a directive without its ";" does
        // not swallow the next declaration.
        if (IsChar(';')) Step();
    }
}

// Starts at "class" when ClassMember is set, otherwise at the routine word, and reads through the
// last directive. The span therefore covers the directives but not the body.
TPasRoutine PasUnitParser::ParseRoutineHeader(bool ClassMember, TPasVisibility Vis)
{
    TPasRoutine r;
    r.IsClassMember = ClassMember;
    r.Visibility = Vis;
    r.Span.Start = Here();
    if (ClassMember) Step(); // "class"
    if (Is(Pup::kw_function)) r.Kind = TPasRoutineKind::Function;
    else if (Is(Pup::kw_constructor)) r.Kind = TPasRoutineKind::Constructor;
    else if (Is(Pup::kw_destructor)) r.Kind = TPasRoutineKind::Destructor;
    else if (Is(Pup::kw_operator)) r.Kind = TPasRoutineKind::Operator;
    Step();
    // The name: dotted parts, each perhaps with generic parameters.
    QStringList parts;
    while (!AtEnd()) {
        // An operator's name may be a symbol such as "+", so for operators a token that is no
        // identifier is taken as well.
        if (Tok().Kind != ptkIdentifier && r.Kind != TPasRoutineKind::Operator) break;
        if (IsChar('(') || IsChar(';') || IsChar(':')) break;
        parts.append(Text());
        Step();
        // Generic parameters are passed over and not stored: "TList<T>.Add" gives ClassName
        // "TList" and Name "Add". The ";" and "(" tests stop an unclosed "<" from running on.
        if (IsChar('<')) {
            int depth = 0;
            do {
                if (IsChar('<')) ++depth;
                else if (IsChar('>')) --depth;
                Step();
            } while (!AtEnd() && depth > 0 && !IsChar(';') && !IsChar('('));
        }
        if (!IsChar('.')) break;
        Step();
    }
    r.QualifiedName = parts.join(u'.');
    r.Name = parts.isEmpty() ? QString() : parts.last();
    if (parts.size() > 1) r.ClassName = parts.mid(0, parts.size() - 1).join(u'.');
    if (IsChar('(')) ParseParams(r);
    if (r.Kind == TPasRoutineKind::Operator && Tok().Kind == ptkIdentifier && IsChar(':', 1)) Step(); // result name
    if (IsChar(':')) {
        Step();
        const size_t from = FAt;
        r.ResultSpan.Start = Here();
        int depth = 0;
        // Reads to the ";" outside brackets, so "TPair<A, B>" stays whole. A section word also
        // ends it when the ";" is missing.
        while (!AtEnd() && !(depth == 0 && IsChar(';')) && !(depth == 0 && IsSectionWord())) {
            if (IsChar('<') || IsChar('(') || IsChar('[')) ++depth;
            else if ((IsChar('>') || IsChar(')') || IsChar(']')) && depth > 0) --depth;
            Step();
        }
        r.ResultSpan.End = SpanEnd(r.ResultSpan);
        r.ResultType = Slice(from, FAt);
    }
    if (IsChar(';')) Step();
    ParseDirectives(r);
    r.Span.End = SpanEnd(r.Span);
    return r;
}

// Reads the local declarations and then the block. Routines marked forward or external, or given
// as inline code, have no block here, and reading on would take the next routine's block for
// theirs.
void PasUnitParser::ParseRoutineBody(TPasRoutine& R, int Depth)
{
    if (R.InlineCode || R.Directives.contains(QStringLiteral("forward"))
        || R.Directives.contains(QStringLiteral("external")))
        return;
    while (!AtEnd()) {
        if (Is(Pup::kw_begin) || Is(Pup::kw_asm)) {
            R.HasBody = true;
            // ParseBlock reports whether it met the matching "end", so a body still being typed is
            // marked unterminated.
            R.BodyUnterminated = !ParseBlock(R.Body);
            if (IsChar(';')) Step();
            return;
        }
        if (Is(Pup::kw_var) || Is(Pup::kw_const) || Is(Pup::kw_label) || Is(Pup::kw_threadvar)
            || Is(Pup::kw_resourcestring)) {
            SkipDeclarations();
        } else if (Is(Pup::kw_type)) {
            // Local types are parsed only to get past them; the list is dropped.
            QList<TPasType> local;
            ParseTypeSection(local, TPasVisibility::Default, Depth + 1, false);
        } else if (IsRoutineKeyword() || (Is(Pup::kw_class) && IsRoutineKeyword(1))) {
            TPasRoutine inner = ParseRoutineHeader(Is(Pup::kw_class), TPasVisibility::Default);
            // Past the depth limit a nested routine keeps only its header, which bounds the
            // recursion.
            if (Depth < kPupMaxDepth) ParseRoutineBody(inner, Depth + 1);
            R.Nested.append(std::move(inner));
        } else return; // not a routine block: the caller reads on
    }
}

void PasUnitParser::ParseFields(TPasType& Type, TPasVisibility Vis, bool ClassMember)
{
    // "A, B: Integer;" (the names, then the type to ";" or "end").
    QList<TPasField> names;
    while (Tok().Kind == ptkIdentifier) {
        TPasField f;
        f.Name = Text();
        // The span covers the name alone, so each name of a list has its own.
        f.Span = {Here(), EndOf(Tok())};
        f.Visibility = Vis;
        f.IsClassMember = ClassMember;
        names.append(f);
        Step();
        if (!IsChar(',')) break;
        Step();
    }
    // Without ":" this is no field. One token is passed so that the body loop moves on, and the
    // names are dropped.
    if (!IsChar(':')) {
        Step();
        return;
    }
    Step();
    const size_t from = FAt;
    int depth = 0;
    while (!AtEnd()) {
        // Ends at a ";" or "end" outside brackets. An inline record is passed as a whole, because
        // its own semicolons and "end" would otherwise cut the type short; the slice below still
        // contains its text.
        if (IsChar('(') || IsChar('[')) ++depth;
        else if ((IsChar(')') || IsChar(']')) && depth > 0) --depth;
        else if (depth == 0 && (IsChar(';') || Is(Pup::kw_end))) break;
        else if (Is(Pup::kw_record)) {
            Step();
            SkipBalancedEnd();
            continue;
        }
        Step();
    }
    const QString type = Slice(from, FAt);
    // An "end" is left unread here: in "X: Integer end" it closes the body that ParseBody is
    // reading.
    if (IsChar(';')) Step();
    for (TPasField& f : names) {
        f.Type = type;
        Type.Fields.append(f);
    }
}

// Reads the name, an optional index list, the type, and then skips the specifiers. A redeclaration
// such as "property Caption;" has no ":" and gets an empty Type.
void PasUnitParser::ParseProperty(TPasType& Type, TPasVisibility Vis, bool ClassMember)
{
    TPasProperty p;
    p.Span.Start = Here();
    p.Visibility = Vis;
    p.IsClassMember = ClassMember;
    if (ClassMember) Step();
    Step(); // "property"
    p.Name = Text();
    Step();
    int depth = 0;
    // The ":" inside "[I: Integer]" belongs to an index parameter, so only one outside brackets
    // starts the property's type.
    while (!AtEnd() && !(depth == 0 && (IsChar(';') || IsChar(':') || Is(Pup::kw_end)))) {
        if (IsChar('[')) ++depth;
        else if (IsChar(']') && depth > 0) --depth;
        Step();
    }
    if (IsChar(':')) {
        Step();
        const size_t from = FAt;
        // Stopping at specifier words leaves Type empty for an unfinished "property X: read FX;",
        // where "read" would otherwise be taken for a type.
        while (!AtEnd() && Tok().Kind == ptkIdentifier && !Is(Pup::kw_read) && !Is(Pup::kw_write) && !Is(Pup::kw_index)
               && !Is(Pup::kw_default) && !Is(Pup::kw_stored) && !Is(Pup::kw_implements) && !Is(Pup::kw_nodefault)
               && !Is(Pup::kw_end)) {
            Step();
            if (!IsChar('.')) break;
            Step();
        }
        p.Type = Slice(from, FAt);
    }
    SkipToSemicolon();
    while (Is(Pup::kw_default) && IsChar(';', 1)) { // "property Items[I: Integer]: T ...; default;"
        Step();
        Step();
    }
    p.Span.End = SpanEnd(p.Span);
    Type.Properties.append(std::move(p));
}

// Starts after the heading and reads through the closing "end". Each visibility word applies to
// the members after it until the next one.
void PasUnitParser::ParseBody(TPasType& Type, int Depth)
{
    // Members up to the body's "end" (a record's "case" part included).
    TPasVisibility vis = TPasVisibility::Default;
    bool classVars = false; // after "class var"
    while (!AtEnd()) {
        const size_t before = FAt;
        // "class var" covers the run of fields right after it. In "class var A: Byte; B: Byte;
        // procedure P; C: Byte;" A and B are class members, while "procedure" ends the run and C
        // is an ordinary field.
        if (!(Tok().Kind == ptkIdentifier && (IsChar(',', 1) || IsChar(':', 1)))) classVars = false;
        if (Is(Pup::kw_end)) {
            Step();
            return;
        }
        if (Is(Pup::kw_strict) && (Is(Pup::kw_private, 1) || Is(Pup::kw_protected, 1))) {
            vis = Is(Pup::kw_private, 1) ? TPasVisibility::StrictPrivate : TPasVisibility::StrictProtected;
            Step();
            Step();
        } else if (Is(Pup::kw_private)) {
            vis = TPasVisibility::Private;
            Step();
        } else if (Is(Pup::kw_protected)) {
            vis = TPasVisibility::Protected;
            Step();
        } else if (Is(Pup::kw_public)) {
            vis = TPasVisibility::Public;
            Step();
        } else if (Is(Pup::kw_published)) {
            vis = TPasVisibility::Published;
            Step();
        } else if (Is(Pup::kw_automated)) {
            vis = TPasVisibility::Automated;
            Step();
        } else if (IsRoutineKeyword() || (Is(Pup::kw_class) && IsRoutineKeyword(1))
                   || (Is(Pup::kw_static) && IsRoutineKeyword(1))) {
            if (Is(Pup::kw_static)) Step();
            Type.Methods.append(ParseRoutineHeader(Is(Pup::kw_class), vis));
        } else if (Is(Pup::kw_property) || (Is(Pup::kw_class) && Is(Pup::kw_property, 1)))
            ParseProperty(Type, vis, Is(Pup::kw_class));
        else if (Is(Pup::kw_type)) ParseTypeSection(Type.NestedTypes, vis, Depth + 1, true);
        else if (Is(Pup::kw_var) || Is(Pup::kw_threadvar) || (Is(Pup::kw_class) && Is(Pup::kw_var, 1))) {
            const bool isClass = Is(Pup::kw_class);
            if (isClass) Step();
            Step();
            classVars = isClass;
        } else if (Is(Pup::kw_const)) {
            // Constants are passed over one declaration at a time and are not stored.
            Step();
            while (!AtEnd() && IsName()) SkipToSemicolon();
        } else if (Is(Pup::kw_case)) {
            // A variant part runs to the record's "end".
            int parens = 0;
            // The variant part has no "end" of its own, so the record's is left for the loop to
            // take. Fields inside it are not stored.
            while (!AtEnd() && !(parens == 0 && Is(Pup::kw_end))) {
                if (IsChar('(')) ++parens;
                else if (IsChar(')') && parens > 0) --parens;
                else if (Is(Pup::kw_record)) {
                    Step();
                    SkipBalancedEnd();
                    continue;
                }
                Step();
            }
        } else if (IsChar('[')) { // an attribute or a GUID
            while (!AtEnd() && !IsChar(']') && !Is(Pup::kw_end)) Step();
            if (IsChar(']')) Step();
        } else if (Tok().Kind == ptkIdentifier && (IsChar(',', 1) || IsChar(':', 1))) ParseFields(Type, vis, classVars);
        else if (Is(Pup::kw_class) && Tok(1).Kind == ptkIdentifier && IsChar(':', 2)) {
            Step();
            ParseFields(Type, vis, true);
        }
        // Whatever the branches made of this token, the loop must move on; without this a token
        // none of them takes would hold it forever.
        if (FAt == before) Step();
    }
    // Reached only when the text ran out before the body's "end".
    Type.Unterminated = true;
    ++FUnit.UnclosedBlocks;
}

// Returns false when no "=" follows the name, and the caller then drops the type. Kind is set only
// for the forms tested here; an alias, set, array or enumeration keeps its default.
bool PasUnitParser::ParseTypeDecl(TPasType& Type, int Depth)
{
    // At the name: "Name[<...>] = ..." to the closing ";".
    Type.Span.Start = Here();
    Type.Name = Text();
    Type.InImplementation = FInImplementation;
    Step();
    if (IsChar('<')) {
        int depth = 0;
        do {
            if (IsChar('<')) ++depth;
            else if (IsChar('>')) --depth;
            Step();
        } while (!AtEnd() && depth > 0 && !IsChar(';'));
    }
    if (!IsChar('=')) return false;
    Step();
    // In "TAge = type Integer" the word only makes a distinct type, so it is passed and the
    // definition is read as usual.
    if (Is(Pup::kw_type)) Step();
    if (Is(Pup::kw_packed)) Step();
    bool body = false;
    if (Is(Pup::kw_class)) {
        Step();
        // The token after "class" decides: "of" is a class reference, ";" a forward declaration,
        // "helper" a helper. Anything else is a real class, including "class(TBase);".
        if (Is(Pup::kw_of)) Type.Kind = TPasTypeKind::ClassOf;
        else if (IsChar(';')) Type.Kind = TPasTypeKind::ClassForward;
        else if (Is(Pup::kw_helper)) {
            Type.Kind = TPasTypeKind::ClassHelper;
            body = true;
        } else {
            Type.Kind = TPasTypeKind::Class;
            body = true;
        }
    } else if (Is(Pup::kw_interface) || Is(Pup::kw_dispinterface)) {
        const bool disp = Is(Pup::kw_dispinterface);
        Step();
        Type.Kind = IsChar(';') ? TPasTypeKind::InterfaceForward
                    : disp      ? TPasTypeKind::DispInterface
                                : TPasTypeKind::Interface;
        body = Type.Kind != TPasTypeKind::InterfaceForward;
    } else if (Is(Pup::kw_record)) {
        Step();
        Type.Kind = Is(Pup::kw_helper) ? TPasTypeKind::RecordHelper : TPasTypeKind::Record;
        body = true;
    } else if (Is(Pup::kw_object)) {
        Step();
        Type.Kind = TPasTypeKind::Object;
        body = true;
    }
    // Reads the heading's modifiers and ancestors, then the members. At the depth limit the
    // members are only skipped to their "end", which bounds the recursion for nested types.
    if (body) {
        while (Is(Pup::kw_abstract) || Is(Pup::kw_sealed) || Is(Pup::kw_helper)) Step();
        if (IsChar('(')) {
            Step();
            while (!AtEnd() && !IsChar(')') && !IsChar(';')) {
                if (Tok().Kind == ptkIdentifier) {
                    const size_t from = FAt;
                    // Called only to move past the name; the slice below takes the text together
                    // with its generic arguments, such as "TList<Integer>".
                    DottedName();
                    if (IsChar('<')) {
                        int depth = 0;
                        do {
                            if (IsChar('<')) ++depth;
                            else if (IsChar('>')) --depth;
                            Step();
                        } while (!AtEnd() && depth > 0 && !IsChar(';'));
                    }
                    Type.Ancestors.append(Slice(from, FAt));
                } else Step();
            }
            if (IsChar(')')) Step();
        }
        if (Is(Pup::kw_for) && Tok(1).Kind == ptkIdentifier) {
            Step();
            // Put in front, so for "class helper(TBase) for TFoo" the first entry is the helped
            // type TFoo and TBase follows.
            Type.Ancestors.prepend(DottedName());
        }
        if (IsChar(';') && Type.Kind == TPasTypeKind::Class) {
            // "TError = class(Exception);": a whole class without a body.
        } else if (Depth < kPupMaxDepth) ParseBody(Type, Depth);
        else SkipBalancedEnd();
    }
    // Forward declarations, class references and plain definitions have no member list to read, so
    // the rest is skipped to the ";".
    if (!body) {
        SkipToSemicolon();
    } else {
        // Hints after the body ("platform", "deprecated '...'") to the ";".
        while (!AtEnd() && !IsChar(';') && !IsSectionWord()) Step();
        if (IsChar(';')) Step();
    }
    Type.Span.End = SpanEnd(Type.Span);
    return true;
}

void PasUnitParser::ParseTypeSection(QList<TPasType>& Into, TPasVisibility Vis, int Depth, bool InClass, bool Top)
{
    Step(); // "type"
    TypeLoop(Into, Vis, Depth, InClass, Top);
}

// Apart from ParseTypeSection so that reading can begin at any declaration of a section, with no
// "type" word before it. It leaves the token that ends the section unread.
void PasUnitParser::TypeLoop(QList<TPasType>& Into, TPasVisibility Vis, int Depth, bool InClass, bool Top)
{
    while (!AtEnd()) {
        // Only unit-level sections record points, since a point counts the types in FUnit.Types
        // and a nested or local list would not match that count.
        if (Top && Checkpoint(Pup::cpTypes)) return;
        const size_t before = FAt;
        if (Is(Pup::kw_generic) && Tok(1).Kind == ptkIdentifier) Step();
        if (IsName() && (IsChar('=', 1) || IsChar('<', 1))) {
            TPasType t;
            t.Visibility = Vis;
            // A declaration with no "=" is dropped, but its tokens stay consumed, so the loop
            // still moves on.
            if (ParseTypeDecl(t, Depth)) Into.append(std::move(t));
        } else if (IsSectionWord()
                   || (InClass
                       && (Is(Pup::kw_private) || Is(Pup::kw_protected) || Is(Pup::kw_public) || Is(Pup::kw_published)
                           || Is(Pup::kw_strict) || Is(Pup::kw_property) || Is(Pup::kw_automated))))
            return;
        else if (Tok().Kind == ptkIdentifier && InClass) return; // fields after a nested type
        else Step();
        if (FAt == before) Step();
    }
}

// Handles one section or routine each time round, with a checkpoint before it. Ends at the closing
// "end.", at the end of the text, or when a checkpoint reports that an old parse has been met.
void PasUnitParser::UnitLoop()
{
    while (!AtEnd()) {
        if (Checkpoint(Pup::cpUnit)) return;
        const size_t before = FAt;
        if (Is(Pup::kw_interface)) {
            FUnit.InterfaceStart = Here();
            Assigned(hpInterfaceStart);
            Step();
        } else if (Is(Pup::kw_implementation)) {
            FUnit.ImplementationStart = Here();
            Assigned(hpImplementationStart);
            // From here on types are marked as implementation types, "uses" fills the second
            // clause and routines are read with their bodies.
            FInImplementation = true;
            Step();
        } else if (Is(Pup::kw_uses)) {
            Assigned(FInImplementation ? hpImplementationUses : hpInterfaceUses);
            ParseUses(FInImplementation ? FUnit.ImplementationUses : FUnit.InterfaceUses);
        } else if (Is(Pup::kw_type)) {
            ParseTypeSection(FUnit.Types, TPasVisibility::Default, 0, false, true);
            // The type loop may have met the old parse. Reading on would parse again what the old
            // result already holds.
            if (FStop) return;
        } else if (IsRoutineKeyword() || (Is(Pup::kw_class) && IsRoutineKeyword(1))) {
            TPasRoutine r = ParseRoutineHeader(Is(Pup::kw_class), TPasVisibility::Default);
            // In a unit's interface a header stands alone, and looking for a body there would take
            // the following const, var or type section for local declarations. Programs and
            // libraries have no such part, so their routines are always read in full.
            if (FInImplementation || FUnit.Kind != TPasModuleKind::Unit) ParseRoutineBody(r, 0);
            FUnit.Routines.append(std::move(r));
        } else if (Is(Pup::kw_initialization) || Is(Pup::kw_finalization)) {
            (Is(Pup::kw_initialization) ? FUnit.InitializationStart : FUnit.FinalizationStart) = Here();
            Assigned(Is(Pup::kw_initialization) ? hpInitializationStart : hpFinalizationStart);
            Step();
            // Statements to the unit's final "end".
            int depth = 0;
            // Stops at the unit's "end" or at "finalization" without consuming it, so the next
            // round records that position. Blocks inside the statements are counted so that their
            // "end" does not stop it early.
            while (!AtEnd() && !(depth == 0 && (Is(Pup::kw_end) || Is(Pup::kw_finalization)))) {
                if (Is(Pup::kw_begin) || Is(Pup::kw_try) || Is(Pup::kw_case) || Is(Pup::kw_asm)) ++depth;
                else if (Is(Pup::kw_end)) --depth;
                Step();
            }
        } else if (Is(Pup::kw_begin)) {
            // A program's main block, or a unit's initialization.
            if (FUnit.Kind == TPasModuleKind::Unit) {
                FUnit.InitializationStart = Here();
                Assigned(hpInitializationStart);
            }
            Assigned(hpMainBlock);
            Assigned(hpEndPos);
            ParseBlock(FUnit.MainBlock);
            // The block's End lies just past its "end", a word of three characters: offset 250
            // gives 247, where the word starts.
            FUnit.EndPos = {FUnit.MainBlock.End.Line, FUnit.MainBlock.End.Column - 3, FUnit.MainBlock.End.Offset - 3};
            // Text after the final "end." is not part of the module and is not read.
            if (IsChar('.')) break;
        } else if (Is(Pup::kw_end) && IsChar('.', 1)) {
            FUnit.EndPos = Here();
            Assigned(hpEndPos);
            break;
        } else if (Is(Pup::kw_var) || Is(Pup::kw_const) || Is(Pup::kw_label) || Is(Pup::kw_threadvar)
                   || Is(Pup::kw_resourcestring) || Is(Pup::kw_exports)) {
            SkipDeclarations();
        } else Step();
        if (FAt == before) Step();
    }
}

// Reads the module header if there is one and then the sections; text without a header keeps the
// default Kind and is still parsed. The result is moved out of FUnit, so a parser serves for one
// call.
TPasUnit PasUnitParser::Parse()
{
    if (Is(Pup::kw_unit) || Is(Pup::kw_program) || Is(Pup::kw_library) || Is(Pup::kw_package)) {
        FUnit.Kind = Is(Pup::kw_unit)      ? TPasModuleKind::Unit
                     : Is(Pup::kw_program) ? TPasModuleKind::Program
                     : Is(Pup::kw_library) ? TPasModuleKind::Library
                                           : TPasModuleKind::Package;
        Step();
        FUnit.NameSpan.Start = Here();
        const size_t nameAt = FAt;
        FUnit.Name = DottedName();
        // No name read (a cut or damaged header): an empty span where it
        // would start.
        FUnit.NameSpan.End = FAt > nameAt ? PrevEnd() : FUnit.NameSpan.Start;
        // Also passes a program's parameter list, as in "program P(Input, Output);".
        SkipToSemicolon();
    }
    UnitLoop();
    return std::move(FUnit);
}

} // namespace Pup::UnitParse

// An empty Class selects plain routines, since those have an empty ClassName; an empty Name
// selects every routine of the class. Without an implementation part the list is empty. The
// pointers lead into Routines and hold only while that list is unchanged.
QList<const TPasRoutine*> TPasUnit::Implementations(const QString& Class, const QString& Name) const
{
    QList<const TPasRoutine*> out;
    for (const TPasRoutine& r : Routines) {
        if (!ImplementationStart.IsValid() || r.Span.Start.Offset < ImplementationStart.Offset) continue;
        if (r.ClassName.compare(Class, Qt::CaseInsensitive) != 0) continue;
        if (!Name.isEmpty() && r.Name.compare(Name, Qt::CaseInsensitive) != 0) continue;
        out.append(&r);
    }
    return out;
}

// Depth first: a type, then its nested types, then the next sibling. A nested type of an earlier
// class is thus found before a later unit-level type of the same name.
static const TPasType* pupFindType(const QList<TPasType>& Types, const QString& Name)
{
    for (const TPasType& t : Types) {
        if (t.Name.compare(Name, Qt::CaseInsensitive) == 0) return &t;
        if (const TPasType* n = pupFindType(t.NestedTypes, Name)) return n;
    }
    return nullptr;
}

const TPasType* TPasUnit::FindType(const QString& Name) const { return pupFindType(Types, Name); }

// The token list is a temporary that lives until the whole expression is done, which covers the
// complete parse.
TPasUnit ParsePascalUnit(const QString& Text) { return Pup::ParseTokens(Pup::TTokenList(Text)); }

// With a null Trail no checkpoints are kept and the text is simply parsed to its end.
TPasUnit Pup::ParseTokens(const TTokenList& Tokens, TParseTrail* Trail)
{
    return UnitParse::PasUnitParser(Tokens, Trail).Parse();
}
