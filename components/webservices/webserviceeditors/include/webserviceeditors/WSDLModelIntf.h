// The WSDL type model: the interfaces the importers fill and the writers
// read, their enumerations and sets with the texts the writers print, and
// the registration-info attribute.  Every model object is reference counted
// (rtl/Interfaces.h) and handed around as an interface.
#pragma once

#include "rtl/EnumSet.h"
#include "rtl/Interfaces.h"
#include "webserviceeditors/Export.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

enum class WSDLItemType : std::uint8_t { wiUndefined, wiPortType, wiOperation, wiPart, wiType, wiTypes, wiPortTypes };

// The ordinals run from 0 to 7 and WSDLTypeKindStr has its texts in the same order. A new kind
// therefore needs its text at the matching position.
enum class WSDLTypeKind : std::uint8_t {
    // The kind of every new TWSDLType until SetDataKind is called.
    wtNotDefined,
    wtDuplicate,
    wtEnumeration,
    // The type it stands for is found through GetBaseType, and that may be an alias again.
    // UnwindType follows such a chain to its end.
    wtAlias,
    wtArray,
    wtClass,
    wtAttrGroup,
    wtElemGroup
};

// Kept apart from the kind, so a type has one of each. It is a single value and not a set: setting
// wfHeader on a type marked wfFault loses the fault mark.
enum class WSDLTypeFlag : std::uint8_t { wfNone, wfLiteralParam, wfFault, wfHeader, wfArrayAsClass };

// Used as a set, so one type can carry several of these at once. FindType takes two such sets, one
// of required and one of excluded values.
enum class XMLItemInfo : std::uint8_t {
    xtiGlobal,
    xtiKnownType,
    xtiElement,
    xtiComplex,
    xtiSimple,
    xtiAttribute,
    xtiAttrGroup,
    xtiElemGroup,
    xtiFakeUnboundedType,
    xtiFakeAliasType,
    xtiForNillable,
    xtiMixed
};
using TXMLItemInfo = kx::EnumSet<XMLItemInfo>;

// Parameters of operations and members of types are both parts, so this enumeration mixes
// directions with roles such as pAttribute. A new part is pUnknown until its kind is set.
enum class PartType : std::uint8_t { pUnknown, pIn, pOut, pInOut, pReturn, pAttribute, pDefaultArray };

enum class PartFlag : std::uint8_t {
    // The only record of whether a part is required: GetRequired answers true exactly when this
    // flag is absent.
    pfOptional,
    // The mark that matters to IsPureCollection, which looks for a class whose single member is
    // unbounded.
    pfUnbounded,
    pfNillable,
    pfFormUnqualified,
    pfText,
    pfAny,
    pfRef,
    // Separate from pfFormUnqualified, so a part can also carry neither of the two. The absence of
    // one does not imply the other.
    pfFormQualified
};
using TPartFlag = kx::EnumSet<PartFlag>;

// The directions of MIME parts. The ordinals do not match those of PartType: argIn is 0 while pIn
// is 1, so a value has to be mapped and never cast.
enum class ArgumentType : std::uint8_t { argIn, argOut, argInOut, argReturn };

// Collected in a set, since several reasons can hold for the same operation. Some concern the
// input message and others the output, in keeping with GetUnwrapStatus, which is asked for each
// side separately.
enum class CannotUnwrap : std::uint8_t {
    cuInputMessageHasMoreThanOnePart,
    cuOutputMessageHasMoreThanOnePart,
    cuInputPartRefersToTypeNotElement,
    cuOutputPartRefersToTypeNotElement,
    cuInputWrapperElementNotSameAsOperationName,
    cuInputPartNotAComplexType,
    cuOutputPartNotAComplexType,
    cuMoreThanOneStrictlyOutMembersWereFound,
    cuTypeNeedsSpecialSerialization,
    cuOutputElementIsAPureCollection,
};
using TCannotUnwrap = kx::EnumSet<CannotUnwrap>;
// Kept by hand and equal to the number of reasons, whose ordinals run from 0 to 9. Raise it with
// every reason added, or a loop bounded by it stops before the last one.
inline constexpr int CannotUnwrapCount = 10;

enum class UnwrapStatus : std::uint8_t { usNotReq, usCan, usCannot };
// tpNone is itself an element with ordinal 0, so a set that holds tpNone is not the same as an
// empty set.
enum class TweakPartOpt : std::uint8_t { tpNone, tpUnwrapped };
using TTweakPartOpts = kx::EnumSet<TweakPartOpt>;
// The enumeration of single flags; the set type made from it is TPortTypeFlags, one letter longer
// and easily confused with it.
enum class PortTypeFlags : std::uint8_t { ptfWasUnwrapped };
using TPortTypeFlags = kx::EnumSet<PortTypeFlags>;

// Facts about an import gathered in one set. They are independent of each other, so any
// combination can occur.
enum class WSDLImporterOpts : std::uint8_t {
    woHasSOAPDM,
    woHasDocStyle,
    woHasLiteralUse,
    woHasOptionalElem,
    woHasUnboundedElem,
    woHasNillableElem,
    woHasUnqualifiedElem,
    woHasAttribute,
    woHasText,
    woHasAny,
    woHasRef,
    woHasQualifiedAttr,
    woHasOut
};
using TWSDLImporterOpts = kx::EnumSet<WSDLImporterOpts>;

// The SOAP runtime's serialization options and interface invoke options, as
// bit sets over their ordinals.
using TSerializationOptions = std::uint16_t;
using TIntfInvokeOptions = std::uint16_t;
// The run-time type information of a type the SOAP runtime already knows.
using PTypeInfo = const void*;

// The texts the writers print, in ordinal order.
WEBSERVICEEDITORS_EXPORT QString WSDLTypeKindStr(WSDLTypeKind kind);
// This function and its neighbours go by ordinal, so inserting a value into the middle of an
// enumeration shifts the text of every later value unless its text is inserted at the same place.
WEBSERVICEEDITORS_EXPORT QString WSDLTypeFlagStr(WSDLTypeFlag flag);
WEBSERVICEEDITORS_EXPORT QString XMLItemInfoStr(XMLItemInfo info);
WEBSERVICEEDITORS_EXPORT QString XMLItemInfoComment(XMLItemInfo info);
WEBSERVICEEDITORS_EXPORT QString PartTypeStr(PartType kind);
WEBSERVICEEDITORS_EXPORT QString PartFlagStr(PartFlag flag);
WEBSERVICEEDITORS_EXPORT QString CannotUnwrapStr(CannotUnwrap reason);
WEBSERVICEEDITORS_EXPORT QString CannotUnwrapHeading();

// Declared ahead because the interfaces refer to each other: a type answers its members as parts,
// and a part answers its data type. The array types below also need the names before the
// definitions.
struct IWSDLItem;
struct IWSDLType;
struct IWSDLPart;
struct IWSDLOperation;
struct IWSDLPortType;
struct IMIMEPart;

using ArrayOfString = QStringList;
using IWSDLItemArray = std::vector<IPtr<IWSDLItem>>;
using IWSDLPartArray = std::vector<IPtr<IWSDLPart>>;
using IWSDLTypeArray = std::vector<IPtr<IWSDLType>>;
using IWSDLOperationArray = std::vector<IPtr<IWSDLOperation>>;
using IWSDLPortTypeArray = std::vector<IPtr<IWSDLPortType>>;
using IMIMEPartArray = std::vector<IPtr<IMIMEPart>>;
using UnwrapStatusArray = std::vector<UnwrapStatus>;

struct TWSDLImportInfo {
    ArrayOfString SkipURLs;
};
using PWSDLImportInfo = TWSDLImportInfo*;

// The feedback procedure: a format text in the class library's style and its
// arguments (absent when no feedback is wanted).
using TWriteProc = void (*)(const QString& format, const QStringList& args);

// What every item of the model can answer, whatever its kind. GetWSDLItemType tells the kinds
// apart when only this interface is at hand.
struct IWSDLItem : IInterface {
    KX_INTERFACE(IWSDLItem, IInterface, "{D4D73214-8431-43D0-BEA4-15B59F4ECA30}");
    virtual QString GetName() = 0;
    virtual QString GetLangName() = 0;
    virtual void SetLangName(const QString& name) = 0;
    virtual QString GetDocumentation() = 0;
    virtual WSDLItemType GetWSDLItemType() = 0;
    virtual bool GetSelected() = 0;
    virtual void SetSelected(bool selected) = 0;
    // Answers a copy, so notes are added through AddNote and not through the result.
    virtual ArrayOfString GetNotes() = 0;
    virtual void AddNote(const QString& text) = 0;
    virtual void SetDocumentation(const QString& text) = 0;
    virtual void Rename(const QString& newName) = 0;
};

// Separate from IWSDLItem because operations and the two containers offer no namespace, while
// types, parts and port types do.
struct IWSDLItemNS : IWSDLItem {
    KX_INTERFACE(IWSDLItemNS, IWSDLItem, "{86EFFCA7-F7A9-4292-AFC9-6582DD2EB81C}");
    virtual QString GetNamespace() = 0;
    virtual void SetNamespace(const QString& ns) = 0;
};

// Cleanup is called while the object is still referenced. It cannot be left to the destructor,
// which would never run for an object that is kept alive by its own cycle.
struct ICleanupIntf : IWSDLItemNS {
    KX_INTERFACE(ICleanupIntf, IWSDLItemNS, "{292F3737-9C98-4B04-B23D-5388507192BF}");
    virtual void Cleanup() = 0;
};

// One interface for all kinds of type. Ask GetDataKind first, because it decides which of the
// other answers mean something: the enumeration values belong to wtEnumeration, for example, and
// the base type is what an alias stands for.
struct IWSDLType : ICleanupIntf {
    KX_INTERFACE(IWSDLType, ICleanupIntf, "{EFFA6C0C-6245-4605-8623-F1CE58E7D04C}");
    virtual WSDLTypeKind GetDataKind() = 0;
    virtual WSDLTypeFlag GetTypeFlag() = 0;
    virtual PTypeInfo GetTypeInfo() = 0;
    // The array is a copy but its items are shared: renaming an item in it changes the type's
    // literal, while removing one from the copy does not.
    virtual IWSDLItemArray GetEnumValues() = 0;
    virtual IPtr<IWSDLType> GetBaseType() = 0;
    virtual IWSDLPartArray GetMembers() = 0;
    virtual int GetDimensions() = 0;
    virtual bool GetIsUsed() = 0;
    virtual TXMLItemInfo GetXMLItemInfo() = 0;
    virtual QString GetRegInfo() = 0;
    virtual void AddMember(const IPtr<IWSDLPart>& part) = 0;
    // Takes the part object itself, so pass a part obtained from GetMembers and not a clone of it.
    virtual void RemoveMember(const IPtr<IWSDLPart>& part) = 0;
    virtual void SetDataKind(WSDLTypeKind kind) = 0;
    virtual void SetTypeFlag(WSDLTypeFlag flag) = 0;
    virtual void SetTypeInfo(PTypeInfo info) = 0;
    virtual void SetEnumValues(const IWSDLItemArray& values) = 0;
    virtual void SetBaseType(const IPtr<IWSDLType>& type) = 0;
    virtual void SetMembers(const IWSDLPartArray& members) = 0;
    virtual void SetDimensions(int dimensions) = 0;
    virtual void SetIsUsed(bool used) = 0;
    virtual void SetXMLItemInfo(TXMLItemInfo info) = 0;
    virtual void SetRegInfo(const QString& regInfo) = 0;
    virtual TSerializationOptions GetSerializerOpt() = 0;
    virtual void SetSerializerOpt(TSerializationOptions options) = 0;
    // Can only be read through this interface; the class that implements it lets the type
    // container set the value.
    virtual IPtr<IWSDLType> GetAlternateType() = 0;
};

// A named and typed piece of an operation or of a type. Kind, flags and data type are set
// independently, and nothing in this interface ties one to another.
struct IWSDLPart : IWSDLItemNS {
    KX_INTERFACE(IWSDLPart, IWSDLItemNS, "{55B4FF2E-F401-45E5-BBB6-51435634464D}");
    virtual PartType GetPartKind() = 0;
    virtual void SetPartKind(PartType kind) = 0;
    virtual IPtr<IWSDLType> GetDataType() = 0;
    virtual void SetDataType(const IPtr<IWSDLType>& type) = 0;
    virtual TPartFlag GetPartFlags() = 0;
    virtual void SetPartFlags(TPartFlag flags) = 0;
    // Another view of pfOptional in the part flags and not a value of its own, so a call of
    // SetPartFlags can change it.
    virtual bool GetRequired() = 0;
    virtual void SetRequired(bool required) = 0;
    virtual QString GetDefaultValue() = 0;
    virtual QString GetRegInfo() = 0;
    virtual void SetRegInfo(const QString& regInfo) = 0;
    virtual IPtr<IWSDLPart> Clone() = 0;
    // Not among the model's published slots: the schema importer sets the
    // "default" attribute's value through it.
    virtual void SetDefaultValue(const QString& value) = 0;
};

// Declared here because AssignReturnPart takes a pointer to it, while its definition follows only
// near the end.
struct IWSDLImporterOptions;
struct IWSDLOperation : IWSDLItem {
    KX_INTERFACE(IWSDLOperation, IWSDLItem, "{7D017A89-8319-4212-B9E0-A509FF223D35}");
    // The three arrays are answered by reference and meant to be edited in place, unlike
    // GetMembers of a type, which gives a copy.
    virtual IWSDLPartArray& GetParts() = 0;
    virtual IWSDLPartArray& GetHeaders() = 0;
    virtual IWSDLPartArray& GetFaults() = 0;
    virtual bool IsOverloaded() = 0;
    virtual QString GetSOAPAction() = 0;
    virtual QString GetStyle() = 0;
    virtual QString GetInputUse() = 0;
    virtual QString GetInputNamespace() = 0;
    virtual QString GetOutputUse() = 0;
    virtual QString GetOutputNamespace() = 0;
    virtual int GetReturnIndex() = 0;
    virtual void SetOverloaded(bool overloaded) = 0;
    virtual TCannotUnwrap GetCannotUnwrap() = 0;
    virtual IPtr<IWSDLPart> GetInputWrapper() = 0;
    virtual IPtr<IWSDLPart> GetOutputWrapper() = 0;
    // The unwrapping of document/literal operations.  `flags` 2: the port
    // type was unwrapped (in and out parts of one name and type merge).
    virtual void AssignReturnPart(IWSDLImporterOptions* importer, int flags) = 0;
    // Mode 1 unwraps; modes 0 and 2 keep the wrappers, marked for literal
    // serialization (`literalOnly`: serialization option ordinal 3 alone).
    virtual void ApplyUnwrap(int mode, bool literalOnly) = 0;
    // Asks about one message at a time: `input` true for the input side, false for the output
    // side. An operation has to be asked twice for the full picture.
    virtual UnwrapStatus GetUnwrapStatus(bool input) = 0;
};

struct IWSDLPortType : IWSDLItemNS {
    KX_INTERFACE(IWSDLPortType, IWSDLItemNS, "{57F2F8C6-55EF-49FA-B370-C0C8E2A7EE60}");
    virtual int GetOperationCount() = 0;
    // The live array; GetOperationCount always agrees with its size, as it is read from the same
    // array.
    virtual IWSDLOperationArray& GetOperations() = 0;
    virtual TGUID GetGUID() = 0;
    virtual QString GetBinding() = 0;
    virtual QString GetService() = 0;
    virtual QString GetPort() = 0;
    virtual QString GetURL() = 0;
    virtual QString GetStyle() = 0;
    virtual QString GetUse() = 0;
    virtual QString GetTransport() = 0;
    virtual QString GetSOAPAction() = 0;
    virtual void SetSOAPAction(const QString& action, bool all) = 0;
    // This answer and the next are read from the bits of the invoke options, so SetInvokeOptions
    // can change both.
    virtual bool GetHasDefaultSOAPAction() = 0;
    virtual bool GetHasAllSOAPActions() = 0;
    virtual TIntfInvokeOptions GetInvokeOptions() = 0;
    virtual QString GetBaseInterfaceName() = 0;
    virtual void SetInvokeOptions(TIntfInvokeOptions options) = 0;
    virtual TPortTypeFlags GetPortTypeFlags() = 0;
};

// The list of types has an order that callers can alter, so an index is good only until the next
// Move, Swap, Clear or added type. Keep the interface pointer and ask IndexOf when a position is
// needed again.
struct IWSDLTypes : IWSDLItem {
    KX_INTERFACE(IWSDLTypes, IWSDLItem, "{A4A3FFE7-A204-4001-99B1-E8229D1D5F59}");
    virtual IPtr<IWSDLType> FindType(const QString& name, const QString& ns, TXMLItemInfo required,
                                     TXMLItemInfo excluded, bool create) = 0;
    virtual IPtr<IWSDLType> GenArrayType(const IPtr<IWSDLType>& elementType, bool inlineArray) = 0;
    virtual IPtr<IWSDLType> GenAliasType(const IPtr<IWSDLType>& type, const QString& name, const QString& ns) = 0;
    virtual IPtr<IWSDLType> AddType(const QString& name, const QString& ns, TXMLItemInfo info) = 0;
    // The array cannot be changed through this reference, yet the types in it can, and the
    // reference shows later additions.
    virtual const IWSDLTypeArray& GetTypes() = 0;
    virtual void Clear() = 0;
    virtual int IndexOf(const IPtr<IWSDLType>& type) = 0;
    virtual void Move(int curIndex, int newIndex) = 0;
    virtual void Swap(int i, int j) = 0;
    virtual IPtr<IWSDLType> GetType(int index) = 0;
};

// Port types can be added one at a time but removed only all together, through Clear.
struct IWSDLPortTypes : IWSDLItem {
    KX_INTERFACE(IWSDLPortTypes, IWSDLItem, "{B7A3A3AD-59ED-4F13-9F2A-E060370A5304}");
    virtual void AddPortType(const IPtr<IWSDLPortType>& portType) = 0;
    virtual const IWSDLPortTypeArray& GetPortTypes() = 0;
    virtual void Clear() = 0;
};

struct IMIMEPart : IInterface {
    KX_INTERFACE(IMIMEPart, IInterface, "{F2402663-322B-11D6-BFB2-00C04F79AB6E}");
    virtual QString GetName() = 0;
    virtual void SetName(const QString& name) = 0;
    virtual QString GetOperationName() = 0;
    virtual void SetOperationName(const QString& name) = 0;
    virtual QString GetMessageName() = 0;
    virtual void SetMessageName(const QString& name) = 0;
    virtual QString GetMIMEType() = 0;
    virtual void SetMIMEType(const QString& type) = 0;
    virtual ArgumentType GetArgType() = 0;
    virtual void SetArgType(ArgumentType type) = 0;
};

// Guards a schema walk against loading a location twice. The caller asks first and adds
// afterwards, since adding does not test. Names are compared without regard to case, so
// "Types.xsd" counts as processed once "types.xsd" was added.
struct IProcessedTracker : IInterface {
    KX_INTERFACE(IProcessedTracker, IInterface, "{31502D87-7B77-4BA9-AB11-85F5F891502D}");
    virtual bool ProcessedAlready(const QString& name) = 0;
    virtual void AddProcessed(const QString& name) = 0;
    virtual void Clear() = 0;
    virtual int GetCount() = 0;
    // Valid positions run from 0 to GetCount() - 1, in the order in which the names were added.
    virtual QString GetItem(int index) = 0;
};

struct IWSDLImporterOptions : IInterface {
    KX_INTERFACE(IWSDLImporterOptions, IInterface, "{5373C97E-F282-4F99-B2C6-D3EC2BF68FB5}");
    virtual TWSDLImporterOpts GetOptions() = 0;
    // Sets the whole set at once. To record one more fact, read GetOptions, add the value and
    // write the result back.
    virtual void SetOptions(TWSDLImporterOpts options) = 0;
};

// The registration-info text the writers put into registration calls.
enum class InfoAttribute : std::uint8_t {
    iaExternalName,
    iaMethReturnName,
    iaMethRequestNamespace,
    iaMethResponseNamespace,
    iaMethSOAPAction,
    iaNamespace,
    iaArrayItemName,
    iaArrayItemNamespace,
    iaIgnoreItem
};
// Must equal the number of attributes above, whose ordinals run from 0 to 8, so it has to grow
// with each one added.
inline constexpr int InfoAttributeCount = 9;
WEBSERVICEEDITORS_EXPORT QString InfoAttributeStr(InfoAttribute attr);
// Opens the text that AsString writes, and INFOATTR_END_CHAR closes it.
inline constexpr char16_t INFOATTR_BEG_CHAR = u'[';
inline constexpr char16_t INFOATTR_END_CHAR = u']';

// Attributes and their values are kept in two parallel lists: Values[i] belongs to Attrs[i]. Both
// are public, so code that changes them directly must keep them equally long and in the same
// order. Two attributes thus mean two entries in each list.
struct WEBSERVICEEDITORS_EXPORT TRegInfoAttribute {
    std::vector<InfoAttribute> Attrs;
    QStringList Values;

    void Reset();
    void SetAttr(InfoAttribute attr, const QString& value);
    // Looking at Attrs is enough, because Values has an entry only where Attrs has one. An
    // attribute with an empty value still counts.
    bool HasAttr() const { return !Attrs.empty(); }
    // "[Key=\"value\", ...]"; single quotes with `weakAliases`.  A value that
    // holds the chosen quote is enclosed in back-quotes; one that holds both,
    // in the chosen quote with that quote doubled inside.
    QString AsString(bool weakAliases) const;
    // Reads what AsString writes; answers the number of attributes found.
    int Load(const QString& text);
};
