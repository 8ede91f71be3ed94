// The declaration objects over the structure parser's records: the text
// conversion, scope types, declarations by index and kind, damaged records
// (id 0, a name size of 0, out-of-range indexes, hostile counts), the
// factory's singletons, and the block parser over the real library.
#include "TestWizardsSupport.h"

#include "testwizards/CppParserImporter.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace CppParserImporter;

namespace {

// A scripted library: declarations by id (1-based), the global scope's id.
struct Script {
    struct Decl {
        std::uint32_t kind = 4;
        std::int32_t flags = 0;
        std::string name;
        std::uint32_t nameSize = ~0u; // ~0: the name's own size
        // Parallel arrays: kinds[i] is the kind that the scope reports for its child ids[i]. One
        // count covers both arrays, so they need the same length.
        std::vector<std::uint32_t> ids, kinds;
        // Reported in place of the size of ids. 0 means no override, so a scope that lists
        // children cannot be scripted to report none.
        std::uint32_t countOverride = 0;
        // False makes the scripted lookups return 0, just as they do for an unknown id.
        bool answers = true;
    };
    std::vector<Decl> decls;
    std::uint32_t global = 1;
};
// The lambdas in scripted() capture nothing and reach their data through this pointer, so it must
// be set whenever they can be called.
Script* gScript = nullptr;

const Script::Decl* decl(std::uint32_t id)
{
    // Ids start at 1: with 6 declarations, id 6 is decls[5], while 0 and 7 give null.
    return id == 0 || id > gScript->decls.size() ? nullptr : &gScript->decls[id - 1];
}
// The record gets pointers into the script's own strings, not copies, so the script must not
// change while a record is being read. Only NameSize obeys the override: a declaration "plain"
// with nameSize 0 has an empty name but still the full scope name "plain".
void fill(const Script::Decl& d, std::uint32_t id, APIBaseDecl* b)
{
    b->ID = id;
    b->Name = d.name.data();
    b->NameSize = d.nameSize == ~0u ? std::uint32_t(d.name.size()) : d.nameSize;
    b->FullScopeName = d.name.data();
    b->FullScopeNameSize = std::uint32_t(d.name.size());
    b->Flags = d.flags;
    b->StartLine = std::int32_t(id);
}
TCStructScanFunctions scripted()
{
    TCStructScanFunctions f;
    f.SP_parseFile = [](const char*, const char*, int, int) {};
    f.SP_getGlobalScopeID = [] { return gScript->global; };
    // The caller must have linked TypeDecl and BaseDecl before the call, because the base record
    // is filled in through those pointers.
    f.SP_getScope = [](std::uint32_t id, APIScope* s) -> std::uint8_t {
        const auto* d = decl(id);
        if (!d || !d->answers) return 0;
        fill(*d, id, s->TypeDecl->BaseDecl);
        s->DeclsIDs = d->ids.data();
        s->DeclsKinds = d->kinds.data();
        // With an override the count no longer matches the arrays, which is how a damaged record
        // is imitated.
        s->DeclsIDsCount = d->countOverride ? d->countOverride : std::uint32_t(d->ids.size());
        return 1;
    };
    f.SP_getTypeDecl = [](std::uint32_t id, APITypeDecl* t) -> std::uint8_t {
        const auto* d = decl(id);
        if (!d || !d->answers) return 0;
        fill(*d, id, t->BaseDecl);
        return 1;
    };
    f.SP_getFunctionDecl = [](std::uint32_t id, APIFunctionDecl* fn) -> std::uint8_t {
        const auto* d = decl(id);
        if (!d || !d->answers) return 0;
        fill(*d, id, fn->BaseDecl);
        // Static, because the record keeps these pointers after the lambda has returned. The sizes
        // 7 and 3 leave out the terminating zero.
        static const char sig[] = "(int a)";
        static const char ret[] = "int";
        fn->Signature = sig;
        fn->SignatureSize = 7;
        fn->ReturnType = ret;
        fn->ReturnTypeSize = 3;
        return 1;
    };
    f.SP_getBaseDecl = [](std::uint32_t id, APIBaseDecl* b) -> std::uint8_t {
        const auto* d = decl(id);
        if (!d || !d->answers) return 0;
        fill(*d, id, b);
        return 1;
    };
    f.SP_cleanup = [] {};
    return f;
}

class CppImporterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The script pointer is set before the function table is installed, so no scripted call
        // can meet a null gScript.
        gScript = &script;
        functions = scripted();
        SetLibraryFunctions(&functions);
    }
    void TearDown() override
    {
        // Reverse order of SetUp: the scripted functions are withdrawn before the script they read
        // is let go.
        SetLibraryFunctions(nullptr);
        gScript = nullptr;
        twtest::stopUnits();
    }
    IPtr<IScope> global()
    {
        // The scripted SP_parseFile ignores its arguments, so "x.h" need not exist. The scope
        // comes from SP_getGlobalScopeID and SP_getScope, and may be null.
        const auto parser = CoDefaultFactory::Create()->getcstructscan(QStringLiteral("x.h"));
        parser->parse();
        return parser->getSymbolManager()->getGlobalScope();
    }
    Script script;
    TCStructScanFunctions functions;
};

TEST(CppDeclText, CountsAndConversion)
{
    // Six bytes of text: N, the two bytes of one accented letter, m, e, and 0xFF, which cannot
    // occur in UTF-8. Size 5 therefore gives four characters, and size 6 takes in the bad byte.
    const char bytes[] = "N\xC3\xA4me\xFF";
    EXPECT_EQ(DeclText(bytes, 0), QString());   // a size of 0 with the pointer set
    EXPECT_EQ(DeclText(nullptr, 5), QString()); // a size with no bytes
    EXPECT_EQ(DeclText(bytes, 1), "N");         // not terminated: the count decides
    EXPECT_EQ(DeclText(bytes, 5), QString::fromUtf8("N\xC3\xA4me"));
    EXPECT_EQ(DeclText(bytes, 6), QString()); // no UTF-8: empty
    // The size is far larger than the array, so the limit has to be checked before a byte is read.
    EXPECT_EQ(DeclText(bytes, kMaxDeclText + 1), QString());
}

TEST(CppScopeType, FlagsDecide)
{
    // The combined flags show which bit wins: 0x240 holds 0x200 and 0x40 and gives 1, 0x48 holds
    // 0x40 and 0x8 and gives 2. 0x40 decides, with 4, only when it stands alone.
    const struct {
        int flags, type;
    } cases[] = {{0x240, 1}, {0x48, 2}, {0x40, 4},  {0x4, 2}, {0x10, 2},
                 {0x20, 2},  {0x8, 2},  {0x200, 1}, {0x1, 0}, {0, 0}};
    for (const auto& c : cases) EXPECT_EQ(ScopeTypeOf(c.flags), c.type) << c.flags;
}

TEST_F(CppImporterTest, GlobalScopeIdZeroGivesNone)
{
    // The declaration itself is usable at first, so the first check can fail only through the id
    // 0. The second check uses id 1 and has the library refuse the record.
    script.decls.resize(1);
    script.decls[0].kind = 2;
    script.global = 0;
    EXPECT_FALSE(global());
    script.global = 1;
    script.decls[0].answers = false;
    EXPECT_FALSE(global());
}

TEST_F(CppImporterTest, DeclarationsByIndexAndKind)
{
    script.decls.resize(6);
    // Children 0 to 3 are the ids 2 to 5, that is decls[1] to decls[4]; id 99 lies past the six
    // declarations. Kind 0x102 has the low byte 2, a scope, and kind 7 is expected to give a plain
    // declaration.
    script.decls[0] = {2, 0, "", ~0u, {2, 3, 4, 5, 99}, {1, 0x102, 3, 7, 3}};
    script.decls[1] = {1, 0x4, "Type", ~0u, {}, {}};
    script.decls[2] = {2, 0x240, "ns", ~0u, {}, {}};
    script.decls[3] = {3, 0x28000000, "fn", ~0u, {}, {}};
    script.decls[4] = {4, 0, "plain", 0, {}, {}}; // a name size of 0
    const auto scope = global();
    ASSERT_TRUE(scope);
    // The count covers the ids listed, including 99, which cannot be read.
    ASSERT_EQ(scope->getDeclarationCount(), 5);
    EXPECT_TRUE(Supports<ITypeDecl>(scope->getDeclaration(0)));
    const auto ns = Supports<IScope>(scope->getDeclaration(1)); // only the kind's low byte counts
    ASSERT_TRUE(ns);
    EXPECT_EQ(ns->getScopeType(), 1);
    const auto fn = Supports<IFunctionDecl>(scope->getDeclaration(2));
    ASSERT_TRUE(fn);
    EXPECT_EQ(fn->getData(1), "(int a)");
    EXPECT_EQ(fn->getData(2), "int");
    EXPECT_EQ(fn->getData(3), "");
    const auto plain = scope->getDeclaration(3);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->getName(), "");
    EXPECT_EQ(plain->getFullScopeName(), "plain");
    EXPECT_FALSE(scope->getDeclaration(4)); // an id the library does not know
    EXPECT_FALSE(scope->getDeclaration(-1));
    EXPECT_FALSE(scope->getDeclaration(5)); // equal to the count
    // Counts the children that carry the flag: only "fn" has 0x28000000, and only "ns", with
    // 0x240, has 0x40.
    EXPECT_EQ(scope->getDeclarationCount_2(0x28000000), 1);
    EXPECT_EQ(scope->getDeclarationCount_2(0x40), 1);
    // A mask matches when all its bits are set, so 0 matches even a declaration without flags.
    // 0x08000001 fails on 0x28000000 because its lowest bit is missing there.
    EXPECT_TRUE(plain->hasFlag(0));
    EXPECT_TRUE(fn->hasFlag(0x08000000));
    EXPECT_FALSE(fn->hasFlag(0x08000001));
}

TEST_F(CppImporterTest, HostileCountsRaiseAndMissingArraysGiveNothing)
{
    script.decls.resize(1);
    script.decls[0] = {2, 0, "", ~0u, {}, {}};
    script.decls[0].countOverride = kMaxDeclarations + 1;
    // The exception comes out of global() itself, before a caller can ask for the count.
    EXPECT_THROW(global(), ECStructScanError);
    script.decls[0].countOverride = 12; // no arrays behind the count
    const auto scope = global();
    ASSERT_TRUE(scope);
    EXPECT_EQ(scope->getDeclarationCount(), 0);
}

TEST_F(CppImporterTest, FactoryAndSettingsAreSingletons)
{
    const auto factory = CoDefaultFactory::Create();
    EXPECT_EQ(factory.get(), CoDefaultFactory::Create().get());
    const auto settings = factory->getDefaultParserSettings();
    EXPECT_EQ(settings.get(), factory->getDefaultParserSettings().get());
    EXPECT_EQ(settings->getPreIncludeContent(), "");
    EXPECT_FALSE(settings->isDebugRun());
    EXPECT_EQ(settings->getDebugFlags(), 0);
    // Parsing from a string gives no parser, so callers must expect null here.
    EXPECT_FALSE(factory->getcstructscanForString(QStringLiteral("class A {};")));
    const auto parser = factory->getcstructscan(QStringLiteral("x.h"));
    EXPECT_EQ(parser->parsePreInclude(), 0);
    EXPECT_TRUE(Supports<IcstructscanFactory>(factory));
    EXPECT_TRUE(Supports<ICPPBlockParserFactory>(factory));
    EXPECT_EQ(IID_IScope, IScope::IID);
}

// ---- the real library ----------------------------------------------------------------

class CppLibraryTest : public ::testing::Test {
protected:
    // No function table is installed in this fixture, so these tests run against the library that
    // is loaded from disk.
    void TearDown() override { twtest::stopUnits(); }
};

TEST_F(CppLibraryTest, TheLibraryIsLoadedByAbsolutePathFromTheBinFolder)
{
    EXPECT_TRUE(LibraryFileName().startsWith(QLatin1Char('/')));
    EXPECT_TRUE(LibraryFileName().endsWith(QLatin1String("/cstructscan.so")));
    EXPECT_NO_THROW(BindLibrary());
}

TEST_F(CppLibraryTest, PreIncludeContentReachesTheParse)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("uses.h"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("class Uses { public: KX_TYPE get(); };\n");
    // Closing writes out the buffered text; the library opens the file by its path and would
    // otherwise miss it.
    f.close();
    const auto factory = CoDefaultFactory::Create();
    // KX_TYPE is declared only in this text, not in the header.
    factory->getDefaultParserSettings()->setPreIncludeContent(QStringLiteral("typedef long KX_TYPE;\n"));
    const auto parser = factory->getcstructscan(file);
    parser->parse();
    const auto scope = parser->getSymbolManager()->getGlobalScope();
    ASSERT_TRUE(scope);
    // The typedef from the pre-include text is not listed among the file's declarations.
    ASSERT_EQ(scope->getDeclarationCount(), 1);
    const auto cls = Supports<IScope>(scope->getDeclaration(0));
    ASSERT_TRUE(cls);
    EXPECT_EQ(cls->getScopeType(), 2);
    const auto get = cls->getDeclaration(0);
    ASSERT_TRUE(get);
    EXPECT_EQ(get->getData(2), "KX_TYPE");
    // Lines count from the start of the file: the line of pre-include text does not shift them.
    EXPECT_EQ(get->getStartLine(), 1);
    // The settings object is shared by all parsers of the factory, so the text is cleared again
    // for later parses.
    factory->getDefaultParserSettings()->setPreIncludeContent(QString());
}

TEST_F(CppLibraryTest, TheBlockParserFindsTheLastBlockBeforeTheCursor)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("blocks.cpp"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("struct A {\n  int x;\n}\nvoid g() {\n  if (1) {\n");
    f.close();
    const auto parser = Supports<ICPPBlockParser>(
        Supports<ICPPBlockParserFactory>(CoDefaultFactory::Create())->getCPPBlockParser(file));
    ASSERT_TRUE(parser);
    // The same object is driven through two interfaces: Icstructscan parses, ICPPBlockParser hands
    // out the blocks. It has no symbol manager.
    Supports<Icstructscan>(parser)->parse();
    const auto blocks = parser->getBlockManager();
    EXPECT_FALSE(Supports<Icstructscan>(parser)->getSymbolManager());
    // At the end: two braces still open, the last closed block is A's.
    EXPECT_TRUE(blocks->isIncomplete());
    EXPECT_EQ(blocks->getLastBlockLine(), 3);
    EXPECT_EQ(blocks->getLastBlockCol(), 1);
    EXPECT_TRUE(blocks->isSemiColonNeeded());
    blocks->setCursor(2, 3);
    EXPECT_TRUE(blocks->isIncomplete());
    EXPECT_EQ(blocks->getLastBlockLine(), 0);
    EXPECT_FALSE(blocks->isSemiColonNeeded());
}

} // namespace
