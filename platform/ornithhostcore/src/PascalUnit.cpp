// The host's Pascal declaration parser (see PascalUnit.h): recursive
// descent over the tokenizer's code tokens (directives and comments left
// out).  Every step consumes a token or returns to a caller that does, and
// recursion (nested types and routines) stops at a fixed depth, so any
// text ends with bounded stack.
#include "ornithhostcore/PascalUnit.h"

#include "ornithhostcore/PascalScanner.h"

#include <vector>

namespace {

constexpr int kPupMaxDepth = 48;

class PasUnitParser {
public:
    explicit PasUnitParser(const QString& Text)
        : FScanner(Text)
    {
        // About one token per six characters in Pascal source: one
        // allocation in most texts instead of a copy at every doubling.
        FToks.reserve(size_t(Text.size() / 6) + 16);
        for (;;) {
            const TPascalToken& t = FScanner.Next();
            if (t.Kind == ptkDirective) continue;
            FToks.push_back(t);
            if (t.Kind == ptkEnd) break;
        }
    }

    TPasUnit Parse();

private:
    const TPascalToken& Tok(size_t Ahead = 0) const
    {
        const size_t i = FAt + Ahead;
        return i < FToks.size() ? FToks[i] : FToks.back();
    }
    bool AtEnd() const { return Tok().Kind == ptkEnd; }
    void Step() { if (FAt + 1 < FToks.size()) ++FAt; }
    bool Is(QStringView Kw, size_t Ahead = 0) const { return FScanner.IsKeyword(Tok(Ahead), Kw); }
    bool PrevIs(QStringView Kw) const { return FAt > 0 && FScanner.IsKeyword(FToks[FAt - 1], Kw); }
    bool IsChar(char16_t C, size_t Ahead = 0) const { return Tok(Ahead).Kind == int(C); }
    QString Text(size_t Ahead = 0) const { return FScanner.TokenText(Tok(Ahead)).toString(); }
    TPasPos StartOf(const TPascalToken& T) const { return {T.Line, T.Column, T.Position}; }
    TPasPos EndOf(const TPascalToken& T) const;
    TPasPos Here() const { return StartOf(Tok()); }
    TPasPos PrevEnd() const { return FAt > 0 ? EndOf(FToks[FAt - 1]) : Here(); }
    // Where a span that started at S.Start ends: after the last token read,
    // or empty at its start when nothing was read into it.
    TPasPos SpanEnd(const TPasSpan& S) const
    {
        const TPasPos e = PrevEnd();
        return S.Start.IsValid() && e.Offset < S.Start.Offset ? S.Start : e;
    }
    // The source text from one token to just before another, blanks folded.
    QString Slice(size_t From, size_t To) const;
    bool IsName() const { return Tok().Kind == ptkIdentifier && (Tok().Escaped || !TPascalScanner::IsReservedWord(Text())); }
    bool IsRoutineKeyword(size_t Ahead = 0) const
    {
        return Is(u"procedure", Ahead) || Is(u"function", Ahead) || Is(u"constructor", Ahead) || Is(u"destructor", Ahead)
            || Is(u"operator", Ahead);
    }
    bool IsSectionWord() const;

    QString DottedName();
    void ParseUses(TPasUsesClause& Clause);
    void SkipDeclarations();
    void SkipToSemicolon();
    void SkipBalancedEnd();
    void ParseTypeSection(QList<TPasType>& Into, TPasVisibility Vis, int Depth, bool InClass);
    bool ParseTypeDecl(TPasType& Type, int Depth);
    void ParseBody(TPasType& Type, int Depth);
    void ParseFields(TPasType& Type, TPasVisibility Vis, bool ClassMember);
    void ParseProperty(TPasType& Type, TPasVisibility Vis, bool ClassMember);
    TPasRoutine ParseRoutineHeader(bool ClassMember, TPasVisibility Vis);
    void ParseParams(TPasRoutine& R);
    void ParseDirectives(TPasRoutine& R);
    void ParseRoutineBody(TPasRoutine& R, int Depth);
    bool ParseBlock(TPasSpan& Span); // at "begin"/"asm": to the matching "end"; false when cut short

    TPascalScanner FScanner;
    std::vector<TPascalToken> FToks;
    size_t FAt = 0;
    bool FInImplementation = false;
    TPasUnit FUnit;
};

TPasPos PasUnitParser::EndOf(const TPascalToken& T) const
{
    // Only comments and strings stay on one line... except block comments,
    // which are not code tokens here; a code token never spans a line.
    return {T.Line, T.Column + int(T.Length), T.Position + T.Length};
}

QString PasUnitParser::Slice(size_t From, size_t To) const
{
    QString out;
    for (size_t i = From; i < To && i < FToks.size(); ++i) {
        const TPascalToken& t = FToks[i];
        if (t.Kind == ptkEnd) break;
        if (!out.isEmpty() && i > From && FToks[i - 1].Position + FToks[i - 1].Length < t.Position
            - (t.Escaped ? 1 : 0))
            out.append(u' ');
        if (t.Escaped) out.append(u'&');
        out.append(FScanner.TokenText(t));
    }
    return out;
}

bool PasUnitParser::IsSectionWord() const
{
    static const char16_t* words[] = {u"type", u"var", u"const", u"resourcestring", u"threadvar", u"label",
        u"uses", u"exports", u"implementation", u"initialization", u"finalization", u"begin", u"interface", u"end",
        u"procedure", u"function", u"constructor", u"destructor", u"operator", u"class", u"asm"};
    for (const char16_t* w : words)
        if (Is(w)) return true;
    return false;
}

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
            if (Is(u"in") && Tok(1).Kind == ptkString) {
                Step();
                u.InFile = Text().mid(1).chopped(Text().endsWith(u'\'') && Text().size() > 1 ? 1 : 0).replace(
                    QStringLiteral("''"), QStringLiteral("'"));
                Step();
            }
            Clause.Units.append(u);
            continue;
        }
        if (IsSectionWord()) break; // a clause cut short
        Step();
    }
    if (IsChar(';')) Step();
    Clause.Span.End = SpanEnd(Clause.Span);
}

void PasUnitParser::SkipToSemicolon()
{
    int parens = 0;
    while (!AtEnd()) {
        if (IsChar('(') || IsChar('[')) ++parens;
        else if ((IsChar(')') || IsChar(']')) && parens > 0) --parens;
        else if (IsChar(';') && parens == 0) {
            Step();
            return;
        } else if (Is(u"record") || (Is(u"object") && !PrevIs(u"of"))) {
            Step();
            SkipBalancedEnd();
            continue;
        } else if (Is(u"end") && parens == 0)
            return;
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
        const bool typeBody = (Is(u"class") || Is(u"interface") || Is(u"object") || Is(u"dispinterface"))
            && FAt > 0 && FToks[FAt - 1].Kind == '=' && !IsChar(';', 1) && !Is(u"of", 1);
        if (Is(u"record") || typeBody) ++depth;
        else if (Is(u"end") && --depth == 0) {
            Step();
            return;
        }
        Step();
    }
    ++FUnit.UnclosedBlocks;
}

void PasUnitParser::SkipDeclarations()
{
    // The body of a "const", "var", "label", "exports" or "resourcestring"
    // section: declarations up to the next section word.  A routine type
    // after ":" or "=" is part of a declaration.
    Step();
    while (!AtEnd()) {
        if (IsSectionWord() && !(IsRoutineKeyword() && FAt > 0 && (FToks[FAt - 1].Kind == ':' || FToks[FAt - 1].Kind == '=')))
            return;
        if (Is(u"record")) {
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


bool PasUnitParser::ParseBlock(TPasSpan& Span)
{
    Span.Start = Here();
    const bool isAsm = Is(u"asm");
    Step();
    int depth = 1;
    while (!AtEnd()) {
        if (Is(u"end")) {
            if (--depth == 0) {
                Span.End = EndOf(Tok());
                Step();
                return true;
            }
        } else if (!isAsm && (Is(u"begin") || Is(u"try") || Is(u"case") || Is(u"asm") || Is(u"record")))
            ++depth;
        Step();
    }
    Span.End = Here();
    ++FUnit.UnclosedBlocks;
    return false;
}

void PasUnitParser::ParseParams(TPasRoutine& R)
{
    // At "(": groups split by ";" at depth 0.
    R.ParamsSpan.Start = Here();
    Step();
    int depth = 0;
    while (!AtEnd()) {
        if (depth == 0 && IsChar(')')) break;
        TPasParam proto;
        if (Is(u"const") || Is(u"var") || Is(u"out") || Is(u"constref")) {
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
        size_t typeFrom = 0, typeTo = 0, defFrom = 0, defTo = 0;
        if (IsChar(':')) {
            Step();
            typeFrom = FAt;
        }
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
            R.Params.append(p);
        }
        if (IsChar(';')) Step();
        else if (!IsChar(')')) break;
    }
    if (IsChar(')')) {
        R.ParamsSpan.End = EndOf(Tok());
        Step();
    } else
        R.ParamsSpan.End = SpanEnd(R.ParamsSpan);
}

void PasUnitParser::ParseDirectives(TPasRoutine& R)
{
    // After the header's ";": "virtual;", "message WM_X;", "external 'lib' name 'x';", ...
    static const char16_t* words[] = {u"virtual", u"override", u"overload", u"abstract", u"reintroduce", u"static",
        u"dynamic", u"message", u"stdcall", u"cdecl", u"pascal", u"register", u"safecall", u"inline", u"deprecated",
        u"platform", u"library", u"experimental", u"final", u"dispid", u"forward", u"external", u"assembler",
        u"export", u"far", u"near", u"varargs", u"public", u"alias", u"compilerproc", u"internproc", u"nostackframe",
        u"interrupt", u"local", u"noreturn", u"iocheck", u"winapi", u"mwpascal", u"unimplemented", u"hardfloat",
        u"softfloat", u"ms_abi_default", u"sysv_abi_default", u"vectorcall", u"enumerator", u"rtlproc", u"oldfpccall",
        u"cppdecl", u"syscall", u"weakexternal", u"noinline", u"saveregisters", u"nodefault"};
    for (;;) {
        bool found = false;
        if (IsChar('[')) { // "[public, alias: 'x']"
            while (!AtEnd() && !IsChar(']')) Step();
            Step();
            if (IsChar(';')) Step();
            continue;
        }
        if (Tok().Kind == ptkIdentifier) {
            for (const char16_t* w : words) {
                if (Is(w)) {
                    found = true;
                    break;
                }
            }
        }
        // "public" opens a visibility section in a class body; as a directive
        // it is followed by ";" or "name".
        if (found && Is(u"public") && !(IsChar(';', 1) || FScanner.IsKeyword(Tok(1), u"name"))) found = false;
        if (!found) return;
        R.Directives.append(Text().toLower());
        if (Is(u"inline") && IsChar('(', 1)) R.InlineCode = true;
        Step();
        while (!AtEnd() && !IsChar(';') && !IsSectionWord()) Step();
        if (IsChar(';')) Step();
    }
}

TPasRoutine PasUnitParser::ParseRoutineHeader(bool ClassMember, TPasVisibility Vis)
{
    TPasRoutine r;
    r.IsClassMember = ClassMember;
    r.Visibility = Vis;
    r.Span.Start = Here();
    if (ClassMember) Step(); // "class"
    if (Is(u"function")) r.Kind = TPasRoutineKind::Function;
    else if (Is(u"constructor")) r.Kind = TPasRoutineKind::Constructor;
    else if (Is(u"destructor")) r.Kind = TPasRoutineKind::Destructor;
    else if (Is(u"operator")) r.Kind = TPasRoutineKind::Operator;
    Step();
    // The name: dotted parts, each perhaps with generic parameters.
    QStringList parts;
    while (!AtEnd()) {
        if (Tok().Kind != ptkIdentifier && r.Kind != TPasRoutineKind::Operator) break;
        if (IsChar('(') || IsChar(';') || IsChar(':')) break;
        parts.append(Text());
        Step();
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

void PasUnitParser::ParseRoutineBody(TPasRoutine& R, int Depth)
{
    if (R.InlineCode || R.Directives.contains(QStringLiteral("forward")) || R.Directives.contains(QStringLiteral("external")))
        return;
    while (!AtEnd()) {
        if (Is(u"begin") || Is(u"asm")) {
            R.HasBody = true;
            R.BodyUnterminated = !ParseBlock(R.Body);
            if (IsChar(';')) Step();
            return;
        }
        if (Is(u"var") || Is(u"const") || Is(u"label") || Is(u"threadvar") || Is(u"resourcestring")) {
            SkipDeclarations();
        } else if (Is(u"type")) {
            QList<TPasType> local;
            ParseTypeSection(local, TPasVisibility::Default, Depth + 1, false);
        } else if (IsRoutineKeyword() || (Is(u"class") && IsRoutineKeyword(1))) {
            TPasRoutine inner = ParseRoutineHeader(Is(u"class"), TPasVisibility::Default);
            if (Depth < kPupMaxDepth) ParseRoutineBody(inner, Depth + 1);
            R.Nested.append(inner);
        } else
            return; // not a routine block: the caller reads on
    }
}

void PasUnitParser::ParseFields(TPasType& Type, TPasVisibility Vis, bool ClassMember)
{
    // "A, B: Integer;" (the names, then the type to ";" or "end").
    QList<TPasField> names;
    while (Tok().Kind == ptkIdentifier) {
        TPasField f;
        f.Name = Text();
        f.Span = {Here(), EndOf(Tok())};
        f.Visibility = Vis;
        f.IsClassMember = ClassMember;
        names.append(f);
        Step();
        if (!IsChar(',')) break;
        Step();
    }
    if (!IsChar(':')) {
        Step();
        return;
    }
    Step();
    const size_t from = FAt;
    int depth = 0;
    while (!AtEnd()) {
        if (IsChar('(') || IsChar('[')) ++depth;
        else if ((IsChar(')') || IsChar(']')) && depth > 0) --depth;
        else if (depth == 0 && (IsChar(';') || Is(u"end"))) break;
        else if (Is(u"record")) {
            Step();
            SkipBalancedEnd();
            continue;
        }
        Step();
    }
    const QString type = Slice(from, FAt);
    if (IsChar(';')) Step();
    for (TPasField& f : names) {
        f.Type = type;
        Type.Fields.append(f);
    }
}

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
    while (!AtEnd() && !(depth == 0 && (IsChar(';') || IsChar(':') || Is(u"end")))) {
        if (IsChar('[')) ++depth;
        else if (IsChar(']') && depth > 0) --depth;
        Step();
    }
    if (IsChar(':')) {
        Step();
        const size_t from = FAt;
        while (!AtEnd() && Tok().Kind == ptkIdentifier && !Is(u"read") && !Is(u"write") && !Is(u"index")
            && !Is(u"default") && !Is(u"stored") && !Is(u"implements") && !Is(u"nodefault") && !Is(u"end")) {
            Step();
            if (!IsChar('.')) break;
            Step();
        }
        p.Type = Slice(from, FAt);
    }
    SkipToSemicolon();
    while (Is(u"default") && IsChar(';', 1)) { // "property Items[I: Integer]: T ...; default;"
        Step();
        Step();
    }
    p.Span.End = SpanEnd(p.Span);
    Type.Properties.append(p);
}

void PasUnitParser::ParseBody(TPasType& Type, int Depth)
{
    // Members up to the body's "end" (a record's "case" part included).
    TPasVisibility vis = TPasVisibility::Default;
    bool classVars = false; // after "class var"
    while (!AtEnd()) {
        const size_t before = FAt;
        if (!(Tok().Kind == ptkIdentifier && (IsChar(',', 1) || IsChar(':', 1)))) classVars = false;
        if (Is(u"end")) {
            Step();
            return;
        }
        if (Is(u"strict") && (Is(u"private", 1) || Is(u"protected", 1))) {
            vis = Is(u"private", 1) ? TPasVisibility::StrictPrivate : TPasVisibility::StrictProtected;
            Step();
            Step();
        } else if (Is(u"private")) { vis = TPasVisibility::Private; Step(); }
        else if (Is(u"protected")) { vis = TPasVisibility::Protected; Step(); }
        else if (Is(u"public")) { vis = TPasVisibility::Public; Step(); }
        else if (Is(u"published")) { vis = TPasVisibility::Published; Step(); }
        else if (Is(u"automated")) { vis = TPasVisibility::Automated; Step(); }
        else if (IsRoutineKeyword() || (Is(u"class") && IsRoutineKeyword(1)) || (Is(u"static") && IsRoutineKeyword(1))) {
            if (Is(u"static")) Step();
            Type.Methods.append(ParseRoutineHeader(Is(u"class"), vis));
        } else if (Is(u"property") || (Is(u"class") && Is(u"property", 1)))
            ParseProperty(Type, vis, Is(u"class"));
        else if (Is(u"type"))
            ParseTypeSection(Type.NestedTypes, vis, Depth + 1, true);
        else if (Is(u"var") || Is(u"threadvar") || (Is(u"class") && Is(u"var", 1))) {
            const bool isClass = Is(u"class");
            if (isClass) Step();
            Step();
            classVars = isClass;
        } else if (Is(u"const")) {
            Step();
            while (!AtEnd() && IsName()) SkipToSemicolon();
        } else if (Is(u"case")) {
            // A variant part runs to the record's "end".
            int parens = 0;
            while (!AtEnd() && !(parens == 0 && Is(u"end"))) {
                if (IsChar('(')) ++parens;
                else if (IsChar(')') && parens > 0) --parens;
                else if (Is(u"record")) {
                    Step();
                    SkipBalancedEnd();
                    continue;
                }
                Step();
            }
        } else if (IsChar('[')) { // an attribute or a GUID
            while (!AtEnd() && !IsChar(']') && !Is(u"end")) Step();
            if (IsChar(']')) Step();
        } else if (Tok().Kind == ptkIdentifier && (IsChar(',', 1) || IsChar(':', 1)))
            ParseFields(Type, vis, classVars);
        else if (Is(u"class") && Tok(1).Kind == ptkIdentifier && IsChar(':', 2)) {
            Step();
            ParseFields(Type, vis, true);
        }
        if (FAt == before) Step();
    }
    Type.Unterminated = true;
    ++FUnit.UnclosedBlocks;
}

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
    if (Is(u"type")) Step();
    if (Is(u"packed")) Step();
    bool body = false;
    if (Is(u"class")) {
        Step();
        if (Is(u"of")) Type.Kind = TPasTypeKind::ClassOf;
        else if (IsChar(';')) Type.Kind = TPasTypeKind::ClassForward;
        else if (Is(u"helper")) {
            Type.Kind = TPasTypeKind::ClassHelper;
            body = true;
        } else {
            Type.Kind = TPasTypeKind::Class;
            body = true;
        }
    } else if (Is(u"interface") || Is(u"dispinterface")) {
        const bool disp = Is(u"dispinterface");
        Step();
        Type.Kind = IsChar(';') ? TPasTypeKind::InterfaceForward : disp ? TPasTypeKind::DispInterface : TPasTypeKind::Interface;
        body = Type.Kind != TPasTypeKind::InterfaceForward;
    } else if (Is(u"record")) {
        Step();
        Type.Kind = Is(u"helper") ? TPasTypeKind::RecordHelper : TPasTypeKind::Record;
        body = true;
    } else if (Is(u"object")) {
        Step();
        Type.Kind = TPasTypeKind::Object;
        body = true;
    }
    if (body) {
        while (Is(u"abstract") || Is(u"sealed") || Is(u"helper")) Step();
        if (IsChar('(')) {
            Step();
            while (!AtEnd() && !IsChar(')') && !IsChar(';')) {
                if (Tok().Kind == ptkIdentifier) {
                    const size_t from = FAt;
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
                } else
                    Step();
            }
            if (IsChar(')')) Step();
        }
        if (Is(u"for") && Tok(1).Kind == ptkIdentifier) {
            Step();
            Type.Ancestors.prepend(DottedName());
        }
        if (IsChar(';') && Type.Kind == TPasTypeKind::Class) {
            // "TError = class(Exception);": a whole class without a body.
        } else if (Depth < kPupMaxDepth)
            ParseBody(Type, Depth);
        else
            SkipBalancedEnd();
    }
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

void PasUnitParser::ParseTypeSection(QList<TPasType>& Into, TPasVisibility Vis, int Depth, bool InClass)
{
    Step(); // "type"
    while (!AtEnd()) {
        const size_t before = FAt;
        if (Is(u"generic") && Tok(1).Kind == ptkIdentifier) Step();
        if (IsName() && (IsChar('=', 1) || IsChar('<', 1))) {
            TPasType t;
            t.Visibility = Vis;
            if (ParseTypeDecl(t, Depth)) Into.append(t);
        } else if (IsSectionWord() || (InClass && (Is(u"private") || Is(u"protected") || Is(u"public")
                       || Is(u"published") || Is(u"strict") || Is(u"property") || Is(u"automated"))))
            return;
        else if (Tok().Kind == ptkIdentifier && InClass)
            return; // fields after a nested type
        else
            Step();
        if (FAt == before) Step();
    }
}

TPasUnit PasUnitParser::Parse()
{
    if (Is(u"unit") || Is(u"program") || Is(u"library") || Is(u"package")) {
        FUnit.Kind = Is(u"unit") ? TPasModuleKind::Unit : Is(u"program") ? TPasModuleKind::Program
            : Is(u"library") ? TPasModuleKind::Library : TPasModuleKind::Package;
        Step();
        FUnit.NameSpan.Start = Here();
        const size_t nameAt = FAt;
        FUnit.Name = DottedName();
        // No name read (a cut or damaged header): an empty span where it
        // would start.
        FUnit.NameSpan.End = FAt > nameAt ? PrevEnd() : FUnit.NameSpan.Start;
        SkipToSemicolon();
    }
    while (!AtEnd()) {
        const size_t before = FAt;
        if (Is(u"interface")) {
            FUnit.InterfaceStart = Here();
            Step();
        } else if (Is(u"implementation")) {
            FUnit.ImplementationStart = Here();
            FInImplementation = true;
            Step();
        } else if (Is(u"uses")) {
            ParseUses(FInImplementation ? FUnit.ImplementationUses : FUnit.InterfaceUses);
        } else if (Is(u"type")) {
            ParseTypeSection(FUnit.Types, TPasVisibility::Default, 0, false);
        } else if (IsRoutineKeyword() || (Is(u"class") && IsRoutineKeyword(1))) {
            TPasRoutine r = ParseRoutineHeader(Is(u"class"), TPasVisibility::Default);
            if (FInImplementation || FUnit.Kind != TPasModuleKind::Unit) ParseRoutineBody(r, 0);
            FUnit.Routines.append(r);
        } else if (Is(u"initialization") || Is(u"finalization")) {
            (Is(u"initialization") ? FUnit.InitializationStart : FUnit.FinalizationStart) = Here();
            Step();
            // Statements to the unit's final "end".
            int depth = 0;
            while (!AtEnd() && !(depth == 0 && (Is(u"end") || Is(u"finalization")))) {
                if (Is(u"begin") || Is(u"try") || Is(u"case") || Is(u"asm")) ++depth;
                else if (Is(u"end")) --depth;
                Step();
            }
        } else if (Is(u"begin")) {
            // A program's main block, or a unit's initialization.
            if (FUnit.Kind == TPasModuleKind::Unit) FUnit.InitializationStart = Here();
            ParseBlock(FUnit.MainBlock);
            FUnit.EndPos = {FUnit.MainBlock.End.Line, FUnit.MainBlock.End.Column - 3, FUnit.MainBlock.End.Offset - 3};
            if (IsChar('.')) break;
        } else if (Is(u"end") && IsChar('.', 1)) {
            FUnit.EndPos = Here();
            break;
        } else if (Is(u"var") || Is(u"const") || Is(u"label") || Is(u"threadvar") || Is(u"resourcestring")
            || Is(u"exports")) {
            SkipDeclarations();
        } else
            Step();
        if (FAt == before) Step();
    }
    return FUnit;
}

} // namespace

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

static const TPasType* pupFindType(const QList<TPasType>& Types, const QString& Name)
{
    for (const TPasType& t : Types) {
        if (t.Name.compare(Name, Qt::CaseInsensitive) == 0) return &t;
        if (const TPasType* n = pupFindType(t.NestedTypes, Name)) return n;
    }
    return nullptr;
}

const TPasType* TPasUnit::FindType(const QString& Name) const
{
    return pupFindType(Types, Name);
}

TPasUnit ParsePascalUnit(const QString& Text)
{
    return PasUnitParser(Text).Parse();
}
