// The declaration tree of a C++ file over the structure parser library:
// binding the library, the declaration objects, the parsers, the settings
// and the factory.
#include "testwizards/CppParserImporter.h"

#include "TestWizardsLog.h"

#include "hostcore/Folders.h"

#include <QFile>
#include <QFileInfo>

#include <dlfcn.h>

ECStructScanError::~ECStructScanError() = default;

namespace CppParserImporter {

namespace {

// A null handle means nothing is bound, and the table counts only when the handle is set.
// BindLibrary fills both together at its very end.
struct TBinding {
    void* handle = nullptr;
    TCStructScanFunctions functions;
};
TBinding gBinding;
// Borrowed, not copied: the caller keeps the table alive until another one, or null, is set. While
// it is set, BindLibrary returns at once and Library() hands out this table.
const TCStructScanFunctions* gOverride = nullptr;

IPtr<IDefaultFactory> gFactory;
IPtr<IDefaultSettings> gSettings;

// T is deduced from the slot, so the looked-up address is cast to exactly the function pointer
// type the table declares. A missing name ends the whole binding.
template <typename T>
void bindOne(void* handle, const char* name, T& slot, const QString& file)
{
    slot = reinterpret_cast<T>(dlsym(handle, name));
    if (!slot) {
        // The handle is still a local of BindLibrary here, so nobody else would close it once the
        // exception is on its way.
        dlclose(handle);
        throw ECStructScanError(QStringLiteral("%1: the function %2 is missing").arg(file, QLatin1String(name)));
    }
}

// Callers keep the result in a named local: the pointer from constData() is valid only as long as
// that array lives, and the library reads it during the parse call.
QByteArray utf8(const QString& text) { return text.toUtf8(); }

} // namespace

// Copies a counted byte range into a text; the size decides the length, not a closing null. A null
// pointer, a zero size and a size above kMaxDeclText all give an empty text.
QString DeclText(const char* Bytes, std::uint32_t Size)
{
    if (Size == 0 || !Bytes || Size > kMaxDeclText) return {};
    const QByteArray bytes(Bytes, qsizetype(Size));
    // A stray byte 0xFF, for example, decodes to the replacement character U+FFFD, which encodes
    // back as three bytes, so the comparison below fails and the text is dropped.
    const QString text = QString::fromUtf8(bytes);
    // A failed conversion gives an empty text: bytes that are no UTF-8 do
    // not come back from the text unchanged.
    if (text.toUtf8() != bytes) return {};
    return text;
}

// Maps the flag bits to one scope type, and the order of the tests decides when several bits are
// set: 0x204 gives 1 because 0x200 is tested first, and 0x44 gives 2 because 0x4 is tested before
// 0x40. No known bit gives 0.
int ScopeTypeOf(int Flags)
{
    if (Flags & 0x200) return 1;
    if (Flags & (0x4 | 0x8 | 0x10 | 0x20)) return 2;
    if (Flags & 0x40) return 4;
    return 0;
}

QString LibraryFileName() { return fnBinDir() + QStringLiteral("/cstructscan.so"); }

// May be called repeatedly: a bound library or a set override makes it return at once. Each
// failure throws ECStructScanError and leaves gBinding empty, so a later call tries again.
void BindLibrary()
{
    if (gOverride || gBinding.handle) return;
    const QString file = LibraryFileName();
    // By absolute path only: never a bare name that a search path resolves.
    if (!QFileInfo(file).isAbsolute())
        throw ECStructScanError(QStringLiteral("%1: the structure parser is not an absolute path").arg(file));
    // RTLD_NOW makes an unresolved function fail here rather than in the middle of a parse.
    // RTLD_LOCAL keeps the library's names from being used to resolve symbols of libraries loaded
    // later.
    void* handle = dlopen(QFile::encodeName(file).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        throw ECStructScanError(QStringLiteral("%1: the structure parser cannot be loaded: %2")
                                    .arg(file, QString::fromLocal8Bit(dlerror())));
    // Filled as a local and copied to gBinding only after all names were found, so a half-filled
    // table is never visible to Library().
    TCStructScanFunctions f;
    bindOne(handle, "SP_parseFile", f.SP_parseFile, file);
    bindOne(handle, "SP_getGlobalScopeID", f.SP_getGlobalScopeID, file);
    bindOne(handle, "SP_getScope", f.SP_getScope, file);
    bindOne(handle, "SP_getTypeDecl", f.SP_getTypeDecl, file);
    bindOne(handle, "SP_getFunctionDecl", f.SP_getFunctionDecl, file);
    bindOne(handle, "SP_getBaseDecl", f.SP_getBaseDecl, file);
    bindOne(handle, "SP_cleanup", f.SP_cleanup, file);
    bindOne(handle, "BC_parseFile", f.BC_parseFile, file);
    bindOne(handle, "BC_getLastBlockLine", f.BC_getLastBlockLine, file);
    bindOne(handle, "BC_getLastBlockCol", f.BC_getLastBlockCol, file);
    bindOne(handle, "BC_setCursor", f.BC_setCursor, file);
    bindOne(handle, "BC_isIncomplete", f.BC_isIncomplete, file);
    bindOne(handle, "BC_isSemicolonNeeded", f.BC_isSemicolonNeeded, file);
    bindOne(handle, "BC_cleanup", f.BC_cleanup, file);
    gBinding.handle = handle;
    gBinding.functions = f;
    qCDebug(lcTestWizards) << "bound" << file;
}

// The way to the functions for the whole file; it binds on first use and throws when that fails.
// The reference points at the override or into gBinding, so don't keep it across ReleaseLibrary or
// SetLibraryFunctions.
const TCStructScanFunctions& Library()
{
    if (gOverride) return *gOverride;
    BindLibrary();
    return gBinding.functions;
}

// The table is reset along with the handle, since its pointers lead into unloaded code after
// dlclose. The null handle also lets a later Library() call bind again.
void ReleaseLibrary()
{
    if (gBinding.handle) dlclose(gBinding.handle);
    gBinding = TBinding();
}

void SetLibraryFunctions(const TCStructScanFunctions* Functions) { gOverride = Functions; }

// ---- declaration objects ----------------------------------------------------

TBaseDecl::TBaseDecl(const APIBaseDecl& Decl)
    : FID(Decl.ID), FName(DeclText(Decl.Name, Decl.NameSize)),
      FDisplayName(DeclText(Decl.DisplayName, Decl.DisplayNameSize)),
      FFullScopeName(DeclText(Decl.FullScopeName, Decl.FullScopeNameSize)), FFlags(Decl.Flags),
      FStartLine(Decl.StartLine), FStartCol(Decl.StartCol), FEndLine(Decl.EndLine), FEndCol(Decl.EndCol)
{}

namespace {
APIBaseDecl emptyBase() { return APIBaseDecl{}; }
// Lets the constructors below read a record without testing for null. The shared empty record has
// null names of size zero, which DeclText turns into empty texts.
const APIBaseDecl& baseOf(const APIBaseDecl* Decl)
{
    static const APIBaseDecl empty = emptyBase();
    return Decl ? *Decl : empty;
}
} // namespace

TTypeDecl::TTypeDecl(const APITypeDecl& Decl) : FBase(baseOf(Decl.BaseDecl)) {}

// The base record lies two pointers away, and either may be null; both cases end in the empty
// record of baseOf.
TScope::TScope(const APIScope& Scope) : FBase(baseOf(Scope.TypeDecl ? Scope.TypeDecl->BaseDecl : nullptr))
{
    // The count comes from the library and sets how much is read and allocated below, so it is
    // limited before the copy.
    if (Scope.DeclsIDsCount > kMaxDeclarations)
        throw ECStructScanError(
            QStringLiteral("The structure parser reports %1 declarations in one scope").arg(Scope.DeclsIDsCount));
    // Ids and kinds are taken together or not at all. getDeclaration checks its index against the
    // ids only and relies on the kinds having the same length.
    if (Scope.DeclsIDsCount == 0 || !Scope.DeclsIDs || !Scope.DeclsKinds) return;
    FDeclIDs.assign(Scope.DeclsIDs, Scope.DeclsIDs + Scope.DeclsIDsCount);
    FDeclKinds.assign(Scope.DeclsKinds, Scope.DeclsKinds + Scope.DeclsIDsCount);
}

int TScope::getScopeType() { return ScopeTypeOf(FBase.getFlags()); }

// Only ids and kinds are stored, and the details are fetched from the library on each call. The
// parse result the ids came from must therefore still be in place. A bad index or a refused lookup
// gives null.
IPtr<IBaseDecl> TScope::getDeclaration(int Index)
{
    if (Index < 0 || Index >= int(FDeclIDs.size())) return {};
    const TCStructScanFunctions& lib = Library();
    const std::uint32_t id = FDeclIDs[size_t(Index)];
    APIBaseDecl base{};
    // Only the low byte selects the record type: a kind of 0x103 is handled as 3, a function.
    // Other values fall to the default, which fetches just the base record.
    switch (FDeclKinds[size_t(Index)] & 0xFF) {
    case 1: {
        APITypeDecl decl{&base};
        if (!lib.SP_getTypeDecl(id, &decl)) return {};
        decl.BaseDecl = &base; // the library may not move the caller's record
        return IPtr<IBaseDecl>(new TTypeDecl(decl));
    }
    case 2: {
        APITypeDecl type{&base};
        // The records form a chain on the stack, scope to type to base, for the library to fill.
        // TScope copies what it needs before they go out of scope.
        APIScope scope{&type, nullptr, nullptr, 0};
        if (!lib.SP_getScope(id, &scope)) return {};
        scope.TypeDecl = &type;
        type.BaseDecl = &base;
        return IPtr<IBaseDecl>(new TScope(scope));
    }
    case 3: {
        APIFunctionDecl decl{&base, nullptr, 0, nullptr, 0};
        if (!lib.SP_getFunctionDecl(id, &decl)) return {};
        decl.BaseDecl = &base;
        return IPtr<IBaseDecl>(new TFunctionDecl(decl));
    }
    default:
        if (!lib.SP_getBaseDecl(id, &base)) return {};
        return IPtr<IBaseDecl>(new TBaseDecl(base));
    }
}

// Fetches the declarations one by one, a library call for each, and tests Kind through hasFlag,
// not against the stored kinds. Declarations that cannot be fetched are left out.
int TScope::getDeclarationCount_2(int Kind)
{
    int count = 0;
    for (int i = 0; i < getDeclarationCount(); ++i)
        if (const auto decl = getDeclaration(i); decl && decl->hasFlag(Kind)) ++count;
    return count;
}

TFunctionDecl::TFunctionDecl(const APIFunctionDecl& Decl)
    : FBase(baseOf(Decl.BaseDecl)), FSignature(DeclText(Decl.Signature, Decl.SignatureSize)),
      FReturnType(DeclText(Decl.ReturnType, Decl.ReturnTypeSize))
{}

QString TFunctionDecl::getData(int Index)
{
    if (Index == 1) return FSignature;
    if (Index == 2) return FReturnType;
    return {};
}

// ---- parsers, settings, factory -------------------------------------------------

namespace {

// One shared object serves all parsers. They read the pre-include text inside parse(), so a change
// takes effect at the next parse, not on a result already made.
class TSettings : public TInterfacedObject, public IDefaultSettings {
public:
    KX_INTERFACES(IDefaultSettings)
    QString getPreIncludeContent() override { return FPreIncludeContent; }
    void setPreIncludeContent(const QString& Content) override { FPreIncludeContent = Content; }
    bool isDebugRun() override { return FDebugRun; }
    void setDebugRun(bool Flag) override { FDebugRun = Flag; }
    int getDebugFlags() override { return FDebugFlags; }
    void setDebugFlags(int Flags) override { FDebugFlags = Flags; }

private:
    QString FPreIncludeContent;
    bool FDebugRun = false;
    int FDebugFlags = 0;
};

IPtr<IDefaultSettings> defaultSettings()
{
    if (!gSettings) gSettings = IPtr<IDefaultSettings>(new TSettings);
    return gSettings;
}

// Holds only the file name until parse() runs the library; getGlobalScope() then reads the
// library's current result. Destroying the parser discards that result, so scopes must be explored
// while it lives.
class TStructureParser : public TInterfacedObject, public ISymbolManager, public Icstructscan {
public:
    KX_INTERFACES(ISymbolManager, Icstructscan)
    explicit TStructureParser(QString FileName) : FFileName(std::move(FileName)) {}
    // The library's result goes with its parser (a library that cannot be
    // bound any more has nothing to release).
    ~TStructureParser() override
    {
        // Nothing is released if parse() never reached the library. The exception is caught
        // because one that leaves a destructor ends the program.
        if (parsed_) try {
                Library().SP_cleanup();
            } catch (const ECStructScanError&) {
            }
    }
    int parsePreInclude() override { return 0; }
    void parse() override
    {
        const QByteArray pre = utf8(defaultSettings()->getPreIncludeContent());
        const QByteArray file = utf8(FFileName);
        const TCStructScanFunctions& lib = Library();
        // Set after Library() has succeeded but before the parse, so that a parse that fails
        // halfway is still cleaned up.
        parsed_ = true;
        lib.SP_parseFile(file.constData(), pre.constData(), 0, 0);
    }
    IPtr<ISymbolManager> getSymbolManager() override
    {
        return IPtr<ISymbolManager>(static_cast<ISymbolManager*>(this));
    }
    IPtr<IScope> getGlobalScope() override
    {
        const TCStructScanFunctions& lib = Library();
        const std::uint32_t id = lib.SP_getGlobalScopeID();
        // An id of 0 means that there is no global scope; callers get null and have to test for
        // it.
        if (id == 0) return {};
        APIBaseDecl base{};
        APITypeDecl type{&base};
        APIScope scope{&type, nullptr, nullptr, 0};
        if (!lib.SP_getScope(id, &scope)) return {};
        scope.TypeDecl = &type;
        type.BaseDecl = &base;
        return IPtr<IScope>(new TScope(scope));
    }

private:
    QString FFileName;
    bool parsed_ = false;
};

// Follows the same life cycle as TStructureParser but over the BC_ functions. The answers about
// blocks and the cursor are not kept here; each call goes straight to the library.
class TBlockManager : public TInterfacedObject, public IBlockManager, public ICPPBlockParser, public Icstructscan {
public:
    KX_INTERFACES(IBlockManager, ICPPBlockParser, Icstructscan)
    explicit TBlockManager(QString FileName) : FFileName(std::move(FileName)) {}
    ~TBlockManager() override
    {
        if (parsed_) try {
                Library().BC_cleanup();
            } catch (const ECStructScanError&) {
            }
    }
    int parsePreInclude() override { return 0; }
    void parse() override
    {
        const QByteArray pre = utf8(defaultSettings()->getPreIncludeContent());
        const QByteArray file = utf8(FFileName);
        const TCStructScanFunctions& lib = Library();
        parsed_ = true;
        lib.BC_parseFile(file.constData(), pre.constData(), 0, 0);
    }
    IPtr<ISymbolManager> getSymbolManager() override { return {}; }
    IPtr<IBlockManager> getBlockManager() override { return IPtr<IBlockManager>(static_cast<IBlockManager*>(this)); }
    int getLastBlockCol() override { return Library().BC_getLastBlockCol(); }
    int getLastBlockLine() override { return Library().BC_getLastBlockLine(); }
    void setCursor(int Line, int Col) override { Library().BC_setCursor(Line, Col); }
    bool isIncomplete() override { return Library().BC_isIncomplete() != 0; }
    bool isSemiColonNeeded() override { return Library().BC_isSemicolonNeeded() != 0; }

private:
    QString FFileName;
    bool parsed_ = false;
};

// The parsers it returns are new and have not parsed yet: the caller calls parse(). The settings,
// in contrast, are the shared object.
class TFactory : public TInterfacedObject,
                 public ICPPBlockParserFactory,
                 public IcstructscanFactory,
                 public IDefaultFactory {
public:
    KX_INTERFACES(ICPPBlockParserFactory, IcstructscanFactory, IDefaultFactory)
    IPtr<IDefaultSettings> getDefaultParserSettings() override { return defaultSettings(); }
    IPtr<Icstructscan> getcstructscan(const QString& FileName) override
    {
        return IPtr<Icstructscan>(static_cast<Icstructscan*>(new TStructureParser(FileName)));
    }
    IPtr<Icstructscan> getcstructscanForString(const QString&) override { return {}; }
    IPtr<ICPPBlockParser> getCPPBlockParser(const QString& FileName) override
    {
        return IPtr<ICPPBlockParser>(static_cast<ICPPBlockParser*>(new TBlockManager(FileName)));
    }
};

} // namespace

IPtr<IDefaultFactory> CoDefaultFactory::Create()
{
    if (!gFactory) gFactory = IPtr<IDefaultFactory>(static_cast<IDefaultFactory*>(new TFactory));
    return gFactory;
}

// Meant to run after the last parser is gone: a parser that has parsed and is destroyed later
// would bind the library again for its cleanup.
void finalization()
{
    gFactory.reset();
    gSettings.reset();
    ReleaseLibrary();
}

} // namespace CppParserImporter
