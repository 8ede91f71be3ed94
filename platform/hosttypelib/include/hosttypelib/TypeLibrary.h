// The host's type-library model, in memory only (no COM, no type-library
// files): a library holds interfaces (with members, their invoke kinds,
// parameters and flags), enumerations (named values) and coclasses (with
// their implemented interfaces, the default one and the event source).  A project's type-library module
// holds one library and the unit name of its generated import unit; the
// module registry ties modules to projects by project file name.  The
// SafeCall mapping setting lives under "Type Library" in the host settings.
//
//     auto lib = GetOrCreateTypeLibModule(project)->Library();
//     auto* intf = lib->AddInterface("IFoo");
//     auto* co = lib->AddCoClass("Foo");
//     co->AddImplemented("IFoo", ifDefault);
#pragma once

#include "hosttypelib/Export.h"

#include "hostdesign/ProjectAPI.h"
#include "rtl/Interfaces.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

// Invoke kinds of a member.
enum class TInvokeKind { Func = 1, PropertyGet = 2, PropertyPut = 4, PropertyPutRef = 8 };

// Parameter flags (bits).
enum TParamFlag : unsigned { pfIn = 1, pfOut = 2, pfLCID = 4, pfRetval = 8, pfOptional = 16, pfHasDefault = 32 };

// Type flags of an interface (bits); tfOleAutomation is 0x100.
enum TTypeFlag : unsigned { tfHidden = 0x10, tfDual = 0x40, tfNonExtensible = 0x80, tfOleAutomation = 0x100 };

// Flags of an interface a coclass implements (bits).
enum TImplFlag : unsigned { ifDefault = 1, ifSource = 2 };

// Variant type codes the wizards use.
enum TVarTypeCode : int {
    vtcEmpty = 0,
    vtcSmallint = 2,
    vtcInt = 3,
    vtcSingle = 4,
    vtcDouble = 5,
    vtcCurrency = 6,
    vtcDate = 7,
    vtcBStr = 8,
    vtcDispatch = 9,
    vtcError = 10,
    vtcBool = 11,
    vtcVariant = 12,
    vtcUnknown = 13,
    vtcShortint = 16,
    vtcByte = 17,
    vtcWord = 18,
    vtcLongWord = 19,
    vtcInt64 = 20,
    vtcUInt64 = 21,
    vtcSysInt = 22,
    vtcSysUInt = 23,
    vtcVoid = 24,
    vtcHResult = 25,
    vtcPtr = 26,
    vtcUserDefined = 29
};

// The calling convention of a member.
enum class TCallConv { SafeCall, StdCall };

struct TTypeLibParameter {
    QString Name;
    int VarType = vtcVariant;
    QString TypeName; // a named type ("IFoo"); empty for a plain variant type
    unsigned Flags = pfIn;
    QString DefaultValue;
};

struct TTypeLibMember {
    QString Name;
    int MemberId = 0;
    TInvokeKind InvokeKind = TInvokeKind::Func;
    int ResultType = vtcEmpty; // vtcEmpty or vtcVoid: none
    QList<TTypeLibParameter> Params{};
    QString OldLangName{}; // the name the language's sources knew it by; empty: unchanged
    bool Modified = false; // its signature changed since the sources were last updated
    TCallConv CallConv = TCallConv::SafeCall;
};

class HOSTTYPELIB_EXPORT TTypeLibType {
public:
    virtual ~TTypeLibType();
    QString Name;        // the stored name; may be empty (GetName answers a made one)
    QString OldLangName; // the name the language's sources knew it by
    TGUID Guid;
    QString HelpString;
    // The stored name, or a made one ("Type<n>") when it is empty.
    virtual QString GetName() const;
    virtual bool IsCoClass() const { return false; }
};

class HOSTTYPELIB_EXPORT TTypeLibInterface : public TTypeLibType {
public:
    QString ParentName = QStringLiteral("IDispatch");
    unsigned TypeFlags = tfDual | tfOleAutomation;
    bool Dispatch = false; // a dispinterface
    QList<TTypeLibMember> Members;
    // One above the largest member id (at least 201).
    int NextMemberId() const;
    // Adds a method with a new member id; answers it.
    TTypeLibMember& AddMethod(const QString& MethodName, const QList<TTypeLibParameter>& Params = {});
    // Null when there is none (names compared without regard to case).
    const TTypeLibMember* FindMember(const QString& MemberName) const;
};

// An enumeration: named values in declaration order.
struct TTypeLibEnumValue {
    QString Name;
    int Value = 0;
};

class HOSTTYPELIB_EXPORT TTypeLibEnum : public TTypeLibType {
public:
    QList<TTypeLibEnumValue> Values;
    // Appends a value: Value, or one above the last value (0 for the first).
    void AddValue(const QString& ValueName, std::optional<int> Value = std::nullopt);
};

struct TImplementedInterface {
    QString InterfaceName;
    unsigned Flags = 0;
};

class HOSTTYPELIB_EXPORT TTypeLibCoClass : public TTypeLibType {
public:
    QList<TImplementedInterface> Implemented;
    bool Quiet = false;        // update its unit once without showing the planned changes
    bool AbstractOnly = false; // its class gets abstract declarations only
    bool IsCoClass() const override { return true; }
    void AddImplemented(const QString& InterfaceName, unsigned Flags);
    // The first implemented interface with (or without) ifSource and with
    // ifDefault; else the first with (without) ifSource; empty when none.
    QString DefaultInterfaceName() const;
    QString EventSourceName() const;
};

class HOSTTYPELIB_EXPORT TTypeLibrary {
public:
    explicit TTypeLibrary(QString Name = QString());
    ~TTypeLibrary();
    TTypeLibrary(const TTypeLibrary&) = delete;
    TTypeLibrary& operator=(const TTypeLibrary&) = delete;

    QString Name;
    TGUID Guid;
    int MajorVersion = 1, MinorVersion = 0;

    // New types get a fresh GUID; raise EListError when a type of that
    // name exists.
    TTypeLibInterface* AddInterface(const QString& TypeName, const QString& Parent = QStringLiteral("IDispatch"));
    TTypeLibCoClass* AddCoClass(const QString& TypeName);
    TTypeLibEnum* AddEnum(const QString& TypeName);
    // Names compared without regard to case; null when missing.
    TTypeLibType* FindTypeInfo(const QString& TypeName) const;
    TTypeLibInterface* FindInterface(const QString& TypeName) const;
    TTypeLibCoClass* FindCoClassByOldLangName(const QString& OldName) const;
    TTypeLibEnum* FindEnum(const QString& TypeName) const;
    // The interface a coclass names as its default, or null.
    TTypeLibInterface* DefaultInterfaceOf(const TTypeLibCoClass& CoClass) const;
    // The interface's ancestors that the library holds, nearest first (the
    // walk stops at the first parent it does not hold, and at a cycle).
    QList<TTypeLibInterface*> AncestorsOf(const TTypeLibInterface& Intf) const;
    QList<TTypeLibType*> Types() const;
    bool RemoveType(const QString& TypeName);

private:
    std::vector<std::unique_ptr<TTypeLibType>> types_;
};

// A project's type-library module.
class HOSTTYPELIB_EXPORT TTypeLibModule {
public:
    TTypeLibModule(QString FileName, QString LibraryName);
    ~TTypeLibModule();
    QString FileName() const { return fileName_; }
    TTypeLibrary* Library() { return &library_; }
    // The unit name of the library's import unit: the library's name
    // followed by "_TLB".
    QString UnitName() const;
    // The import unit's name when the sources were last updated (the
    // current one until set).
    QString PreviousUnitName() const { return prevUnitName_.isEmpty() ? UnitName() : prevUnitName_; }
    void SetPreviousUnitName(const QString& Value) { prevUnitName_ = Value; }
    bool Modified() const { return modified_; }
    void MarkModified() { modified_ = true; }
    void ClearModified() { modified_ = false; }

private:
    QString fileName_;
    TTypeLibrary library_;
    bool modified_ = false;
    QString prevUnitName_;
};

// The host's active project (null when none).
HOSTTYPELIB_EXPORT IPtr<IOTAProject> ActiveProject();
// The project's type-library module; null when it has none.
HOSTTYPELIB_EXPORT TTypeLibModule* GetTypeLibModule(const IPtr<IOTAProject>& Project);
// The same, made when missing (a library named after the project, file
// beside the project with the extension ".oidl").  Null without a project.
HOSTTYPELIB_EXPORT TTypeLibModule* GetOrCreateTypeLibModule(const IPtr<IOTAProject>& Project);
// The remote-interface module of the project (the type-library module in
// this host), made when Create is set.
HOSTTYPELIB_EXPORT TTypeLibModule* FindRIDLModule(const IPtr<IOTAProject>& Project, bool Create);
// The unit name of the project's type-library module; empty when it has none.
HOSTTYPELIB_EXPORT QString GetTypeLibModuleUnitName(const IPtr<IOTAProject>& Project);
// The unit name of the active project's type library; empty when none.
HOSTTYPELIB_EXPORT QString GetLibraryUnitName();

// The type library's SafeCall mapping (GetSafeCallMapping): 0 map all
// v-table interfaces, 1 only dual interfaces, 2 do not map; 0 until set.
// The "SafeCallMapping" value of the "Type Library" settings key is the
// options page's text form, which the Pascal COM package loads at start-up.
HOSTTYPELIB_EXPORT int SafeCallMapping();
HOSTTYPELIB_EXPORT void SetSafeCallMapping(int Value);
// The "ShowUpdatesUI" value of the same key: show the planned source
// updates before they are made (default true).
HOSTTYPELIB_EXPORT bool ShowUpdatesUI();
HOSTTYPELIB_EXPORT void SetShowUpdatesUI(bool Value);
// The "ImplementInheritedMembers" value of the same key: the source
// updaters implement the members of an interface's ancestors too
// (default false).
HOSTTYPELIB_EXPORT bool ImplementInheritedMembers();
HOSTTYPELIB_EXPORT void SetImplementInheritedMembers(bool Value);

// Member ids of the methods every interface inherits: IUnknown's three
// (0x60000000 to 0x60000002) and IDispatch's four (0x60010000 to
// 0x60010003).
HOSTTYPELIB_EXPORT bool IsIDOfIUnknownOrIDispatchMethod(int MemberId);
// Member ids of IAppServer's seven methods (20000000 to 20000006).
HOSTTYPELIB_EXPORT bool IsIDOfIAppServerMethod(int MemberId);

namespace kx {
// Forgets every type-library module (tests).
HOSTTYPELIB_EXPORT void clearTypeLibModules();
} // namespace kx
