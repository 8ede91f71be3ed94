// The option tables of the WSDL importer and writers.
#include "webserviceeditors/WSDLImpConst.h"

namespace WSDLImpConst {
namespace {

// Each option is an ordinal of WSDLGenFlags that indexes a constant table holding its settings
// key, command-line switch, visibility and page text. The exported Opt functions all fetch their
// entry through row(), which also absorbs ordinals outside the table, and each hands out one
// column. Nothing here is mutable, so the functions can be called in any order. A new option needs
// its entry at exactly the position of its ordinal, or every later option takes on its neighbour's
// texts.
struct OptionRow {
    const char* key;        // settings key, "" when not saved
    const char* switchText; // command-line switch, "" when none
    // Independent of the texts: ValidateEnumMembers has both a switch and a page text and is still
    // hidden.
    bool hidden;
    // An "&" marks the keyboard mnemonic of the control that shows the text. The text is read as
    // Latin-1, so keep it within that character set.
    const char* pageText; // options-page text, "" when not shown
};

// One row per option, in ordinal order.
constexpr std::array<OptionRow, WSDLGenFlagCount> kOptions = {{
    {"", "debug", true, ""},
    {"VerboseMode", "v", false, "Generate &verbose information about types and interfaces"},
    {"SkipHttpBindings", "", true, "Process only SOAP binding types"},
    {"OneParamIsResult", "o", false, "&One out parameter is return value"},
    {"GenServerImpl", "s", false, "Generate &server implementation instead of client proxies"},
    {"", "", true, ""},
    {"AmbiguousTypesAsArray", "", true, "Ambiguous Complex Types are considered arrays"},
    {"UnwindLitParams", "u", false, "&Unwrap wrapper elements (wrapped doc|lit services)"},
    {"GenLitTypes", "l", false, "&Emit wrapper element Types"},
    {"MapStringToWS", "w", false, "&Map String to WideString"},
    {"IgnoreSchemaErrors", "", true, "Ignore Schema Errors"},
    {"", "", true, ""},
    {"GenDestructors", "d", false, "Generate &destructors for remotable types"},
    {"", "", true, ""},
    {"", "", true, ""},
    {"GenWarnings", "i", false, "Generate &warning comments"},
    {"MapPureCollToClass", "k", false, "Map pure collections to wrapper class t&ypes"},
    {"DeclaredNamespace", "", true, ""},
    {"SkipUnusedTypes", "t", false, "Do not emit unused &types"},
    {"UseClassForAttr", "", true, ""},
    {"ValidateEnumMembers", "j", true, "Validate Enumeration members"},
    {"ProcessFaults", "f", false, "Import Fau&lt Types"},
    {"ProcessHeaders", "h", false, "Import &Header Types"},
    {"GenerateTrueGUIDs", "g", false, "Generate interface GUIDs using &COM API"},
    {"ProcessRefSchemas", "p", false, "Process included &and imported schemas"},
    {"StrongClassAliases", "x", false, "Gene&rate class aliases as class types"},
    {"AllowMultipleOutParams", "m", false, "Allow out &parameters"},
    {"UseSettersAndGetters", "b", false, "Use Setters a&nd Getters for properties"},
    {"ProcessNillableOptional", "a", false, "Process n&illable and optional elements"},
    {"UseXSForSimpleNillable", "z", false, "Use T&XSxxxx classes for simple nillable types"},
    {"UseScopedEnumerations", "e", false, "&Generate scoped enumerations"},
    {"ForceSOAP11", "SOAP11", false, "&Process only WSDL Binding extensions for the SOAP 1.1 Protocol"},
    {"ForceSOAP12", "SOAP12", false, "Process &only WSDL Binding extensions for the SOAP 1.2 Protocol"},
    {"CreateArrayElemTypeAlias", "r", true, "Generate alias for the element of pure collections"},
    {"", "", true, ""},
}};

// The reference points into the constant table and stays valid for the life of the program.
const OptionRow& row(WSDLGenFlags flag)
{
    const auto i = static_cast<std::size_t>(flag);
    // An ordinal past the end gets the last entry, which is blank and hidden, so an unknown flag
    // reads as an option with no key, switch or text. A negative value becomes a huge unsigned one
    // and lands there too. The last entry must therefore stay blank.
    return kOptions[i < kOptions.size() ? i : kOptions.size() - 1];
}

} // namespace

QString OptStrings(WSDLGenFlags flag) { return QString::fromLatin1(row(flag).key); }

QString OptDescriptions(WSDLGenFlags flag) { return QString::fromLatin1(row(flag).pageText); }

// Drops every "&", so "Import Fau&lt Types" becomes "Import Fault Types". A page text can't carry
// a literal ampersand through to the help output.
QString OptDescriptionsForCommandLineHelp(WSDLGenFlags flag) { return OptDescriptions(flag).remove(QLatin1Char('&')); }

QString OptCommandLineFlags(WSDLGenFlags flag) { return QString::fromLatin1(row(flag).switchText); }

bool OptHiddenOptions(WSDLGenFlags flag) { return row(flag).hidden; }

} // namespace WSDLImpConst
