// The process-wide option variables of the WSDL importer, the sorted option
// list, and the renaming file "WSDLImp.sym".
//
// The renaming file is an ini file the user may put beside the host program
// (or in the current folder).  Section "Reserved:Pascal" / "Reserved:C++"
// maps identifiers to the names used in that output language; section
// "NoRename" lists identifiers the writers never rename.  It is read once,
// when the unit is initialised.
#pragma once

#include "webserviceeditors/Export.h"
#include "webserviceeditors/WSDLImpConst.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>

inline constexpr TWSDLGenFlags Default_WSDLGenFlags = {
    WSDLGenFlags::wfVerbose,
    WSDLGenFlags::wfSkipHttpBindings,
    WSDLGenFlags::wfOneOutIsReturn,
    WSDLGenFlags::wfUnwindLiteralParameters,
    WSDLGenFlags::wfAutoDestroyMembers,
    WSDLGenFlags::wfGenerateWarnings,
    WSDLGenFlags::wfTypesInNamespace,
    WSDLGenFlags::wfSkipUnusedTypes,
    WSDLGenFlags::wfUseSerializerClassForAttrs,
    WSDLGenFlags::wfValidateEnumMembers,
    WSDLGenFlags::wfProcessFaults,
    WSDLGenFlags::wfProcessHeaders,
    WSDLGenFlags::wfProcessRefSchemas,
    WSDLGenFlags::wfStrongClassAliases,
    WSDLGenFlags::wfProcessOptionalNillable,
    WSDLGenFlags::wfUseScopedEnumeration,
};

// The options in force (a copy of the defaults when the unit starts).
WEBSERVICEEDITORS_EXPORT extern TWSDLGenFlags Global_WSDLGenFlags;
// The options a front end set explicitly; not read by the importer.
WEBSERVICEEDITORS_EXPORT extern TWSDLGenFlags Global_WSDLGenFlags_Specified;
// Names of out parts that become the return value.
WEBSERVICEEDITORS_EXPORT extern QString DefaultReturnParamNames;
// The identifiers of the renaming file's section "NoRename".
WEBSERVICEEDITORS_EXPORT extern QStringList ExcludedFromRenameList;
// The writers leave the date out of the generated header comment.
WEBSERVICEEDITORS_EXPORT extern bool NoDateStamp;
// Settings of a command-line front end; not read by the importer.
WEBSERVICEEDITORS_EXPORT extern bool DumpSettings;
WEBSERVICEEDITORS_EXPORT extern bool XMLSchemaFile;

namespace WSDLImpWriter {

inline const QString SymFileName = QStringLiteral("WSDLImp.sym");

// All options ordered by their command-line switch, compared without regard
// to case; options without a switch come first, in ordinal order.
WEBSERVICEEDITORS_EXPORT std::array<WSDLGenFlags, WSDLGenFlagCount> GetSortedWSDLGenFlags();
// True when the option's switch is exactly one character long.
WEBSERVICEEDITORS_EXPORT bool IsOptionHandledByOptionsPage(WSDLGenFlags flag);
// Language 0 is Pascal, 1 is C++.  *newName is the replacement of `name`
// in section "Reserved:<language>" (keys without regard to case), or `name`;
// true when it differs from `name`.
WEBSERVICEEDITORS_EXPORT bool IsReservedNameInSymFile(const QString& name, int language, QString* newName);

// Where the renaming file is read from: `binDir`/WSDLImp.sym when it exists,
// else `currentDir`/WSDLImp.sym when it exists, else `binDir`/../bin/WSDLImp.sym.
WEBSERVICEEDITORS_EXPORT QString LocateSymFile(const QString& binDir, const QString& currentDir);
// Reads the renaming file (a missing file reads as empty; an unreadable one
// is logged and reads as empty) and fills ExcludedFromRenameList.
WEBSERVICEEDITORS_EXPORT void LoadSymFile(const QString& fileName);
// The same from the file's bytes.
WEBSERVICEEDITORS_EXPORT void LoadSymFileData(const QByteArray& bytes);
// The file the renaming rules came from (empty when read from bytes).
WEBSERVICEEDITORS_EXPORT QString LoadedSymFile();

// An identifier made from `text`: "_" for an empty text, "_" before a
// leading digit, every other character that is no letter A-Z/a-z, digit or
// "_" replaced by "_".
WEBSERVICEEDITORS_EXPORT QString GetValidIdent(const QString& text);
// The location's last segment (after the last "\\", "/" or ":", a final
// separator of a longer location staying with it) cut before its first ".",
// "?", "#" or "/".
WEBSERVICEEDITORS_EXPORT QString LastSegmentOf(const QString& location);
// GetValidIdent of LastSegmentOf: "StockQuote.asmx?wsdl" gives "StockQuote".
WEBSERVICEEDITORS_EXPORT QString GetOutFileName(const QString& location);

// Unit sections: the defaults, the renaming file from the host program's
// folder, and its release.
WEBSERVICEEDITORS_EXPORT void initialization();
WEBSERVICEEDITORS_EXPORT void finalization();

} // namespace WSDLImpWriter
