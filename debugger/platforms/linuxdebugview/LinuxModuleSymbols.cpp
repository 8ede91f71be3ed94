// The compile units and entry points of a Linux-family process's modules,
// read from the debug session when a view first asks for them: the
// session's source lists per object file, and the object file's plain
// symbols as the front end lists them.
#include "linuxdebugview/LinuxDebugger.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QTemporaryDir>

#include <map>

namespace {
// Judged by the suffix alone, in any case: "list.HPP" is a header, while a name without a suffix,
// such as "vector", is not.
bool isHeaderFile(const QString& File)
{
    static const QStringList kHeaders = {QStringLiteral("h"),   QStringLiteral("hh"),  QStringLiteral("hpp"),
                                         QStringLiteral("hxx"), QStringLiteral("inc"), QStringLiteral("def")};
    return kHeaders.contains(QFileInfo(File).suffix(), Qt::CaseInsensitive);
}

bool sameObjfile(const QString& A, const QString& B)
{
    if (A == B) return true;
    // Paths that differ as text may still meet through symbolic links. canonicalFilePath is empty
    // for a missing file, and the test for that keeps two different missing files from counting as
    // equal.
    const QString a = QFileInfo(A).canonicalFilePath();
    return !a.isEmpty() && a == QFileInfo(B).canonicalFilePath();
}
} // namespace

QList<TModuleCompUnit> ModuleCompUnits(const QList<TGDBObjfileSources>& Objfiles, const QString& ModulePath)
{
    QList<TModuleCompUnit> units;
    if (ModulePath.isEmpty()) return units;
    for (const TGDBObjfileSources& o : Objfiles) {
        if (!sameObjfile(o.Objfile, ModulePath)) continue;
        for (const QString& file : o.Files) {
            if (isHeaderFile(file)) continue;
            units.append(TModuleCompUnit{FileNameOnly(file), {file}});
        }
        // Only the first object file that matches the module supplies units.
        break;
    }
    return units;
}

QList<TModuleEntryPoint> ObjfileEntryPoints(const QByteArray& Listing)
{
    QList<TModuleEntryPoint> points;
    QSet<QString> seen;
    for (const QByteArray& raw : Listing.split('\n')) {
        // "[ 7] T 0x7ffff7fbc0f9 plug_value section .text  crtstuff.c"
        const QByteArray line = raw.trimmed();
        if (!line.startsWith('[')) continue;
        // The index is cut off at the bracket and not by splitting, since its padding, as in "[
        // 7]", would shift the fields. The sample above then gives T, the address and plug_value
        // as fields 0 to 2.
        const qsizetype close = line.indexOf(']');
        if (close < 0) continue;
        const QList<QByteArray> f = line.mid(close + 1).simplified().split(' ');
        if (f.size() < 3 || f[0] != "T" || !f[1].startsWith("0x")) continue;
        bool ok = false;
        const std::uint64_t address = f[1].mid(2).toULongLong(&ok, 16);
        const QString name = QString::fromUtf8(f[2]);
        // Linker stubs are left out, and a repeated name keeps the address of its first line.
        if (!ok || name.isEmpty() || name.endsWith(QLatin1String("@plt")) || seen.contains(name)) continue;
        seen.insert(name);
        points.append(TModuleEntryPoint{name, address});
    }
    return points;
}

void TLinuxProcessModule::RefreshSymbolLists()
{
    // read_ turns true only after a successful read, so a request made while the process runs is
    // tried again at the next one.
    if (read_) return;
    if (auto* p = dynamic_cast<TLinuxProcess*>(Process)) read_ = p->ReadModuleSymbols(*this);
}

bool TLinuxProcess::ReadModuleSymbols(TProcessModule& Module)
{
    IGDBProcess* session = FGDBProcess.get();
    IPtr<IGDBModuleSymbols> symbols = session ? Supports<IGDBModuleSymbols>(session) : nullptr;
    if (!symbols || !IsStoppedState(State())) return false;
    QString path = Module.ModulePath;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QList<TGDBObjfileSources> objfiles;
    if (!symbols->GetObjfileSources(objfiles)) return false;
    // From here on the call returns true even if no listing can be had: the units alone count as
    // read, and the module isn't asked for again.
    Module.CompUnits = ModuleCompUnits(objfiles, path);
    // The listing goes through a private file: only a front end on this
    // machine can write it.
    if (!RemoteProfileName.isEmpty()) return true;
    // The directory and the listing in it are removed when dir goes out of scope; f is declared
    // later and so is closed before that.
    QTemporaryDir dir;
    if (!dir.isValid()) return true;
    const QString listing = dir.filePath(QStringLiteral("symbols.txt"));
    if (!symbols->WriteObjfileSymbols(path, listing)) return true;
    QFile f(listing);
    // At most 64 MiB of the listing is read, which bounds the memory used; symbols beyond that
    // don't appear.
    if (f.open(QIODevice::ReadOnly)) Module.EntryPoints = ObjfileEntryPoints(f.read(64 * 1024 * 1024));
    return true;
}

// Splits at "::" outside brackets only: "a::B<c::d>::f" gives "a", "B<c::d>" and "f".
QStringList QualifiedNameParts(const QString& Name)
{
    QStringList parts;
    int depth = 0; // inside <...> or (...)
    qsizetype start = 0;
    for (qsizetype i = 0; i < Name.size(); ++i) {
        const QChar c = Name.at(i);
        if (c == QLatin1Char('<') || c == QLatin1Char('(') || c == QLatin1Char('[')) ++depth;
        else if ((c == QLatin1Char('>') || c == QLatin1Char(')') || c == QLatin1Char(']')) && depth > 0) --depth;
        else if (depth == 0 && c == QLatin1Char(':') && i + 1 < Name.size() && Name.at(i + 1) == QLatin1Char(':')) {
            parts << Name.mid(start, i - start);
            start = i + 2;
            ++i;
        }
    }
    // The last part is added even when empty, so the result has at least one element;
    // TScopeBuilder::Add depends on this for takeLast.
    parts << Name.mid(start);
    return parts;
}

namespace {

// The first parameter of a function type "int (const a::B * const, int)",
// without qualifiers and the pointer: "a::B"; empty when it is no pointer.
QString ThisClassOf(const QString& Type)
{
    const qsizetype open = Type.indexOf(QLatin1Char('('));
    if (open < 0) return {};
    int depth = 0;
    qsizetype end = open + 1;
    // Stops at the comma or parenthesis that ends the first parameter. The depth count skips
    // commas inside template arguments, as in "a::M<int, char> *".
    for (; end < Type.size(); ++end) {
        const QChar c = Type.at(end);
        if (c == QLatin1Char('<') || c == QLatin1Char('(')) ++depth;
        else if ((c == QLatin1Char('>') || c == QLatin1Char(')')) && depth > 0) --depth;
        else if (depth == 0 && (c == QLatin1Char(',') || c == QLatin1Char(')'))) break;
    }
    QString first = Type.mid(open + 1, end - open - 1).trimmed();
    if (!first.contains(QLatin1Char('*'))) return {};
    // For "const a::B * const" the cut at the last star leaves "const a::B", and removing the
    // qualifier leaves "a::B".
    first = first.left(first.lastIndexOf(QLatin1Char('*'))).trimmed();
    if (first.startsWith(QLatin1String("const "))) first = first.mid(6).trimmed();
    if (first.endsWith(QLatin1String(" const"))) first.chop(6);
    return first.trimmed();
}

// Collects the scope tree of one object file. Root and the complete Classes set must be there
// before ScopeOf first runs, because a scope becomes class or namespace when it is made and is not
// changed later. Finish comes last, once.
struct TScopeBuilder {
    QSet<QString> Classes; // qualified names of the scopes that are classes
    TDebugScope* Root = nullptr;
    QHash<QString, TDebugScope*> Made;
    // Scope, then member kind, then leaf name, with the source file and line as value. The ordered
    // maps sort the names and drop duplicates.
    std::map<TDebugScope*, std::map<int, std::map<QString, std::pair<QString, int>>>> Members;

    TDebugScope* ScopeOf(const QStringList& Path)
    {
        TDebugScope* s = Root;
        QString name;
        for (const QString& part : Path) {
            name += name.isEmpty() ? part : QStringLiteral("::") + part;
            // A reference into Made, so the assignment below also stores the new scope. Keys are
            // full names: for "a::b" first "a" is made under Root, then "a::b" under that. An
            // empty path gives Root.
            TDebugScope*& made = Made[name];
            if (!made) made = Classes.contains(name) ? s->AddClass(part) : s->AddNamespace(part);
            s = made;
        }
        return s;
    }
    void Add(const TGDBDebugSymbol& Symbol, int Kind)
    {
        QStringList parts = QualifiedNameParts(Symbol.Name);
        const QString leaf = parts.takeLast();
        if (leaf.isEmpty()) return;
        // A type that already serves as a scope would otherwise show up a second time as a plain
        // member of its parent.
        if (Kind == 5 && Made.contains(Symbol.Name)) return; // the scope itself
        TDebugScope* scope = ScopeOf(parts);
        // emplace keeps the first entry, so a further symbol with the same scope, kind and leaf is
        // dropped together with its source.
        Members[scope][Kind].emplace(leaf, std::pair{Symbol.File, Symbol.Line});
    }
    void Finish()
    {
        for (auto& [scope, kinds] : Members)
            for (auto& [kind, list] : kinds)
                for (auto& [text, source] : list) {
                    scope->Members[kind] << text;
                    // Appended in step with the names of kind 2, so entry i of MethodSources
                    // belongs to method i.
                    if (kind == 2) scope->MethodSources.append({source.first, source.second});
                }
    }
};

} // namespace

std::vector<std::unique_ptr<TDebugScope>> DebugScopes(const TGDBDebugSymbols& Symbols,
                                                      const QList<TGDBObjfileSources>& Objfiles)
{
    QHash<QString, qsizetype> objfileOf; // source -> index in Objfiles
    // A source listed by several object files, such as a shared header, is assigned to the first
    // of them, and its symbols go there.
    for (qsizetype i = 0; i < Objfiles.size(); ++i)
        for (const QString& f : Objfiles[i].Files)
            if (!objfileOf.contains(f)) objfileOf.insert(f, i);
    // Sized once and never grown afterwards, so the pointers that builderOf returns stay valid. It
    // gives null for a symbol whose source no object file lists.
    QList<TScopeBuilder> builders(Objfiles.size());
    auto builderOf = [&](const TGDBDebugSymbol& s) -> TScopeBuilder* {
        const auto it = objfileOf.constFind(s.File);
        return it == objfileOf.constEnd() ? nullptr : &builders[*it];
    };
    for (const TGDBDebugSymbol& f : Symbols.Functions) {
        const QStringList parts = QualifiedNameParts(f.Name);
        const QString owner = parts.mid(0, parts.size() - 1).join(QStringLiteral("::"));
        // Classes are recognised by their methods: "a::B::f" of type "int (a::B * const)" has
        // owner "a::B" equal to its first parameter, so "a::B" is a class. A function "a::g"
        // taking the same pointer has owner "a" and proves nothing. The test for an empty owner
        // matters because ThisClassOf is also empty when there is no pointer.
        if (TScopeBuilder* b = builderOf(f); b && !owner.isEmpty() && ThisClassOf(f.Type) == owner)
            b->Classes.insert(owner);
    }
    std::vector<std::unique_ptr<TDebugScope>> roots;
    for (qsizetype i = 0; i < Objfiles.size(); ++i) {
        // A separate debug file (".build-id/xx/....debug") is listed right
        // before the object file it serves: its root takes that file's name.
        QString name = FileNameOnly(Objfiles[i].Objfile);
        if (Objfiles[i].Objfile.contains(QLatin1String("/.build-id/")) && name.endsWith(QLatin1String(".debug"))
            && i + 1 < Objfiles.size())
            name = FileNameOnly(Objfiles[i + 1].Objfile);
        roots.push_back(std::make_unique<TDebugScope>(name));
        // The scope lives on the heap, so this pointer survives the growth of roots. Index i
        // stands for the same object file in Objfiles, builders and roots up to the erase below.
        builders[i].Root = roots.back().get();
    }
    // Types first, so that a listed namespace or class is known as a scope.
    for (const TGDBDebugSymbol& t : Symbols.Types) {
        TScopeBuilder* b = builderOf(t);
        if (!b || t.Line == 0) continue;
        // Only names already known as classes become scopes in this pass; namespaces appear when a
        // member needs them.
        if (b->Classes.contains(t.Name)) b->ScopeOf(QualifiedNameParts(t.Name));
    }
    for (const TGDBDebugSymbol& f : Symbols.Functions)
        if (TScopeBuilder* b = builderOf(f)) b->Add(f, 2);
    for (const TGDBDebugSymbol& v : Symbols.Variables)
        if (TScopeBuilder* b = builderOf(v)) b->Add(v, 3);
    // Deeper names first: a namespace that holds only types is made a
    // scope by them before its own entry comes.
    QList<TGDBDebugSymbol> types = Symbols.Types;
    // For example "a::b::T" with three parts comes before "a::b" with two. Adding T makes "a::b" a
    // scope, and Add then skips the entry for "a::b" itself. Entries of equal depth keep their
    // order.
    std::stable_sort(types.begin(), types.end(), [](const TGDBDebugSymbol& a, const TGDBDebugSymbol& b) {
        return QualifiedNameParts(a.Name).size() > QualifiedNameParts(b.Name).size();
    });
    for (const TGDBDebugSymbol& t : types) {
        TScopeBuilder* b = builderOf(t);
        if (b && t.Line > 0) b->Add(t, 5);
    }
    // Must precede the erase, as the collected names reach the scopes' Members only here, and the
    // emptiness test reads those.
    for (TScopeBuilder& b : builders) b.Finish();
    // Object files without any debug symbol give no root.
    std::erase_if(roots, [](const std::unique_ptr<TDebugScope>& r) {
        bool empty = r->Classes.empty() && r->Namespaces.empty();
        for (const QStringList& m : r->Members) empty = empty && m.isEmpty();
        return empty;
    });
    return roots;
}

void TLinuxProcess::RefreshScopes()
{
    IGDBProcess* session = FGDBProcess.get();
    IPtr<IGDBModuleSymbols> symbols = session ? Supports<IGDBModuleSymbols>(session) : nullptr;
    if (!symbols || !IsStoppedState(State())) return;
    QList<TGDBObjfileSources> objfiles;
    TGDBDebugSymbols debug;
    // Both queries must succeed before anything is replaced; after a failure, or while the process
    // runs, RootScopes keeps its earlier content.
    if (!symbols->GetObjfileSources(objfiles) || !symbols->GetDebugSymbols(debug)) return;
    RootScopes = DebugScopes(debug, objfiles);
}
