// The unit manager's refresh after an edit, which scans again only around
// the change, takes the parse up from before it and moves the symbols when
// the change left them as they were: after every edit of long random series
// over real units of Debian's fpc-source (characters and words typed and
// taken away, edits inside comments, strings and routine bodies, words
// renamed everywhere at once, classes
// inserted and removed, the syntax broken and repaired, edits undone) the
// manager's unit equals, field for field and place for place, the unit of
// a full parse of the same text.  Edits inside routine bodies, comments and
// white space move the old symbols; edits inside a class declaration build
// only that class's symbols anew.
#include "ornithhostcore/PascalUnitManager.h"

#include "PascalCorpus.h"

#include "hostdesign/EditorAPI.h"
#include "kxtest/QtPrinters.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <random>

using namespace Pasmgr;
using namespace Symbols;

namespace {

// Line, column and offset are all written, so a symbol moved to the right offset but left with an
// old line or column still shows up as a difference between two dumps.
QString puiPos(const TPasPos& P) { return QStringLiteral("%1:%2:%3").arg(P.Line).arg(P.Column).arg(P.Offset); }
QString puiSpan(const TPasSpan& S) { return puiPos(S.Start) + u'-' + puiPos(S.End); }

// Writes one routine as a single line of text and then its nested routines below it. The dumps are
// compared as plain strings, so a field left out here is a field the series cannot find wrong.
void puiRoutine(const TPasRoutine& R, const QString& In, QStringList& Out)
{
    QString params;
    // The parameters are joined with their modifier, type and default into one string, since
    // TPasParam has no line of its own in the dump.
    for (const TPasParam& p : R.Params) params += p.Modifier + u' ' + p.Name + u':' + p.Type + u'=' + p.Default + u';';
    Out << In
               + QStringLiteral("routine %1 %2 %3 %4 vis%5 kind%6 cm%7 span %8 params %9 (%10) result %11 %12 dir %13 "
                                "body%14 %15 inl%16 unterm%17")
                     .arg(R.Name, R.QualifiedName, R.ClassName)
                     .arg(R.Name.size())
                     .arg(int(R.Visibility))
                     .arg(int(R.Kind))
                     .arg(R.IsClassMember)
                     .arg(puiSpan(R.Span), puiSpan(R.ParamsSpan), params, puiSpan(R.ResultSpan), R.ResultType,
                          R.Directives.join(u','))
                     .arg(R.HasBody)
                     .arg(puiSpan(R.Body))
                     .arg(R.InlineCode)
                     .arg(R.BodyUnterminated);
    // One more space of indentation for each level. A nested routine that wrongly ends up beside
    // its parent keeps its text but loses a space, and so still differs.
    for (const TPasRoutine& n : R.Nested) puiRoutine(n, In + u' ', Out);
}

// Writes the type's own line, then its methods, properties, fields and nested types in that fixed
// order. The order within each list is kept as the parser left it, so members that are right but
// in another order count as a difference too.
void puiType(const TPasType& T, const QString& In, QStringList& Out)
{
    Out << In
               + QStringLiteral("type %1 kind%2 anc %3 vis%4 span %5 impl%6 unterm%7")
                     .arg(T.Name)
                     .arg(int(T.Kind))
                     .arg(T.Ancestors.join(u','))
                     .arg(int(T.Visibility))
                     .arg(puiSpan(T.Span))
                     .arg(T.InImplementation)
                     .arg(T.Unterminated);
    for (const TPasRoutine& r : T.Methods) puiRoutine(r, In + u' ', Out);
    for (const TPasProperty& p : T.Properties)
        Out << In
                   + QStringLiteral(" property %1:%2 cm%3 vis%4 %5")
                         .arg(p.Name, p.Type)
                         .arg(p.IsClassMember)
                         .arg(int(p.Visibility))
                         .arg(puiSpan(p.Span));
    for (const TPasField& f : T.Fields)
        Out << In
                   + QStringLiteral(" field %1:%2 cm%3 vis%4 %5")
                         .arg(f.Name, f.Type)
                         .arg(f.IsClassMember)
                         .arg(int(f.Visibility))
                         .arg(puiSpan(f.Span));
    for (const TPasType& n : T.NestedTypes) puiType(n, In + u' ', Out);
}

// The line with the clause's own span comes first, so a moved or lost clause is seen even when its
// list of units is empty.
void puiUses(const char* Name, const TPasUsesClause& C, QStringList& Out)
{
    Out << QString::fromLatin1(Name) + u' ' + puiSpan(C.Span);
    for (const TPasUsedUnit& u : C.Units) Out << QStringLiteral(" %1 in %2 %3").arg(u.Name, u.InFile, puiSpan(u.Span));
}

// Flattens a whole parse into lines, one for each header, clause, type, member or routine. Two
// parses are then equal when their lists are, and the first unequal line names the item that went
// wrong.
QStringList puiDumpParse(const TPasUnit& U)
{
    QStringList out;
    out << QStringLiteral("unit %1 kind%2 %3 intf %4 impl %5 init %6 fin %7 main %8 end %9 unclosed %10")
               .arg(U.Name)
               .arg(int(U.Kind))
               .arg(puiSpan(U.NameSpan), puiPos(U.InterfaceStart), puiPos(U.ImplementationStart),
                    puiPos(U.InitializationStart), puiPos(U.FinalizationStart), puiSpan(U.MainBlock), puiPos(U.EndPos))
               .arg(U.UnclosedBlocks);
    puiUses("interface uses", U.InterfaceUses, out);
    puiUses("implementation uses", U.ImplementationUses, out);
    for (const TPasType& t : U.Types) puiType(t, QString(), out);
    for (const TPasRoutine& r : U.Routines) puiRoutine(r, QString(), out);
    return out;
}

// Writes one symbol without its members. The part common to the symbol kinds comes first, with the
// dynamic type's name, so that two symbols of different classes differ even where name and place
// agree. A null pointer is written as a word instead of being followed.
QString puiSym(const TBaseSymbol* S)
{
    if (!S) return QStringLiteral("null");
    QString s =
        QStringLiteral("%1 %2 @%3:%4").arg(QString::fromLatin1(typeid(*S).name()), S->Name).arg(S->Offset).arg(S->Line);
    s += u' ' + S->Handle();
    if (auto* p = dynamic_cast<const TProcSymbol*>(S)) {
        s += QStringLiteral(" k%1 cm%2 vis%3 cls %4 (%5) [%6] : %7 dir %8 decl %9-%10")
                 .arg(int(p->Kind))
                 .arg(p->IsClassMember)
                 .arg(p->Visibility)
                 .arg(p->ClassName, p->Params, p->ParamTypes, p->ResultType, p->Directives.join(u','))
                 .arg(p->DeclStart)
                 .arg(p->DeclEnd);
        s += QStringLiteral(" impl %1-%2 body %3 code %4 overloads")
                 .arg(p->ImplStart)
                 .arg(p->ImplEnd)
                 .arg(p->BodyStart)
                 .arg(p->CodePos);
        // The overloads are named by handle and offset instead of by another puiSym: a list that
        // holds the symbol itself would otherwise send the function round without end.
        for (const TProcSymbol* o : p->OverloadList) s += QStringLiteral(" %1@%2").arg(o->Handle()).arg(o->Offset);
    } else if (auto* v = dynamic_cast<const TVarSymbol*>(S))
        s += QStringLiteral(" : %1 vis%2 const%3").arg(v->TypeName).arg(v->Visibility).arg(v->IsConst);
    else if (auto* p = dynamic_cast<const TPropertySymbol*>(S))
        s += QStringLiteral(" : %1 vis%2 r%3 w%4 name@%5")
                 .arg(p->TypeName)
                 .arg(p->Visibility)
                 .arg(p->HasRead)
                 .arg(p->HasWrite)
                 .arg(p->NameOffset);
    else if (auto* t = dynamic_cast<const TTypeSymbol*>(S))
        s += QStringLiteral(" kind%1 vis%2").arg(int(t->Kind)).arg(t->Visibility);
    return s;
}

// Declared ahead because puiClassLike and puiList call each other: a class writes its member
// lists, and an entry of a list may again be a class or an interface.
void puiList(const char* Name, const QList<TBaseSymbol*>& L, const QString& In, QStringList& Out);

void puiClassLike(const TBaseSymbol* S, const QString& In, QStringList& Out)
{
    // The members are written from here rather than from puiSym, which keeps puiSym usable where
    // one line is wanted, as for the list of routines in puiDumpSymbols.
    if (auto* c = dynamic_cast<const TClassSymbol*>(S)) {
        // The outer class is written by its name alone. Following the pointer would lead back to
        // this class through the outer one's NestedClasses.
        Out << In + puiSym(c)
                   + QStringLiteral(" full %1 anc %2 vis%3 outer %4 end %5")
                         .arg(c->FullName, c->Ancestor)
                         .arg(c->Visibility)
                         .arg(c->Outer ? c->Outer->FullName : QStringLiteral("-"))
                         .arg(c->EndOffset);
        puiList("interfaces", c->Interfaces, In + u' ', Out);
        puiList("fields", c->Fields, In + u' ', Out);
        puiList("methods", c->Methods, In + u' ', Out);
        puiList("properties", c->Properties, In + u' ', Out);
        puiList("classes", c->NestedClasses, In + u' ', Out);
        // Labelled like the first list of the class; the two are told apart by their place in the
        // dump, this one coming after the nested classes.
        puiList("interfaces", c->NestedInterfaces, In + u' ', Out);
        puiList("types", c->NestedTypes, In + u' ', Out);
    } else if (auto* i = dynamic_cast<const TInterfaceSymbol*>(S)) {
        Out << In + puiSym(i)
                   + QStringLiteral(" full %1 anc %2 vis%3").arg(i->FullName, i->Ancestor).arg(i->Visibility);
        puiList("properties", i->Properties, In + u' ', Out);
        puiList("methods", i->Methods, In + u' ', Out);
    } else Out << In + puiSym(S);
}

// The size is written before the entries, so an empty list still leaves a line, and a lost entry
// shows first as a wrong count (2 against 3) instead of as a puzzling pair of neighbours.
void puiList(const char* Name, const QList<TBaseSymbol*>& L, const QString& In, QStringList& Out)
{
    Out << In + QString::fromLatin1(Name) + QStringLiteral(" %1").arg(L.size());
    for (const TBaseSymbol* s : L) puiClassLike(s, In + u' ', Out);
}

// The dump compared after each edit. Serial, MovedFrom, PartlyFrom and TakenOver stay out of it:
// they tell how a unit came about, not what it holds, and a moved unit could not match a freshly
// built one on them.
QStringList puiDumpSymbols(const TUnitSymbol& U)
{
    // The parse goes in front of the symbols, so when both are wrong the report names the parse,
    // from which the symbols follow.
    QStringList out = puiDumpParse(U.Parsed);
    out << puiSym(&U);
    puiList("classes", U.Classes, QString(), out);
    puiList("interfaces", U.Interfaces, QString(), out);
    puiList("procedures", U.Procedures, QString(), out);
    puiList("types", U.Types, QString(), out);
    puiList("variables", U.Variables, QString(), out);
    puiList("interface uses", U.InterfaceUses, QString(), out);
    puiList("implementation uses", U.ImplementationUses, QString(), out);
    // The classes have been written in full above, so their names are enough to check the members
    // and the order of AllClasses. The routines below are written in full, since puiSym takes one
    // line for each.
    for (const TClassSymbol* c : U.AllClasses) out << QStringLiteral("all class ") + c->FullName;
    for (const TProcSymbol* p : U.AllRoutines) out << QStringLiteral("all routine ") + puiSym(p);
    QString ranges;
    for (const auto& [from, to] : U.VarTypeRanges) ranges += QStringLiteral(" %1-%2").arg(from).arg(to);
    out << QStringLiteral("variable types%1 crossing %2").arg(ranges).arg(U.VarsCrossSpans);
    return out;
}

// The first differing line of two dumps, with its neighbours.
std::string puiFirstDifference(const QStringList& A, const QStringList& B)
{
    // The loop runs to the longer dump. QStringList::value gives an empty string past the end, and
    // a dump line has fixed text in it, so a surplus line counts as a difference: with 10 lines
    // against 11, index 10 is reported with an empty incremental side.
    for (qsizetype i = 0; i < std::max(A.size(), B.size()); ++i)
        if (A.value(i) != B.value(i))
            return QStringLiteral("line %1 of %2/%3:\n  incremental: %4\n  full:        %5")
                .arg(i)
                .arg(A.size())
                .arg(B.size())
                .arg(A.value(i), B.value(i))
                .toStdString();
    return {};
}

// Pieces typed at random places. Many open something without closing it (a brace, a quote, begin)
// or close what was not open, which can change the reading of the text far behind the edit. The
// last three entries have a fixed place: case 7 of TPuiSeries::Step takes the entry three from the
// end, the class TZc, so new pieces belong in front of it.
const char* const kPuiSnippets[] = {
    " ",
    "\n",
    "x",
    "Q",
    ";",
    ":",
    "=",
    ",",
    ".",
    "(",
    ")",
    "[",
    "]",
    "{",
    "}",
    "(*",
    "*)",
    "'",
    "''",
    "//",
    "&",
    "#13",
    "1.5e",
    "$",
    "begin ",
    "end;",
    "end",
    "end.",
    " do ",
    "case ",
    "try ",
    "type\n",
    "var\n  Zq: Integer;\n",
    "const Zk = (1, 2);\n",
    "procedure Zp;\n",
    "function Zf(A: Integer): Boolean; overload;\n",
    "class ",
    "record ",
    "interface\n",
    "implementation\n",
    "uses Zu;\n",
    "initialization\n",
    "{$ifdef zz}",
    "property Zr: Integer read FZ;",
    "strict private ",
    "public ",
    ("  TZc = class(TObject)\n  private\n    FZ: Integer;\n  public\n    procedure Go; overload;\n    procedure Go(A: "
     "Integer); overload;\n"
     "    property P: Integer read FZ write FZ;\n  end;\n"),
    "  IZi = interface\n    procedure Run;\n  end;\n",
    "procedure TZc.Go;\nbegin\nend;\n",
};

// A random series of edits of Text; each step calls Check with the buffer's text.
struct TPuiSeries {
    // Seeded once for each series and drawn from in a fixed order by Step, so the seed and step
    // number in a failure message are enough to run to the same edit again.
    std::mt19937 Random;
    // What takes an edit back: its place, the length of what was put in and the text that was
    // taken out. For replace(10, 3, "ab") the entry is {10, 2, the three old characters}, and
    // undoing it replaces two characters at 10 by those three.
    struct Undo {
        qsizetype At;
        qsizetype Length;
        QString Text;
    };
    // A stack: an entry's offsets hold only for the text as it was right after its edit, so
    // entries must be taken from the back. An edit that is not recorded here has to clear it.
    std::vector<Undo> Undos;

    explicit TPuiSeries(unsigned Seed) : Random(Seed) {}
    // A number from 0 to N - 1, or 0 when N is 0 or less, so an emptied buffer causes no division
    // by zero.
    qsizetype Below(qsizetype N) { return N <= 0 ? 0 : qsizetype(Random() % quint64(N)); }

    // One edit of B; answers what it did.
    QString Step(TEditBuffer& B, const QString& Original)
    {
        // The text before the edit; the offsets below are counted in it. Insertions draw from
        // Below(n + 1), which includes the very end, and removals from Below(n).
        const QString text = B.Text();
        const qsizetype n = text.size();
        const auto replace = [&](qsizetype At, qsizetype Length, const QString& With) {
            Undos.push_back({At, With.size(), text.mid(At, Length)});
            B.Replace(At, Length, With);
            return QStringLiteral("at %1 replace %2 by \"%3\"").arg(At).arg(Length).arg(With.left(40));
        };
        // A place inside a routine body, a comment or a string, or after a type section's first line.
        const auto after = [&](const QString& Word, qsizetype Skip) {
            // The search begins at a random place and does not wrap round, so different
            // occurrences get their turn. With none behind that place the answer is -1, and each
            // caller then falls back to another edit.
            const qsizetype at = text.indexOf(Word, Below(n), Qt::CaseInsensitive);
            return at < 0 ? -1 : std::min(n, at + Skip);
        };
        // The 13 numbers weigh the edits: a snippet is typed for three of them, characters are
        // taken away for two, an undo is tried for two, and 11 ends in the default branch.
        switch (Below(13)) {
        case 12: { // a word renamed everywhere, to one of the same length (distant places at once)
            static const QRegularExpression word(QStringLiteral("\\b[A-Za-z_][A-Za-z0-9_]{2,}\\b"));
            // The word is taken wherever it stands, so it may be a keyword or lie in a comment:
            // renaming "begin" gives "Zegin" throughout and breaks each block at once. It has at
            // least three letters, as the pattern asks for two or more after the first.
            const auto m = word.match(text, Below(n));
            if (!m.hasMatch()) return replace(Below(n + 1), 0, QStringLiteral(" "));
            QString renamed = m.captured();
            // Only the first letter changes, so the offsets behind each place stay the same:
            // "Count" becomes "Zount", and if drawn again "Yount".
            renamed[0] = renamed[0] == u'Z' ? u'Y' : u'Z';
            Undos.clear();
            // The whole text goes in as one replacement, though the changes in it may lie far
            // apart. It is not recorded, and the older entries would no longer lead back to an
            // earlier text, which is why the stack was emptied.
            B.Replace(0, n,
                      QString(text).replace(
                          QRegularExpression(QStringLiteral("\\b") + m.captured() + QStringLiteral("\\b")), renamed));
            return QStringLiteral("rename %1 to %2").arg(m.captured(), renamed);
        }
        case 0:
        case 1:
        case 2: {
            const QString s = QString::fromLatin1(kPuiSnippets[Below(qsizetype(std::size(kPuiSnippets)))]);
            return replace(Below(n + 1), 0, s);
        }
        case 3:
        case 4: {
            const qsizetype at = Below(n);
            // Half of the removals take 1 to 3 characters and half 1 to 40, cut off at the end of
            // the text. In an empty buffer the length comes out as 0.
            return replace(at, std::min(n - at, 1 + Below(Below(2) ? 3 : 40)), QString());
        }
        case 5: { // inside a routine body
            // Six is the length of "begin\n", so the new text stands at the start of the first
            // line of the block.
            const qsizetype at = after(QStringLiteral("begin\n"), 6);
            if (at >= 0) return replace(at, 0, Below(2) ? QStringLiteral("  Zx := Zy + 1;\n") : QStringLiteral(" "));
            return replace(Below(n + 1), 0, QStringLiteral(" "));
        }
        case 6: { // inside a comment or a string
            // The place is just behind a brace or a quote. The quote may as well be a closing one,
            // in which case the edit falls outside the string. The two draws below can also come
            // out as nothing removed and nothing typed, an edit that leaves the text as it was.
            const qsizetype at = after(Below(2) ? QStringLiteral("{ ") : QStringLiteral("'"), 1);
            if (at >= 0) return replace(at, Below(2), Below(2) ? QStringLiteral("z") : QString());
            return replace(Below(n + 1), 0, QStringLiteral("z"));
        }
        case 7: { // a whole class after a type section's first line
            qsizetype at = after(QStringLiteral("type\n"), 5);
            if (at < 0) at = Below(n + 1);
            // Counts from the end of kPuiSnippets to the class TZc, which brings fields, a
            // property and two overloads in one edit.
            return replace(at, 0, QString::fromLatin1(kPuiSnippets[std::size(kPuiSnippets) - 3]));
        }
        case 8: { // a word of the structure taken away (the syntax broken)
            static const char* const words[] = {"begin",          "end;", "class",     "record",
                                                "implementation", "type", "procedure", "("};
            const QString w = QString::fromLatin1(words[Below(qsizetype(std::size(words)))]);
            // The search knows no word limits, so "class" may also be cut out of a longer name or
            // a comment. When the word does not occur behind the random place it is typed instead,
            // which upsets the structure from the other side.
            const qsizetype at = text.indexOf(w, Below(n), Qt::CaseInsensitive);
            if (at >= 0) return replace(at, w.size(), QString());
            return replace(Below(n + 1), 0, w);
        }
        case 9:
        case 10:
            if (!Undos.empty()) { // the last edit undone (the syntax repaired)
                const Undo u = Undos.back();
                // The entry is dropped and the undo itself not recorded, so repeated undos walk
                // further back instead of switching between two texts.
                Undos.pop_back();
                B.Replace(u.At, u.Length, u.Text);
                return QStringLiteral("undo at %1").arg(u.At);
            }
            return replace(Below(n + 1), 0, QStringLiteral("\n"));
        default:
            // One time in four within one case of 13, about once in 52 steps, the buffer returns
            // to the original. Without it a long series would work mostly on text too broken to
            // have much structure left.
            if (Below(4) == 0) { // back to the original
                Undos.clear();
                B.Replace(0, n, Original);
                return QStringLiteral("original");
            }
            return replace(Below(n + 1), 0, QStringLiteral("x"));
        }
    }
};

class PascalUnitIncrementalTest : public ::testing::Test {
protected:
    int Rebuilt = 0; // refreshes that built only the symbols of the types read anew
    void TearDown() override
    {
        // Waits for the parse thread before the managers are dropped, so that the cache is not
        // emptied under a running parse. Clearing it gives the next test new managers even for a
        // path used before.
        ParseThread().WaitIdle(60000);
        ManagerCache::Clear();
    }

    // Runs Steps random edits over Text; answers how many refreshes moved the symbols.
    int RunSeries(const QString& Path, const QString& Text, unsigned Seed, int Steps)
    {
        const QString file = QStringLiteral("/kx-incremental") + Path;
        const IPtr<TEditBuffer> buffer = kx::openEditor(file, Text);
        const IPtr<TUnitManager> manager = ManagerCache::GetUnitManager(file);
        int listened = 0;
        manager->SetNewUnitSymbol(this, [&](TUnitManager*, TUnitSymbol*, const IPtr<IInterface>&) { ++listened; });
        // The loop reads LastUnit before its own first parse, so there must be a unit already. It
        // also brings a manager kept in the cache from an earlier series over the same path to
        // this buffer's text.
        manager->Parse();
        TPuiSeries series(Seed);
        int moved = 0;
        // Ends at the first failure: the next refresh would start from the wrong unit and report
        // the same fault again at each step.
        for (int i = 0; i < Steps && !HasFailure(); ++i) {
            const QString what = series.Step(*buffer, Text);
            // Taken before the parse, since afterwards LastUnit answers the new unit.
            const quint64 previous = manager->LastUnit()->Unit()->Serial;
            manager->Parse();
            const auto last = manager->LastUnit();
            // The yardstick: built from the text alone, with no earlier unit to take anything
            // from.
            const auto full = BuildUnitSymbols(buffer->Text());
            // Three outcomes are told apart: the old symbols were moved, some were taken over and
            // the rest built, or nothing was reused. The last is allowed and not counted; the
            // callers check that the other two happen often enough.
            if (last->Unit()->MovedFrom != 0) ++moved;
            else if (last->Unit()->TakenOver > 0) {
                ++Rebuilt;
                // Each symbol taken over is mapped from the one it was taken from.
                EXPECT_EQ(last->Unit()->PartlyFrom, previous);
                EXPECT_TRUE(last->Unit()->MovedMap && last->Unit()->MovedMap->size() == last->Unit()->TakenOver);
            }
            const QStringList a = puiDumpSymbols(*last->Unit()), b = puiDumpSymbols(*full);
            if (a != b)
                ADD_FAILURE() << qPrintable(Path) << " seed " << Seed << " step " << i << " (" << qPrintable(what)
                              << "): " << puiFirstDifference(a, b);
        }
        // Asks for a delivery on more than half of the steps (at least 31 of 60), not on each of
        // them.
        EXPECT_GT(listened, Steps / 2);
        // The callback writes to a local of this function, so it must be gone before the return.
        manager->DetachNewUnitSymbol(this);
        kx::closeEditor(buffer);
        return moved;
    }
};

// Small units of our own: every kind of edit near every part of a unit.
TEST_F(PascalUnitIncrementalTest, SeriesOverSmallUnitsMatchFullParses)
{
    // Small, yet it holds what the aimed edits search for ("type\n", "begin\n", a brace with a
    // space, quotes) and the parts where reuse is delicate: overloads, a nested routine, two uses
    // clauses, initialization and finalization.
    const QString unit = QStringLiteral(
        "unit Small;\n\ninterface\n\nuses Classes, SysUtils;\n\ntype\n  TKind = (kA, kB);\n  TShape = class(TObject)\n"
        "  private\n    FW: Integer; { width }\n    procedure SetW(V: Integer);\n  public\n    procedure Draw; "
        "overload;\n"
        "    procedure Draw(S: Double); overload;\n    property W: Integer read FW write SetW;\n  end;\n  IShape = "
        "interface\n"
        "    procedure Paint;\n  end;\n\nconst\n  Names: array[0..1] of string = ('a', 'b');\nvar\n  Count: "
        "Integer;\n\n"
        "procedure Reset;\n\nimplementation\n\nuses Math;\n\nprocedure TShape.SetW(V: Integer);\nbegin\n  FW := V; // "
        "set\nend;\n\n"
        "procedure TShape.Draw;\nbegin\n  Writeln('draw');\nend;\n\nprocedure TShape.Draw(S: Double);\n  procedure "
        "Inner;\n  begin\n"
        "  end;\nbegin\n  Inner;\nend;\n\nprocedure Reset;\nvar\n  I: Integer;\nbegin\n  for I := 0 to 1 do\n    Count "
        ":= 0;\nend;\n\n"
        "initialization\n  Count := 1;\nfinalization\n  Count := 0;\nend.\n");
    // A program has a main block in place of interface and implementation. With no comment and no
    // quote in it, the edit inside a comment or string falls back to typing a letter anywhere
    // until another edit brings one in.
    const QString program = QStringLiteral(
        "program Small;\nuses SysUtils;\ntype\n  TRec = record A, B: Integer; end;\nvar\n  R: TRec;\n\n"
        "procedure Show(const X: TRec);\nbegin\n  Writeln(X.A);\nend;\n\nbegin\n  R.A := 1;\n  Show(R);\nend.\n");
    int moved = 0;
    // KX_INCREMENTAL_SERIES runs more series (a longer search for a difference).
    const unsigned series = std::max(12, qEnvironmentVariableIntValue("KX_INCREMENTAL_SERIES"));
    for (unsigned seed = 1; seed <= series && !HasFailure(); ++seed) {
        moved += RunSeries(QStringLiteral("/small.pas"), unit, seed, 60);
        // The seeds are shifted by 100 so that in the normal 12 rounds the two texts get different
        // series.
        moved += RunSeries(QStringLiteral("/program.pas"), program, seed + 100, 40);
    }
    // The series took the quick ways often enough to test them.
    EXPECT_GT(moved, 20);
    EXPECT_GT(Rebuilt, 20);
}

// Edits that change several distant places at once (a rename of a method
// in its class and at its body, a line added to each routine).
TEST_F(PascalUnitIncrementalTest, EditsOfSeveralPlacesAtOnceMatchFullParses)
{
    const QString text =
        QStringLiteral("unit Model;\n\ninterface\n\nuses Classes;\n\ntype\n  TCounter = class\n  private\n    FCount: "
                       "Integer;\n  public\n"
                       "    procedure Step;\n    procedure Reset;\n    function Value: Integer;\n  "
                       "end;\n\nimplementation\n\nuses SysUtils;\n\n"
                       "procedure TCounter.Step;\nbegin\n  Inc(FCount);\nend;\n\nprocedure TCounter.Reset;\nbegin\n  "
                       "FCount := 0;\nend;\n\n"
                       "function TCounter.Value: Integer;\nbegin\n  Result := FCount;\nend;\n\nend.\n");
    // The replacements cover the shifts that can arise. "Reset" to "Clear" keeps the length;
    // "Step" to "Advance" adds 3, so text behind the declaration moves by 3 and behind the body's
    // header by 6; "Integer" to "Int64" takes 2 away at each of three places.
    const struct {
        const char* From;
        const char* To;
    } cases[] = {{"Reset", "Clear"},
                 {"Step", "Advance"},
                 {"begin\n", "begin\n  X;\n"},
                 {"FCount", "FTally"},
                 {"Integer", "Int64"}};
    const IPtr<TEditBuffer> buffer = kx::openEditor(QStringLiteral("/kx-incremental/model.pas"), text);
    const IPtr<TUnitManager> manager = ManagerCache::GetUnitManager(QStringLiteral("/kx-incremental/model.pas"));
    manager->SetNewUnitSymbol(this, [](TUnitManager*, TUnitSymbol*, const IPtr<IInterface>&) {});
    for (const auto& c : cases) {
        // Back to the plain text and parsed, so that each case is a single edit away from the same
        // unit and does not depend on the case before it.
        buffer->Replace(0, buffer->Text().size(), text);
        manager->Parse();
        QString edited = text;
        edited.replace(QString::fromUtf8(c.From), QString::fromUtf8(c.To));
        buffer->Replace(0, buffer->Text().size(), edited);
        manager->Parse();
        const QStringList a = puiDumpSymbols(*manager->LastUnit()->Unit()),
                          b = puiDumpSymbols(*BuildUnitSymbols(edited));
        EXPECT_EQ(a, b) << c.From << ": " << puiFirstDifference(a, b);
    }
    manager->DetachNewUnitSymbol(this);
    kx::closeEditor(buffer);
}

// Real units of the corpus, of every size up to 150 KB.
TEST_F(PascalUnitIncrementalTest, SeriesOverCorpusUnitsMatchFullParses)
{
    if (pascalCorpusRoot().isEmpty()) GTEST_SKIP() << "no fpc-source at KX_FPC_SOURCE";
    QList<QPair<QString, QString>> units;
    int index = 0;
    // Takes each 211th file by default. The variable divides that step: 120 gives 120 / 12 = 10
    // and 211 / 10 = 21, and from 2532 on each file is taken.
    const int every = std::max(1, 211 / std::max(1, qEnvironmentVariableIntValue("KX_INCREMENTAL_SERIES") / 12));
    forEachPascalFile([&](const QString& Path, const QString& Text) {
        // An even spread over the sorted files, of every size below the bound.
        if (index++ % every == 0 && Text.size() < 150 * 1024) units.append({Path, Text});
    });
    // Guards the loop below, which would pass without testing anything if the corpus gave no
    // files.
    ASSERT_GE(units.size(), 10);
    int moved = 0;
    unsigned seed = 7;
    for (const auto& [path, text] : std::as_const(units)) {
        if (HasFailure()) break;
        // Files above 50 * 1024 characters get 12 steps instead of 25, as each step also parses
        // and dumps the whole text in full.
        moved += RunSeries(path, text, seed++, text.size() > 50 * 1024 ? 12 : 25);
    }
    EXPECT_GT(moved, 0);
}

} // namespace
