// The legacy generator's interface declarations: reserved names renamed
// with a record, overloads, in-out parts, the text of an operation without
// parts, results, HTTP-bound port types left out, and renamed parts
// recorded under their own message; the types of the schemas and their
// declarations (compiled by fpc); the "Web Services Import" dialog.
#include "webserviceeditors/WebServImp.h"
#include "FpcSupport.h"
#include "webserviceeditors/WSDLImportDlg.h"

#include "loom/Dialogs.h"
#include "rtl/XmlSchema.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <utility>

namespace {

using namespace WebServImp;

// Each operation serves one case: begin is a reserved word, Echo appears twice, Ping has no
// messages, and Swap has a part in both messages, a part with a reserved name and a part only in
// the output. The second port type is bound to HTTP and should yield no interface. The tests reach
// operations by position, so their order must stay.
const char* const kLegacyWsdl =
    "<definitions name='L' targetNamespace='urn:legacy' xmlns='http://schemas.xmlsoap.org/wsdl/'"
    " xmlns:soap='http://schemas.xmlsoap.org/wsdl/soap/' xmlns:http='http://schemas.xmlsoap.org/wsdl/http/'"
    " xmlns:xsd='http://www.w3.org/2001/XMLSchema' xmlns:tns='urn:legacy'>"
    "<message name='BeginIn'><part name='a' type='xsd:string'/></message>"
    "<message name='BeginOut'/>"
    "<message name='EchoIn'><part name='text' type='xsd:string'/></message>"
    "<message name='EchoOut'><part name='return' type='xsd:string'/></message>"
    "<message name='Echo2In'><part name='n' type='xsd:int'/></message>"
    "<message name='SwapIn'><part name='value' type='xsd:int'/><part name='type' type='xsd:string'/></message>"
    "<message name='SwapOut'><part name='value' type='xsd:int'/><part name='extra' type='xsd:double'/></message>"
    "<portType name='Svc'>"
    "<operation name='begin'><input message='tns:BeginIn'/><output message='tns:BeginOut'/></operation>"
    "<operation name='Echo'><input message='tns:EchoIn'/><output message='tns:EchoOut'/></operation>"
    "<operation name='Echo'><input message='tns:Echo2In'/></operation>"
    "<operation name='Ping'/>"
    "<operation name='Swap'><input message='tns:SwapIn'/><output message='tns:SwapOut'/></operation>"
    "</portType>"
    "<portType name='HttpSvc'><operation name='Get'/></portType>"
    "<binding name='SvcBinding' type='tns:Svc'><soap:binding style='rpc' "
    "transport='http://schemas.xmlsoap.org/soap/http'/></binding>"
    "<binding name='HttpBinding' type='tns:HttpSvc'><http:binding verb='GET'/></binding>"
    "</definitions>";

TEST(WebServImp, InterfacesArgumentsAndRenamingRecords)
{
    soap::TWSDLItems items;
    items.LoadFromData(kLegacyWsdl, QStringLiteral("legacy.wsdl"));
    TWebServImp imp;
    QStringList list;
    imp.GetPascalInterface(items, list);
    // One heading, one GUID line, five operations and the closing "end;". Nothing is left over for
    // HttpSvc.
    ASSERT_EQ(list.size(), 8) << list.join('\n').toStdString();
    EXPECT_EQ(list[0], QStringLiteral("  Svc = interface(IInvokable)"));
    // Only the form of the GUID is checked, 36 hexadecimal digits and hyphens in the attribute's
    // brackets, not its value.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^    \\['\\{[0-9A-F-]{36}\\}'\\]$")).match(list[1]).hasMatch())
        << list[1].toStdString();
    // The output message has no parts, so this is a procedure. The two blanks before stdcall
    // belong to the text: the argument text itself ends in "; ", as the next test shows.
    EXPECT_EQ(list[2], QStringLiteral("    procedure begin_(const a: string);  stdcall;"));
    // The output part makes the operation a function. Both Echo lines carry overload, the first as
    // well, so the repeated name must be known before the first is written.
    EXPECT_EQ(list[3], QStringLiteral("    function Echo(const text: string): string;  stdcall; overload;"));
    EXPECT_EQ(list[4], QStringLiteral("    procedure Echo(const n: Integer);  stdcall; overload;"));
    EXPECT_EQ(list[5], QStringLiteral("    procedure Ping;  stdcall;"));
    // A part found in both messages becomes var, one in the input alone const, and one in the
    // output alone out.
    EXPECT_EQ(
        list[6],
        QStringLiteral("    procedure Swap(var value: Integer; const type_: string; out extra: Double);  stdcall;"));
    EXPECT_EQ(list[7], QStringLiteral("  end;"));

    // Two renamed names: the operation and a part of the input message.
    const TInterfaceMapArray maps = imp.GetInterfaceMapList();
    // Names that needed no change leave no record. The records follow the order of the operations:
    // begin first, then the part of Swap.
    ASSERT_EQ(maps.size(), 2);
    EXPECT_EQ(maps[0].ElementType, TWSDLElementType::wetOperation);
    EXPECT_EQ(maps[0].Tns, QStringLiteral("urn:legacy"));
    EXPECT_EQ(maps[0].PortTypeName, QStringLiteral("Svc"));
    EXPECT_EQ(maps[0].OperationName, QStringLiteral("begin"));
    EXPECT_EQ(maps[0].NewName, QStringLiteral("begin_"));
    EXPECT_EQ(maps[1].ElementType, TWSDLElementType::wetPart);
    EXPECT_EQ(maps[1].MessageName, QStringLiteral("SwapIn")) << "recorded under its own message";
    EXPECT_EQ(maps[1].PartName, QStringLiteral("type"));
    EXPECT_EQ(maps[1].NewName, QStringLiteral("type_"));
}

TEST(WebServImp, OneOutAsFunctionAndNames)
{
    soap::TWSDLItems items;
    items.LoadFromData(kLegacyWsdl, QStringLiteral("legacy.wsdl"));
    TWebServImp imp;
    // With this option a single out part turns into the result. In Swap that is extra, since value
    // is in both messages and remains a var parameter.
    imp.Options << TWSDLImportOption::wiOneOutAsFunction;
    bool hasReturn = false;
    // Position 4 is Swap and position 3, further down, is Ping, counted in the order of
    // kLegacyWsdl.
    const soap::TWSDLPortTypeOperation swap = items.PortTypes().first().Operations[4];
    EXPECT_EQ(imp.GetPascalArguments(items, swap, hasReturn),
              QStringLiteral("(var value: Integer; const type_: string): Double; "));
    EXPECT_TRUE(hasReturn);
    const soap::TWSDLPortTypeOperation ping = items.PortTypes().first().Operations[3];
    // Without parts there are no parentheses, just the separator. The flag still holds true from
    // the call before, so the false below shows that every outcome sets it.
    EXPECT_EQ(imp.GetPascalArguments(items, ping, hasReturn), QStringLiteral("; "));
    EXPECT_FALSE(hasReturn);

    // Characters that do not fit become one underscore each. Reserved words are matched without
    // regard to case and keep their spelling, so Begin gives Begin_; a directive such as stdcall
    // counts as reserved too.
    const struct {
        const char* name;
        const char* valid;
    } names[] = {
        {"plain", "plain"}, {"my-name.x", "my_name_x"}, {"Begin", "Begin_"}, {"stdcall", "stdcall_"}, {"ÄÖ", "__"}};
    for (const auto& n : names)
        EXPECT_EQ(imp.ValidateName(QString::fromUtf8(n.name)), QString::fromUtf8(n.valid)) << n.name;
    // With validation off a name comes back untouched, even one that could not be used as an
    // identifier.
    imp.AutoValidate = false;
    EXPECT_EQ(imp.ValidateName(QStringLiteral("my-name")), QStringLiteral("my-name"));
    // xsd:string maps to whatever StringType holds. An unknown type just loses its prefix, and an
    // empty name stays empty.
    imp.StringType = QStringLiteral("WideString");
    EXPECT_EQ(imp.GetPascalDataType(QStringLiteral("xsd:string")), QStringLiteral("WideString"));
    EXPECT_EQ(imp.GetPascalDataType(QStringLiteral("xsd:ur-type")), QStringLiteral("Variant"));
    EXPECT_EQ(imp.GetPascalDataType(QStringLiteral("tns:Unknown")), QStringLiteral("Unknown"));
    EXPECT_EQ(imp.GetPascalDataType(QString()), QString());
}

// Besides plain types this holds names to be left out (integer, end, inline, TStringDynArray), an
// element and a class both called Person, and arrays given in two ways: by a SOAP arrayType and by
// a sequence with one unbounded element. The two imports have relative locations, so the documents
// must be stored next to each other.
const char* const kTypesWsdl =
    "<definitions name='T' targetNamespace='urn:t' xmlns='http://schemas.xmlsoap.org/wsdl/'"
    " xmlns:wsdl='http://schemas.xmlsoap.org/wsdl/' xmlns:xsd='http://www.w3.org/2001/XMLSchema'"
    " xmlns:soapenc='http://schemas.xmlsoap.org/soap/encoding/' xmlns:tns='urn:t'>"
    "<import namespace='urn:more' location='more.xsd'/><import namespace='urn:o' location='other.wsdl'/>"
    "<types><xsd:schema targetNamespace='urn:t'>"
    "<xsd:simpleType name='Color'><xsd:restriction base='xsd:string'>"
    "<xsd:enumeration value='red'/><xsd:enumeration value='green'/></xsd:restriction></xsd:simpleType>"
    "<xsd:simpleType name='Code'><xsd:restriction base='xsd:string'/></xsd:simpleType>"
    "<xsd:simpleType name='integer'><xsd:restriction base='xsd:int'/></xsd:simpleType>"
    "<xsd:element name='Shade' type='tns:Color'/>"
    "<xsd:element name='Title' type='xsd:string'/>"
    "<xsd:element name='end' type='xsd:int'/><xsd:element name='inline' type='xsd:int'/>"
    "<xsd:element name='Person' type='tns:Person'/>"
    "<xsd:element name='Wrapped'><xsd:complexType><xsd:sequence><xsd:element name='x' type='xsd:int'/>"
    "</xsd:sequence></xsd:complexType></xsd:element>"
    "<xsd:complexType name='ArrayOfString'><xsd:complexContent><xsd:restriction base='soapenc:Array'>"
    "<xsd:attribute ref='soapenc:arrayType' "
    "wsdl:arrayType='xsd:string[]'/></xsd:restriction></xsd:complexContent></xsd:complexType>"
    "<xsd:complexType name='Grid'><xsd:complexContent><xsd:restriction base='soapenc:Array'>"
    "<xsd:attribute ref='soapenc:arrayType' "
    "wsdl:arrayType='xsd:int[][]'/></xsd:restriction></xsd:complexContent></xsd:complexType>"
    "<xsd:complexType name='ArrayOfColor'><xsd:complexContent><xsd:restriction base='soapenc:Array'>"
    "<xsd:attribute ref='soapenc:arrayType' "
    "wsdl:arrayType='tns:Color[]'/></xsd:restriction></xsd:complexContent></xsd:complexType>"
    "<xsd:complexType name='Numbers'><xsd:sequence><xsd:element name='n' type='xsd:int' maxOccurs='unbounded'/>"
    "</xsd:sequence></xsd:complexType>"
    "<xsd:complexType name='Person'><xsd:sequence><xsd:element name='name' type='xsd:string'/>"
    "<xsd:element name='age' type='xsd:int'/></xsd:sequence></xsd:complexType>"
    "<xsd:complexType name='my-rec'><xsd:sequence><xsd:element name='a' type='xsd:int'/>"
    "<xsd:element name='end' type='tns:Shade'/></xsd:sequence><xsd:attribute name='id'/></xsd:complexType>"
    "<xsd:complexType name='TStringDynArray'><xsd:sequence><xsd:element name='s' type='xsd:string' "
    "maxOccurs='unbounded'/>"
    "</xsd:sequence></xsd:complexType>"
    "</xsd:schema></types></definitions>";

// Reached through the first import. Its type keeps the namespace "urn:more" in the list rather
// than taking that of the importing document.
const char* const kMoreXsd =
    "<xsd:schema targetNamespace='urn:more' xmlns:xsd='http://www.w3.org/2001/XMLSchema'>"
    "<xsd:simpleType name='Size'><xsd:restriction base='xsd:string'>"
    "<xsd:enumeration value='small'/><xsd:enumeration value='large'/></xsd:restriction></xsd:simpleType>"
    "</xsd:schema>";

// An imported WSDL document, whose types section is walked as the main one is.
const char* const kOtherWsdl =
    "<definitions name='O' targetNamespace='urn:o' xmlns='http://schemas.xmlsoap.org/wsdl/'"
    " xmlns:xsd='http://www.w3.org/2001/XMLSchema'>"
    "<types><xsd:schema targetNamespace='urn:o'><xsd:simpleType name='Mood'><xsd:restriction base='xsd:string'>"
    "<xsd:enumeration value='happy'/><xsd:enumeration value='sad'/></xsd:restriction></xsd:simpleType>"
    "</xsd:schema></types></definitions>";

// Turns a kind into a word so that a whole list can be compared as text. The unknown kind, used
// for elements, leaves the switch and reads "alias".
QString kindText(TTypeKind k)
{
    switch (k) {
    case TTypeKind::tkEnumeration: return QStringLiteral("enum");
    case TTypeKind::tkClass: return QStringLiteral("class");
    case TTypeKind::tkDynArray: return QStringLiteral("array");
    case TTypeKind::tkUnknown: break;
    }
    return QStringLiteral("alias");
}

TEST(WebServImp, TypesOfTheSchemasAndTheirDeclarations)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Written to disk under the names that the imports use, because the locations are resolved
    // from where types.wsdl lies.
    for (const auto& [name, text] :
         {std::pair{"types.wsdl", kTypesWsdl}, std::pair{"more.xsd", kMoreXsd}, std::pair{"other.wsdl", kOtherWsdl}}) {
        // The file object ends with each turn of the loop, which closes the file and puts its
        // content on disk before Load reads it.
        QFile f(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    soap::TWSDLItems items;
    items.Load(dir.filePath(QStringLiteral("types.wsdl")));
    TWebServImp imp;

    // Reserved, predefined and runtime array names are left out; the
    // element named like a class is another kind and stays.
    TComplexTypeArray types = imp.GetPascalTypes(items);
    QStringList got;
    for (const TComplexType& t : types)
        got << QStringLiteral("%1 %2 %3 %4").arg(t.TypeName, t.ExtTypeName, kindText(t.DataType), t.NameSpace);
    // The order is simple types, elements and complex types of the main schema, then the imported
    // documents. The first name is the valid identifier and the second the schema's own, as in
    // "my_rec my-rec". Code counts as an enum although it has no values.
    EXPECT_EQ(got, QStringList({"Color Color enum urn:t", "Code Code enum urn:t", "Shade Shade alias urn:t",
                                "Title Title alias urn:t", "Person Person alias urn:t", "Wrapped Wrapped alias urn:t",
                                "ArrayOfString ArrayOfString array urn:t", "Grid Grid array urn:t",
                                "ArrayOfColor ArrayOfColor array urn:t", "Numbers Numbers array urn:t",
                                "Person Person class urn:t", "my_rec my-rec class urn:t", "Size Size enum urn:more",
                                "Mood Mood enum urn:o"}))
        << got.join('\n').toStdString();

    // A base type name is the base class of that class alone.
    types[11].BaseTypeName = QStringLiteral("TBase");
    // Entry 11, given a base just above, is my_rec, counting from Color as 0; a type added to the
    // schema shifts it. Person has no base of its own and so derives from TRemotable.
    const QString text = imp.GetPascalTypeDef(items, types);
    // Code, Wrapped and the element Person add no text. Arrays of string and Integer use
    // ready-made array types, while Color and the two-dimensional Grid are spelled out. In the
    // classes, name and end get an underscore that also shows in their fields, and the attribute
    // id, given without a type, becomes a string.
    const QString expected = QStringLiteral(
        "\r\n{ Color }\r\n\r\n  Color =  (red, green);\r\n"
        "\r\n{ Shade }\r\n\r\n  Shade = Color;\r\n"
        "\r\n{ Title }\r\n\r\n  Title = string;\r\n"
        "\r\n{ ArrayOfString }\r\n\r\n  ArrayOfString =   TStringDynArray ;\r\n\r\n"
        "\r\n{ Grid }\r\n\r\n  Grid =   array of array of Integer;\r\n\r\n"
        "\r\n{ ArrayOfColor }\r\n\r\n  ArrayOfColor =   array of Color;\r\n\r\n"
        "\r\n{ Numbers }\r\n\r\n  Numbers =   TIntegerDynArray ;\r\n\r\n"
        "\r\n{ Person }\r\n\r\n  Person = class(TRemotable)\r\n  private\r\n    Fname_: string;\r\n    Fage: "
        "Integer;\r\n"
        "  published\r\n    property name_: string read Fname_ write Fname_;\r\n"
        "    property age: Integer read Fage write Fage;\r\n  end;\r\n"
        "\r\n{ my_rec }\r\n\r\n  my_rec = class(TBase)\r\n  private\r\n    Fa: Integer;\r\n    Fend_: Shade;\r\n"
        "    Fid: string;\r\n  published\r\n    property a: Integer read Fa write Fa;\r\n"
        "    property end_: Shade read Fend_ write Fend_;\r\n    property id: string read Fid write Fid;\r\n  end;\r\n"
        "\r\n{ Size }\r\n\r\n  Size =  (small, large);\r\n"
        "\r\n{ Mood }\r\n\r\n  Mood =  (happy, sad);\r\n");
    EXPECT_EQ(text, expected) << text.toStdString();
    // Every written entry is marked; a second pass writes nothing.
    for (const TComplexType& t : types)
        EXPECT_EQ(t.CodeGenerated, t.DataType != TTypeKind::tkUnknown || t.ExtTypeName != QLatin1String("Person"))
            << t.ExtTypeName.toStdString();
    // The marks were set in the caller's list, which is why the same list has to be handed in
    // again. The unmarked element Person adds nothing here either.
    EXPECT_TRUE(imp.GetPascalTypeDef(items, types).isEmpty());

    bool skipped = false;
    // The generated text holds declarations alone, so this frame supplies what they refer to: the
    // two base classes, and the unit Types for the ready-made arrays.
    const QString unit = QStringLiteral("unit LegacyTypes;\r\ninterface\r\nuses Types;\r\ntype\r\n"
                                        "  TRemotable = class end;\r\n  TBase = class(TRemotable) end;\r\n")
                         + text + QStringLiteral("\r\nimplementation\r\nend.\r\n");
    const QString errors = wstest::compileUnit(QStringLiteral("LegacyTypes"), unit.toUtf8(), &skipped);
    // Leaves the test here, after the comparisons above have been made; only the check by the
    // compiler is skipped.
    if (skipped) GTEST_SKIP() << "fpc or the stub units are not there (KX_FPC, KX_SOAPSTUBS)";
    EXPECT_TRUE(errors.isEmpty()) << errors.toStdString();
}

// A schema handed over on its own: the same walk as a types section, the
// list emptied first, the namespace of a schema without a target one taken
// from its document element, arrays declared before classes.
TEST(WebServImp, TypesOfABareSchema)
{
    // Each case lists its types as identifier, schema name, kind and namespace, then the
    // declarations expected from them. The last case is a schema without content, which must give
    // an empty list and an empty text.
    const struct {
        const char* text;
        QStringList expected;
        const char* declarations;
    } cases[] = {
        {"<xsd:schema targetNamespace='urn:b' xmlns:xsd='http://www.w3.org/2001/XMLSchema' xmlns:tns='urn:b'>"
         "<xsd:simpleType name='Level'><xsd:restriction base='xsd:string'>"
         "<xsd:enumeration value='low'/><xsd:enumeration value='high'/></xsd:restriction></xsd:simpleType>"
         "<xsd:element name='end' type='xsd:int'/><xsd:element name='Note' type='xsd:string'/>"
         "<xsd:complexType name='my-pair'><xsd:sequence><xsd:element name='k' type='tns:Level'/>"
         "<xsd:element name='v' type='xsd:int'/></xsd:sequence></xsd:complexType>"
         "<xsd:complexType name='Ints'><xsd:sequence><xsd:element name='i' type='xsd:int' maxOccurs='unbounded'/>"
         "</xsd:sequence></xsd:complexType>"
         "</xsd:schema>",
         {"Level Level enum urn:b", "Note Note alias urn:b", "my_pair my-pair class urn:b", "Ints Ints array urn:b"},
         "\r\n{ Level }\r\n\r\n  Level =  (low, high);\r\n"
         "\r\n{ Note }\r\n\r\n  Note = string;\r\n"
         "\r\n{ Ints }\r\n\r\n  Ints =   TIntegerDynArray ;\r\n\r\n"
         "\r\n{ my_pair }\r\n\r\n  my_pair = class(TRemotable)\r\n  private\r\n    Fk: Level;\r\n    Fv: Integer;\r\n"
         "  published\r\n    property k: Level read Fk write Fk;\r\n    property v: Integer read Fv write Fv;\r\n  "
         "end;\r\n"},
        {"<xsd:schema xmlns:xsd='http://www.w3.org/2001/XMLSchema'>"
         "<xsd:simpleType name='Side'><xsd:restriction base='xsd:string'>"
         "<xsd:enumeration value='left'/><xsd:enumeration value='right'/></xsd:restriction></xsd:simpleType>"
         "</xsd:schema>",
         {"Side Side enum http://www.w3.org/2001/XMLSchema"},
         "\r\n{ Side }\r\n\r\n  Side =  (left, right);\r\n"},
        {"<xsd:schema targetNamespace='urn:e' xmlns:xsd='http://www.w3.org/2001/XMLSchema'/>", {}, ""},
    };
    for (const auto& c : cases) {
        kx::xsd::SchemaSet set;
        const kx::xsd::Schema schema = set.loadFromData(QByteArray(c.text), QStringLiteral("bare.xsd"));
        ASSERT_FALSE(schema.isNull()) << c.text;
        TWebServImp imp;

        // Two blank entries to begin with: if GetTypes added to the list instead of emptying it,
        // they would show up in the comparison.
        TComplexTypeArray list(2);
        imp.GetTypes(schema, list);
        QStringList got;
        for (const TComplexType& t : list) {
            // GetTypes gives only the schema's names. The identifiers are filled in by
            // GetPascalTypes, tested below.
            EXPECT_TRUE(t.TypeName.isEmpty()) << t.TypeName.toStdString();
            got << QStringLiteral("%1 %2 %3").arg(t.ExtTypeName, kindText(t.DataType), t.NameSpace);
        }
        QStringList expectedExt;
        // Drops the identifier, which is not there yet: "my_pair my-pair class urn:b" is compared
        // as "my-pair class urn:b".
        for (const QString& e : c.expected) expectedExt << e.section(QLatin1Char(' '), 1);
        EXPECT_EQ(got, expectedExt) << c.text;

        TComplexTypeArray types = imp.GetPascalTypes(schema);
        got.clear();
        for (const TComplexType& t : types)
            got << QStringLiteral("%1 %2 %3 %4").arg(t.TypeName, t.ExtTypeName, kindText(t.DataType), t.NameSpace);
        EXPECT_EQ(got, c.expected) << got.join('\n').toStdString();

        // The list keeps the schema's order, with my_pair ahead of Ints, but the text declares
        // Ints first.
        const QString text = imp.GetPascalTypeDef(schema, types);
        EXPECT_EQ(text, QString::fromLatin1(c.declarations)) << text.toStdString();
        EXPECT_TRUE(imp.GetPascalTypeDef(schema, types).isEmpty());
    }
}

TEST(WebServImp, PredefinedAndArrayNames)
{
    const struct {
        const char* name;
        // The three lookups treat letter case differently: the predefined names are found in any
        // case, the array names and the table behind GetDynArrayType only as spelled. So
        // wideSTRING is predefined and yet comes back unchanged, while WideString gives its array
        // type.
        bool dynArray, predefined;
        const char* dynType;
    } cases[] = {
        {"TStringDynArray", true, true, "TStringDynArray"}, {"tstringdynarray", false, true, "tstringdynarray"},
        {"Integer", false, true, "TIntegerDynArray"},       {"wideSTRING", false, true, "wideSTRING"},
        {"WideString", false, true, "TWideStringDynArray"}, {"Person", false, false, "Person"}};
    for (const auto& c : cases) {
        const QString name = QString::fromLatin1(c.name);
        EXPECT_EQ(IsDynArrayType(name), c.dynArray) << c.name;
        EXPECT_EQ(IsPredefinedDataType(name), c.predefined) << c.name;
        EXPECT_EQ(GetDynArrayType(name), QString::fromLatin1(c.dynType)) << c.name;
    }
    // Starts at -1 so that both results below must have been set by the call, the 0 for a name
    // without brackets included.
    int dims = -1;
    EXPECT_EQ(GetArrayName(QStringLiteral("string[][,]"), dims), QStringLiteral("string"));
    // The dimensions are counted by pairs of brackets; the comma inside the second pair adds none.
    EXPECT_EQ(dims, 2);
    EXPECT_EQ(GetArrayName(QStringLiteral("Foo"), dims), QStringLiteral("Foo"));
    EXPECT_EQ(dims, 0);
    // One "array of " for each pair, with the closing blank, so that the element type can follow
    // directly.
    EXPECT_EQ(GetMultiDimension(QStringLiteral("xsd:int[][]")), QStringLiteral("array of array of "));
    EXPECT_EQ(GetMultiDimension(QStringLiteral("Foo")), QString());
    TComplexTypeArray types(1);
    // Duplicates are looked for under the schema's name, letter case included; the identifier is
    // left empty here.
    types[0].ExtTypeName = QStringLiteral("Foo");
    EXPECT_TRUE(IsDuplicate(types, QStringLiteral("Foo")));
    EXPECT_FALSE(IsDuplicate(types, QStringLiteral("foo")));
}
} // namespace

namespace {

// The legacy generator's dialog.
TEST(WSDLImportDlg, GenerateNeedsALocationAndTheBaseClassComesBack)
{
    // The scripted answers are shared by every dialog in the process, so leftovers are cleared
    // before the test and again at its end.
    kx::DialogScript::clear();
    WSDLImportDlg::TWSDLImporter dlg;
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Web Services Import"));
    EXPECT_TRUE(dlg.WideStringRB->isChecked());
    EXPECT_TRUE(dlg.FromWSDLRB->isChecked());
    EXPECT_EQ(dlg.Edit1->text(), QStringLiteral("TRemotable"));
    EXPECT_FALSE(dlg.GenerateButton->isEnabled());
    // Called directly, the handler runs although the button is disabled. It checks the location
    // itself, and Generate stays false.
    dlg.GenerateButtonClick();
    EXPECT_FALSE(dlg.Generate());

    // Leaving the field empty brings back the default base class, while any other text is kept.
    dlg.Edit1->clear();
    dlg.Edit1Exit();
    EXPECT_EQ(dlg.Edit1->text(), QStringLiteral("TRemotable"));
    dlg.Edit1->setText(QStringLiteral("TMyBase"));
    dlg.Edit1Exit();
    EXPECT_EQ(dlg.Edit1->text(), QStringLiteral("TMyBase"));

    // Browsing: a cancelled dialog changes nothing, a chosen file is the location.
    kx::DialogScript::push(mrCancel);
    dlg.FileOpen1Accept();
    EXPECT_TRUE(dlg.WSDLSource->text().isEmpty());
    // The pushed text stands in for the file the user picks. Setting the location also enables the
    // button.
    kx::DialogScript::pushText(QStringLiteral("/home/u/service.wsdl"));
    dlg.FileOpen1Accept();
    EXPECT_EQ(dlg.WSDLSource->text(), QStringLiteral("/home/u/service.wsdl"));
    EXPECT_TRUE(dlg.GenerateButton->isEnabled());
    EXPECT_EQ(kx::DialogScript::asked().last().filter, QStringLiteral("WSDL Files (*.wsdl)|*.wsdl|XML( *.xml)|*.xml"));
    // The button follows the text of the field in both directions, not just after browsing.
    dlg.WSDLSource->clear();
    EXPECT_FALSE(dlg.GenerateButton->isEnabled());
    // An address typed into the field will do as well as a file. With a location present, the
    // click sets Generate and closes the dialog with mrOk.
    dlg.WSDLSource->setText(QStringLiteral("http://h.example/s.wsdl"));
    dlg.GenerateButtonClick();
    EXPECT_TRUE(dlg.Generate());
    EXPECT_EQ(dlg.result(), mrOk);
    kx::DialogScript::clear();
}

} // namespace
