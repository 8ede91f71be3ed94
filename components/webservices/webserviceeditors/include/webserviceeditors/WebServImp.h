// The older, simpler generator of Pascal declarations from a WSDL document
// (TWebServImp): the interface declarations of the port types with their
// argument texts, the Pascal type of an XML type name, the naming checks
// and the renaming records of every name it changed.  The type declarations
// of the schemas are not written by this generator here.
#pragma once

#include "webserviceeditors/Export.h"

#include "rtl/EnumSet.h"
#include "soap/WSDLItems.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace WebServImp {

enum class PartType { pUnknown, pIn, pOut, pInOut, pReturn };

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

enum class TWSDLImportOption { wiOneOutAsFunction, wiDocStyleStructsAsParams };
using TWSDLImportOptions = kx::EnumSet<TWSDLImportOption>;

class WEBSERVICEEDITORS_EXPORT TWebServImp {
public:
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
    void AddPartInfo(TPartInfoArray& parts, const soap::TWSDLMessagePart& part, bool isOutput, const QString& messageName);
    static bool HasDefinition(soap::TWSDLItems& items);
    // The Pascal type of an XML type name: the runtime's registered type,
    // else "Variant" for "ur-type", else the local name; "string" gives
    // StringType.
    QString GetPascalDataType(const QString& xmlType) const;

    static QString ReplaceSpecialChar(const QString& name);
    static bool IsValidIdentifier(const QString& name);
    // With AutoValidate: special characters replaced, "_" appended to a
    // word the language reserves.
    QString ValidateName(const QString& name) const;
    TInterfaceMapArray GetInterfaceMapList() const { return FInterfaceMapList; }

private:
    QString interfaceOf(soap::TWSDLItems& items, const soap::TWSDLPortTypeItem& portType, QStringList& list);
    void addMap(TInterfaceMap map, const QString& original, const QString& newName);

    QString FTns;
    QString FPortTypeName, FOperationName;
    TInterfaceMapArray FInterfaceMapList;
};

} // namespace WebServImp
