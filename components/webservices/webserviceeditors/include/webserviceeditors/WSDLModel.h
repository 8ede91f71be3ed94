// The classes of the WSDL type model.  They are created here and handed
// around as the interfaces of WSDLModelIntf.h; the reference count frees
// them, and TWSDLType::Cleanup breaks the cycles of recursive types.
#pragma once

#include "webserviceeditors/WSDLModelIntf.h"

#include <QHash>

#include <memory>

// The item fields and operations every model class shares, for the
// interface `I` the class answers.
template <class I>
class TWSDLItemBase : public TInterfacedObject, public I {
public:
    // Both arguments may be left out. The language name starts empty, so GetLangName answers the
    // plain name until SetLangName gives another. The namespace is accepted here for every model
    // class, though only those built on TWSDLItemNSBase offer a way to read it back.
    explicit TWSDLItemBase(const QString& name = QString(), const QString& ns = QString()) : FName(name), FNamespace(ns)
    {}
    QString GetName() override { return FName; }
    // The fallback is worked out on each call and not stored. An item named "order" answers
    // "order", and after Rename("order2") it answers "order2". Once SetLangName("TOrder") has been
    // called, a rename no longer shows here. Setting an empty language name brings the fallback
    // back.
    QString GetLangName() override { return FLangName.isEmpty() ? FName : FLangName; }
    void SetLangName(const QString& name) override { FLangName = name; }
    QString GetDocumentation() override { return FDocumentation; }
    WSDLItemType GetWSDLItemType() override { return WSDLItemType::wiUndefined; }
    bool GetSelected() override { return FGenerate; }
    void SetSelected(bool selected) override { FGenerate = selected; }
    ArrayOfString GetNotes() override { return FNotes; }
    // Appends without looking for an equal note, so adding the same text twice keeps it twice.
    // GetNotes hands out a copy of the list, which makes this the only way to extend it through
    // the interface.
    void AddNote(const QString& text) override { FNotes << text; }
    void SetDocumentation(const QString& text) override { FDocumentation = text; }
    // Changes the plain name alone. A language name set earlier stays as it was, and no container
    // holding the item is told of the new name.
    void Rename(const QString& newName) override { FName = newName; }

protected:
    QString FName;
    QString FLangName;
    QString FNamespace;
    QString FDocumentation;
    // Items start unselected, so a newly created one has to be selected explicitly.
    bool FGenerate = false;
    ArrayOfString FNotes;
};

// The same with the namespace operations.
template <class I>
class TWSDLItemNSBase : public TWSDLItemBase<I> {
public:
    using TWSDLItemBase<I>::TWSDLItemBase;
    // The "this->" is required: the base class depends on the template parameter, so the compiler
    // does not look into it for an unqualified FNamespace.
    QString GetNamespace() override { return this->FNamespace; }
    void SetNamespace(const QString& ns) override { this->FNamespace = ns; }
};

// A plain item (an enumeration literal).
class WEBSERVICEEDITORS_EXPORT TWSDLItem : public TWSDLItemNSBase<IWSDLItemNS> {
public:
    using TWSDLItemNSBase::TWSDLItemNSBase;
    KX_INTERFACES(IWSDLItemNS)
};

// One class serves for operation parameters, headers and faults as well as for the members of a
// type, which is why its kind and flags cover all of these roles. The part holds a counting
// reference to its data type, and that makes it a link in the cycles of recursive types.
class WEBSERVICEEDITORS_EXPORT TWSDLPart : public TWSDLItemNSBase<IWSDLPart> {
public:
    using TWSDLItemNSBase::TWSDLItemNSBase;
    KX_INTERFACES(IWSDLPart)
    WSDLItemType GetWSDLItemType() override { return WSDLItemType::wiPart; }
    PartType GetPartKind() override { return FPartKind; }
    // Parts are shared by reference, so a change made through any holder is seen by every array
    // that contains the same part. Clone is there for a holder that needs a part of its own.
    void SetPartKind(PartType kind) override { FPartKind = kind; }
    IPtr<IWSDLType> GetDataType() override { return FDataType; }
    void SetDataType(const IPtr<IWSDLType>& type) override { FDataType = type; }
    TPartFlag GetPartFlags() override { return FPartFlags; }
    void SetPartFlags(TPartFlag flags) override { FPartFlags = flags; }
    // There is no separate field for this: it is read from the flags, so SetPartFlags can change
    // the answer too. A new part has no flags and is therefore required. With pfOptional and
    // pfNillable set it is not, while with pfNillable alone it still is.
    bool GetRequired() override { return !FPartFlags.contains(PartFlag::pfOptional); }
    void SetRequired(bool required) override;
    QString GetDefaultValue() override { return FDefaultValue; }
    QString GetRegInfo() override { return FRegInfo; }
    void SetRegInfo(const QString& regInfo) override { FRegInfo = regInfo; }
    IPtr<IWSDLPart> Clone() override;
    void SetDefaultValue(const QString& value) override { FDefaultValue = value; }

private:
    PartType FPartKind = PartType::pUnknown;
    // A counting reference, empty until SetDataType is called. Code that reads a part before its
    // type is resolved must expect null.
    IPtr<IWSDLType> FDataType;
    TPartFlag FPartFlags;
    QString FDefaultValue;
    QString FRegInfo;
};

// Holds the parameters, headers and faults in three separate arrays, along with the SOAP binding
// details. Reading goes through IWSDLOperation, but most binding values can be set only through
// this class, so the code that fills an operation must keep hold of the concrete object.
class WEBSERVICEEDITORS_EXPORT TWSDLOperation : public TWSDLItemBase<IWSDLOperation> {
public:
    using TWSDLItemBase::TWSDLItemBase;
    KX_INTERFACES(IWSDLOperation)
    WSDLItemType GetWSDLItemType() override { return WSDLItemType::wiOperation; }
    // Answers the live array, not a copy: adding or erasing through the reference changes the
    // operation itself. The reference must not be used after the operation is freed, and iterators
    // into it end when the array grows.
    IWSDLPartArray& GetParts() override { return FPartArray; }
    IWSDLPartArray& GetHeaders() override { return FHeaderArray; }
    IWSDLPartArray& GetFaults() override { return FFaultArray; }
    bool IsOverloaded() override { return FIsOverLoaded; }
    QString GetSOAPAction() override { return FSOAPAction; }
    QString GetStyle() override { return FStyle; }
    QString GetInputUse() override { return FInputUse; }
    QString GetInputNamespace() override { return FInputNamespace; }
    QString GetOutputUse() override { return FOutputUse; }
    QString GetOutputNamespace() override { return FOutputNamespace; }
    int GetReturnIndex() override;
    void SetOverloaded(bool overloaded) override { FIsOverLoaded = overloaded; }
    // Gives the reasons as they were last stored; nothing is worked out here. An empty set is also
    // what an operation has before SetCannotUnwrap was called.
    TCannotUnwrap GetCannotUnwrap() override { return FCannotUnwrap; }
    IPtr<IWSDLPart> GetInputWrapper() override { return FInputWrapper; }
    IPtr<IWSDLPart> GetOutputWrapper() override { return FOutputWrapper; }
    void AssignReturnPart(IWSDLImporterOptions* importer, int flags) override;
    void ApplyUnwrap(int mode, bool literalOnly) override;
    UnwrapStatus GetUnwrapStatus(bool input) override;

    // Filled by the interface importer.
    void SetCannotUnwrap(TCannotUnwrap reasons) { FCannotUnwrap = reasons; }
    void SetStyle(const QString& v) { FStyle = v; }
    void SetInputUse(const QString& v) { FInputUse = v; }
    void SetInputNamespace(const QString& v) { FInputNamespace = v; }
    void SetOutputUse(const QString& v) { FOutputUse = v; }
    void SetOutputNamespace(const QString& v) { FOutputNamespace = v; }
    void SetSOAPAction(const QString& v) { FSOAPAction = v; }

private:
    bool FIsOverLoaded = false;
    IWSDLPartArray FPartArray;
    IWSDLPartArray FHeaderArray;
    IWSDLPartArray FFaultArray;
    QString FStyle, FInputUse, FInputNamespace, FOutputUse, FOutputNamespace, FSOAPAction;
    TCannotUnwrap FCannotUnwrap;
    // Neither wrapper has a setter, so they change only from within this class. Both start empty,
    // and callers of the getters must be ready for null.
    IPtr<IWSDLPart> FInputWrapper;
    IPtr<IWSDLPart> FOutputWrapper;
};

class WEBSERVICEEDITORS_EXPORT TWSDLPortType : public TWSDLItemNSBase<IWSDLPortType> {
public:
    explicit TWSDLPortType(const QString& name = QString(), const QString& ns = QString());
    KX_INTERFACES(IWSDLPortType)
    WSDLItemType GetWSDLItemType() override { return WSDLItemType::wiPortType; }
    void SetSelected(bool selected) override;
    // The size is cast because the interface counts in int while the vector answers an unsigned
    // size.
    int GetOperationCount() override { return static_cast<int>(FOperationArray.size()); }
    IWSDLOperationArray& GetOperations() override { return FOperationArray; }
    TGUID GetGUID() override { return FIID; }
    QString GetBinding() override { return FBinding; }
    QString GetService() override { return FService; }
    QString GetPort() override { return FPort; }
    QString GetURL() override { return FURL; }
    QString GetStyle() override;
    QString GetUse() override;
    QString GetTransport() override { return FTransport; }
    QString GetSOAPAction() override { return FSOAPAction; }
    void SetSOAPAction(const QString& action, bool all) override;
    // Tests bit 3 of the invoke options, the value 8. Options of 264 (256 + 8) answer true here
    // and in GetHasAllSOAPActions, options of 256 only in the latter, and 0 in neither.
    bool GetHasDefaultSOAPAction() override { return (FInvokeOptions & kDefaultSOAPAction) != 0; }
    bool GetHasAllSOAPActions() override { return (FInvokeOptions & kAllSOAPActions) != 0; }
    TIntfInvokeOptions GetInvokeOptions() override { return FInvokeOptions; }
    QString GetBaseInterfaceName() override { return FBaseInterfaceName; }
    // Overwrites all bits, including the two that the SOAP action queries read. To switch on one
    // option and keep the rest, combine it with GetInvokeOptions before the call.
    void SetInvokeOptions(TIntfInvokeOptions options) override { FInvokeOptions = options; }
    TPortTypeFlags GetPortTypeFlags() override { return FFlags; }

    // Filled by the interface importer.
    void SetGUID(const TGUID& iid) { FIID = iid; }
    void SetBinding(const QString& v) { FBinding = v; }
    void SetService(const QString& v) { FService = v; }
    void SetPort(const QString& v) { FPort = v; }
    void SetURL(const QString& v) { FURL = v; }
    void SetStyle(const QString& v) { FStyle = v; }
    void SetUse(const QString& v) { FUse = v; }
    void SetTransport(const QString& v) { FTransport = v; }
    void SetPortTypeFlags(TPortTypeFlags flags) { FFlags = flags; }
    void SetBaseInterfaceName(const QString& v) { FBaseInterfaceName = v; }

    // Invoke options: one default SOAP action (ordinal 3), all actions listed (ordinal 8).
    static constexpr TIntfInvokeOptions kDefaultSOAPAction = 1u << 3;
    // Bit 8 is the value 256, which no longer fits in eight bits, so the option type cannot be
    // made narrower than its present 16.
    static constexpr TIntfInvokeOptions kAllSOAPActions = 1u << 8;

private:
    IWSDLOperationArray FOperationArray;
    TGUID FIID;
    QString FBinding, FService, FPort, FURL, FStyle, FUse, FTransport, FSOAPAction;
    TIntfInvokeOptions FInvokeOptions = 0;
    QString FBaseInterfaceName;
    TPortTypeFlags FFlags;
};

// One class stands for every kind of type, so all the fields exist in each object and the data
// kind tells which of them matter. Base type, alternate type and members are counting references
// and may lead back to the type itself.
class WEBSERVICEEDITORS_EXPORT TWSDLType : public TWSDLItemNSBase<IWSDLType> {
public:
    using TWSDLItemNSBase::TWSDLItemNSBase;
    KX_INTERFACES(IWSDLType)
    WSDLItemType GetWSDLItemType() override { return WSDLItemType::wiType; }
    // Needed because counting alone cannot free a recursive type. If a class Node has a member of
    // type Node, the type holds the part through FMembers and the part holds the type through
    // FDataType. Neither count reaches zero until one of these links is cut.
    void Cleanup() override;
    WSDLTypeKind GetDataKind() override { return FDataKind; }
    WSDLTypeFlag GetTypeFlag() override { return FTypeFlag; }
    PTypeInfo GetTypeInfo() override { return FTypeInfo; }
    IWSDLItemArray GetEnumValues() override { return FEnumValues; }
    IPtr<IWSDLType> GetBaseType() override { return FBaseType; }
    // Answers a copy of the array, unlike GetParts of an operation. Appending to the result leaves
    // the type unchanged; use AddMember, RemoveMember or SetMembers for that. The parts in the
    // copy are the same objects, so changing one of them does affect the type.
    IWSDLPartArray GetMembers() override { return FMembers; }
    int GetDimensions() override { return FDimensions; }
    bool GetIsUsed() override;
    TXMLItemInfo GetXMLItemInfo() override { return FXMLItemInfo; }
    QString GetRegInfo() override { return FRegInfo; }
    // Appends in call order, with no test for null or for a part that is already a member.
    void AddMember(const IPtr<IWSDLPart>& part) override { FMembers.push_back(part); }
    void RemoveMember(const IPtr<IWSDLPart>& part) override;
    void SetDataKind(WSDLTypeKind kind) override { FDataKind = kind; }
    void SetTypeFlag(WSDLTypeFlag flag) override { FTypeFlag = flag; }
    void SetTypeInfo(PTypeInfo info) override { FTypeInfo = info; }
    void SetEnumValues(const IWSDLItemArray& values) override { FEnumValues = values; }
    void SetBaseType(const IPtr<IWSDLType>& type) override { FBaseType = type; }
    void SetMembers(const IWSDLPartArray& members) override { FMembers = members; }
    void SetDimensions(int dimensions) override { FDimensions = dimensions; }
    void SetIsUsed(bool used) override;
    void SetXMLItemInfo(TXMLItemInfo info) override { FXMLItemInfo = info; }
    void SetRegInfo(const QString& regInfo) override { FRegInfo = regInfo; }
    TSerializationOptions GetSerializerOpt() override { return FSerializeOpt; }
    // Replaces all options. To add one, such as TWSDLTypes::kInlineArray, combine it with
    // GetSerializerOpt first.
    void SetSerializerOpt(TSerializationOptions options) override { FSerializeOpt = options; }
    IPtr<IWSDLType> GetAlternateType() override { return FAlternateType; }

private:
    // Gives the container access to the private fields, among them FAlternateType, for which there
    // is no setter.
    friend class TWSDLTypes;
    WSDLTypeKind FDataKind = WSDLTypeKind::wtNotDefined;
    WSDLTypeFlag FTypeFlag = WSDLTypeFlag::wfNone;
    // A plain pointer that this class never frees. It is null for a type to which no run-time
    // information has been given.
    PTypeInfo FTypeInfo = nullptr;
    IWSDLItemArray FEnumValues;
    IPtr<IWSDLType> FBaseType;
    TSerializationOptions FSerializeOpt = 0;
    IWSDLPartArray FMembers;
    int FDimensions = 0;
    bool FIsUsed = false;
    TXMLItemInfo FXMLItemInfo;
    IPtr<IWSDLType> FAlternateType;
    QString FRegInfo;
    bool FAskingBase = false;
};

// What the SOAP runtime's remotable-type registry answers for the model:
// type information for a (namespace, name) pair, and the registered classes.
struct RemotableTypeEntry {
    QString URI;
    QString Name;
    PTypeInfo Info = nullptr;
    bool DerivesFromRemotableXS = false; // a class derived from TRemotableXS
    bool Flag = false;                   // the Boolean that follows the names
};
// An abstract boundary: the model asks its questions through this interface and so does not depend
// on the SOAP runtime's own classes.
class WEBSERVICEEDITORS_EXPORT IRemotableTypeRegistry {
public:
    virtual ~IRemotableTypeRegistry();
    virtual PTypeInfo URIToInfo(const QString& uri, const QString& name) const = 0;
    // Has to be asked of the registry because PTypeInfo is an untyped pointer and the model cannot
    // look inside it.
    virtual bool IsClass(PTypeInfo info) const = 0;
    // Answers the list by value, so a caller that searches it repeatedly should fetch it once
    // before its loop.
    virtual std::vector<RemotableTypeEntry> URIMap() const = 0;
};
// The registry AddType asks (none until the SOAP runtime sets one).
WEBSERVICEEDITORS_EXPORT void SetRemotableTypeRegistry(const IRemotableTypeRegistry* registry);
// Null as long as no registry has been set, so test the result before using it.
WEBSERVICEEDITORS_EXPORT const IRemotableTypeRegistry* RemotableTypeRegistry();

// The ordered list of all types of the model. The array is what keeps the types alive; the cache
// and the array index hold plain pointers to the same objects. Whatever takes a type out of the
// array must therefore also take it out of these two, or they are left pointing at freed memory.
class WEBSERVICEEDITORS_EXPORT TWSDLTypes : public TWSDLItemBase<IWSDLTypes> {
public:
    using TWSDLItemBase::TWSDLItemBase;
    KX_INTERFACES(IWSDLTypes)
    WSDLItemType GetWSDLItemType() override { return WSDLItemType::wiTypes; }
    void SetSelected(bool selected) override;
    IPtr<IWSDLType> FindType(const QString& name, const QString& ns, TXMLItemInfo required, TXMLItemInfo excluded,
                             bool create) override;
    IPtr<IWSDLType> GenArrayType(const IPtr<IWSDLType>& elementType, bool inlineArray) override;
    IPtr<IWSDLType> GenAliasType(const IPtr<IWSDLType>& type, const QString& name, const QString& ns) override;
    IPtr<IWSDLType> AddType(const QString& name, const QString& ns, TXMLItemInfo info) override;
    // A reference to the live array. Adding, moving or clearing types during a loop over it
    // invalidates the iterators or shifts the positions, so a loop that may create types should
    // work on a copy.
    const IWSDLTypeArray& GetTypes() override { return FWSDLTypeArray; }
    void Clear() override;
    int IndexOf(const IPtr<IWSDLType>& type) override;
    void Move(int curIndex, int newIndex) override;
    void Swap(int i, int j) override;
    IPtr<IWSDLType> GetType(int index) override;
    // Puts the same types in a new order (the type preparation's sort).
    void Reorder(const IWSDLTypeArray& types);
    // While an index is held, GenArrayType finds the arrays of an element
    // type through it instead of scanning every type: for a batch of calls
    // in which no type becomes an array by other means.
    void BeginArrayIndex();
    // Ends the batch that BeginArrayIndex started, and every begin needs its end. Afterwards
    // GenArrayType scans the types again, so types may once more become arrays by other means, for
    // instance through SetDataKind.
    void EndArrayIndex();

    // Serialization option of inline arrays (ordinal 2).
    static constexpr TSerializationOptions kInlineArray = 1u << 2;

private:
    IPtr<IWSDLType> append(const QString& name, const QString& ns, TXMLItemInfo info, PTypeInfo typeInfo);
    IWSDLTypeArray FWSDLTypeArray;
    // Each key leads to a list, as several types can share one key.
    QHash<QString, std::vector<IWSDLType*>> FTypesCache; // not counting
    // Tells an index that is held but empty from no index at all, which an empty FArraysByElement
    // could not do.
    bool FArrayIndexed = false;
    // Keyed by the address of the element type, so two types of equal name remain distinct
    // elements.
    QHash<IWSDLType*, std::vector<IWSDLType*>> FArraysByElement; // not counting
};

class WEBSERVICEEDITORS_EXPORT TWSDLPortTypes : public TWSDLItemBase<IWSDLPortTypes> {
public:
    using TWSDLItemBase::TWSDLItemBase;
    KX_INTERFACES(IWSDLPortTypes)
    WSDLItemType GetWSDLItemType() override { return WSDLItemType::wiPortTypes; }
    void SetSelected(bool selected) override;
    // Keeps the order of the calls and does not look for a port type that is already listed.
    void AddPortType(const IPtr<IWSDLPortType>& portType) override { FWSDLPortTypeArray.push_back(portType); }
    const IWSDLPortTypeArray& GetPortTypes() override { return FWSDLPortTypeArray; }
    void Clear() override { FWSDLPortTypeArray.clear(); }

private:
    IWSDLPortTypeArray FWSDLPortTypeArray;
};

// The placeholder type the schema importer hands down while it descends into
// an inline definition: setting its base type sets the part's data type.
class WEBSERVICEEDITORS_EXPORT TWSDLPartFixer : public TWSDLItemNSBase<IWSDLType> {
public:
    explicit TWSDLPartFixer(const IPtr<IWSDLPart>& part);
    KX_INTERFACES(IWSDLType)
    WSDLTypeKind GetDataKind() override { return WSDLTypeKind::wtAlias; }
    void SetBaseType(const IPtr<IWSDLType>& type) override;
    // Not part of IWSDLType, so only code that knows it holds a fixer can get at the part.
    IPtr<IWSDLPart> Part() const { return FWSDLPart; }

    // From here on the rest of IWSDLType is implemented because the interface is abstract. The
    // class does not derive from TWSDLType and has no fields for kind, members or flags; beyond
    // the common item fields, its only state is the part.
    void Cleanup() override;
    WSDLTypeFlag GetTypeFlag() override;
    PTypeInfo GetTypeInfo() override;
    IWSDLItemArray GetEnumValues() override;
    IPtr<IWSDLType> GetBaseType() override;
    IWSDLPartArray GetMembers() override;
    int GetDimensions() override;
    bool GetIsUsed() override;
    TXMLItemInfo GetXMLItemInfo() override;
    QString GetRegInfo() override;
    void AddMember(const IPtr<IWSDLPart>&) override;
    void RemoveMember(const IPtr<IWSDLPart>&) override;
    // Whatever is passed here, GetDataKind goes on answering wtAlias, since it returns a constant.
    void SetDataKind(WSDLTypeKind) override;
    void SetTypeFlag(WSDLTypeFlag) override;
    void SetTypeInfo(PTypeInfo) override;
    void SetEnumValues(const IWSDLItemArray&) override;
    void SetMembers(const IWSDLPartArray&) override;
    void SetDimensions(int) override;
    void SetIsUsed(bool) override;
    void SetXMLItemInfo(TXMLItemInfo) override;
    void SetRegInfo(const QString&) override;
    TSerializationOptions GetSerializerOpt() override;
    void SetSerializerOpt(TSerializationOptions) override;
    IPtr<IWSDLType> GetAlternateType() override;

private:
    // A counting reference, so the part lives at least as long as the fixer that refers to it.
    IPtr<IWSDLPart> FWSDLPart;
};

// Built directly on TInterfacedObject because IMIMEPart is not a model item: it has no notes,
// selection or language name. A new object has empty texts and counts as an input argument until
// SetArgType says otherwise.
class WEBSERVICEEDITORS_EXPORT TMIMEPart : public TInterfacedObject, public IMIMEPart {
public:
    KX_INTERFACES(IMIMEPart)
    QString GetName() override { return FName; }
    void SetName(const QString& v) override { FName = v; }
    QString GetOperationName() override { return FOperationName; }
    void SetOperationName(const QString& v) override { FOperationName = v; }
    QString GetMessageName() override { return FMessageName; }
    void SetMessageName(const QString& v) override { FMessageName = v; }
    QString GetMIMEType() override { return FMIMEType; }
    void SetMIMEType(const QString& v) override { FMIMEType = v; }
    ArgumentType GetArgType() override { return FArgumentType; }
    void SetArgType(ArgumentType v) override { FArgumentType = v; }

private:
    QString FMIMEType, FMessageName, FName;
    ArgumentType FArgumentType = ArgumentType::argIn;
    QString FOperationName;
};

// The locations a schema walk has processed (names without regard to case).
class WEBSERVICEEDITORS_EXPORT TProcessedTracker : public TInterfacedObject, public IProcessedTracker {
public:
    KX_INTERFACES(IProcessedTracker)
    bool ProcessedAlready(const QString& name) override;
    // Does not test for duplicates, so ask ProcessedAlready first. A walk should add a location
    // before it follows the references inside it; otherwise two schemas that include each other
    // would be visited without end.
    void AddProcessed(const QString& name) override { FProcessedList << name; }
    void Clear() override { FProcessedList.clear(); }
    int GetCount() override { return static_cast<int>(FProcessedList.size()); }
    // An index out of range gives an empty string instead of failing: with two entries, both
    // GetItem(2) and GetItem(-1) answer an empty text.
    QString GetItem(int index) override { return FProcessedList.value(index); }

private:
    QStringList FProcessedList;
};

// Follows aliases to the first type that is not one; with `classOnly`, only
// when the alias's base type is a class.
WEBSERVICEEDITORS_EXPORT IPtr<IWSDLType> UnwindType(const IPtr<IWSDLType>& type, bool classOnly = false);
// A class with exactly one member, and that one unbounded.
WEBSERVICEEDITORS_EXPORT bool IsPureCollection(const IPtr<IWSDLType>& type);
