// Fuzz harness of the unit-test wizards' outside input.  The first byte
// chooses:
//   even: the rest is a project file holding the node "UnitTesting"; the
//         settings it loads, written into a new node and read again, are
//         the same settings;
//   odd:  the rest scripts the structure parser library's answers (ids,
//         kinds, flags, names and counts, hostile ones included); the C++
//         unit over them is walked whole: classes, methods, signatures.
//         Every walk ends and gives texts or failing statuses.
#include "testwizards/CppParser.h"
#include "testwizards/CppParserImporter.h"
#include "testwizards/UnitTestUtils.h"

#include <QDomDocument>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// ---- the project file -------------------------------------------------------------

void projectFile(const std::uint8_t* data, std::size_t size)
{
    QDomDocument doc;
    // QDomDocument resolves no external entities.
    if (!doc.setContent(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)))) return;
    const QDomNodeList nodes = doc.elementsByTagName(UnitTestUtils::sUnitTestingNode);
    // Input that is not XML or lacks the node is an ordinary end; only a broken round trip aborts.
    if (nodes.isEmpty()) return;
    const UnitTestUtils::TStoredSettings loaded = UnitTestUtils::ReadSettingsNode(nodes.at(0).toElement());
    QDomDocument fresh;
    QDomElement node = fresh.appendChild(fresh.createElement(UnitTestUtils::sUnitTestingNode)).toElement();
    UnitTestUtils::WriteSettingsChild(node, UnitTestUtils::sTestProjectName, loaded.TestProjectName);
    UnitTestUtils::WriteSettingsChild(node, UnitTestUtils::sSourceProjectName, loaded.SourceProjectName);
    UnitTestUtils::WriteSettingsChild(node, UnitTestUtils::sTestFramework, loaded.TestFramework);
    UnitTestUtils::WriteSettingsChild(node, UnitTestUtils::sTestRunner, loaded.TestRunner);
    // Through the text too, as the project file carries it.
    QDomDocument reread;
    // Text the document wrote itself must parse, so a failure here is a finding, unlike a failed
    // parse of the raw input.
    if (!reread.setContent(fresh.toString())) std::abort();
    const auto again = UnitTestUtils::ReadSettingsNode(reread.documentElement());
    // Texts the document keeps differ only in the line breaks XML folds.
    auto fold = [](UnitTestUtils::TStoredSettings s) {
        // The pair is replaced before the lone \r; in the other order one \r\n would become two
        // line feeds. The settings come in by value, so the caller's copies stay as they were.
        for (QString* t : {&s.TestProjectName, &s.SourceProjectName, &s.TestFramework, &s.TestRunner})
            t->replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
        return s;
    };
    if (!(fold(again) == fold(loaded))) std::abort();
}

// ---- the library's records --------------------------------------------------------

struct FakeDecl {
    std::uint32_t kind = 4;
    std::int32_t flags = 0;
    std::string name, returnType, signature;
    bool nullName = false;     // a size with no bytes behind it
    bool hostileCount = false; // a huge count with no ids behind it
    // The two lists run in parallel, and spScope reports the length of ids for both.
    std::vector<std::uint32_t> ids, kinds;
};

// The library's functions take no context argument, so the script they answer from is global. They
// hand out pointers into these records, which must not change while a walk runs.
std::vector<FakeDecl> gDecls;
std::uint32_t gGlobal = 0;

// Ids count from 1: id 1 is gDecls[0], and 0 or anything past the end is unknown.
const FakeDecl* fake(std::uint32_t id) { return id == 0 || id > gDecls.size() ? nullptr : &gDecls[id - 1]; }

void fillBase(const FakeDecl& d, std::uint32_t id, APIBaseDecl* b)
{
    if (!b) return;
    b->ID = id;
    b->Name = d.nullName ? nullptr : d.name.data();
    // This size is far above kMaxDeclText (1 << 24), so the text counts as damaged and must come
    // back empty without the null pointer being read.
    b->NameSize = d.nullName ? 0xFFFFFFF0u : std::uint32_t(d.name.size());
    b->DisplayName = d.name.data();
    b->DisplayNameSize = 0; // a size of 0 with the pointer set
    b->FullScopeName = d.name.data();
    b->FullScopeNameSize = std::uint32_t(d.name.size());
    b->Flags = d.flags;
}

void spParse(const char*, const char*, int, int) {}
std::uint32_t spGlobal() { return gGlobal; }
std::uint8_t spScope(std::uint32_t id, APIScope* s)
{
    // Like the other queries, this answers 0 for an unknown id and 1 otherwise. The record's own
    // kind is not checked, so one id can be read as a scope, a type or a function.
    const FakeDecl* d = fake(id);
    if (!d || !s) return 0;
    fillBase(*d, id, s->TypeDecl ? s->TypeDecl->BaseDecl : nullptr);
    if (d->hostileCount) {
        s->DeclsIDs = nullptr;
        s->DeclsKinds = nullptr;
        // Above kMaxDeclarations (1 << 20), so the scope has to be refused before the null arrays
        // are read.
        s->DeclsIDsCount = 0xFFFFFFFFu;
    } else {
        s->DeclsIDs = d->ids.data();
        s->DeclsKinds = d->kinds.data();
        s->DeclsIDsCount = std::uint32_t(d->ids.size());
    }
    return 1;
}
std::uint8_t spType(std::uint32_t id, APITypeDecl* t)
{
    const FakeDecl* d = fake(id);
    if (!d || !t) return 0;
    fillBase(*d, id, t->BaseDecl);
    return 1;
}
std::uint8_t spFunction(std::uint32_t id, APIFunctionDecl* f)
{
    const FakeDecl* d = fake(id);
    if (!d || !f) return 0;
    fillBase(*d, id, f->BaseDecl);
    f->ReturnType = d->returnType.data();
    f->ReturnTypeSize = std::uint32_t(d->returnType.size());
    f->Signature = d->signature.empty() ? nullptr : d->signature.data();
    // An empty signature is reported as a null pointer with 7 bytes. That is well within the
    // length limit, so the limit alone does not catch it.
    f->SignatureSize = d->signature.empty() ? 7u : std::uint32_t(d->signature.size());
    return 1;
}
std::uint8_t spBase(std::uint32_t id, APIBaseDecl* b)
{
    const FakeDecl* d = fake(id);
    if (!d || !b) return 0;
    fillBase(*d, id, b);
    return 1;
}
void noop() {}
void bcParse(const char*, const char*, int, int) {}
std::int32_t bcInt() { return 0; }
void bcCursor(std::int32_t, std::int32_t) {}
std::uint8_t bcBool() { return 0; }

// The entries are positional and must follow the field order of TCStructScanFunctions; bcInt
// serves both line and column, bcBool both block questions.
const CppParserImporter::TCStructScanFunctions kFunctions{spParse,  spGlobal, spScope, spType, spFunction,
                                                          spBase,   noop,     bcParse, bcInt,  bcInt,
                                                          bcCursor, bcBool,   bcBool,  noop};

struct Reader {
    const std::uint8_t* p;
    std::size_t n;
    // Once the input is used up every read gives 0, so short input still yields a complete script.
    std::uint8_t byte() { return n ? (--n, *p++) : 0; }
    std::int32_t word()
    {
        std::uint32_t v = 0;
        // The first byte becomes the highest: 28 00 00 00 in hex gives 0x28000000, the flags of a
        // testable method.
        for (int i = 0; i < 4; ++i) v = (v << 8) | byte();
        return std::int32_t(v);
    }
    std::string text()
    {
        std::string s;
        for (std::size_t len = byte() % 24; len && n; --len) s.push_back(char(byte()));
        return s;
    }
};

void records(const std::uint8_t* data, std::size_t size)
{
    Reader r{data, size};
    // Gives 1 to 48 records. All are made before the loop, because the child ids below are reduced
    // by the final count.
    gDecls.assign(1 + r.byte() % 48, FakeDecl{});
    for (FakeDecl& d : gDecls) {
        const std::uint8_t mode = r.byte();
        d.kind = mode & 0x7;
        d.nullName = mode & 0x8;
        // Needs all four high bits. A mode of 0xF8 sets the null name as well and leaves kind 0.
        d.hostileCount = (mode & 0xF0) == 0xF0;
        d.flags = r.word();
        d.name = r.text();
        d.returnType = r.text();
        d.signature = r.text();
        for (std::size_t children = r.byte() % 12; children; --children) {
            // With 3 records the ids run from 0 to 4, where 0 and 4 are unknown. An id may also
            // name its own scope or one above it, so the walk can meet cycles.
            d.ids.push_back(std::uint32_t(r.byte()) % (gDecls.size() + 2)); // 0 and out of range too
            d.kinds.push_back(r.byte());
        }
    }
    // A value of 0 stands for a file without a global scope.
    gGlobal = r.byte() % (gDecls.size() + 1);
    CppParserImporter::SetLibraryFunctions(&kFunctions);
    {
        // The inner block releases the parser, unit and collections while the fake table is still
        // installed.
        const auto parser = CppParser::GetCppUnitParser();
        const auto unit = parser->ParseUnit(QStringLiteral("fuzz.h"));
        IPtr<IClassDeclCollection> classes;
        if (unit && unit->Get_Classes(classes) == S_OK && classes) {
            int count = 0;
            classes->Get_Count(count);
            // Runs one past the end on purpose, so the collection must also answer a bad index. A
            // failing status just moves on to the next item.
            for (int i = 0; i <= count; ++i) {
                IPtr<IClassDecl> c;
                if (classes->Get_Item(i, c) != S_OK || !c) continue;
                QString text;
                c->Get_ClassNamespace(text);
                IPtr<IMethodDeclCollection> methods;
                if (c->Get_Methods(methods) != S_OK || !methods) continue;
                int n = 0;
                methods->Get_Count(n);
                // For 2 methods this asks for -1, 0, 1 and 2, covering both sides of the valid
                // range.
                for (int k = -1; k <= n; ++k) {
                    IPtr<IMethodDecl> m;
                    if (methods->Get_Item(k, m) != S_OK || !m) continue;
                    int overload = 0;
                    m->Get_Signature(text);
                    m->Get_OverloadIndex(overload);
                    // The index is 0 without overloads, otherwise it counts from 1 within one
                    // name, so it cannot exceed the number of methods.
                    if (overload < 0 || overload > n) std::abort();
                }
            }
        }
    }
    CppParserImporter::SetLibraryFunctions(nullptr);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The selector byte has to exist before it is read; the chosen half gets only the bytes after
    // it, possibly none.
    if (size == 0) return 0;
    if (data[0] % 2 == 0) projectFile(data + 1, size - 1);
    else records(data + 1, size - 1);
    return 0;
}
