// The code-insight compiler stand-in over our parser's symbols (see
// PascalCodeInsight.h).
#include "ornithhostcore/PascalCodeInsight.h"
#include "ornithhostcore/PascalSymbolCompiler.h"

#include "hostdesign/EditorAPI.h"
#include "ornithhostcore/PascalScanner.h"
#include "ornithhostcore/PascalUnit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <mutex>

namespace {

// An open editor comes before the file on disk, so edits not yet saved are seen. The name must
// match the editor's exactly, and a file that cannot be opened gives an empty string.
QString pciText(const QString& FileName)
{
    for (const IPtr<TEditBuffer>& b : kx::openEditors())
        if (b->GetFileName() == FileName) return b->Text();
    QFile f(FileName);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The symbol's Names are left empty here; each caller fills in the kinds of name that its symbol
// has.
PPasSymbol pciSymbol(quint32 Flags, const QString& Name, const PPasSymbol& Owner)
{
    auto s = std::make_shared<TPasSymbol>();
    s->Flags = Flags;
    s->Name = Name;
    s->Owner = Owner;
    return s;
}

// The symbol slots come from the symbol compiler; this one adds code insight.
class TPasCodeInsightCompiler : public TPasSymbolCompiler {
public:
    // Finds the identifier at the caret by scanning from the top of the text and stopping at the
    // first token past Line. If no identifier is there, the result is returned as it was
    // constructed.
    TKibitzResult DoKibitzCompile(const QString& FileName, int Line, int Column) override
    {
        load(FileName);
        TKibitzResult r;
        TPascalScanner s(text_);
        for (const TPascalToken* t = &s.Next(); t->Kind != ptkEnd && t->Line <= Line; t = &s.Next()) {
            if (t->Line != Line || t->Kind != ptkIdentifier) continue;
            // Column counts from 1 and token columns from 0. The end is included, so a caret just
            // behind the word still hits it: a token at column 4 with length 3 is matched by
            // Column 5 to 8.
            if (Column - 1 < t->Column || Column - 1 > t->Column + t->Length) continue;
            const QString word = s.TokenText(*t).toString().remove(u'&');
            r.Name = word.left(64);
            // An escaped word such as &end is an ordinary name, so it skips this test and is
            // looked up among the symbols.
            if (!t->Escaped && TPascalScanner::IsReservedWord(word)) {
                r.Kind = krWord;
                return r;
            }
            // The lookup goes by name alone and knows no scope. A field called FName in two
            // classes is therefore ambiguous, even inside a method of one of them.
            const QList<PPasSymbol> found = byName(word);
            if (found.size() == 1) {
                r.Kind = krSymbol;
                r.Symbol = found.first();
            } else {
                r.Kind = found.isEmpty() ? krNothing : krAmbiguous;
            }
            return r;
        }
        return r;
    }

    // Searches the symbols left by the last DoKibitzCompile and loads nothing itself, so that call
    // has to come first.
    QList<PPasSymbol> ListSymbols(const TKibitzResult& Result) override { return byName(Result.Name); }

private:
    QList<PPasSymbol> byName(const QString& Name) const
    {
        QList<PPasSymbol> out;
        for (const PPasSymbol& s : symbols_)
            if (s->Name.compare(Name, Qt::CaseInsensitive) == 0) out << s;
        return out;
    }

    // Adds the type, then its members, then its nested types by recursion. The full name grows
    // from the outer type's: TInner within TOuter of unit Foo becomes "Foo.TOuter.TInner".
    void addType(const TPasType& T, const PPasSymbol& Outer, const QString& Unit)
    {
        const QString full = (Outer ? Outer->GetName(pnkFull) : Unit) + u'.' + T.Name;
        PPasSymbol type = pciSymbol(pscType, T.Name, Outer);
        type->Names = {{pnkFull, full}, {pnkDeclared, full}};
        symbols_ << type;
        auto member = [&](quint32 flags, const QString& name) {
            PPasSymbol m = pciSymbol(flags, name, type);
            // A property's full name is its bare name, while fields and methods carry the whole
            // path. In type TBar of unit Foo, field FX is "Foo.TBar.FX" and property X is just
            // "X"; the declared name has the path for both.
            m->Names = {{pnkFull, flags == pscProperty ? name : full + u'.' + name},
                        {pnkOwner, full},
                        {pnkDeclared, full + u'.' + name}};
            symbols_ << m;
        };
        for (const TPasField& f : T.Fields) member(pscField, f.Name);
        for (const TPasRoutine& m : T.Methods) member(pscMethod, m.Name);
        for (const TPasProperty& p : T.Properties) member(pscProperty, p.Name);
        for (const TPasType& n : T.NestedTypes) addType(n, type, Unit);
    }

    void load(const QString& FileName)
    {
        const QString text = pciText(FileName);
        // Unchanged text is not parsed again. The test for no symbols matters for an empty file:
        // its text equals the initial text_, and without the test the unit's own symbol would
        // never be made.
        if (!symbols_.isEmpty() && text == text_) return;
        text_ = text;
        symbols_.clear();
        const TPasUnit unit = ParsePascalUnit(text_);
        const QString unitName = unit.Name.isEmpty() ? QFileInfo(FileName).completeBaseName() : unit.Name;
        PPasSymbol u = pciSymbol(pscUnit, unitName, nullptr);
        u->Names = {{pnkUnit, unitName}, {pnkFull, unitName}, {pnkDeclared, unitName}};
        symbols_ << u;
        for (const TPasType& t : unit.Types) addType(t, nullptr, unitName);
        for (const TPasRoutine& r : unit.Routines) {
            if (!r.ClassName.isEmpty()) continue; // methods come with their type
            bool known = false;
            // Names alone are compared, so overloads of a routine also end up as one symbol, made
            // from the first that is met.
            for (const PPasSymbol& s : symbols_)
                known |= s->Flags == pscRoutine && s->Name.compare(r.Name, Qt::CaseInsensitive) == 0;
            if (known) continue; // a declaration and its implementation are one symbol
            PPasSymbol s = pciSymbol(pscRoutine, r.Name, nullptr);
            s->Names = {{pnkQualified, unitName + u'.' + r.Name},
                        {pnkFull, unitName + u'.' + r.Name},
                        {pnkDeclared, unitName + u'.' + r.Name}};
            symbols_ << s;
        }
    }

    QString text_;
    QList<PPasSymbol> symbols_;
};

} // namespace

// Returns the first project, in group order, whose folder or a folder below it holds the file.
IPtr<IOTAProject> FindProject(const QString& FileName)
{
    const IPtr<IOTAModuleServices> modules = kx::hostModuleServices();
    const IPtr<IOTAProjectGroup> group = modules ? modules->MainProjectGroup() : IPtr<IOTAProjectGroup>();
    if (!group || FileName.isEmpty()) return {};
    const QString file = QDir::cleanPath(QFileInfo(FileName).absoluteFilePath());
    for (int i = 0; i < group->GetProjectCount(); ++i) {
        const IPtr<IOTAProject> p = group->GetProject(i);
        if (!p) continue;
        const QString folder = QDir::cleanPath(QFileInfo(p->GetFileName()).absolutePath());
        // The added slash keeps "/src/app2/Main.pas" from matching a project in "/src/app".
        if (file.startsWith(folder + u'/')) return p;
    }
    return {};
}

// The project is only tested for null and is not handed on. Each call makes a new compiler, so
// loaded symbols are shared only by calls on the same object.
IPtr<IPascalCompiler> GetPascalCompiler(const QString&, const IPtr<IOTAProject>& Project)
{
    return Project ? IPtr<IPascalCompiler>(new TPasCodeInsightCompiler) : IPtr<IPascalCompiler>();
}
