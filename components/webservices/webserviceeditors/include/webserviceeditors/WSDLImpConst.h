// The code-generation options of the WSDL importer and writers: the option
// enumeration with its tables (settings key, options-page text, command-line
// help text, switch, hidden mark) and the importer's per-run flags.
#pragma once

#include "rtl/EnumSet.h"
#include "webserviceeditors/Export.h"

#include <QString>

#include <array>
#include <cstdint>

enum class WSDLGenFlags : std::uint8_t {
    wfDebug,
    wfVerbose,
    wfSkipHttpBindings,
    wfOneOutIsReturn,
    wfServer,
    wfUseXMLBindingManager,
    wfAmbiguousComplexTypesAsArray,
    wfUnwindLiteralParameters,
    wfOutputLiteralTypes,
    wfMapStringsToWideStrings,
    wfIgnoreSchemaErrors,
    wfAutoInitMembers,
    wfAutoDestroyMembers,
    wfQuietMode,
    wfSelectiveCodeGen,
    wfGenerateWarnings,
    wfMapArraysToClasses,
    wfTypesInNamespace,
    wfSkipUnusedTypes,
    wfUseSerializerClassForAttrs,
    wfValidateEnumMembers,
    wfProcessFaults,
    wfProcessHeaders,
    wfGenTrueGUIDs,
    wfProcessRefSchemas,
    wfStrongClassAliases,
    wfAllowOutParameters,
    wfUseSettersAndGetters,
    wfProcessOptionalNillable,
    wfUseXSTypeForSimpleNillable,
    wfUseScopedEnumeration,
    wfForceSOAP11,
    wfForceSOAP12,
    wfCreateArrayElemTypeAlias,
    wfLastOption,
};
inline constexpr int WSDLGenFlagCount = static_cast<int>(WSDLGenFlags::wfLastOption) + 1;
using TWSDLGenFlags = kx::EnumSet<WSDLGenFlags>;

// The importer's own flags, passed per run.
enum class ImporterFlag : std::uint8_t {
    ifWriterHasWeakAliases, // C++ writer: registration-info values in single quotes
    ifWriterHasOutParams,   // Pascal writer; carried only
    ifImportXMLSchema,      // a document without WSDL definitions is imported as a bare schema
};
using TImporterFlags = kx::EnumSet<ImporterFlag>;

namespace WSDLImpConst {

// The settings key of an option; empty for options that are not saved.
WEBSERVICEEDITORS_EXPORT QString OptStrings(WSDLGenFlags flag);
// The options-page text with "&" accelerators; empty for options not shown.
WEBSERVICEEDITORS_EXPORT QString OptDescriptions(WSDLGenFlags flag);
// The same text without accelerators, for a command-line front end.
WEBSERVICEEDITORS_EXPORT QString OptDescriptionsForCommandLineHelp(WSDLGenFlags flag);
// The command-line switch; empty when there is none.
WEBSERVICEEDITORS_EXPORT QString OptCommandLineFlags(WSDLGenFlags flag);
// True for options a front end does not list.
WEBSERVICEEDITORS_EXPORT bool OptHiddenOptions(WSDLGenFlags flag);

} // namespace WSDLImpConst
