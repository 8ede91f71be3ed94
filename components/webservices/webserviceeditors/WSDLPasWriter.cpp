// The Pascal unit writer.
#include "webserviceeditors/WSDLPasWriter.h"

#include "soap/InvokeRegistry.h"
#include "soap/WordLists.h"
#include "webserviceeditors/ImporterHost.h"
#include "webserviceeditors/RegTracker.h"
#include "webserviceeditors/WSDLImpWriter.h"

#include <QDateTime>
#include <QSet>

#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace {

const QString sNoBindingsFound = QStringLiteral("No supported Bindings found in document");
const QString sWarningHeader = QStringLiteral("  { ================== WARNING ================== }");
const QString sWarningAttribute = QStringLiteral("  { WARNING - Attribute - Name:%s, Type:%s }");

// The position in this table is the ordinal of a WSDLImporterOpts value, and WriteIntfHeader casts
// its loop index straight to that enumeration. Options that need no Pascal constant hold nullptr.
// Each value is a single bit, so GetPartFlagList can join the names with "or": IS_OPTN or IS_UNBD
// gives $0003.
const char* const kIndexConsts[] = {nullptr,
                                    nullptr,
                                    nullptr,
                                    "  IS_OPTN = $0001;\r\n",
                                    "  IS_UNBD = $0002;\r\n",
                                    "  IS_NLBL = $0004;\r\n",
                                    "  IS_UNQL = $0008;\r\n",
                                    "  IS_ATTR = $0010;\r\n",
                                    "  IS_TEXT = $0020;\r\n",
                                    "  IS_ANY  = $0040;\r\n",
                                    "  IS_REF  = $0080;\r\n",
                                    "  IS_QUAL = $0100;\r\n",
                                    nullptr};
// This ties the table's length to woHasOut as the last option, so adding an option after it stops
// the build until the table grows. It checks the length only; a reordered enumeration would still
// compile and pair options with the wrong constants.
static_assert(std::size(kIndexConsts) == int(WSDLImporterOpts::woHasOut) + 1);

// Argument 0 is the element type, used both as the item type and inside the accessor names, so an
// element type TItem yields GetTItemArray and SetTItemArrayLength. The names must stay the same as
// those in kArrayWrapperImpl, where the element type is argument 1.
const QString kArrayWrapperDecl =
    QStringLiteral("    function   Get%0:sArray(Index: Integer): %0:s;       \r\n"
                   "    procedure  Set%0:sArray(Index: Integer; const Item: %0:s);\r\n"
                   "    function   Get%0:sArrayLength: Integer;\r\n"
                   "    procedure  Set%0:sArrayLength(Len: Integer);\r\n\r\n"
                   "    property   %0:sArray[Index: Integer]: %0:s read Get%0:sArray write Set%0:sArray; default;\r\n"
                   "    property   Len: Integer read Get%0:sArrayLength write Set%0:sArrayLength;\r\n");
// Argument 0 is the class, 1 the element type and 2 the member that holds the array, without its
// leading F. The generated length getter tests Assigned first and returns 0 for an array that was
// never set.
const QString kArrayWrapperImpl = QStringLiteral(
    "function %0:s.Get%1:sArray(Index: Integer): %1:s;\r\nbegin\r\n  Result := F%2:s[Index];\r\nend;\r\n\r\n"
    "procedure %0:s.Set%1:sArray(Index: Integer; const Item: %1:s);\r\nbegin\r\n   F%2:s[Index] := "
    "Item;\r\nend;\r\n\r\n"
    "function %0:s.Get%1:sArrayLength: Integer;\r\nbegin\r\n  if Assigned(F%2:s) then\r\n"
    "    Result := System.Length(F%2:s)\r\n  else\r\n    Result := 0;\r\nend;\r\n\r\n"
    "procedure %0:s.Set%1:sArrayLength(Len: Integer);\r\nbegin\r\n  System.SetLength(F%2:s, Len);\r\nend;\r\n\r\n");

// In the generated function an empty Addr is replaced by the WSDL location or the service URL,
// depending on UseWSDL. The finally block frees the RIO only when the cast gave no interface and
// the function created the object itself; a THTTPRIO passed in by the caller stays the caller's.
// Arguments 1 to 4 land inside quoted literals, so they must arrive escaped.
const QString kFactoryWSDLURL = QStringLiteral(
    "function Get%0:s(UseWSDL: Boolean; Addr: string; HTTPRIO: THTTPRIO): %0:s;\r\nconst\r\n"
    "  defWSDL = '%1:s';\r\n  defURL  = '%2:s';\r\n  defSvc  = '%3:s';\r\n  defPrt  = '%4:s';\r\n"
    "var\r\n  RIO: THTTPRIO;\r\nbegin\r\n  Result := nil;\r\n  if (Addr = '') then\r\n  begin\r\n"
    "    if UseWSDL then\r\n      Addr := defWSDL\r\n    else\r\n      Addr := defURL;\r\n  end;\r\n"
    "  if HTTPRIO = nil then\r\n    RIO := THTTPRIO.Create(nil)\r\n  else\r\n    RIO := HTTPRIO;\r\n"
    "  try\r\n    Result := (RIO as %0:s);\r\n    if UseWSDL then\r\n    begin\r\n"
    "      RIO.WSDLLocation := Addr;\r\n      RIO.Service := defSvc;\r\n      RIO.Port := defPrt;\r\n"
    "    end else\r\n      RIO.URL := Addr;\r\n  finally\r\n    if (Result = nil) and (HTTPRIO = nil) then\r\n"
    "      RIO.Free;\r\n  end;\r\nend;\r\n\r\n");
// This is the shorter form for a port type without WSDL lookup. The RIO is always created here, so
// the finally block needs to test only Result before freeing it.
const QString kFactoryURL = QStringLiteral(
    "function Get%0:s(const Addr: string): %0:s;\r\nconst\r\n  defURL  = '%1:s';\r\nvar\r\n  RIO: THTTPRIO;\r\n"
    "begin\r\n  Result := nil;\r\n  RIO := THTTPRIO.Create(nil);\r\n  try\r\n    Result := (RIO as %0:s);\r\n"
    "    if (Addr = '') then\r\n      RIO.URL := defURL\r\n    else\r\n      RIO.URL := Addr;\r\n  finally\r\n"
    "    if Result = nil then\r\n      RIO.Free;\r\n  end;\r\nend;\r\n\r\n");

// The settings names of the options written to the settings text (empty:
// not written).
QString settingsName(WSDLGenFlags flag)
{
    using F = WSDLGenFlags;
    // WriteSettingsFile passes these names through defineName, so their capitalisation decides
    // where the underscores fall in the written symbol. Changing the case of a letter here changes
    // the settings text.
    switch (flag) {
    case F::wfVerbose: return QStringLiteral("VerboseMode");
    case F::wfOneOutIsReturn: return QStringLiteral("OneParamIsResult");
    case F::wfServer: return QStringLiteral("GenServerImpl");
    case F::wfUnwindLiteralParameters: return QStringLiteral("UnwindLitParams");
    case F::wfOutputLiteralTypes: return QStringLiteral("GenLitTypes");
    case F::wfMapStringsToWideStrings: return QStringLiteral("MapStringToWS");
    case F::wfAutoDestroyMembers: return QStringLiteral("GenDestructors");
    case F::wfGenerateWarnings: return QStringLiteral("GenWarnings");
    case F::wfMapArraysToClasses: return QStringLiteral("MapPureCollToClass");
    case F::wfSkipUnusedTypes: return QStringLiteral("SkipUnusedTypes");
    case F::wfValidateEnumMembers: return QStringLiteral("ValidateEnumMembers");
    case F::wfProcessFaults: return QStringLiteral("ProcessFaults");
    case F::wfProcessHeaders: return QStringLiteral("ProcessHeaders");
    case F::wfGenTrueGUIDs: return QStringLiteral("GenerateTrueGUIDs");
    case F::wfProcessRefSchemas: return QStringLiteral("ProcessRefSchemas");
    case F::wfStrongClassAliases: return QStringLiteral("StrongClassAliases");
    case F::wfAllowOutParameters: return QStringLiteral("AllowMultipleOutParams");
    case F::wfUseSettersAndGetters: return QStringLiteral("UseSettersAndGetters");
    case F::wfProcessOptionalNillable: return QStringLiteral("ProcessNillableOptional");
    case F::wfUseXSTypeForSimpleNillable: return QStringLiteral("UseXSForSimpleNillable");
    case F::wfUseScopedEnumeration: return QStringLiteral("UseScopedEnumerations");
    case F::wfForceSOAP11: return QStringLiteral("ForceSOAP11");
    case F::wfForceSOAP12: return QStringLiteral("ForceSOAP12");
    case F::wfCreateArrayElemTypeAlias: return QStringLiteral("CreateArrayElemTypeAlias");
    // A flag with no case gets a null string, and WriteSettingsFile then leaves it out without
    // notice. A new generator option has to be added above to appear in the settings text.
    default: return {};
    }
}

// "VerboseMode" gives "VERBOSE_MODE": "_" before every upper-case letter
// that follows a character that is not upper case.
QString defineName(const QString& name)
{
    QString r;
    for (qsizetype i = 0; i < name.size(); ++i) {
        // A run of capitals stays together, and a word that follows such a run is not split from
        // it: "GenerateTrueGUIDs" gives GENERATE_TRUE_GUIDS, but "UseXSForSimpleNillable" gives
        // USE_XSFOR_SIMPLE_NILLABLE. A digit counts as not upper case, so a capital after a digit
        // would get an underscore.
        if (i > 0 && name[i].isUpper() && !name[i - 1].isUpper()) r += u'_';
        r += name[i].toUpper();
    }
    return r;
}

} // namespace

TWSDLPasWriter::TWSDLPasWriter(const IPtr<IWSDLImporter>& importer, const QString& outFileName)
{
    Init(importer, outFileName);
}

// Makes document text fit for a Pascal { } comment. A closing brace in the text would end the
// comment early and leave the rest to be compiled as code, so braces become parentheses: "a}b{c"
// gives "a)b(c".
QString TWSDLPasWriter::CommentSafe(const QString& text) const
{
    QString r = CommentText(text);
    r.replace(u'}', u')');
    r.replace(u'{', u'(');
    return r;
}

// Returns an empty string outside verbose mode, which lets the declaration writers pass the result
// as a trailing column without testing the mode themselves.
QString TWSDLPasWriter::GetTypeInfo(const IPtr<IWSDLType>& type)
{
    return GetVerboseMode() ? QStringLiteral("  { %1 }").arg(TypeTag(type)) : QString();
}

// Tells whether a name cannot be used as a Pascal identifier as it stands. The word lists are
// tried first, and a hit there returns true with an empty replacement. Only the final lookup in
// WSDLImpWriter receives the replacement pointer, so a caller must be ready for true with nothing
// suggested.
bool TWSDLPasWriter::IsReservedWord(const QString& name, QString* replacement)
{
    // Clearing this first keeps a value left from an earlier call from being taken for a
    // suggestion. The pointer is dereferenced at once, so it must not be null.
    replacement->clear();
    const std::initializer_list<const QStringList*> lists{&soap::ReservedWords(), &soap::Directives(),
                                                          &soap::OtherReservedWords(), &soap::ScalarArrayTypes()};
    // The words are ASCII: an ASCII name is looked up upper-cased (ASCII
    // letters only, in place of Unicode case mapping) in a hashed set of
    // them; any other name is compared as the language compares names (a
    // letter beyond ASCII may fold to an ASCII one).
    static const std::vector<std::string> words = [&] {
        std::vector<std::string> all;
        for (const QStringList* list : lists)
            for (const QString& w : *list) all.push_back(w.toUpper().toStdString());
        return all;
    }();
    // The set holds views into the strings of the vector above, not copies. That vector must
    // therefore never be changed after this point, since moving its strings would leave the views
    // dangling.
    static const std::unordered_set<std::string_view> upper(words.cbegin(), words.cend());
    static const qsizetype longest = std::max_element(words.cbegin(), words.cend(), [](const auto& a, const auto& b) {
                                         return a.size() < b.size();
                                     })->size();
    const char16_t* in = reinterpret_cast<const char16_t*>(name.constData());
    if (std::all_of(in, in + name.size(), [](char16_t c) { return c < 0x80; })) {
        // A name longer than the longest reserved word cannot match, so no key is built for it.
        // This spares the allocation for long generated names.
        if (name.size() <= longest) {
            std::string key(std::size_t(name.size()), '\0');
            // Subtracting 32 turns an ASCII lower-case letter into its capital: 'b' is 98 and
            // becomes 66, 'B'. Digits and underscores pass through unchanged.
            std::transform(in, in + name.size(), key.begin(),
                           [](char16_t c) { return char(c >= u'a' && c <= u'z' ? c - 32 : c); });
            if (upper.contains(key)) return true;
        }
    } else {
        for (const QStringList* list : lists)
            if (list->contains(name, Qt::CaseInsensitive)) return true;
    }
    return WSDLImpWriter::IsReservedNameInSymFile(name, 0, replacement);
}

bool TWSDLPasWriter::IsDynArrayType(const QString& name) { return soap::DynArrayTypes().contains(name); }

// Picks the unit name. Pascal identifiers ignore case and a unit may not share its name with a
// type it declares, so the name is compared in upper case with the port types and types. It
// depends on their language names, which must be settled before this call.
void TWSDLPasWriter::SetOutFile(const QString& outFile, bool checkProject)
{
    QString base = outFile;
    // A Pascal identifier cannot start with a digit, so "3Com" style names get a leading
    // underscore, as in "_3Com".
    if (!base.isEmpty() && base.front().isDigit()) base.prepend(u'_');
    QSet<QString> taken;
    // Without an importer the set stays empty, and only the project check can still force a number
    // onto the name.
    if (FWSDLImporter) {
        for (const auto& pt : FWSDLImporter->GetWSDLPortTypes()->GetPortTypes())
            taken.insert(pt->GetLangName().toUpper());
        for (const auto& t : FWSDLImporter->GetWSDLTypes()->GetTypes()) taken.insert(t->GetLangName().toUpper());
    }
    QString name = base;
    // The number is appended to the base each time, not to the last attempt, so a taken Foo is
    // followed by Foo1, then Foo2. The project is asked only when checkProject is set, and it is
    // asked about the name with the source extension.
    for (int i = 1; taken.contains(name.toUpper()) || (checkProject && ImporterFileInProject(name + SourceExt())); ++i)
        name = base + QString::number(i);
    FOutFile = name;
}

// Prepares text for the inside of a quoted Pascal literal; the caller writes the surrounding
// quotes. A quote is doubled, and a control character or one at 256 and above leaves the literal,
// is written as a character code and enters it again. A tab between a and b gives a'#9'b, which
// reads as 'a'#9'b' once quoted.
QString TWSDLPasWriter::Escape(const QString& text)
{
    // Most texts need nothing: they are answered as they are, uncopied.
    const char16_t* in = reinterpret_cast<const char16_t*>(text.constData());
    if (std::all_of(in, in + text.size(), [](char16_t c) { return c != u'\'' && c >= 32 && c != 127 && c < 256; }))
        return text;
    QString r;
    // The extra 8 is only room for a few replacements; a text that needs more makes the string
    // grow.
    r.reserve(text.size() + 8);
    for (QChar c : text) {
        const ushort code = c.unicode();
        if (c == u'\'') r += QStringLiteral("''");
        else if (code < 32 || code == 127 || code >= 256) r += QStringLiteral("'#%1'").arg(code);
        else r += c;
    }
    return r;
}

// Builds the expression for a property's Index clause, such as "IS_ATTR or IS_OPTN". An empty
// result means that no clause is to be written, which happens for a null part, for one without an
// index declaration, or when the exclusions leave no flag.
QString TWSDLPasWriter::GetPartFlagList(const IPtr<IWSDLPart>& part, TPartFlag exclude) const
{
    if (!part) return {};
    TPartFlag flags;
    bool isAttribute = false;
    if (!HasIndexDecl(part, &flags, false, &isAttribute)) return {};
    QString r;
    auto add = [&r](const char* name) {
        if (!r.isEmpty()) r += QLatin1String(" or ");
        r += QLatin1String(name);
    };
    // The attribute mark comes from its own output argument, not from the flag set, so the exclude
    // argument does not suppress it.
    if (isAttribute) add("IS_ATTR");
    // The loop index is cast to PartFlag, so kPartFlagNames must keep the order of that
    // enumeration.
    for (int i = 0; i < int(std::size(kPartFlagNames)); ++i)
        if (flags.contains(PartFlag(i)) && !exclude.contains(PartFlag(i))) add(kPartFlagNames[i]);
    return r;
}

void TWSDLPasWriter::WriteTypeIntro(const IPtr<IWSDLType>& type)
{
    if (GetVerboseMode()) WriteLn(GetTypeInfo(type));
}

// ---- the unit's frame

void TWSDLPasWriter::WriteIntfHeader()
{
    WriteWSDLInfo();
    const TWSDLImporterOpts options = FWSDLImporter->GetOptions();
    // The plain %s after %0:s takes the next argument, the optional SOAPVodav unit. That text
    // brings its own leading comma, so the list stays valid when it is empty.
    WriteFmt(QStringLiteral("unit %0:s;\r\n\r\ninterface\r\n\r\nuses Soap.InvokeRegistry, Soap.SOAPHTTPClient, "
                            "System.Types, Soap.XSBuiltIns%s;\r\n"),
             {FOutFile, options.contains(WSDLImporterOpts::woHasSOAPDM) ? ", SOAPVodav" : ""});
    TWSDLImporterOpts macros;
    // The const block is written only when EmitIndexMacros reports something to declare, and then
    // holds just the constants whose options are in the set. An empty const section would not
    // compile.
    if (EmitIndexMacros(&macros, false)) {
        WriteStr(QStringLiteral("\r\nconst\r\n"));
        for (int i = 0; i < int(std::size(kIndexConsts)); ++i)
            if (kIndexConsts[i] && macros.contains(WSDLImporterOpts(i))) WriteStr(QLatin1String(kIndexConsts[i]));
        WriteLn();
    }
    // Pascal does not accept a type section with nothing in it, so the keyword is written only
    // when at least one type or port type exists. Otherwise a comment stands in its place.
    if (!FWSDLImporter->GetWSDLTypes()->GetTypes().empty()
        || !FWSDLImporter->GetWSDLPortTypes()->GetPortTypes().empty())
        WriteStr(QStringLiteral("\r\ntype\r\n\r\n"));
    else WriteFmt(QStringLiteral("\r\n{ %s }"), {sNoBindingsFound});
}

void TWSDLPasWriter::WriteImplHeader()
{
    WriteStr(QStringLiteral("\r\n\r\nimplementation\r\n"));
    if (!Option(WSDLGenFlags::wfServer)) {
        WriteStr(QStringLiteral("  uses System.SysUtils;\r\n\r\n"));
    } else {
        WriteLn();
        // A server unit opens a second type section here for the implementation classes that
        // WriteInterfaceBegin writes in the ptTypeImpl pass. Without port types there are no such
        // classes, and the empty section would not compile.
        if (!FWSDLImporter->GetWSDLPortTypes()->GetPortTypes().empty()) WriteStr(QStringLiteral("type\r\n\r\n"));
    }
}

// Despite its name this closes the whole unit, so it has to come after the initialization section
// written by WriteRegCalls. Pascal ignores whatever follows "end.".
void TWSDLPasWriter::WriteIntfFooter() { WriteStr(QStringLiteral("\r\nend.")); }

// ---- declarations

void TWSDLPasWriter::WriteEnumPrologue()
{
    if (Option(WSDLGenFlags::wfUseScopedEnumeration)) WriteLn(QStringLiteral("  {$SCOPEDENUMS ON}"));
}

void TWSDLPasWriter::WriteEnumEpilogue()
{
    if (!Option(WSDLGenFlags::wfUseScopedEnumeration)) return;
    WriteLn(QStringLiteral("  {$SCOPEDENUMS OFF}"));
    WriteLn();
}

void TWSDLPasWriter::WriteEnum(const IPtr<IWSDLType>& type)
{
    WriteTypeIntro(type);
    const IWSDLItemArray values = type->GetEnumValues();
    // Up to 10 values go on one line, as in "  TColor = (red, green);". From 11 on each value gets
    // its own line, which also keeps the source lines short. The line end is an empty string in
    // the short form, so one set of formats serves both.
    const bool isLong = values.size() > 10;
    const QString lineEnd = isLong ? QStringLiteral("\r\n") : QString();
    WriteFmt(QStringLiteral("  %s = (%s"), {type->GetLangName(), lineEnd});
    for (std::size_t i = 0; i < values.size(); ++i)
        WriteFmt(QStringLiteral("%s%s%s%s"),
                 {isLong ? "      " : "", values[i]->GetLangName(), i + 1 < values.size() ? ", " : "", lineEnd});
    WriteFmt(QStringLiteral("%s);\r\n\r\n"), {isLong ? "  " : ""});
}

// Lists members that the Pascal declaration about to be written has no place for, such as
// attributes on an array or alias. The result tells the caller whether a block was written, so
// that it can set the declaration off with a blank line afterwards.
bool TWSDLPasWriter::WriteAttributeWarning(const IPtr<IWSDLType>& type)
{
    const IWSDLPartArray members = type->GetMembers();
    if (members.empty()) return false;
    WriteLn();
    WriteLn(sWarningHeader);
    for (const auto& m : members) WriteLn(sWarningAttribute, {m->GetLangName(), LangOf(m->GetDataType())});
    return true;
}

void TWSDLPasWriter::WriteAliasDef(const IPtr<IWSDLType>& type)
{
    const QString baseName = LangOf(type->GetBaseType());
    // An alias whose name differs from its base only in case would declare a type in terms of
    // itself, because Pascal ignores case. Returning before the warning is written keeps a warning
    // from standing without its declaration.
    if (type->GetLangName().compare(baseName, Qt::CaseInsensitive) == 0) return;
    const bool warned = WriteAttributeWarning(type);
    QString text = Format(QStringLiteral("  %-15s = %s%s;"), {type->GetLangName(), "", baseName});
    // With literal use an alias needs an identity of its own, as WriteTypeRegistration registers
    // types by class or type information. A base that is not a registered class gets "= type
    // Base", which Pascal treats as a distinct type. A registered class is derived from instead,
    // except TXMLData and TSOAPAttachment, which keep the plain alias.
    if (FWSDLImporter->GetOptions().contains(WSDLImporterOpts::woHasLiteralUse)) {
        const IPtr<IWSDLType> b = UnwindType(type->GetBaseType());
        const soap::TTypeInfo* info = b ? soap::RemClassRegistry().URIToInfo(b->GetNamespace(), b->GetName()) : nullptr;
        if (!info || info->Kind != soap::TTypeKind::tkClass)
            text = Format(QStringLiteral("  %-15s = %s%s;"), {type->GetLangName(), " type ", baseName});
        else if (info->Name != QLatin1String("TXMLData") && info->Name != QLatin1String("TSOAPAttachment"))
            text = Format(QStringLiteral("  %-15s = class(%s) end;"), {type->GetLangName(), baseName});
    }
    WriteLn(QStringLiteral("%-30s    %s"), {text, GetTypeInfo(type)});
    if (warned) WriteLn();
}

void TWSDLPasWriter::WriteArray(const IPtr<IWSDLType>& type)
{
    const bool warned = WriteAttributeWarning(type);
    // Each dimension adds one "array of", so two dimensions over string give "array of array of
    // string". A count of zero or less is taken as one, since the declaration must still be an
    // array.
    const QString dims = QStringLiteral(" array of").repeated(std::max(1, type->GetDimensions()));
    WriteLn(QStringLiteral("%-45s %s"),
            {Format(QStringLiteral("  %-10s =%s %s;"), {type->GetLangName(), dims, LangOf(type->GetBaseType())}),
             GetTypeInfo(type)});
    if (warned) WriteLn();
}

// Writes one class in up to three separate passes: the forward declaration, the declaration and
// the method bodies. The first matching pass returns, so a set holding several writes only one.
// Both later passes gather the same notes afresh and must take the same decisions, or a method
// would be declared without a body or the reverse.
void TWSDLPasWriter::WriteComplexTypeClass(const IPtr<IWSDLType>& type, TPassWriterType pass)
{
    const QString name = type->GetLangName();
    if (pass.contains(PassWriterType::ptForwardDecl)) {
        WriteLn(QStringLiteral("%-45s %s"), {Format(QStringLiteral("  %-20s = class;"), {name}), GetTypeInfo(type)});
        return;
    }
    const TClassNotes n = GatherClassNotes(type);
    // The class gets an indexed default property over its array member when bit 2 of its
    // serializer options is set, or when it is a pure collection and the option to map arrays to
    // classes is on. Without a default array neither applies, which also guards the dereference in
    // the implementation pass.
    const bool arrayWrapper = n.defaultArray
                              && ((type->GetSerializerOpt() & (1u << 2))
                                  || (IsPureCollection(type) && Option(WSDLGenFlags::wfMapArraysToClasses)));
    const QString elementType = LangOf(n.elementType);
    const bool accessorPass = n.accessors || Option(WSDLGenFlags::wfProcessOptionalNillable);
    // The members' lines are appended piece by piece: they are most of a
    // large unit.
    if (pass.contains(PassWriterType::ptTypeDecl)) {
        if (GetVerboseMode()) WriteComplexClassInfo(type);
        else WriteLn();
        Put("  ", name, " = class(", n.baseClass, ")\r\n  private\r\n");
        for (const TMemberNotes& m : n.memberNotes) {
            Put("    F", m.name, ": ", m.typeName, ";\r\n");
            if (m.specified) Put("    F", m.name, "_Specified: boolean;\r\n");
        }
        if (accessorPass)
            for (const TMemberNotes& m : n.memberNotes) {
                // With accessors on, every member gets a getter and a setter. Otherwise only
                // members with a _Specified field get a setter, because assigning them has to
                // record that a value was given, while reading goes straight to the field.
                if (!n.accessors && !m.specified) continue;
                // A property with an Index clause passes the index to its accessors, so Pascal
                // demands the extra Index parameter in exactly those signatures. The same call
                // decides it again for the bodies below.
                const bool indexed = HasIndexDecl(m.part, false);
                if (n.accessors)
                    Put("    function  Get", m.name, indexed ? "(Index: Integer): " : ": ", m.typeName, ";\r\n");
                Put("    procedure Set", m.name, indexed ? "(Index: Integer; const A" : "(const A", m.typeName, ": ",
                    m.typeName, ");\r\n");
                if (m.indexedSpecified) Put("    function  ", m.name, "_Specified(Index: Integer): boolean;\r\n");
            }
        if (n.constructor || n.destructor || arrayWrapper) WriteStr(QStringLiteral("  public\r\n"));
        if (n.constructor) WriteStr(QStringLiteral("    constructor Create; override;\r\n"));
        if (n.destructor) WriteStr(QStringLiteral("    destructor Destroy; override;\r\n"));
        if (arrayWrapper) WriteFmt(kArrayWrapperDecl, {elementType});
        WriteStr(QStringLiteral("  published\r\n"));
        // "    property <name>: <type> [Index (<flags>) ]read ... write ...[ stored ...];"
        // with the name and type columns as wide as the longest of each.
        for (const TMemberNotes& m : n.memberNotes) {
            const QString flags = GetPartFlagList(m.part, {});
            Put("    property ", m.name, ":");
            // The blanks fill the name up to the longest one: with a longest name of 8, a member
            // of 3 letters gets 5 blanks. The notes must therefore cover every member listed here,
            // or the count would turn negative.
            PutBlanks(n.longestName - m.name.size());
            Put(" ");
            PutPadded(m.typeName, n.longestType + 1);
            Put(" ");
            if (!flags.isEmpty()) Put("Index (", flags, ") ");
            Put("read ", n.accessors ? "Get" : "F", m.name, " write ", n.accessors || m.specified ? "Set" : "F",
                m.name);
            if (m.specified) Put(" stored ", m.name, "_Specified");
            Put(";\r\n");
        }
        WriteLn(QStringLiteral("  end;\r\n"));
        return;
    }

    if (!pass.contains(PassWriterType::ptTypeImpl)) return;
    if (n.constructor) {
        WriteFmt(QStringLiteral("constructor %0:s.Create;\r\nbegin\r\n  inherited Create;\r\n"), {name});
        // The brackets come from the format text here, so SetToStr is asked with false.
        // WriteTypeRegistration passes true and writes the result without adding any.
        if (WriteOutSerialOpts(type))
            WriteFmt(QStringLiteral("  FSerializationOptions := [%s];\r\n"),
                     {SetToStr(soap::SerializationOptionNames(), type->GetSerializerOpt(), false)});
        WriteLn(QStringLiteral("end;\r\n"));
    }
    if (n.destructor) {
        // The loop variable is declared only when an array of objects has to be freed, so that the
        // Pascal compiler does not report an unused variable.
        Put("destructor ", name,
            n.complexArrayFields.isEmpty() ? ".Destroy;\r\nbegin\r\n"
                                           : ".Destroy;\r\nvar\r\n  I: Integer;\r\nbegin\r\n");
        // The elements are freed before the array is cut to length 0, since shortening it first
        // would drop the only references the loop has. An empty array gives an upper bound of -1,
        // and the Pascal loop does not run.
        for (const QString& f : n.complexArrayFields)
            Put("  for I := 0 to System.Length(", f, ")-1 do\r\n    System.SysUtils.FreeAndNil(", f,
                "[I]);\r\n  System.SetLength(", f, ", 0);\r\n");
        for (const QString& f : n.complexFields) Put("  System.SysUtils.FreeAndNil(", f, ");\r\n");
        Put("  inherited Destroy;\r\nend;\r\n\r\n");
    }
    // The third argument is the member's name without F, as the template adds that letter to reach
    // the private field.
    if (arrayWrapper) WriteFmt(kArrayWrapperImpl, {name, elementType, n.defaultArray->GetLangName()});
    if (accessorPass)
        for (const TMemberNotes& m : n.memberNotes) {
            if (!n.accessors && !m.specified) continue;
            const bool indexed = HasIndexDecl(m.part, false);
            if (n.accessors)
                Put("function ", name, ".Get", m.name, indexed ? "(Index: Integer): " : ": ", m.typeName,
                    ";\r\nbegin\r\n  Result := F", m.name, ";\r\nend;\r\n\r\n");
            Put("procedure ", name, ".Set", m.name, indexed ? "(Index: Integer; const A" : "(const A", m.typeName, ": ",
                m.typeName, ");\r\nbegin\r\n  F", m.name, " := A", m.typeName, ";\r\n");
            // The setter marks the member as specified whatever the value is, so assigning an
            // empty string or zero still counts as a value given. The property's stored clause
            // depends on this mark.
            if (m.specified) Put("  F", m.name, "_Specified := True;\r\n");
            Put("end;\r\n\r\n");
            if (m.indexedSpecified)
                Put("function ", name, ".", m.name, "_Specified(Index: Integer): boolean;\r\nbegin\r\n  Result := F",
                    m.name, "_Specified;\r\nend;\r\n\r\n");
        }
}

// ---- interfaces

void TWSDLPasWriter::WriteInterfaceBegin(const IPtr<IWSDLPortType>& pt, TPassWriterType pass)
{
    const QString name = pt->GetLangName();
    if (pass.contains(PassWriterType::ptTypeDecl)) {
        WriteFmt(QStringLiteral("  %s = interface(%s)\r\n  ['%s']\r\n"),
                 {name, pt->GetBaseInterfaceName(), pt->GetGUID().toString()});
    } else if (pass.contains(PassWriterType::ptTypeImpl)) {
        // The class name is the interface name with Impl appended. WriteMethod and
        // WritePortTypeRegistration build the same name on their own, so all three must change
        // together.
        WriteFmt(QStringLiteral("  %0:sImpl = class(TInvokableClass, %0:s)\r\n  public\r\n    { %0:s }\r\n"), {name});
    } else if (pass.contains(PassWriterType::ptTypeFactoryDecl)) {
        // WriteFactory is asked again in the implementation pass, and its answer must be the same
        // there for the declared function to have a body. The default parameter values appear only
        // in the declaration; Pascal lets the body omit them.
        switch (WriteFactory(pt)) {
        case FactProcType::ftWSDLURL:
            WriteFmt(QStringLiteral("function Get%0:s(UseWSDL: Boolean=System.False; Addr: string=''; "
                                    "HTTPRIO: THTTPRIO = nil): %0:s;\r\n"),
                     {name});
            break;
        case FactProcType::ftURL:
            WriteFmt(QStringLiteral("function Get%0:s(const Addr: string=''): %0:s;\r\n"), {name});
            break;
        default: break;
        }
    } else if (pass.contains(PassWriterType::ptTypeFactoryImpl)) {
        // Every value from the document goes through Escape, so that a quote
        // or a line break cannot end the literal.
        switch (WriteFactory(pt)) {
        case FactProcType::ftWSDLURL:
            WriteLn(kFactoryWSDLURL,
                    {name, Escape(FFileName), Escape(pt->GetURL()), Escape(pt->GetService()), Escape(pt->GetPort())});
            break;
        case FactProcType::ftURL: WriteLn(kFactoryURL, {name, Escape(pt->GetURL())}); break;
        default: break;
        }
    }
}

void TWSDLPasWriter::WriteInterfaceEnd(const IPtr<IWSDLPortType>&, TPassWriterType pass)
{
    if (pass.contains(PassWriterType::ptTypeDecl) || pass.contains(PassWriterType::ptTypeImpl))
        WriteStr(QStringLiteral("  end;\r\n\r\n"));
}

void TWSDLPasWriter::WriteMethod(const IPtr<IWSDLOperation>& op, const IPtr<IWSDLPortType>& pt, TPassWriterType pass)
{
    if (pass.contains(PassWriterType::ptTypeFactoryDecl) || pass.contains(PassWriterType::ptTypeFactoryImpl)) return;
    const bool body = pass.contains(PassWriterType::ptMethImpl);
    const IWSDLPartArray& parts = op->GetParts();
    const int ret = op->GetReturnIndex();
    // A return index outside the part list, such as -1, makes a procedure in which every part is a
    // parameter. Otherwise the part at that index gives the result type and is left out of the
    // parameters.
    const bool isFunction = ret >= 0 && ret < int(parts.size());
    const QString kind = isFunction ? QStringLiteral("function") : QStringLiteral("procedure");
    const QString result = isFunction ? QStringLiteral(": ") + LangOf(parts[ret]->GetDataType()) : QString();
    QString head;
    if (body) {
        head =
            Format(QStringLiteral("%s %s.%s"), {kind, pt->GetLangName() + QStringLiteral("Impl"), op->GetLangName()});
    } else {
        head = Format(QStringLiteral("    %-9s %s"), {kind, op->GetLangName()});
        if (GetVerboseMode() && HasInfoAboutMethod(op)) WriteStr(GetMethodInfo(op));
    }
    WriteStr(head);
    int remaining = 0;
    // The parameters are counted beforehand so that the separator can depend on how many are left,
    // not on the position. With three parts and the return value last, the second parameter
    // correctly gets no semicolon.
    for (int i = 0; i < int(parts.size()); ++i)
        if (i != ret) ++remaining;
    if (remaining > 0) {
        WriteStr(QStringLiteral("("));
        for (int i = 0; i < int(parts.size()); ++i) {
            if (i == ret) continue;
            const IPtr<IWSDLPart>& p = parts[i];
            const char* modifier = "";
            switch (p->GetPartKind()) {
            case PartType::pIn: modifier = "const "; break;
            case PartType::pOut: modifier = "out "; break;
            case PartType::pInOut: modifier = "var "; break;
            default: break;
            }
            --remaining;
            WriteFmt(QStringLiteral("%s%s: %s%s"),
                     {modifier, p->GetLangName(), LangOf(p->GetDataType()), remaining > 0 ? "; " : ""});
            // The line is broken after the parts at index 5, 10 and so on, which keeps long lists
            // readable. The indent is the length of the head plus one for the parenthesis, so the
            // next parameter lines up under the first.
            if (i > 0 && i % 5 == 0) WriteStr(QStringLiteral("\r\n") + QString(head.size() + 1, u' '));
        }
        WriteStr(QStringLiteral(")"));
    }
    // The calling convention and the result type have to match between an interface and its class,
    // and both are declared through this line. Only the method body omits stdcall, which Pascal
    // allows there.
    WriteLn(QStringLiteral("%s;%s%s"), {result, op->IsOverloaded() ? " overload; " : "", body ? "" : " stdcall;"});
    if (body)
        WriteFmt(QStringLiteral("begin\r\n  { TODO - Implement method %s }\r\nend;\r\n\r\n"), {op->GetLangName()});
}

// ---- registration

void TWSDLPasWriter::WriteTypeRegistration(const IPtr<IWSDLType>& type)
{
    const QString name = type->GetLangName();
    const QString ns = Escape(type->GetNamespace());
    // The XML name is passed as an extra argument only when it differs from the Pascal name, for
    // example after a reserved word was renamed. Without it the registry has just the Pascal name
    // to go by.
    const QString ext = type->GetName() != name ? Escape(type->GetName()) : QString();
    const WSDLTypeKind kind = type->GetDataKind();
    const bool isClass = kind == WSDLTypeKind::wtClass;
    if (isClass) {
        if (!ext.isEmpty())
            WriteFmt(QStringLiteral("  RemClassRegistry.RegisterXSClass(%s, '%s', '%s', '%s');\r\n"),
                     {name, ns, name, ext});
        else WriteFmt(QStringLiteral("  RemClassRegistry.RegisterXSClass(%s, '%s', '%s');\r\n"), {name, ns, name});
    } else {
        if (!ext.isEmpty())
            WriteFmt(QStringLiteral("  RemClassRegistry.RegisterXSInfo(TypeInfo(%s), '%s', '%s', '%s');\r\n"),
                     {name, ns, name, ext});
        else
            WriteFmt(QStringLiteral("  RemClassRegistry.RegisterXSInfo(TypeInfo(%s), '%s', '%s');\r\n"),
                     {name, ns, name});
    }
    const QString propName =
        QStringLiteral("  RemClassRegistry.RegisterExternalPropName(TypeInfo(%s), '%s', '%s');\r\n");
    // Renamed members and enumeration values are registered with their external names, so that the
    // serializer can write what the schema expects. Enumeration values are compared here, while
    // for members MemberRegInfo decides and returns nothing if no entry is needed.
    if (isClass) {
        for (const auto& m : type->GetMembers())
            if (const std::optional<QString> info = MemberRegInfo(m, false))
                WriteFmt(propName, {name, m->GetLangName(), Escape(*info)});
    } else if (kind == WSDLTypeKind::wtEnumeration) {
        for (const auto& v : type->GetEnumValues())
            if (v->GetName() != v->GetLangName()) WriteFmt(propName, {name, v->GetLangName(), Escape(v->GetName())});
    }
    // Classes are registered by class reference and arrays by type information, which is why the
    // two calls differ. Other kinds have their options passed over.
    if (type->GetSerializerOpt() != 0 && (isClass || kind == WSDLTypeKind::wtArray)) {
        const QString options = SetToStr(soap::SerializationOptionNames(), type->GetSerializerOpt(), true);
        if (isClass)
            WriteFmt(QStringLiteral("  RemClassRegistry.RegisterSerializeOptions(%s, %s);\r\n"), {name, options});
        else
            WriteFmt(QStringLiteral("  RemClassRegistry.RegisterSerializeOptions(TypeInfo(%s), %s);\r\n"),
                     {name, options});
    }
}

QString TWSDLPasWriter::SOAPActionList(const QString& portTypeName, const QString& actions)
{
    if (actions.size() <= 254) return u'\'' + Escape(actions) + u'\'';
    // A Pascal literal holds at most 255 characters: one literal per item,
    // each starting with the separator.
    const QChar separator = actions.isEmpty() ? QChar(u'|') : actions.front();
    QStringList items = actions.split(separator);
    // The list begins with its own separator, so splitting "|a|b" gives an empty first item that
    // has to go. The literals '|a' and '|b' then join to the original text again.
    if (!items.isEmpty() && items.front().isEmpty()) items.removeFirst();
    // The 48 is the length of the call's text before the literal, less the interface name and less
    // one column. The "+" of each further line takes that column, so the opening quotes stand
    // under each other.
    const QString indent = QStringLiteral("\r\n") + QString(portTypeName.size() + 48, u' ');
    QStringList literals;
    for (const QString& item : items) literals << u'\'' + Escape(separator + item) + u'\'' + indent;
    return literals.join(u'+');
}

// Writes the registration calls of one interface. RegisterInterface comes first, as the later
// calls refer to the interface by its type information. Headers and faults of a server are
// collected over all operations and written at the end, while a client writes its headers as it
// meets them.
void TWSDLPasWriter::WritePortTypeRegistration(const IPtr<IWSDLPortType>& pt)
{
    const bool server = Option(WSDLGenFlags::wfServer);
    const bool verbose = GetVerboseMode();
    const QString PT = pt->GetLangName();
    const QString ptNs = pt->GetNamespace();
    if (verbose) WriteLn(QStringLiteral("  { %s }"), {CommentSafe(pt->GetName())});
    if (pt->GetName() != PT)
        WriteFmt(QStringLiteral("  InvRegistry.RegisterInterface(TypeInfo(%s), '%s', '%s', '', '%s');\r\n"),
                 {PT, Escape(ptNs), Escape(FWSDLImporter->GetEncoding()), Escape(pt->GetName())});
    else
        WriteFmt(QStringLiteral("  InvRegistry.RegisterInterface(TypeInfo(%s), '%s', '%s');\r\n"),
                 {PT, Escape(ptNs), Escape(FWSDLImporter->GetEncoding())});
    if (server) {
        if (verbose) WriteLn(QStringLiteral("  { %s }"), {Format(sServerImpl, {PT})});
        WriteFmt(QStringLiteral("  InvRegistry.RegisterInvokableClass(%s);\r\n"), {PT + QStringLiteral("Impl")});
    }
    const IWSDLOperationArray& ops = pt->GetOperations();
    if (pt->GetHasDefaultSOAPAction()) {
        // A server gets no default action when the text still contains the %operationName%
        // placeholder. A client registers it as it is. The branch below, with one action per
        // operation, is for clients only and needs at least one operation.
        if (!(server && pt->GetSOAPAction().contains(QLatin1String("%operationName%"))))
            WriteFmt(QStringLiteral("  InvRegistry.RegisterDefaultSOAPAction(TypeInfo(%s), '%s');\r\n"),
                     {PT, Escape(pt->GetSOAPAction())});
    } else if (!server && pt->GetHasAllSOAPActions() && !ops.empty()) {
        WriteFmt(QStringLiteral("  InvRegistry.RegisterAllSOAPActions(TypeInfo(%s), %s);\r\n"),
                 {PT, SOAPActionList(PT, pt->GetSOAPAction())});
    }
    const TIntfInvokeOptions invoke = pt->GetInvokeOptions();
    if (!server) {
        if (invoke & InvokeOption::ioDocument)
            WriteFmt(QStringLiteral("  InvRegistry.RegisterInvokeOptions(TypeInfo(%s), ioDocument);\r\n"), {PT});
        if (invoke & InvokeOption::ioLiteral)
            WriteFmt(QStringLiteral("  InvRegistry.RegisterInvokeOptions(TypeInfo(%s), ioLiteral);\r\n"), {PT});
        if (invoke & InvokeOption::ioSOAP12)
            WriteFmt(QStringLiteral("  InvRegistry.RegisterInvokeOptions(TypeInfo(%s), ioSOAP12);\r\n"), {PT});
    }
    TRegTracker headers(PT, QStringLiteral("  InvRegistry.RegisterHeaderClass(TypeInfo(%s), %s, %s, %s);\r\n"),
                        QStringLiteral("  InvRegistry.RegisterHeaderMethod(TypeInfo(%s), %s, '%s', %s, %s);\r\n"),
                        TRegTrackType::rtHeader);
    TRegTracker faults(PT, QStringLiteral("  InvRegistry.RegisterException(TypeInfo(%s), %s);\r\n"),
                       QStringLiteral("  InvRegistry.RegisterExceptionMethod(TypeInfo(%s), %s, '%s');\r\n"),
                       TRegTrackType::rtFault);
    // The set outlives the operation loop, because header classes are registered for the interface
    // and not for one method. A header shared by several operations is written once.
    QSet<QString> headersDone;
    for (const auto& op : ops) {
        bool commented = false;
        auto comment = [&](const QString& opName) {
            // The comment is written at most once per operation, before its first method or
            // parameter entry. An operation that registers neither gets none.
            if (!verbose || commented) return;
            WriteLn(QStringLiteral("  { %s }"), {CommentSafe(pt->GetName() + u'.' + opName)});
            commented = true;
        };
        const TOperationRegistration reg = OperationRegistration(pt, op, false);
        // The method.
        if (reg.hasMethod) {
            const TRegEntry& m = reg.method;
            const QString internal = Escape(m.internal), external = Escape(m.external), info = Escape(m.info);
            comment(internal);
            // The arguments are positional, so a call with flags has to pass info even when it is
            // empty. The three forms drop only what is missing at the end.
            if (!m.flags.isEmpty())
                WriteFmt(QStringLiteral("  InvRegistry.RegisterMethodInfo(TypeInfo(%s), '%s', '%s',\r\n"
                                        "                                 '%s', %s);\r\n"),
                         {PT, internal, external, info, m.flags});
            else if (!info.isEmpty())
                WriteFmt(QStringLiteral("  InvRegistry.RegisterMethodInfo(TypeInfo(%s), '%s', '%s',\r\n"
                                        "                                 '%s');\r\n"),
                         {PT, internal, external, info});
            else
                WriteFmt(QStringLiteral("  InvRegistry.RegisterMethodInfo(TypeInfo(%s), '%s', '%s', '');\r\n"),
                         {PT, internal, external});
        }
        // The headers a client sends and receives.
        if (!server)
            for (const auto& h : op->GetHeaders()) {
                const IPtr<IWSDLType> dt = h->GetDataType();
                const QString dtNs = dt ? dt->GetNamespace() : QString();
                // Type, name and namespace are joined with line breaks so that neighbouring parts
                // cannot run together: "ab" with "c" and "a" with "bc" stay different keys.
                const QString key = LangOf(dt) + u'\n' + h->GetName() + u'\n' + dtNs;
                if (headersDone.contains(key)) continue;
                headersDone.insert(key);
                WriteFmt(QStringLiteral("  InvRegistry.RegisterHeaderClass(TypeInfo(%s), %s, '%s', '%s');\r\n"),
                         {PT, LangOf(dt), Escape(h->GetName()), Escape(dtNs)});
            }
        // The parameters.
        for (const TRegEntry& p : reg.params) {
            comment(op->GetLangName());
            const QString opName = Escape(op->GetLangName());
            const QString internal = Escape(p.internal), external = Escape(p.external), info = Escape(p.info);
            if (!p.flags.isEmpty())
                WriteFmt(QStringLiteral("  InvRegistry.RegisterParamInfo(TypeInfo(%s), '%s', '%s', '%s',\r\n"
                                        "                                '%s', %s);\r\n"),
                         {PT, opName, internal, external, info, p.flags});
            else if (!info.isEmpty())
                WriteFmt(QStringLiteral("  InvRegistry.RegisterParamInfo(TypeInfo(%s), '%s', '%s', '%s',\r\n"
                                        "                                '%s');\r\n"),
                         {PT, opName, internal, external, info});
            else
                WriteFmt(QStringLiteral("  InvRegistry.RegisterParamInfo(TypeInfo(%s), '%s', '%s', '%s', '');\r\n"),
                         {PT, opName, internal, external});
        }
        // The trackers need every operation before they can decide between entries for the
        // interface and entries for single methods, so nothing is written inside the loop.
        if (server) {
            AddHeadersForOperation(op, headers);
            AddFaultsForOperation(op, faults);
        }
    }
    if (server) {
        const TRegLineWriter sink = [this](const QString& line) { WriteStr(line); };
        headers.WriteRegistration(PT, ops, sink);
        faults.WriteRegistration(PT, ops, sink);
    }
}

void TWSDLPasWriter::WriteRegCalls()
{
    const IWSDLTypeArray& types = FWSDLImporter->GetWSDLTypes()->GetTypes();
    // A large number of calls in one initialization section would make a single huge routine, so
    // above 400 types the calls are spread over procedures of at most 100 each. The limit of 400
    // counts all types, the 100 only those that SkipType lets through.
    const bool split = types.size() > 400;
    int procedures = 0;
    if (split) {
        std::size_t next = 0;
        for (;;) {
            WriteFmt(QStringLiteral("procedure RegisterTypeProc%d;\r\nbegin\r\n"), {procedures});
            int registered = 0;
            // The position in the type list carries over from one procedure to the next, so each
            // type is visited once. Skipped types move it forward without using up a place.
            for (; next < types.size() && registered < 100; ++next)
                if (!SkipType(types[next], true)) {
                    WriteTypeRegistration(types[next]);
                    ++registered;
                }
            WriteStr(QStringLiteral("end;\r\n\r\n"));
            if (registered == 0) break;
            ++procedures;
        }
    }
    // The procedures have to be complete before this keyword, as Pascal allows no declarations
    // after it. Interfaces are registered ahead of the types.
    WriteStr(QStringLiteral("initialization\r\n"));
    for (const auto& pt : FWSDLImporter->GetWSDLPortTypes()->GetPortTypes()) WritePortTypeRegistration(pt);
    if (split) {
        // The count covers the procedures that registered at least one type. With 450 types and
        // none skipped, these are 0 to 4, the last holding 50.
        for (int i = 0; i < procedures; ++i) WriteFmt(QStringLiteral("  RegisterTypeProc%d;\r\n"), {i});
    } else {
        for (const auto& t : types)
            if (!SkipType(t, true)) WriteTypeRegistration(t);
    }
}

bool TWSDLPasWriter::WriteSettingsFile()
{
    WriteFmt(QStringLiteral("// %s"),
             {Format(QStringLiteral("WSDLImp settings generated %s"),
                     {QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))})});
    WriteLn();
    for (const WSDLGenFlags f : WSDLImpWriter::GetSortedWSDLGenFlags()) {
        const QString name = settingsName(f);
        // Options without a settings name or without a command line flag are left out, so both
        // tables have to know an option before it shows up here.
        if (name.isEmpty() || WSDLImpConst::OptCommandLineFlags(f).isEmpty()) continue;
        // Both states are written, VERBOSE_MODE_ON or VERBOSE_MODE_OFF, so a reader of the text
        // can tell an option that was off from one that was not recorded.
        WriteFmt(QStringLiteral("{$DEFINE %s%s}"), {defineName(name), Option(f) ? "_ON" : "_OFF"});
        WriteLn();
    }
    WriteLn();
    WriteFmt(QStringLiteral("{$DEFINE WSDLIMP_VER_%d_%d}"), {2, 41});
    WriteLn();
    return true;
}
