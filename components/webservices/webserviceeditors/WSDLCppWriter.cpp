// The C++ header and source writer.
#include "webserviceeditors/WSDLCppWriter.h"

#include "soap/InvokeRegistry.h"
#include "soap/WordLists.h"
#include "webserviceeditors/ImporterHost.h"
#include "webserviceeditors/WSDLImpWriter.h"

#include <QSet>

#include <algorithm>

namespace {

const QString sRegProcInfo =
    kInfoStars
    + QStringLiteral("\r\n// This routine registers the interfaces and types exposed by the WebService.\r\n");

// The slot number is the WSDLImporterOpts value, and WriteIntfHeader casts it back, so the order
// must follow that enumeration; the three null slots are options without a macro. The values are
// separate bits, so a property can combine them: IS_OPTN | IS_NLBL is 0x0001 | 0x0004 = 0x0005.
// Each definition is guarded, so several generated headers can be included in one source.
const char* const kIndexMacros[] = {nullptr,
                                    nullptr,
                                    nullptr,
                                    "#if !defined(IS_OPTN)\r\n#define IS_OPTN 0x0001\r\n#endif\r\n",
                                    "#if !defined(IS_UNBD)\r\n#define IS_UNBD 0x0002\r\n#endif\r\n",
                                    "#if !defined(IS_NLBL)\r\n#define IS_NLBL 0x0004\r\n#endif\r\n",
                                    "#if !defined(IS_UNQL)\r\n#define IS_UNQL 0x0008\r\n#endif\r\n",
                                    "#if !defined(IS_ATTR)\r\n#define IS_ATTR 0x0010\r\n#endif\r\n",
                                    "#if !defined(IS_TEXT)\r\n#define IS_TEXT 0x0020\r\n#endif\r\n",
                                    "#if !defined(IS_ANY)\r\n#define IS_ANY 0x0040\r\n#endif\r\n",
                                    "#if !defined(IS_REF)\r\n#define IS_REF 0x0080\r\n#endif\r\n",
                                    "#if !defined(IS_QUAL)\r\n#define IS_QUAL 0x0100\r\n#endif\r\n",
                                    "#if !defined(IS_OUT)\r\n#define IS_OUT 0x0200\r\n#endif\r\n"};
// Ties the table's end to woHasOut: with 13 slots the option must have the value 12, or the build
// stops here instead of writing the wrong macros.
static_assert(std::size(kIndexMacros) == int(WSDLImporterOpts::woHasOut) + 1);

// Slot 0 serves a plain array member, slot 1 a member with a _Specified flag, whose setter also
// raises the flag. %0:s is an indexed placeholder, so one argument fills each use of it. The text
// names F<member>, which must match the field that WriteComplexTypeClass declares.
const QString kLengthAccessors[] = {
    QStringLiteral("  int  GetLength() const  { return F%0:s.get_length(); }\r\n  void SetLength(int len) { "
                   "F%0:s.set_length(len); }\r\n"),
    QStringLiteral("  int  GetLength() const  { return F%0:s.get_length(); }\r\n"
                   "  void SetLength(int len) { F%0:s_Specified = true; F%0:s.set_length(len); }\r\n")};
// Chosen by the same 0 or 1 as the length accessors; %0:s is the member and %1:s the element type.
// In slot 1 even a read through the index marks the member as specified, because the operator
// returns a reference and cannot tell reading from writing. Len needs GetLength and SetLength, so
// both tables must be written for the same class.
const QString kElementAccess[] = {
    QStringLiteral("  %1:s& operator[](int index) { return F%0:s[index]; }\r\n"
                   "  SOAP_PROPERTY(__property int Len = { read=GetLength, write=SetLength });\r\n"),
    QStringLiteral("  %1:s& operator[](int index) { F%0:s_Specified = true; return F%0:s[index]; }\r\n"
                   "  SOAP_PROPERTY(__property int Len = { read=GetLength, write=SetLength });\r\n")};

// A server class inherits the interface beside TInvokableClass, so it has to supply the IUnknown
// methods itself. The text passes them on to the TInterfacedObject base, which keeps the one
// reference count. WriteInterfaceEnd adds the closing brace.
const QString kServerImplTail =
    QStringLiteral("\r\n  /* IUnknown */\r\n  HRESULT STDMETHODCALLTYPE QueryInterface(const GUID& IID, void **Obj)\r\n"
                   "                        { return GetInterface(IID, Obj) ? S_OK : E_NOINTERFACE; }\r\n"
                   "  ULONG STDMETHODCALLTYPE AddRef() { return System::TInterfacedObject::_AddRef();  }\r\n"
                   "  ULONG STDMETHODCALLTYPE Release(){ return System::TInterfacedObject::_Release(); }\r\n");

// Arguments: 0 interface name, 1 WSDL location, 2 service URL, 3 service, 4 port. In the generated
// function an empty addr selects the built-in WSDL or URL, depending on useWSDL. If the interface
// query fails, the function deletes the THTTPRIO it created itself, but leaves one passed in by
// the caller alone.
const QString kFactoryBody = QStringLiteral(
    "_di_%0:s Get%0:s(bool useWSDL, System::String addr, Soaphttpclient::THTTPRIO* HTTPRIO)\r\n{\r\n"
    "  static const char* defWSDL= \"%1:s\";\r\n  static const char* defURL = \"%2:s\";\r\n"
    "  static const char* defSvc = \"%3:s\";\r\n  static const char* defPrt = \"%4:s\";\r\n"
    "  if (addr==\"\")\r\n    addr = useWSDL ? defWSDL : defURL;\r\n"
    "  Soaphttpclient::THTTPRIO* rio = HTTPRIO ? HTTPRIO : new Soaphttpclient::THTTPRIO(0);\r\n"
    "  if (useWSDL) {\r\n    rio->WSDLLocation = addr;\r\n    rio->Service = defSvc;\r\n    rio->Port = defPrt;\r\n"
    "  } else {\r\n    rio->URL = addr;\r\n  }\r\n  _di_%0:s service;\r\n  rio->QueryInterface(service);\r\n"
    "  if (!service && !HTTPRIO)\r\n    delete rio;\r\n  return service;\r\n}\r\n\r\n");

const QStringList& cppReservedWords()
{
    // Built on first use, so it does not depend on the order in which static objects are set up.
    // Underscore spellings are listed one by one because IsReservedWord compares whole names, with
    // case.
    static const QStringList words{"__asm",       "_asm",         "asm",         "auto",
                                   "__automated", "break",        "case",        "catch",
                                   "__cdecl",     "_cdecl",       "cdecl",       "char",
                                   "class",       "__classid",    "__closure",   "const",
                                   "const_cast",  "continue",     "__cs",        "_cs",
                                   "__declspec",  "default",      "delete",      "dispid",
                                   "__dispid",    "do",           "double",      "__ds",
                                   "_ds",         "dynamic_cast", "else",        "enum",
                                   "__es",        "_es",          "__except",    "far",
                                   "__far",       "_far",         "__fastcall",  "_fastcall",
                                   "__finally",   "float",        "for",         "friend",
                                   "goto",        "huge",         "__huge",      "_huge",
                                   "if",          "__import",     "_import",     "inline",
                                   "int",         "__int8",       "__int16",     "__int32",
                                   "__int64",     "interrupt",    "__interrupt", "_interrupt",
                                   "__loadds",    "_loadds",      "long",        "near",
                                   "_near",       "__near",       "new",         "operator",
                                   "pascal",      "private",      "__property",  "protected",
                                   "public",      "__published",  "register",    "reinterpret_cast",
                                   "return",      "__rtti",       "__saveregs",  "_saveregs",
                                   "__seg",       "_seg",         "short",       "signed",
                                   "sizeof",      "__ss",         "_ss",         "static",
                                   "static_cast", "__stdcall",    "_stdcall",    "struct",
                                   "switch",      "template",     "this",        "__thread",
                                   "throw",       "__try",        "try",         "typeid",
                                   "unsigned",    "virtual",      "void",        "volatile",
                                   "wchar_t",     "while"};
    return words;
}

} // namespace

TWSDLCppWriter::TWSDLCppWriter(const IPtr<IWSDLImporter>& importer, const QString& outFileName)
{
    Init(importer, outFileName);
}

// Outside verbose mode the answer is empty, so callers can put it in their format strings without
// a test of their own.
QString TWSDLCppWriter::GetTypeInfo(const IPtr<IWSDLType>& type)
{
    return GetVerboseMode() ? QStringLiteral("/* %1 */").arg(TypeTag(type)) : QString();
}

// The replacement pointer is written at once and must not be null. For a C++ keyword the answer is
// true with an empty replacement, so the caller has to make up a name; a replacement can come only
// from the symbol file lookup, which runs when the keyword list has no match.
bool TWSDLCppWriter::IsReservedWord(const QString& name, QString* replacement)
{
    replacement->clear();
    static const QSet<QString> words(cppReservedWords().cbegin(), cppReservedWords().cend());
    if (words.contains(name)) return true;
    return WSDLImpWriter::IsReservedNameInSymFile(name, 1, replacement);
}

// The base class answers with the Pascal name. The runtime's table gives the C++ counterpart, and
// an empty entry means that the Pascal name is used in C++ too.
QString TWSDLCppWriter::TypeNameFromTypeInfo(PTypeInfo info)
{
    const QString pascal = TWSDLWriter::TypeNameFromTypeInfo(info);
    const QString other = soap::OtherTypeName(pascal);
    return other.isEmpty() ? pascal : other;
}

QString TWSDLCppWriter::GetDataType(const IPtr<IWSDLType>& type)
{
    const QString name = TWSDLWriter::GetDataType(type);
    // A type of the XML Schema namespace that the runtime has no type for
    // (xsd:schema, which mixed content without elements stands for) holds
    // any content, as xsd:anyType does: a name no header declares would not
    // compile.
    if (type && !type->GetTypeInfo() && type->GetDataKind() == WSDLTypeKind::wtNotDefined) {
        // Three schema namespaces are compared because documents may use any of these editions of
        // XML Schema. A type of another namespace keeps the base class's name even when it is
        // undefined.
        const QString ns = type->GetNamespace();
        if (ns == soap::SXMLSchemaURI_1999 || ns == soap::SXMLSchemaURI_2000_10 || ns == soap::SXMLSchemaURI_2001)
            return QStringLiteral("Variant");
    }
    return name;
}

// With checkProject, numbers are tried until the source file name is free in the project. Each
// number is added to the original name, not to the last attempt: if Unit and Unit1 are taken, the
// result is Unit2, not Unit12. Without checkProject the name is used as given.
void TWSDLCppWriter::SetOutFile(const QString& outFile, bool checkProject)
{
    QString name = outFile;
    for (int i = 1; checkProject && ImporterFileInProject(name + SourceExt()); ++i) name = outFile + QString::number(i);
    FOutFile = name;
}

// Makes text fit for a C++ string literal; the caller adds the quotes. Use it once per text, since
// a second pass would double the backslashes of the first.
QString TWSDLCppWriter::Escape(const QString& text)
{
    // Most texts need nothing: they are answered as they are, uncopied.
    const char16_t* in = reinterpret_cast<const char16_t*>(text.constData());
    // The test must stay the exact opposite of the switch below. A character escaped there but not
    // listed here would reach the literal unescaped whenever the text holds nothing else to
    // escape. Characters above 127 pass through in both places.
    if (std::all_of(in, in + text.size(), [](char16_t c) { return c != u'\\' && c != u'"' && c >= 32 && c != 127; }))
        return text;
    QString r;
    r.reserve(text.size() + 8);
    for (QChar c : text) {
        switch (c.unicode()) {
        case u'\\': r += QStringLiteral("\\\\"); break;
        case u'"': r += QStringLiteral("\\\""); break;
        case u'\r': r += QStringLiteral("\\r"); break;
        case u'\n': r += QStringLiteral("\\n"); break;
        case u'\t': r += QStringLiteral("\\t"); break;
        default:
            // Octal escapes stop after three digits, so a following digit
            // stays a character of its own.
            if (c.unicode() < 32 || c.unicode() == 127)
                r += QStringLiteral("\\%1").arg(c.unicode(), 3, 8, QLatin1Char('0'));
            else r += c;
        }
    }
    return r;
}

QString TWSDLCppWriter::CommentSafe(const QString& text) const
{
    QString r = CommentText(text);
    qsizetype end = r.size();
    while (end > 0 && r[end - 1].isSpace()) --end;
    while (end > 0 && r[end - 1] == u'\\') r[--end] = u'/';
    // After the backslashes: "*\\" has become "*/" by then.
    r.replace(QLatin1String("*/"), QLatin1String("* /"));
    return r;
}

// Builds the expression for a property's index clause or a registration call, such as "IS_ATTR |
// IS_OUT". An empty answer means that no index is to be declared. The exclude set applies to the
// flags from the name table, not to IS_ATTR and IS_OUT, which are added before it is consulted.
QString TWSDLCppWriter::GetPartFlagList(const IPtr<IWSDLPart>& part, TPartFlag exclude) const
{
    if (!part) return {};
    TPartFlag flags;
    bool isAttribute = false;
    if (!HasIndexDecl(part, &flags, true, &isAttribute)) return {};
    QString r;
    auto add = [&r](const char* name) {
        if (!r.isEmpty()) r += QLatin1String(" | ");
        r += QLatin1String(name);
    };
    if (isAttribute) add("IS_ATTR");
    if (part->GetPartKind() == PartType::pOut) add("IS_OUT");
    // The table position is the PartFlag value, so kPartFlagNames must keep the order of that
    // enumeration.
    for (int i = 0; i < int(std::size(kPartFlagNames)); ++i)
        if (flags.contains(PartFlag(i)) && !exclude.contains(PartFlag(i))) add(kPartFlagNames[i]);
    return r;
}

// Complex types are handled through pointers in the generated code, others by value. Members,
// array elements, parameters and results take their "*" from this one rule, or from the matching
// flag in the class notes, and the two must agree or the generated code will not compile.
QString TWSDLCppWriter::Ptr(const IPtr<IWSDLType>& type) const
{
    return IsComplex(type) ? QStringLiteral("*") : QString();
}

// ---- header and source frames

void TWSDLCppWriter::WriteTypeNamespace(const QString& name, bool withUsing)
{
    // FNamespace holds the namespace now open in the output, and empty means none. A call closes
    // the open one and then opens the new one, so an empty name just closes. Asking for the
    // namespace that is already open writes nothing, and neither does any call when types are not
    // kept in a namespace.
    if (!Option(WSDLGenFlags::wfTypesInNamespace) || FNamespace == name) return;
    if (!FNamespace.isEmpty()) {
        WriteFmt(QStringLiteral("\r\n};     // NS_%0:s\r\n\r\n"), {FNamespace});
        // The using directive comes after the closing brace, at global scope, so code that
        // includes the header can name the types without a prefix. A program can define
        // NO_IMPLICIT_NAMESPACE_USE to keep the names apart.
        if (withUsing)
            WriteFmt(QStringLiteral(
                         "#if !defined(NO_IMPLICIT_NAMESPACE_USE)\r\nusing  namespace NS_%0:s;\r\n#endif\r\n\r\n"),
                     {FNamespace});
    }
    FNamespace = name;
    if (!name.isEmpty()) WriteFmt(QStringLiteral("\r\nnamespace NS_%0:s {\r\n\r\n"), {name});
}

void TWSDLCppWriter::WriteIntfHeader()
{
    // The order of the output matters: the guard encloses everything after the leading comment,
    // the macros come before the declarations that use them, and the namespace opens last, so that
    // the included runtime headers stay outside it.
    WriteWSDLInfo();
    WriteFmt(
        QStringLiteral(
            "#ifndef   %0:sH\r\n#define   %0:sH\r\n\r\n#include <System.hpp>\r\n#include <Soap.InvokeRegistry.hpp>\r\n"
            "#include <Soap.XSBuiltIns.hpp>\r\n"),
        {FOutFile});
    // The client header brings in THTTPRIO, which the factory functions take as a parameter. The
    // server variant leaves it out and writes a blank line in its place.
    WriteStr(Option(WSDLGenFlags::wfServer) ? QStringLiteral("\r\n")
                                            : QStringLiteral("#include <Soap.SOAPHTTPClient.hpp>\r\n\r\n"));
    WriteStr(QStringLiteral(
        "#if !defined(SOAP_REMOTABLE_CLASS)\r\n#define SOAP_REMOTABLE_CLASS __declspec(ornithclass)\r\n#endif\r\n"));
    // A property declaration stands in SOAP_PROPERTY: the declaration itself
    // for a compiler that takes "__property"; the runtime's C++ face gives
    // the form for other compilers.
    WriteStr(QStringLiteral("#if !defined(SOAP_PROPERTY)\r\n#define SOAP_PROPERTY(...) __VA_ARGS__\r\n#endif\r\n"));
    TWSDLImporterOpts macros;
    // EmitIndexMacros decides whether macros are wanted and fills in which ones. Options whose
    // slot in the table is null are passed over, so they need no special treatment here.
    if (EmitIndexMacros(&macros, true)) {
        for (int i = 0; i < int(std::size(kIndexMacros)); ++i)
            if (kIndexMacros[i] && macros.contains(WSDLImporterOpts(i))) WriteStr(QLatin1String(kIndexMacros[i]));
        WriteLn();
    }
    WriteTypeNamespace(FOutFile, false);
}

void TWSDLCppWriter::WriteIntfFooter()
{
    // Must come before the #endif, so that the closing brace and the using directive are skipped
    // together with the rest when the header is included twice.
    WriteTypeNamespace(QString(), true);
    WriteFmt(QStringLiteral("\r\n\r\n#endif // %0:sH\r\n"), {FOutFile});
}

void TWSDLCppWriter::WriteSourceHeader()
{
    WriteWSDLInfo();
    // The directory and the file name are joined as they stand, so a non-empty FRelHeaderDir has
    // to end with its own separator.
    WriteLn(QStringLiteral("#include <System.hpp>\r\n#pragma hdrstop\r\n\r\n#include \"%0:s.h\"\r\n\r\n"),
            {FRelHeaderDir + FOutFile});
    WriteTypeNamespace(FOutFile, false);
}

// No using directive is written here, because the source includes the header, whose footer already
// has one.
void TWSDLCppWriter::WriteSourceFooter() { WriteTypeNamespace(QString(), false); }

// The registration calls go before the footer, while the namespace is still open, so they can name
// the interfaces and types without a scope.
void TWSDLCppWriter::WriteSource()
{
    WriteSourceHeader();
    WriteImplementations();
    WriteRegCalls();
    WriteSourceFooter();
}

// ---- declarations

void TWSDLCppWriter::WriteEnum(const IPtr<IWSDLType>& type)
{
    const QString name = type->GetLangName();
    WriteLn(QStringLiteral("enum %s%s   %s\r\n{"),
            {Option(WSDLGenFlags::wfUseScopedEnumeration) ? "class " : "", name, GetTypeInfo(type)});
    const IWSDLItemArray values = type->GetEnumValues();
    // A comma follows each value but the last, and an enumeration without values gives empty
    // braces.
    for (std::size_t i = 0; i < values.size(); ++i)
        WriteFmt(QStringLiteral("  %s%s\r\n"), {values[i]->GetLangName(), i + 1 < values.size() ? ", " : ""});
    WriteLn(QStringLiteral("};\r\n"));
    // An enumeration's type information is reached through a published property of that type,
    // which is the one purpose of this holder class. WriteTypeRegistration builds the same name
    // from the "_TypeInfoHolder" suffix, so a change of the suffix has to be made in both places.
    WriteLn(QStringLiteral(
                "class %0:s_TypeInfoHolder : public TObject {\r\n  %0:s __instanceType;\r\npublic:\r\n__published:\r\n"
                "  SOAP_PROPERTY(__property %0:s __propType = { read=__instanceType });\r\n};\r\n"),
            {name});
}

void TWSDLCppWriter::WriteAliasDef(const IPtr<IWSDLType>& type)
{
    WriteLn(QStringLiteral("typedef %s %s; %s"), {LangOf(type->GetBaseType()), type->GetLangName(), GetTypeInfo(type)});
}

void TWSDLCppWriter::WriteArray(const IPtr<IWSDLType>& type)
{
    const IPtr<IWSDLType> base = type->GetBaseType();
    QString decl = Format(QStringLiteral("DynamicArray<%s%s>"), {LangOf(base), Ptr(base)});
    // The innermost array is already in place, so the loop starts at 1. Two dimensions of a
    // complex type TItem give "DynamicArray<TItem*>" and then "DynamicArray< DynamicArray<TItem*>
    // >". The blanks keep the closing brackets from running together as ">>", which older
    // compilers read as a shift.
    for (int d = 1; d < type->GetDimensions(); ++d) decl = Format(QStringLiteral("DynamicArray< %s >"), {decl});
    WriteLn(QStringLiteral("typedef %-25s %-15s %s"), {decl, type->GetLangName() + u';', GetTypeInfo(type)});
}

void TWSDLCppWriter::WriteComplexTypeClass(const IPtr<IWSDLType>& type, TPassWriterType pass)
{
    const QString name = type->GetLangName();
    // One call writes one kind of output: forward declaration, class declaration or member bodies,
    // tested in that order. The forward declarations let classes point to each other whatever
    // order they are declared in.
    if (pass.contains(PassWriterType::ptForwardDecl)) {
        WriteLn(QStringLiteral("class SOAP_REMOTABLE_CLASS %s;"), {name});
        return;
    }
    // The declaration and the bodies are both written from these notes, so a constructor or
    // destructor declared in one pass gets its body in the other.
    const TClassNotes n = GatherClassNotes(type);
    const IWSDLPartArray& members = n.members;
    // An array wrapper is a class that can be used like the array it holds, through Len and
    // operator[]. It needs a default array member, and in addition either bit 2 of the serializer
    // options (value 4) or a pure collection that has this kind of member at its front.
    const bool arrayWrapper = n.defaultArray
                              && ((type->GetSerializerOpt() & (1u << 2))
                                  || (IsPureCollection(type) && !members.empty()
                                      && members.front()->GetPartKind() == PartType::pDefaultArray));
    const bool accessorPass = n.accessors || Option(WSDLGenFlags::wfProcessOptionalNillable);
    // A member's type as declared ("*" after a class); answers its length.
    auto putType = [this](const TMemberNotes& m) {
        Put(m.typeName);
        if (m.complex) Put("*");
        return m.typeName.size() + (m.complex ? 1 : 0);
    };

    // The members' lines are appended piece by piece: they are most of a
    // large header.
    if (pass.contains(PassWriterType::ptTypeDecl)) {
        if (GetVerboseMode()) WriteComplexClassInfo(type);
        else WriteLn();
        Put("class ", name, " : public ", n.baseClass, " {\r\nprivate:\r\n");
        for (const TMemberNotes& m : n.memberNotes) {
            Put("  ");
            // putType writes the type while the argument is being worked out, so the type is out
            // before its padding. "int" returns 3 and is followed by 12 blanks, "TItem*" returns 6
            // and is followed by 9. A type longer than 15 characters makes the count negative.
            PutBlanks(15 - putType(m));
            Put(" F", m.name, ";\r\n");
            // The flag records whether the member was set at all, which its value alone cannot
            // show for an optional member.
            if (m.specified) {
                Put("  ");
                PutPadded(u"bool", 15);
                Put(" F", m.name, "_Specified;\r\n");
            }
        }
        if (accessorPass)
            for (const TMemberNotes& m : n.memberNotes) {
                // Without full accessors, a setter is still needed for a member with a _Specified
                // flag, because a plain write to the field would not raise the flag.
                if (!n.accessors && !m.specified) continue;
                // An accessor of a property with an index clause receives the index as its first
                // argument. This test and the one inside GetPartFlagList must therefore agree, or
                // the accessor's signature will not match the property written further down.
                const bool indexed = HasIndexDecl(m.part, true);
                if (n.accessors) {
                    Put("  ");
                    putType(m);
                    Put(" __fastcall Get", m.name, indexed ? "(int Index)" : "()", "\r\n  {  return F", m.name,
                        ";  }\r\n");
                }
                Put("  void __fastcall Set", m.name, indexed ? "(int Index, " : "(");
                putType(m);
                Put(" _prop_val)\r\n  {  F", m.name, " = _prop_val;");
                if (m.specified) Put(" F", m.name, indexed ? "_Specified = true;  }\r\n" : "_Specified = true; }\r\n");
                else Put("  }\r\n");
                // An indexed property passes its index to the function in its stored clause too,
                // so the flag field cannot serve there and this function returns it. Its name has
                // no leading F, which is how the stored clause spells it.
                if (m.indexedSpecified)
                    Put("  bool __fastcall ", m.name, "_Specified(int Index)\r\n  {  return F", m.name,
                        "_Specified;  } \r\n");
            }
        // These two functions are still in the private section; users reach them through the
        // public Len property from kElementAccess.
        if (arrayWrapper) {
            WriteLn();
            WriteFmt(kLengthAccessors[GenSpecifiedSupport(n.defaultArray) ? 1 : 0], {n.defaultArray->GetLangName()});
        }
        // The public section is opened only when there is something to put in it. Adding another
        // public item means extending this condition too.
        if (n.constructor || n.destructor || arrayWrapper) {
            WriteLn();
            WriteStr(QStringLiteral("public:\r\n"));
            if (n.constructor) WriteFmt(QStringLiteral("  __fastcall  %s();\r\n"), {name});
            if (n.destructor) WriteFmt(QStringLiteral("  __fastcall ~%s();\r\n"), {name});
            if (arrayWrapper) {
                if (n.constructor || n.destructor) WriteLn();
                // Both tables are indexed by the same test on the default array, so the element
                // access and the length accessors agree on whether a flag exists. The element type
                // gets its "*" here, since operator[] returns a reference to what the array
                // stores.
                WriteFmt(kElementAccess[GenSpecifiedSupport(n.defaultArray) ? 1 : 0],
                         {n.defaultArray->GetLangName(), LangOf(n.elementType) + Ptr(n.elementType)});
            }
        }
        // Members are published because the SOAP runtime finds them by name through the type
        // information, which the compiler makes for published properties.
        WriteStr(QStringLiteral("__published:\r\n"));
        // "  SOAP_PROPERTY(__property <type> <name> = { [index=(<flags>), ]read=..., write=...[, stored = ...] });"
        for (const TMemberNotes& m : n.memberNotes) {
            const QString flags = GetPartFlagList(m.part, {});
            Put("  SOAP_PROPERTY(__property ");
            PutBlanks(10 - putType(m));
            Put(" ");
            PutPadded(m.name, 10, true);
            Put(" = { ");
            // An empty flag list means no index clause, matching accessors without an Index
            // parameter.
            if (!flags.isEmpty()) Put("index=(", flags, "), ");
            // Reading goes straight to the field. Writing goes through Set<name> when one was
            // written above: for each member if the class has full accessors, otherwise just for
            // those with a _Specified flag.
            Put("read=F", m.name, ", write=", n.accessors || m.specified ? "Set" : "F", m.name);
            if (m.specified) Put(", stored = ", m.name, "_Specified");
            Put(" });\r\n");
        }
        WriteLn(QStringLiteral("};\r\n\r\n"));
        return;
    }

    // The declaration branch has returned by now, so this part runs only for a pass that asks for
    // bodies. A class with neither constructor nor destructor then writes nothing.
    if (!pass.contains(PassWriterType::ptTypeImpl)) return;
    if (n.constructor) WriteLn(QStringLiteral("__fastcall %0:s::%0:s()\r\n{\r\n%1:s}\r\n"), {name, ""});
    if (n.destructor) {
        Put("__fastcall ", name, "::~", name, "()\r\n{\r\n");
        // A generated class owns the objects its members point to. Plain fields need no test, as
        // deleting a null pointer does nothing. For arrays, the elements are deleted and the
        // DynamicArray frees its own storage. An object shared between two such classes would be
        // deleted twice, so users of the generated code must not share one.
        for (const QString& f : n.complexFields) Put("  delete ", f, ";\r\n");
        for (const QString& f : n.complexArrayFields)
            Put("  for(int i=0; i<", f, ".Length; i++)\r\n    if (", f, "[i])\r\n      delete ", f, "[i];\r\n");
        Put("}\r\n\r\n");
    }
}

// ---- interfaces

void TWSDLCppWriter::WriteInterfaceBegin(const IPtr<IWSDLPortType>& pt, TPassWriterType pass)
{
    const QString name = pt->GetLangName();
    // Declaration and implementation passes open a block that WriteInterfaceEnd must close with
    // the same pass. The factory passes write complete text, and only for a port type whose
    // factory kind is ftWSDLURL.
    if (pass.contains(PassWriterType::ptTypeDecl)) {
        WriteFmt(QStringLiteral("__interface INTERFACE_UUID(\"%s\") %s : public %s\r\n{\r\npublic:\r\n"),
                 {pt->GetGUID().toString(), name, pt->GetBaseInterfaceName()});
    } else if (pass.contains(PassWriterType::ptTypeImpl)) {
        WriteFmt(QStringLiteral("class T%0:sImpl : public InvokeRegistry::TInvokableClass, public "
                                "%0:s\r\n{\r\npublic:\r\n\r\n  /* %0:s */\r\n"),
                 {name});
    } else if (WriteFactory(pt) == FactProcType::ftWSDLURL) {
        // The default arguments stand in the declaration alone, because C++ does not allow them to
        // be repeated in the definition from kFactoryBody.
        if (pass.contains(PassWriterType::ptTypeFactoryDecl))
            WriteFmt(QStringLiteral("_di_%0:s Get%0:s(bool useWSDL=false, System::String addr= System::String(), "
                                    "Soaphttpclient::THTTPRIO* HTTPRIO=0);\r\n\r\n"),
                     {name});
        else if (pass.contains(PassWriterType::ptTypeFactoryImpl))
            WriteLn(kFactoryBody,
                    {name, Escape(FFileName), Escape(pt->GetURL()), Escape(pt->GetService()), Escape(pt->GetPort())});
    }
}

void TWSDLCppWriter::WriteInterfaceEnd(const IPtr<IWSDLPortType>& pt, TPassWriterType pass)
{
    // The _di_ typedef has to follow the interface, and the factory functions use it as their
    // return type, so they must be written after this. For a factory pass nothing is written here.
    if (pass.contains(PassWriterType::ptTypeDecl))
        WriteFmt(QStringLiteral("};\r\ntypedef OrnithInterface<%0:s> _di_%0:s;\r\n\r\n"), {pt->GetLangName()});
    else if (pass.contains(PassWriterType::ptTypeImpl)) WriteStr(kServerImplTail + QStringLiteral("};\r\n\r\n"));
}

QString TWSDLCppWriter::ScopedName(const IPtr<IWSDLType>& type, const QString& operationName) const
{
    // A type named like the operation is hidden by it inside the server
    // class: such a type is named through its scope.
    QString scope;
    // With an operation and a type both called Order and the output file Svc, the type becomes
    // "NS_Svc::Order", or "::Order" when types are not in a namespace. Undefined types take "::"
    // in both cases, as they are not declared in the generated namespace.
    if (type && type->GetLangName() == operationName)
        scope = Option(WSDLGenFlags::wfTypesInNamespace) && type->GetDataKind() != WSDLTypeKind::wtNotDefined
                    ? QStringLiteral("NS_%1::").arg(FOutFile)
                    : QStringLiteral("::");
    return scope + LangOf(type);
}

QString TWSDLCppWriter::SampleReturn(const IPtr<IWSDLType>& resultType, const QString& operationName)
{
    const QString ret = QStringLiteral("  return %s;\r\n");
    // Aliases are resolved first, so that the switch sees the real kind: an alias of an
    // enumeration gets an enumeration value, not a number.
    const IPtr<IWSDLType> t = UnwindType(resultType);
    // This runs before the null test below, so ScopedName and LangOf have to accept a null type.
    const QString name = ScopedName(t, operationName);
    if (!t) return Format(ret, {"0"});
    switch (t->GetDataKind()) {
    case WSDLTypeKind::wtEnumeration: {
        const IWSDLItemArray values = t->GetEnumValues();
        if (values.empty()) return {};
        // A scoped enumeration's value is named through its type.
        const QString scope = Option(WSDLGenFlags::wfUseScopedEnumeration) ? name + QStringLiteral("::") : QString();
        return Format(ret, {scope + values.front()->GetLangName()});
    }
    // An array is returned by value, so an empty local variable is enough. Classes are returned as
    // pointers and need new.
    case WSDLTypeKind::wtArray: return Format(QStringLiteral("  %s %s;\r\n"), {name, "_out"}) + Format(ret, {"_out"});
    case WSDLTypeKind::wtClass:
    case WSDLTypeKind::wtAttrGroup: return Format(QStringLiteral("  return new %s();\r\n"), {name});
    default: break;
    }
    // What is left are simple types, told apart by the runtime's type information. Without it the
    // sample is 0.
    const auto* info = static_cast<const soap::TTypeInfo*>(t->GetTypeInfo());
    if (!info) return Format(ret, {"0"});
    switch (info->Kind) {
    case soap::TTypeKind::tkOrdinal:
        // Ordinals share one kind, so Boolean and the 64-bit types are picked out by name; the
        // other ordinals use the common number.
        if (info->Name == QLatin1String("Boolean")) return Format(ret, {"true"});
        if (info->Name == QLatin1String("Int64") || info->Name == QLatin1String("UInt64"))
            return Format(ret, {"918273645"});
        return Format(ret, {"123456789"});
    case soap::TTypeKind::tkFloat: return Format(ret, {"9.87654321"});
    case soap::TTypeKind::tkString:
        return Format(ret, {t->GetLangName() == QLatin1String("WideString") ? "\"xyz\"" : "\"abcdefghij\""});
    case soap::TTypeKind::tkClass: return Format(QStringLiteral("  return new %s();\r\n"), {name});
    case soap::TTypeKind::tkArray:
        return Format(QStringLiteral("  %s %s;\r\n"), {name, "_out"}) + Format(ret, {"_out"});
    default: return {};
    }
}

void TWSDLCppWriter::WriteMethod(const IPtr<IWSDLOperation>& op, const IPtr<IWSDLPortType>& pt, TPassWriterType pass)
{
    // Factories are free functions without operations, so these passes have nothing to write here.
    if (pass.contains(PassWriterType::ptTypeFactoryDecl) || pass.contains(PassWriterType::ptTypeFactoryImpl)) return;
    // Three forms come out of one method. A body pass writes the definition qualified with
    // T<name>Impl::, a declaration pass writes a pure virtual method, and a pass with neither
    // writes the plain member declaration of the server class. All three share the parameter loop,
    // which keeps their signatures the same.
    const bool body = pass.contains(PassWriterType::ptMethImpl);
    const bool decl = pass.contains(PassWriterType::ptTypeDecl);
    const IWSDLPartArray& parts = op->GetParts();
    const int ret = op->GetReturnIndex();
    // A return index outside the parts, such as -1, means that there is no result, and the method
    // becomes void.
    const bool hasResult = ret >= 0 && ret < int(parts.size());
    const IPtr<IWSDLType> resultType = hasResult ? parts[ret]->GetDataType() : IPtr<IWSDLType>();
    auto typeText = [&](const IPtr<IWSDLType>& t) { return ScopedName(t, op->GetLangName()); };
    const QString result = hasResult ? typeText(resultType) + Ptr(resultType) : QStringLiteral("void");
    if (body) {
        WriteFmt(QStringLiteral("%s%s%s %s%s("),
                 {"", "", result, QStringLiteral("T%1Impl::").arg(pt->GetLangName()), op->GetLangName()});
    } else {
        if (GetVerboseMode() && HasInfoAboutMethod(op)) WriteStr(GetMethodInfo(op));
        WriteFmt(QStringLiteral("%s%s%-15s %s%s("), {"  ", decl ? "virtual " : "", result, "", op->GetLangName()});
    }
    // Counts the parameters without the result, so the commas come out right wherever the result
    // stands. With three parts and the result last, the count starts at 2; the first parameter
    // lowers it to 1 and gets a comma, the second lowers it to 0 and gets none.
    int remaining = 0;
    for (int i = 0; i < int(parts.size()); ++i)
        if (i != ret) ++remaining;
    for (int i = 0; i < int(parts.size()); ++i) {
        if (i == ret) continue;
        const IPtr<IWSDLPart>& p = parts[i];
        // An input part is const, and an output or in-out part is a reference so that the method
        // can change it. For a complex type TItem this gives "const TItem* a" and "TItem*& b".
        const char* prefix = p->GetPartKind() == PartType::pIn ? "const " : "";
        const char* suffix = p->GetPartKind() == PartType::pOut || p->GetPartKind() == PartType::pInOut ? "&" : "";
        --remaining;
        WriteFmt(QStringLiteral("%s%s%s %s%s"),
                 {prefix, typeText(p->GetDataType()), Ptr(p->GetDataType()) + QLatin1String(suffix), p->GetLangName(),
                  remaining > 0 ? ", " : ""});
    }
    // The endings are ") = 0; " for the interface, "); " for the server class, and a bare ")" when
    // the body follows.
    WriteLn(QStringLiteral(")%s%s"), {decl ? " = 0" : "", body ? "" : "; "});
    if (body)
        WriteFmt(QStringLiteral("{\r\n  /* TODO : Implement WebService method %s */\r\n%s}\r\n\r\n"),
                 {op->GetLangName(), hasResult ? SampleReturn(resultType, op->GetLangName()) : QString()});
}

// ---- registration

void TWSDLCppWriter::WriteTypeRegistration(const IPtr<IWSDLType>& type)
{
    // Writes what the runtime needs to match a C++ type with its schema name and namespace.
    // Enumerations, arrays and classes are registered; for other kinds nothing is written, not
    // even the verbose comment.
    const bool verbose = GetVerboseMode();
    const QString name = type->GetLangName();
    const QString ns = Escape(type->GetNamespace());
    // The C++ name can differ from the name in the schema, for instance because it was a reserved
    // word. The longer form of each call then adds the schema name as a last argument, so that
    // messages still carry it.
    const bool renamed = type->GetName() != name;
    const QString doc = Escape(type->GetName());
    auto comment = [&] {
        if (verbose) WriteLn(QStringLiteral("  /* %s */"), {CommentSafe(type->GetName())});
    };
    switch (type->GetDataKind()) {
    case WSDLTypeKind::wtEnumeration: {
        comment();
        if (renamed)
            WriteFmt(QStringLiteral(
                         "  RemClassRegistry()->RegisterXSInfo(GetClsMemberTypeInfo(__typeinfo(%0:s_TypeInfoHolder)), "
                         "L\"%1:s\", "
                         "L\"%0:s\", L\"%2:s\");\r\n"),
                     {name, ns, doc});
        else
            WriteFmt(QStringLiteral(
                         "  RemClassRegistry()->RegisterXSInfo(GetClsMemberTypeInfo(__typeinfo(%0:s_TypeInfoHolder)), "
                         "L\"%1:s\", "
                         "L\"%0:s\");\r\n"),
                     {name, ns});
        // Only values whose C++ name was changed need an entry. After %0:s the two plain %s
        // placeholders go on with arguments 1 and 2, so the order is holder, C++ name, schema
        // name.
        for (const auto& v : type->GetEnumValues())
            if (v->GetName() != v->GetLangName())
                WriteFmt(QStringLiteral("  "
                                        "RemClassRegistry()->RegisterExternalPropName(GetClsMemberTypeInfo(__typeinfo(%"
                                        "0:s_TypeInfoHolder)), "
                                        "L\"%s\", L\"%s\");\r\n"),
                         {name, v->GetLangName(), Escape(v->GetName())});
        break;
    }
    case WSDLTypeKind::wtArray:
        comment();
        if (renamed)
            WriteFmt(QStringLiteral(
                         "  RemClassRegistry()->RegisterXSInfo(__ornithrtti(%s), L\"%s\", L\"%s\", L\"%s\");\r\n"),
                     {name, ns, Escape(name), doc});
        else
            WriteFmt(QStringLiteral("  RemClassRegistry()->RegisterXSInfo(__ornithrtti(%s), L\"%s\", L\"%s\");\r\n"),
                     {name, ns, Escape(name)});
        // The options are appended to "TSerializationOptions()" as insertions, so the text has to
        // start with its operator for the expression to compile. Zero means no options, and the
        // call is left out.
        if (type->GetSerializerOpt() != 0)
            WriteFmt(QStringLiteral("  RemClassRegistry()->RegisterSerializeOptions(__ornithrtti(%s), "
                                    "(TSerializationOptions() %s));\r\n"),
                     {name, SetToStr(soap::SerializationOptionNames(), type->GetSerializerOpt(),
                                     SetToStrOpts{SetToStrOpt::stsInsertion})});
        break;
    case WSDLTypeKind::wtClass: {
        comment();
        if (renamed)
            WriteFmt(
                QStringLiteral("  RemClassRegistry()->RegisterXSClass(__classid(%s), L\"%s\", L\"%s\", L\"%s\");\r\n"),
                {name, ns, name, doc});
        else
            WriteFmt(QStringLiteral("  RemClassRegistry()->RegisterXSClass(__classid(%s), L\"%s\", L\"%s\");\r\n"),
                     {name, ns, Escape(name)});
        // Members for which MemberRegInfo has nothing to report are skipped; the others pass their
        // C++ name and the registration text.
        for (const auto& m : type->GetMembers())
            if (const std::optional<QString> info = MemberRegInfo(m, true))
                WriteFmt(QStringLiteral(
                             "  RemClassRegistry()->RegisterExternalPropName(__typeinfo(%s), L\"%s\", L\"%s\");\r\n"),
                         {name, m->GetLangName(), Escape(*info)});
        if (type->GetSerializerOpt() != 0)
            WriteFmt(
                QStringLiteral(
                    "  RemClassRegistry()->RegisterSerializeOptions(__classid(%s), (TSerializationOptions() %s));\r\n"),
                {name, SetToStr(soap::SerializationOptionNames(), type->GetSerializerOpt(),
                                SetToStrOpts{SetToStrOpt::stsInsertion})});
        break;
    }
    default: break;
    }
}

void TWSDLCppWriter::WritePortTypeRegistration(const IPtr<IWSDLPortType>& pt)
{
    const bool server = Option(WSDLGenFlags::wfServer);
    const bool verbose = GetVerboseMode();
    const QString PT = pt->GetLangName();
    const QString ptNs = pt->GetNamespace();
    if (verbose) WriteLn(QStringLiteral("  /* %s */"), {CommentSafe(pt->GetName())});
    // The interface is registered first, because the calls after it add details to that entry. A
    // port type renamed for C++ uses the longer form, with an empty string holding the place
    // before the original name.
    if (pt->GetName() != PT)
        WriteFmt(QStringLiteral("  InvRegistry()->RegisterInterface(__ornithrtti(%s), L\"%s\", L\"%s\",\r\n"
                                "                                   \"\", L\"%s\");\r\n"),
                 {PT, Escape(ptNs), Escape(FWSDLImporter->GetEncoding()), Escape(pt->GetName())});
    else
        WriteFmt(QStringLiteral("  InvRegistry()->RegisterInterface(__ornithrtti(%s), L\"%s\", L\"%s\");\r\n"),
                 {PT, Escape(ptNs), Escape(FWSDLImporter->GetEncoding())});
    if (server) {
        if (verbose) WriteLn(QStringLiteral("  /* %s */"), {Format(sServerImpl, {PT})});
        WriteFmt(QStringLiteral("  InvRegistry()->RegisterInvokableClass(__classid(T%sImpl));\r\n"), {PT});
    }
    if (pt->GetHasDefaultSOAPAction()) {
        // An action holding the text %operationName% stands for a different action per operation.
        // A client registers it as it is; a server writes no call for it. For
        // "urn:a#%operationName%" a client gets the line and a server does not, while plain
        // "urn:a" is written for both.
        if (!(server && pt->GetSOAPAction().contains(QLatin1String("%operationName%"))))
            WriteFmt(QStringLiteral("  InvRegistry()->RegisterDefaultSOAPAction(__ornithrtti(%s), L\"%s\");\r\n"),
                     {PT, Escape(pt->GetSOAPAction())});
    } else if (!server && pt->GetHasAllSOAPActions()) {
        WriteFmt(QStringLiteral("  InvRegistry()->RegisterAllSOAPActions(__ornithrtti(%s), L\"%s\");\r\n"),
                 {PT, Escape(pt->GetSOAPAction())});
    }
    const TIntfInvokeOptions invoke = pt->GetInvokeOptions();
    if (!server) {
        // The options are separate bits, so each is tested alone and a document/literal SOAP 1.2
        // port gets three calls. A server writes none of them.
        if (invoke & InvokeOption::ioDocument)
            WriteFmt(QStringLiteral("  InvRegistry()->RegisterInvokeOptions(__ornithrtti(%s), ioDocument);\r\n"), {PT});
        if (invoke & InvokeOption::ioLiteral)
            WriteFmt(QStringLiteral("  InvRegistry()->RegisterInvokeOptions(__ornithrtti(%s), ioLiteral);\r\n"), {PT});
        if (invoke & InvokeOption::ioSOAP12)
            WriteFmt(QStringLiteral("  InvRegistry()->RegisterInvokeOptions(__ornithrtti(%s), ioSOAP12);\r\n"), {PT});
    }
    for (const auto& op : pt->GetOperations()) {
        // Each operation gets at most one comment, before whichever of its lines comes first. The
        // joiner shows which: "Port.Op" when method information leads, "Port->Op" when there are
        // only parameter entries.
        bool commented = false;
        auto comment = [&](const char* joiner) {
            if (!verbose || commented) return;
            WriteLn(QStringLiteral("  /* %s */"),
                    {CommentSafe(pt->GetName() + QLatin1String(joiner) + op->GetLangName())});
            commented = true;
        };
        // An operation that needs nothing beyond the defaults has no method entry and no
        // parameters, and so leaves no trace in the output.
        const TOperationRegistration reg = OperationRegistration(pt, op, true);
        if (reg.hasMethod) {
            const TRegEntry& m = reg.method;
            const QString internal = Escape(m.internal), external = Escape(m.external), info = Escape(m.info);
            comment(".");
            // The arguments are positional, so the info text is written even when empty if flags
            // follow it. Without flags, the shorter forms are used. The parameter calls below make
            // the same three-way choice.
            if (!m.flags.isEmpty())
                WriteFmt(QStringLiteral("  InvRegistry()->RegisterMethodInfo(__ornithrtti(%s), \"%s\", \"%s\",\r\n"
                                        "                                    \"%s\", %s);\r\n"),
                         {PT, internal, external, info, m.flags});
            else if (!info.isEmpty())
                WriteFmt(QStringLiteral("  InvRegistry()->RegisterMethodInfo(__ornithrtti(%s), \"%s\", \"%s\",\r\n"
                                        "                                    \"%s\" );\r\n"),
                         {PT, internal, external, info});
            else
                WriteFmt(
                    QStringLiteral("  InvRegistry()->RegisterMethodInfo(__ornithrtti(%s), \"%s\", \"%s\", \"\" );\r\n"),
                    {PT, internal, external});
        }
        for (const TRegEntry& p : reg.params) {
            comment("->");
            // The operation is named by its C++ name, the same one the interface declares, since
            // the registry uses it to find the method that the parameter belongs to.
            const QString opName = Escape(op->GetLangName());
            const QString internal = Escape(p.internal), external = Escape(p.external), info = Escape(p.info);
            if (!p.flags.isEmpty())
                WriteFmt(
                    QStringLiteral("  InvRegistry()->RegisterParamInfo(__ornithrtti(%s), \"%s\", \"%s\", L\"%s\",\r\n"
                                   "                                   L\"%s\", %s);\r\n"),
                    {PT, opName, internal, external, info, p.flags});
            else if (!info.isEmpty())
                WriteFmt(
                    QStringLiteral("  InvRegistry()->RegisterParamInfo(__ornithrtti(%s), \"%s\", \"%s\", L\"%s\",\r\n"
                                   "                                   L\"%s\");\r\n"),
                    {PT, opName, internal, external, info});
            else
                WriteFmt(
                    QStringLiteral(
                        "  InvRegistry()->RegisterParamInfo(__ornithrtti(%s), \"%s\", \"%s\", L\"%s\", L\"\");\r\n"),
                    {PT, opName, internal, external});
        }
    }
}

// Only a pure output part yields a flag; input and in-out parts give an empty text, and the caller
// then leaves the flags out.
QString TWSDLCppWriter::ParamFlagsOutsideDocument(const IPtr<IWSDLPart>& part) const
{
    return part->GetPartKind() == PartType::pOut ? QStringLiteral("IS_OUT") : QString();
}

void TWSDLCppWriter::WriteRegCalls()
{
    WriteStr(sRegProcInfo + sInfoEnd);
    // The function is static, so each generated source can have its own RegTypes without a clash
    // at link time.
    WriteStr(QStringLiteral("static void RegTypes()\r\n{\r\n"));
    const IWSDLPortTypeArray& portTypes = FWSDLImporter->GetWSDLPortTypes()->GetPortTypes();
    for (const auto& pt : portTypes) WritePortTypeRegistration(pt);
    // An alias registers the type it stands for (again).
    for (const auto& t : FWSDLImporter->GetWSDLTypes()->GetTypes()) {
        const IPtr<IWSDLType> u = UnwindType(t);
        // The type is unwound before the test, so an alias is judged by its target, and a target
        // that is to be skipped is also skipped when reached through an alias.
        if (u && !SkipType(u, true)) WriteTypeRegistration(u);
    }
    if (Option(WSDLGenFlags::wfServer))
        for (const auto& pt : portTypes) {
            if (GetVerboseMode()) WriteLn(QStringLiteral("  /* %s */"), {Format(sServerImpl, {pt->GetLangName()})});
            WriteFmt(QStringLiteral("  InvRegistry()->RegisterInvokableClass(__classid(T%sImpl));\r\n"),
                     {pt->GetLangName()});
        }
    WriteStr(QStringLiteral("}\r\n#pragma startup RegTypes 32\r\n"));
}
