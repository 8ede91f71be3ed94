// The declaration tree of a C++ source file, read from the outside C++
// structure parser library "cstructscan" (testwizards/CStructScanAPI.h):
// reference-counted declaration objects behind interfaces, the structure
// and block parsers over the library's functions, and a factory with the
// default parser settings.
//
// The library is bound on first use: "cstructscan.dll" is the shared
// library "cstructscan.so" in the host's bin folder, always opened by its
// absolute path (never by bare name, so no search path chooses it).  A
// missing file or function raises ECStructScanError naming the file; the
// next use tries again.  The library keeps one parse result at a time:
// whoever holds a scope holds its parser too, and parsers are used one at
// a time.  Declaration objects copy what they need when they are built.
#pragma once

#include "testwizards/CStructScanAPI.h"
#include "testwizards/Export.h"

#include "rtl/Exceptions.h"
#include "rtl/Interfaces.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

struct IBaseDecl : IInterface {
    KX_INTERFACE(IBaseDecl, IInterface, "{0638CD10-FB65-4D89-A568-58C9B22836BB}");
    virtual QString getName() = 0;
    virtual QString getDisplayName() = 0;
    virtual QString getFullScopeName() = 0;
    virtual int getFlags() = 0;
    virtual bool hasFlag(int Flag) = 0;
    virtual int getStartLine() = 0;
    virtual int getStartCol() = 0;
    virtual int getEndLine() = 0;
    virtual int getEndCol() = 0;
    virtual QString getData(int Index) = 0;
};

struct ITypeDecl : IBaseDecl {
    KX_INTERFACE(ITypeDecl, IBaseDecl, "{82F40C2E-A354-4BF7-A345-447E9AAB1A7A}");
};

struct IScope : ITypeDecl {
    KX_INTERFACE(IScope, ITypeDecl, "{01D92ABB-C68B-45AA-965B-BAD139E29909}");
    virtual int getScopeType() = 0;
    virtual int getDeclarationCount() = 0;
    // Null for an index outside 0 to count - 1, or when the library has no
    // such declaration.
    virtual IPtr<IBaseDecl> getDeclaration(int Index) = 0;
    // How many declarations hold every bit of Kind in their flags.
    virtual int getDeclarationCount_2(int Kind) = 0;
};

struct IFunctionDecl : IBaseDecl {
    KX_INTERFACE(IFunctionDecl, IBaseDecl, "{A8AB2B65-AF83-4D36-928E-B0596DE4BF64}");
    virtual QString getSignature() = 0;
    virtual QString getReturnType() = 0;
};

struct ISymbolManager : IInterface {
    KX_INTERFACE(ISymbolManager, IInterface, "{AF72B65F-B549-4570-A9D9-517B7EB874EA}");
    // Null when the file gave no global scope.
    virtual IPtr<IScope> getGlobalScope() = 0;
};

struct Icstructscan : IInterface {
    KX_INTERFACE(Icstructscan, IInterface, "{652C84A8-3BAF-4C7D-9754-4556CA60F058}");
    virtual int parsePreInclude() = 0;
    virtual void parse() = 0;
    virtual IPtr<ISymbolManager> getSymbolManager() = 0;
};

struct IBlockManager : IInterface {
    KX_INTERFACE(IBlockManager, IInterface, "{18A0589B-8F5C-4087-A5DE-099172DADC9D}");
    virtual int getLastBlockCol() = 0;
    virtual int getLastBlockLine() = 0;
    virtual void setCursor(int Line, int Col) = 0;
    virtual bool isIncomplete() = 0;
    virtual bool isSemiColonNeeded() = 0;
};

struct ICPPBlockParser : IInterface {
    KX_INTERFACE(ICPPBlockParser, IInterface, "{DD2F1F8D-B570-475A-A66A-879F02E2BE40}");
    virtual IPtr<IBlockManager> getBlockManager() = 0;
};

struct IDefaultSettings : IInterface {
    KX_INTERFACE(IDefaultSettings, IInterface, "{18DDC4F2-7077-4E47-AE44-2F193565E83A}");
    virtual QString getPreIncludeContent() = 0;
    virtual void setPreIncludeContent(const QString& Content) = 0;
    virtual bool isDebugRun() = 0;
    virtual void setDebugRun(bool Flag) = 0;
    virtual int getDebugFlags() = 0;
    virtual void setDebugFlags(int Flags) = 0;
};

struct IDefaultFactory : IInterface {
    KX_INTERFACE(IDefaultFactory, IInterface, "{824A1420-8BB6-4F48-9D76-81B128314140}");
    virtual IPtr<IDefaultSettings> getDefaultParserSettings() = 0;
    virtual IPtr<Icstructscan> getcstructscan(const QString& FileName) = 0;
    // Always null: the library parses files only.
    virtual IPtr<Icstructscan> getcstructscanForString(const QString& Content) = 0;
};

struct IcstructscanFactory : IInterface {
    KX_INTERFACE(IcstructscanFactory, IInterface, "{D32EE57B-E643-4A86-9A16-6199E14E38CC}");
    virtual IPtr<Icstructscan> getcstructscan(const QString& FileName) = 0;
};

struct ICPPBlockParserFactory : IInterface {
    KX_INTERFACE(ICPPBlockParserFactory, IInterface, "{DA9CA576-9D81-46C2-A747-864D7439A538}");
    virtual IPtr<ICPPBlockParser> getCPPBlockParser(const QString& FileName) = 0;
};

inline constexpr TGUID IID_IBaseDecl = IBaseDecl::IID;
inline constexpr TGUID IID_ITypeDecl = ITypeDecl::IID;
inline constexpr TGUID IID_IScope = IScope::IID;
inline constexpr TGUID IID_IFunctionDecl = IFunctionDecl::IID;
inline constexpr TGUID IID_ISymbolManager = ISymbolManager::IID;
inline constexpr TGUID IID_Icstructscan = Icstructscan::IID;
inline constexpr TGUID IID_IBlockManager = IBlockManager::IID;
inline constexpr TGUID IID_ICPPBlockParser = ICPPBlockParser::IID;
inline constexpr TGUID IID_IDefaultSettings = IDefaultSettings::IID;
inline constexpr TGUID IID_IDefaultFactory = IDefaultFactory::IID;
inline constexpr TGUID IID_IcstructscanFactory = IcstructscanFactory::IID;
inline constexpr TGUID IID_ICPPBlockParserFactory = ICPPBlockParserFactory::IID;

// The library cannot be loaded or lacks a function.
class TESTWIZARDS_EXPORT ECStructScanError : public Exception {
public:
    using Exception::Exception;
    ~ECStructScanError() override;
    QString ClassName() const override { return QStringLiteral("ECStructScanError"); }
};

namespace CppParserImporter {

// The text of a library string: empty for a byte count of 0 (whatever the
// pointer) and for bytes that are no valid UTF-8.
TESTWIZARDS_EXPORT QString DeclText(const char* Bytes, std::uint32_t Size);

// The declaration objects, built from the library's records.
class TESTWIZARDS_EXPORT TBaseDecl : public TInterfacedObject, public IBaseDecl {
public:
    KX_INTERFACES(IBaseDecl)
    explicit TBaseDecl(const APIBaseDecl& Decl);
    QString getName() override { return FName; }
    QString getDisplayName() override { return FDisplayName; }
    QString getFullScopeName() override { return FFullScopeName; }
    int getFlags() override { return FFlags; }
    bool hasFlag(int Flag) override { return (FFlags & Flag) == Flag; }
    int getStartLine() override { return FStartLine; }
    int getStartCol() override { return FStartCol; }
    int getEndLine() override { return FEndLine; }
    int getEndCol() override { return FEndCol; }
    QString getData(int) override { return {}; }
    std::uint32_t ID() const { return FID; }

protected:
    std::uint32_t FID = 0;
    QString FName, FDisplayName, FFullScopeName;
    std::int32_t FFlags = 0, FStartLine = 0, FStartCol = 0, FEndLine = 0, FEndCol = 0;
};

class TESTWIZARDS_EXPORT TTypeDecl : public TInterfacedObject, public ITypeDecl {
public:
    KX_INTERFACES(ITypeDecl)
    explicit TTypeDecl(const APITypeDecl& Decl);
    QString getName() override { return FBase.getName(); }
    QString getDisplayName() override { return FBase.getDisplayName(); }
    QString getFullScopeName() override { return FBase.getFullScopeName(); }
    int getFlags() override { return FBase.getFlags(); }
    bool hasFlag(int Flag) override { return FBase.hasFlag(Flag); }
    int getStartLine() override { return FBase.getStartLine(); }
    int getStartCol() override { return FBase.getStartCol(); }
    int getEndLine() override { return FBase.getEndLine(); }
    int getEndCol() override { return FBase.getEndCol(); }
    QString getData(int) override { return {}; }

protected:
    TBaseDecl FBase; // the copied record (never handed out)
};

class TESTWIZARDS_EXPORT TScope : public TInterfacedObject, public IScope {
public:
    KX_INTERFACES(IScope)
    explicit TScope(const APIScope& Scope);
    QString getName() override { return FBase.getName(); }
    QString getDisplayName() override { return FBase.getDisplayName(); }
    QString getFullScopeName() override { return FBase.getFullScopeName(); }
    int getFlags() override { return FBase.getFlags(); }
    bool hasFlag(int Flag) override { return FBase.hasFlag(Flag); }
    int getStartLine() override { return FBase.getStartLine(); }
    int getStartCol() override { return FBase.getStartCol(); }
    int getEndLine() override { return FBase.getEndLine(); }
    int getEndCol() override { return FBase.getEndCol(); }
    QString getData(int) override { return {}; }
    int getScopeType() override;
    int getDeclarationCount() override { return int(FDeclIDs.size()); }
    IPtr<IBaseDecl> getDeclaration(int Index) override;
    int getDeclarationCount_2(int Kind) override;

private:
    TBaseDecl FBase;
    std::vector<std::uint32_t> FDeclIDs, FDeclKinds;
};

class TESTWIZARDS_EXPORT TFunctionDecl : public TInterfacedObject, public IFunctionDecl {
public:
    KX_INTERFACES(IFunctionDecl)
    explicit TFunctionDecl(const APIFunctionDecl& Decl);
    QString getName() override { return FBase.getName(); }
    QString getDisplayName() override { return FBase.getDisplayName(); }
    QString getFullScopeName() override { return FBase.getFullScopeName(); }
    int getFlags() override { return FBase.getFlags(); }
    bool hasFlag(int Flag) override { return FBase.hasFlag(Flag); }
    int getStartLine() override { return FBase.getStartLine(); }
    int getStartCol() override { return FBase.getStartCol(); }
    int getEndLine() override { return FBase.getEndLine(); }
    int getEndCol() override { return FBase.getEndCol(); }
    // 1 the signature (the parameter part), 2 the return type.
    QString getData(int Index) override;
    QString getSignature() override { return FSignature; }
    QString getReturnType() override { return FReturnType; }

private:
    TBaseDecl FBase;
    QString FSignature, FReturnType;
};

// The scope type of a set of flags: 1 namespace-like (0x200), 2 class-like
// (0x4, 0x8, 0x10, 0x20), 4 (0x40), else 0.
TESTWIZARDS_EXPORT int ScopeTypeOf(int Flags);

// The process-wide factory (made on first use, released at finalization).
struct TESTWIZARDS_EXPORT CoDefaultFactory {
    static IPtr<IDefaultFactory> Create();
};

// The library's functions as bound.
struct TCStructScanFunctions {
    cstructscan::SP_parseFile SP_parseFile = nullptr;
    cstructscan::SP_getGlobalScopeID SP_getGlobalScopeID = nullptr;
    cstructscan::SP_getScope SP_getScope = nullptr;
    cstructscan::SP_getTypeDecl SP_getTypeDecl = nullptr;
    cstructscan::SP_getFunctionDecl SP_getFunctionDecl = nullptr;
    cstructscan::SP_getBaseDecl SP_getBaseDecl = nullptr;
    cstructscan::SP_cleanup SP_cleanup = nullptr;
    cstructscan::BC_parseFile BC_parseFile = nullptr;
    cstructscan::BC_getInt BC_getLastBlockLine = nullptr;
    cstructscan::BC_getInt BC_getLastBlockCol = nullptr;
    cstructscan::BC_setCursor BC_setCursor = nullptr;
    cstructscan::BC_getBool BC_isIncomplete = nullptr;
    cstructscan::BC_getBool BC_isSemicolonNeeded = nullptr;
    cstructscan::BC_cleanup BC_cleanup = nullptr;
};

// A scope with more declarations than this, or a text longer than
// kMaxDeclText bytes, is taken for a damaged record: the scope raises
// ECStructScanError, the text is empty.
inline constexpr std::uint32_t kMaxDeclarations = 1u << 20;
inline constexpr std::uint32_t kMaxDeclText = 1u << 24;

// The library's file: "<host bin folder>/cstructscan.so".
TESTWIZARDS_EXPORT QString LibraryFileName();
// Binds the library when it is not bound yet; raises ECStructScanError.
TESTWIZARDS_EXPORT void BindLibrary();
// The bound functions (binding first when needed).
TESTWIZARDS_EXPORT const TCStructScanFunctions& Library();
// Lets the library go (tests; the unit's finalization).
TESTWIZARDS_EXPORT void ReleaseLibrary();
// Tests and the fuzz harness: answer from these functions instead of the
// library (null: the library again).  The table must outlive its use.
TESTWIZARDS_EXPORT void SetLibraryFunctions(const TCStructScanFunctions* Functions);

TESTWIZARDS_EXPORT void finalization();

} // namespace CppParserImporter
