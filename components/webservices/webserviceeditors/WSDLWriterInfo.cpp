// The writers' information comments and the XML type log.
#include "webserviceeditors/WSDLImpWriter.h"
#include "webserviceeditors/WSDLWriter.h"

#include "rtl/FileUtils.h"
#include "rtl/Paths.h"
#include "soap/InvokeRegistry.h"

#include <QDateTime>
#include <QDir>

#include <algorithm>

namespace {

// Writes the comment blocks that go with generated code: the header naming the WSDL source, the
// blocks above classes and interfaces, the list of types without a declaration, the warnings and
// the notes on methods. Most of the text goes through WriteFmt, WriteLn and WriteStr into the
// writer's one text, so the order of calls is the order in the output. GetMethodInfo returns its
// text instead, and WriteDebug builds an XML log apart from that text and saves it to its own
// file. Text from the WSDL passes through CommentSafe before it enters a comment, and the log
// escapes it with xmlAttr.
const QString sWSDLInfoBeg =
    kInfoStars
    + QStringLiteral("\r\n// The types declared in this file were generated from data read from the\r\n"
                     "// WSDL File described below:\r\n// WSDL     : %0:s\r\n");
// Patterns with %s or %0:s are filled by WriteFmt or the WriteLn that takes arguments. Patterns
// with %1 belong to QString::arg, so the two kinds cannot be swapped.
const QString sImportInfo = QStringLiteral("//  >Import : %s\r\n");
const QString sEncodingInfo = QStringLiteral("// Encoding : %s\r\n");
const QString sGenOptions = QStringLiteral("// Codegen  : %s\r\n");
const QString sVersionInfo = QStringLiteral("// Version  : %s\r\n");
const QString sWSDLInfoEnd = QStringLiteral("// (%s - %s)\r\n") + kInfoStars + QStringLiteral("\r\n\r\n");
// The index in %0:s lets a single argument, the indentation, serve all five lines. The marks [@]
// and [!] are the legend for the lines that WritePredefinedType writes.
const QString sPredefinedInfo =
    QStringLiteral("%0:s// The following types, referred to in the WSDL document are not being represented\r\n"
                   "%0:s// in this file. They are either aliases[@] of other types represented or were referred\r\n"
                   "%0:s// to but never[!] declared in the document. The types from the latter category\r\n"
                   "%0:s// typically map to predefined/known XML or Vantrel types; however, they could also \r\n"
                   "%0:s// indicate incorrect WSDL documents that failed to declare or import a schema type.\r\n");
const char* const kRevision = "- $Rev: 93209 $";

// Indexed by the numeric value of the type flag, so the order must follow WSDLTypeFlag. The empty
// first entry makes value 0 add nothing to the tag.
const char* const kFlagTags[] = {"", "[Lit]", "[Flt]", "[Hdr]", "[A]"};
// Indexed by XMLItemInfo value. The tables in WriteComplexClassInfo and WriteDebug follow the same
// order, and the loops over all three stop at a literal 12, so a new item means changing each
// table and each loop.
const char* const kItemInfoTags[] = {"Gbl",  "Pred", "Elm",  "Cplx",  "Smpl", "Attr",
                                     "AtGp", "Grp",  "Ubnd", "Alias", "Nlbl", "Mxd"};
// Indexed by WSDLImporterOpts value; the loop in WriteWSDLInfo runs to a literal 13, the length of
// this table.
const char* const kImporterOpts[] = {"DataModule", "Doc-style", "Lit-use", "Opt", "Unbnd", "Nilbl", "Unql",
                                     "Attr",       "Text",      "Any",     "Ref", "Qual",  "Out"};
const char* const kGenFlagNames[] = {"wfDebug",
                                     "wfVerbose",
                                     "wfSkipHttpBindings",
                                     "wfOneOutIsReturn",
                                     "wfServer",
                                     "wfUseXMLBindingManager",
                                     "wfAmbiguousComplexTypesAsArray",
                                     "wfUnwindLiteralParameters",
                                     "wfOutputLiteralTypes",
                                     "wfMapStringsToWideStrings",
                                     "wfIgnoreSchemaErrors",
                                     "wfAutoInitMembers",
                                     "wfAutoDestroyMembers",
                                     "wfQuietMode",
                                     "wfSelectiveCodeGen",
                                     "wfGenerateWarnings",
                                     "wfMapArraysToClasses",
                                     "wfTypesInNamespace",
                                     "wfSkipUnusedTypes",
                                     "wfUseSerializerClassForAttrs",
                                     "wfValidateEnumMembers",
                                     "wfProcessFaults",
                                     "wfProcessHeaders",
                                     "wfGenTrueGUIDs",
                                     "wfProcessRefSchemas",
                                     "wfStrongClassAliases",
                                     "wfAllowOutParameters",
                                     "wfUseSettersAndGetters",
                                     "wfProcessOptionalNillable",
                                     "wfUseXSTypeForSimpleNillable",
                                     "wfUseScopedEnumeration",
                                     "wfForceSOAP11",
                                     "wfForceSOAP12",
                                     "wfCreateArrayElemTypeAlias",
                                     "wfLastOption"};
// This catches a flag added without a name, but only by count. Two names in the wrong order still
// compile and would label the wrong flags in the header.
static_assert(std::size(kGenFlagNames) == WSDLGenFlagCount);

// The double quote is escaped along with the angle brackets and the ampersand, which matters
// because the log puts its attribute values in double quotes.
QString xmlAttr(const QString& v) { return v.toHtmlEscaped(); }

} // namespace

// Keeps a text on one line: a line break inside a // comment would end the comment, and the rest
// would be read as code. Besides CR and LF it covers the Unicode separators, NEL, vertical tab and
// form feed.
QString TWSDLWriter::CommentText(const QString& text)
{
    auto lineBreak = [](QChar c) {
        return c == u'\r' || c == u'\n' || c == QChar(0x2028) || c == QChar(0x2029) || c == QChar(0x85) || c == u'\v'
               || c == u'\f';
    };
    // Most texts hold no line break: they are answered uncopied.
    if (std::none_of(text.cbegin(), text.cend(), lineBreak)) return text;
    QString r = text;
    // Each character is replaced by one blank, so the length stays the same: a CR LF pair becomes
    // two blanks. The loop changes the copy r, and the caller's text keeps its breaks.
    for (QChar& c : r)
        if (lineBreak(c)) c = u' ';
    return r;
}

// Packs a type's origin into one short tag. An unused type in urn:x with flag value 1 and the
// items Elm and Cplx gives "urn:x"[!U][Lit][ElmCplx]. The brackets at the end stay even when there
// are no items.
QString TWSDLWriter::TypeTag(const IPtr<IWSDLType>& type) const
{
    QString items;
    for (int i = 0; i < 12; ++i)
        if (type->GetXMLItemInfo().contains(XMLItemInfo(i))) items += QLatin1String(kItemInfoTags[i]);
    // All four values go into one arg call, which fills the places in a single pass. With chained
    // calls, a namespace containing something like %2 would be taken for a place to fill.
    return QStringLiteral("\"%1\"%2%3[%4]")
        .arg(CommentSafe(type->GetNamespace()), type->GetIsUsed() ? QString() : QStringLiteral("[!U]"),
             QLatin1String(kFlagTags[int(type->GetTypeFlag())]), items);
}

// The tag appears here only in verbose mode. WritePredefinedType calls TypeTag directly and so
// shows it in either mode.
QString TWSDLWriter::GetTypeInfo(const IPtr<IWSDLType>& type) { return GetVerboseMode() ? TypeTag(type) : QString(); }

void TWSDLWriter::WriteWSDLInfo()
{
    WriteFmt(sWSDLInfoBeg, {CommentSafe(FWSDLImporter->GetFileName())});
    const IPtr<IProcessedTracker> imports = FWSDLImporter->GetImportList();
    // Starts at 1, so item 0 of the list gets no import line, and a list of one item writes none.
    for (int i = 1; i < imports->GetCount(); ++i) WriteFmt(sImportInfo, {CommentSafe(imports->GetItem(i))});
    if (!FWSDLImporter->GetEncoding().isEmpty()) WriteFmt(sEncodingInfo, {CommentSafe(FWSDLImporter->GetEncoding())});
    // The options line lists only departures from the defaults, so a run with default flags has no
    // such line.
    if (Global_WSDLGenFlags != Default_WSDLGenFlags) {
        QStringList items;
        for (int i = 0; i < WSDLGenFlagCount; ++i) {
            const auto f = WSDLGenFlags(i);
            const bool now = Global_WSDLGenFlags.contains(f), byDefault = Default_WSDLGenFlags.contains(f);
            // The sign gives the current state: a flag that is off by default and now on is listed
            // as wfServer+, one that is on by default and now off as wfServer-.
            if (now != byDefault)
                items << QLatin1String(kGenFlagNames[i]) + (now ? QLatin1Char('+') : QLatin1Char('-'));
        }
        WriteFmt(sGenOptions, {QLatin1Char('[') + items.join(QStringLiteral(", ")) + QLatin1Char(']')});
    }
    if (!FWSDLImporter->GetVersion().isEmpty()) WriteFmt(sVersionInfo, {CommentSafe(FWSDLImporter->GetVersion())});
    // Without a date stamp the closing line holds no clock time, so it does not change from run to
    // run by itself. The first place stays empty and the importer's options take the second, as in
    // "( - Doc-style, Lit-use)".
    if (NoDateStamp) {
        QStringList opts;
        for (int i = 0; i < 13; ++i)
            if (FWSDLImporter->GetOptions().contains(WSDLImporterOpts(i))) opts << QLatin1String(kImporterOpts[i]);
        WriteFmt(sWSDLInfoEnd, {QString(), opts.join(QStringLiteral(", "))});
    } else {
        WriteFmt(sWSDLInfoEnd, {QDateTime::currentDateTime().toString(QStringLiteral("M/d/yyyy h:mm:ss AP")),
                                QLatin1String(kRevision)});
    }
}

void TWSDLWriter::WriteComplexClassInfo(const IPtr<IWSDLType>& type)
{
    const QString pad = GetTypeInfoPad();
    static const char* const texts[] = {"global",       "predefined",  "<element>",        "<complexType>",
                                        "<simpleType>", "<attribute>", "<attributeGroup>", "<group>",
                                        "unbounded",    "alias",       "nillable",         "mixed"};
    WriteStr(QStringLiteral("\r\n\r\n"));
    WriteLn(pad + kInfoStars);
    QString xml = CommentSafe(type->GetName());
    // Builds a list after the name, such as "Order, <element>, <complexType>"; a type without
    // items shows its name alone.
    for (int i = 0; i < 12; ++i)
        if (type->GetXMLItemInfo().contains(XMLItemInfo(i))) xml += QStringLiteral(", ") + QLatin1String(texts[i]);
    WriteLn(pad + QStringLiteral("// XML       : %1").arg(xml));
    WriteLn(pad + QStringLiteral("// Namespace : %1").arg(CommentSafe(type->GetNamespace())));
    if (type->GetSerializerOpt() != 0)
        WriteLn(pad
                + QStringLiteral("// Serializtn: [%1]")
                      .arg(SetToStr(soap::SerializationOptionNames(), type->GetSerializerOpt(), false)));
    if (type->GetTypeFlag() != WSDLTypeFlag::wfNone)
        WriteLn(pad + QStringLiteral("// Info      : %1").arg(WSDLTypeFlagStr(type->GetTypeFlag())));
    // Each note is one comment line. This WriteLn takes no arguments and does no formatting, so a
    // percent sign in a note is written as it stands.
    for (const QString& note : type->GetNotes()) WriteLn(pad + QStringLiteral("// ") + CommentSafe(note));
    WriteStr(pad + sInfoEnd);
}

void TWSDLWriter::WriteInterfaceInfo(const IPtr<IWSDLPortType>& pt)
{
    const QString pad = GetTypeInfoPad();
    WriteLn(QStringLiteral("\r\n") + pad + kInfoStars);
    // An empty value drops the whole line, so no label stands without its value.
    auto line = [&](const char* label, const QString& value) {
        if (!value.isEmpty()) WriteLn(pad + QLatin1String(label) + CommentSafe(value));
    };
    // The WSDL name is worth a line only when the name used in the generated code differs from it.
    if (pt->GetName() != pt->GetLangName()) line("// Name      : ", pt->GetName());
    line("// Namespace : ", pt->GetNamespace());
    const QString action = pt->GetSOAPAction();
    // A default action is written whatever its length. Otherwise all operations must have actions
    // and the text must be shorter than 1023 characters: 1022 is written, 1023 is not.
    if (pt->GetHasDefaultSOAPAction() || (pt->GetHasAllSOAPActions() && action.size() < 1023))
        line("// soapAction: ", action);
    line("// transport : ", pt->GetTransport());
    line("// style     : ", pt->GetStyle());
    line("// use       : ", pt->GetUse());
    line("// binding   : ", pt->GetBinding());
    line("// service   : ", pt->GetService());
    line("// port      : ", pt->GetPort());
    line("// URL       : ", pt->GetURL());
    WriteStr(pad + sInfoEnd);
}

void TWSDLWriter::WritePredefinedInfo()
{
    const QString pad = GetTypeInfoPad();
    WriteLn(pad + kInfoStars);
    WriteFmt(sPredefinedInfo, {pad});
    WriteStr(pad + sInfoEnd);
}

void TWSDLWriter::WritePredefinedType(const IPtr<IWSDLType>& type)
{
    const bool duplicate = type->GetDataKind() == WSDLTypeKind::wtDuplicate;
    // The name is padded on the right to 15 characters to line up the tags: "int" gets 12 blanks,
    // and a longer name pushes its tag along. The indentation becomes part of the format here, so
    // it must not contain a percent sign.
    WriteLn(GetTypeInfoPad() + (duplicate ? QStringLiteral("// @:%-15s - %s") : QStringLiteral("// !:%-15s - %s")),
            {CommentSafe(type->GetName()), TypeTag(type)});
}

void TWSDLWriter::WriteWarnings()
{
    if (!Global_WSDLGenFlags.contains(WSDLGenFlags::wfGenerateWarnings)) return;
    const QStringList warnings = FWSDLImporter->GetWarningList();
    // Leaving before the heading is written keeps an empty warnings block out of the output.
    if (warnings.isEmpty()) return;
    const QString pad = GetTypeInfoPad();
    WriteLn(pad + QStringLiteral("// [WARNINGS]************************************************************** //"));
    for (const QString& w : warnings) WriteLn(pad + QStringLiteral("// ") + CommentSafe(w));
    WriteLn(pad + kInfoStars + QStringLiteral("\r\n"));
}

// Faults count here, but GetMethodInfo has no line for them: an operation with faults alone gives
// true here and an empty string there. Reasons against unwrapping count only while
// wfUnwindLiteralParameters is set, the same condition GetMethodInfo uses.
bool TWSDLWriter::HasInfoAboutMethod(const IPtr<IWSDLOperation>& op) const
{
    return !op->GetHeaders().empty() || !op->GetFaults().empty()
           || (Global_WSDLGenFlags.contains(WSDLGenFlags::wfUnwindLiteralParameters)
               && !op->GetCannotUnwrap().isEmpty());
}

QString TWSDLWriter::GetMethodInfo(const IPtr<IWSDLOperation>& op) const
{
    QString r;
    if (!op->GetCannotUnwrap().isEmpty() && Global_WSDLGenFlags.contains(WSDLGenFlags::wfUnwindLiteralParameters)) {
        r += QStringLiteral("    // %1: \r\n").arg(CannotUnwrapHeading());
        for (int i = 0; i < CannotUnwrapCount; ++i)
            if (op->GetCannotUnwrap().contains(CannotUnwrap(i)))
                r += QStringLiteral("    //     - %1\r\n").arg(CannotUnwrapStr(CannotUnwrap(i)));
    }
    if (!op->GetHeaders().empty()) {
        r += QStringLiteral("    // Headers: ");
        bool first = true;
        for (const auto& h : op->GetHeaders()) {
            // Gives entries such as "Auth:kind!, Trace:kind", where the exclamation mark stands
            // for a required header.
            r += QStringLiteral("%1%2:%3%4")
                     .arg(first ? QString() : QStringLiteral(", "), CommentSafe(h->GetName()),
                          PartTypeStr(h->GetPartKind()), h->GetRequired() ? QStringLiteral("!") : QString());
            first = false;
        }
        r += QStringLiteral("\r\n");
    }
    // The leading line break is added only when there is something to show, so a caller can test
    // the result for being empty.
    return r.isEmpty() ? r : QStringLiteral("\r\n") + r;
}

void TWSDLWriter::WriteDebug()
{
    const QString fileName = FDirectory + ChangeFileExt(FWSDLImporter->GetOutFile(), QStringLiteral(".xml"));
    // The feedback goes out before the types are looked at, so the name is reported even when
    // there are none and no file is written.
    WriteFeedback(QStringLiteral("(Debug): %s\r\n"), {fileName});
    IWSDLTypeArray types = FWSDLImporter->GetTypes();
    if (types.empty()) return;
    // Types of the same name in different namespaces compare equal; the stable sort keeps them in
    // the importer's order.
    std::stable_sort(types.begin(), types.end(),
                     [](const IPtr<IWSDLType>& a, const IPtr<IWSDLType>& b) { return a->GetName() < b->GetName(); });
    QStringList namespaces;
    // Numbers namespaces by first use and adds new ones at the end, so a number already written
    // into the log stays valid.
    auto qualified = [&](const IPtr<IWSDLType>& t) {
        qsizetype i = namespaces.indexOf(t->GetNamespace());
        if (i < 0) {
            namespaces << t->GetNamespace();
            i = namespaces.size() - 1;
        }
        return QStringLiteral("NS%1:%2").arg(i).arg(t->GetName());
    };
    static const char* const logTexts[] = {"global",    "predefined", "element",   "complex",   "simple",   "attribute",
                                           "attrGroup", "elemGroup",  "fakeArray", "fakeAlias", "nillable", "mixed"};
    // Attribute values are XML-escaped, so that a name cannot break the log.
    QString out = QStringLiteral("<WSDLImpLog file=\"%1\">\r\n").arg(xmlAttr(FWSDLImporter->GetFileName()));
    out += QStringLiteral("<types count=\"%1\">\r\n").arg(types.size());
    for (const auto& t : types) {
        QString base;
        // The base is qualified before the type itself, so its namespace may take the lower
        // number: if the first type is in urn:b with a base in urn:a, urn:a becomes NS0 and urn:b
        // NS1.
        if (t->GetBaseType()) base = qualified(t->GetBaseType());
        const QString name = qualified(t);
        QStringList xml;
        for (int i = 0; i < 12; ++i)
            if (t->GetXMLItemInfo().contains(XMLItemInfo(i))) xml << QLatin1String(logTexts[i]);
        out += QStringLiteral("<type name=\"%1\" kind=\"%2\"").arg(xmlAttr(name), WSDLTypeKindStr(t->GetDataKind()));
        if (!base.isEmpty()) out += QStringLiteral(" base=\"%1\"").arg(xmlAttr(base));
        out += QStringLiteral(" used=\"%1\" xml=\"%2\">\r\n</type>\r\n")
                   .arg(t->GetIsUsed() ? QStringLiteral("Yes") : QStringLiteral("No"), xml.join(QStringLiteral(", ")));
    }
    // The namespaces must come after the types, because the loop above is what fills the list.
    for (qsizetype i = 0; i < namespaces.size(); ++i)
        out += QStringLiteral("<namespace NS%1=\"%2\">\r\n</namespace>\r\n").arg(i).arg(xmlAttr(namespaces[i]));
    out += QStringLiteral("</types>\r\n</WSDLImpLog>\r\n");
    QString error;
    // The log has no XML declaration, and XML without one is read as UTF-8 by default, so the
    // bytes must be UTF-8. A failed save is thrown to the caller with the reason.
    if (!kx::writeFileAtomically(fileName, out.toUtf8(), std::nullopt, &error)) throw EFCreateError(error);
}
