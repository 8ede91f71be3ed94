// The older, simpler generator of Pascal declarations from a WSDL document
// (TWebServImp): the interface declarations of the port types with their
// argument texts, the Pascal type of an XML type name, the naming checks
// and the renaming records of every name it changed; the types of the
// schemas with their enumeration, element-alias and array declarations.
#pragma once

#include "webserviceeditors/Export.h"

#include "hostnetdesign/Xmlbindmgr.h"
#include "rtl/EnumSet.h"
#include "soap/WSDLItems.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace WebServImp {

enum class PartType { pUnknown, pIn, pOut, pInOut, pReturn };
enum class ArgumentType { argIn, argOut, argInOut, argReturn };

struct TPartInfo {
    QString PartName;
    PartType PartKind = PartType::pUnknown;
    QString DataType;
    // The message the part came from (its renaming record names it).
    QString MessageName;
};
using TPartInfoArray = QList<TPartInfo>;

// The kind of document item a renaming record is about.
enum class TWSDLElementType { wetUnknown, wetPortType, wetOperation, wetPart, wetTypes };

struct TInterfaceMap {
    QString Tns;
    TWSDLElementType ElementType = TWSDLElementType::wetUnknown;
    QString MessageName, PartName, PortTypeName, OperationName, TypeName, NewName;
};
using TInterfaceMapArray = QList<TInterfaceMap>;

// The kind of a collected type: an element alias (none), an enumeration,
// a class or a dynamic array.
enum class TTypeKind { tkUnknown, tkEnumeration, tkClass, tkDynArray };

struct TComplexType {
    QString TypeName;    // the valid identifier
    QString ExtTypeName; // the name in the schema
    TTypeKind DataType = TTypeKind::tkUnknown;
    QString NameSpace;
    QString BaseTypeName;
    bool CodeGenerated = false;
};
using TComplexTypeArray = QList<TComplexType>;

// The runtime's dynamic-array type names, compared exactly.
WEBSERVICEEDITORS_EXPORT bool IsDynArrayType(const QString& name);
// A dynamic-array type name or a scalar element name ("Integer"), any case.
WEBSERVICEEDITORS_EXPORT bool IsPredefinedDataType(const QString& name);
// The dynamic-array type of a scalar element name; other names unchanged.
WEBSERVICEEDITORS_EXPORT QString GetDynArrayType(const QString& name);
// The part of an array type text before the first "[", and the number of
// "[" in it.
WEBSERVICEEDITORS_EXPORT QString GetArrayName(const QString& arrayType, int& dimensions);
// "array of " once per dimension of an array type text ("string[][]").
WEBSERVICEEDITORS_EXPORT QString GetMultiDimension(const QString& arrayType);
WEBSERVICEEDITORS_EXPORT bool IsDuplicate(const TComplexTypeArray& types, const QString& name);

enum class TWSDLImportOption { wiOneOutAsFunction, wiDocStyleStructsAsParams };
using TWSDLImportOptions = kx::EnumSet<TWSDLImportOption>;

// The class declaration the binding manager writes for a complex type: a
// private field and a published property per property binding.
class WEBSERVICEEDITORS_EXPORT TSoapClassDecl : public TPasIntfSectionEntry {
public:
    QString Declaration() const override;
};

class WEBSERVICEEDITORS_EXPORT TWebServImp {
public:
    TWebServImp();
    QString StringType = QStringLiteral("string");
    QString BaseClass = QStringLiteral("TRemotable");
    bool AutoValidate = true;
    TWSDLImportOptions Options;

    // Appends the interface declarations of every port type not bound to
    // HTTP, of the document and then of each imported WSDL document.
    void GetPascalInterface(soap::TWSDLItems& items, QStringList& list);
    // The argument text of an operation ("(...)" and the result, always
    // ending in "; "); hasReturn tells whether there is a result.
    QString GetPascalArguments(soap::TWSDLItems& items, const soap::TWSDLPortTypeOperation& operation, bool& hasReturn);
    // Adds the part, or merges it with a collected one of the same name and
    // type (which then becomes in-out).
    void AddPartInfo(TPartInfoArray& parts, const soap::TWSDLMessagePart& part, bool isOutput,
                     const QString& messageName);
    static bool HasDefinition(soap::TWSDLItems& items);
    // The Pascal type of an XML type name: the runtime's registered type,
    // else "Variant" for "ur-type", else the local name; "string" gives
    // StringType.
    QString GetPascalDataType(const QString& xmlType) const;

    // The types to declare from the schemas of the types section and of
    // every imported document (TypeName stays empty); the list is emptied
    // first.
    void GetTypes(soap::TWSDLItems& items, TComplexTypeArray& list);
    void GetTypes(const kx::xsd::Schema& schema, TComplexTypeArray& list);
    // The collected types with their valid identifiers.
    TComplexTypeArray GetPascalTypes(soap::TWSDLItems& items);
    TComplexTypeArray GetPascalTypes(const kx::xsd::Schema& schema);
    // The declarations of the schemas' types that the array holds and that
    // are not generated yet (each entry is marked generated).
    QString GetPascalTypeDef(soap::TWSDLItems& items, TComplexTypeArray& types);
    QString GetPascalTypeDef(const kx::xsd::Schema& schema, TComplexTypeArray& types);
    QString CodeGenEnum(const kx::xsd::SimpleTypeDef& type) const;
    QString CodeGenElementDef(const kx::xsd::ElementDef& element) const;
    QString CodeGenComplexTypeArray(const kx::xsd::ComplexTypeDef& type) const;
    QString CodeGenDynArray(const kx::xsd::ComplexTypeDef& type) const;
    // The class declaration of a complex type through TSoapClassDecl, with
    // `baseTypeName` (when set) as its base class.
    QString CodeGenClass(const kx::xsd::ComplexTypeDef& type, const QString& baseTypeName);
    TXMLBindingManager& BindingManager() { return FBindingManager; }

    static QString ReplaceSpecialChar(const QString& name);
    static bool IsValidIdentifier(const QString& name);
    // With AutoValidate: special characters replaced, "_" appended to a
    // word the language reserves.
    QString ValidateName(const QString& name) const;
    TInterfaceMapArray GetInterfaceMapList() const { return FInterfaceMapList; }

private:
    QString interfaceOf(soap::TWSDLItems& items, const soap::TWSDLPortTypeItem& portType, QStringList& list);
    void collectSchema(const kx::xsd::Schema& schema, TComplexTypeArray& list, qsizetype duplicatesFrom);
    QString typeDefOf(const kx::xsd::Schema& schema, TComplexTypeArray& types);
    QString elementTypeText(const kx::xsd::ElementDef& element) const;
    void addMap(TInterfaceMap map, const QString& original, const QString& newName);

    TXMLBindingManager FBindingManager;
    QString FTns;
    QString FPortTypeName, FOperationName;
    TInterfaceMapArray FInterfaceMapList;
};

} // namespace WebServImp
