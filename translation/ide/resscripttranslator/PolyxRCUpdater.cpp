// TPolyxUpdater: what the resource-script translator adds to the custom
// updater's run.
#include "resscripttranslator/PolyxRCUpdater.h"

#include "resscripttranslator/PolyxRCCommon.h"
#include "resscripttranslator/PolyxRCMgr.h"
#include "resscripttranslator/PolyxRCUtils.h"

#include "translationkernel/PolyxCommon.h"
#include "translationkernel/PolyxNotes.h"
#include "translationkernel/PolyxOTA.h"
#include "translationkernel/PolyxStrs.h"

#include "PolyxRCLog.h"
#include "hostdesign/ProjectAPI.h"
#include "hostdesign/ProjectModelIntf.h"
#include "rtl/Exceptions.h"

#include <QFileInfo>

namespace {

// Fills in the script-specific steps of an update run: reading string tables into FCurrStrings,
// deriving notes and translation names, collecting the active project's scripts in FFiles, and
// deciding whether notes are kept apart from the script. Failures are returned as false;
// LoadStrings also shows an error, while GetProjectFiles logs a warning. initialization installs
// the instance in the shared Updater.
const QString SRCFileTypeName = QStringLiteral("RCFileType");

// The extensions of the registered file type named "RCFileType" (the name
// compared ignoring case); empty when it is not registered.
QStringList rcTypeExtensions()
{
    QStringList exts;
    // Without a registry the list is empty, and GetProjectFiles then finds scripts only through
    // .res modules.
    if (!PolyxFileTypes) return exts;
    for (int i = 0; i < PolyxFileTypes->Count(); ++i) {
        const auto type = PolyxFileTypes->GetPolyxFileType(i);
        if (!type || type->GetName().compare(SRCFileTypeName, Qt::CaseInsensitive) != 0) continue;
        if (const TStringList* list = type->GetExts())
            for (int k = 0; k < list->Count(); ++k) exts << list->Strings(k);
        break;
    }
    return exts;
}

// The extension with its dot ("" when none), as the file-type registry
// keeps them.
QString rcDottedSuffix(const QString& fileName)
{
    // Only the part after the last dot counts, with its case kept: "a.b.RC" gives ".RC".
    const QString suffix = QFileInfo(fileName).suffix();
    return suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix;
}

} // namespace

TPolyxUpdater::TPolyxUpdater() : TPolyxCustomUpdater(RCMgrClass()) {}
TPolyxUpdater::~TPolyxUpdater() = default;

bool TPolyxUpdater::LoadStrings(const QString& fileName)
{
    QString problem;
    // The LCID selects the code page the script is decoded with, so it must belong to the language
    // being read: the original's when updating from the original, otherwise the translation's.
    const bool ok = PolyxGetStringTable(fileName, FCurrStrings, FUpdateFromOrig ? FOrigLCID : FXlatLCID, &problem);
    // A true result alone is not enough: the reader also returns true after a fault in the script
    // and reports it through `problem`. If reading fails without a reason, the general message
    // below is used.
    if (ok && problem.isEmpty()) return true;
    ShowError(problem.isEmpty() ? QStringLiteral("Cannot read the string tables of \"%1\"").arg(fileName)
                                : QStringLiteral("%1: %2").arg(fileName, problem));
    return false;
}

QString TPolyxUpdater::GetNotesFileName(const QString& xlatFileName) { return ::FileNameToNoteName(xlatFileName); }

QString TPolyxUpdater::GetXlatFileName(const QString& fileName, const QString& xlatPath, const QString& baseDir,
                                       void* object)
{
    QString name = TPolyxCustomUpdater::GetXlatFileName(fileName, xlatPath, baseDir, object);
    const QString suffix = QFileInfo(name).suffix();
    // "Menu.orc" becomes "Menu_ORC.rc": the three letters and the dot are cut from eight
    // characters, leaving "Menu". The suffix keeps the name distinct from "Menu.rc".
    if (suffix.compare(QLatin1String("orc"), Qt::CaseInsensitive) == 0)
        name = name.left(name.size() - suffix.size() - 1) + QStringLiteral("_ORC.rc");
    return name;
}

IPtr<IPolyxTranslatorCreator> TPolyxUpdater::GetCreator() { return Creator; }

bool TPolyxUpdater::GetProjectFiles(const QString&)
{
    FFiles.Clear();
    try {
        const auto services = kx::hostModuleServices();
        const auto project = services ? Supports<ICustomProject>(services->GetActiveProject()) : nullptr;
        // No host services or no active project is not a failure; the list is just empty.
        if (!project) return true;
        const QStringList exts = rcTypeExtensions();
        const QString projectBase = QFileInfo(project->GetFileName()).completeBaseName();
        for (const QString& module : project->GetProjectFileList()) {
            const QString ext = rcDottedSuffix(module);
            if (!ext.isEmpty() && exts.contains(ext, Qt::CaseInsensitive)) {
                FFiles.Add(module);
            } else if (ext.compare(QLatin1String(".res"), Qt::CaseInsensitive) == 0
                       && QFileInfo(module).completeBaseName() != projectBase) {
                // A compiled .res stands for the script of the same name: "Strings.res" loses its
                // four-character extension and is listed as "Strings.rc". One sharing the
                // project's base name is left out by the test above. Whether the .rc exists is not
                // checked here.
                FFiles.Add(module.left(module.size() - ext.size()) + QStringLiteral(".rc"));
            }
        }
        return true;
    } catch (...) {
        qCWarning(lcResScriptTranslator, "Listing the project's resource scripts failed: %s",
                  qUtf8Printable(currentExceptionText()));
        // Files added before the exception stay in FFiles, so the list may be partial.
        return false;
    }
}

bool TPolyxUpdater::IsSeparatedNotes(bool notesExist, bool xlatExists)
{
    // Existing notes settle it. With neither notes nor script, the default notes version decides,
    // and "5.0" means not separated. A script without notes counts as separated unless it is
    // recognised as an old file with its notes embedded.
    if (notesExist) return true;
    if (!xlatExists) return GetDefaultNotesVersion() != QLatin1String("5.0");
    return !IsOldNotesFile(FCurrXlatName, QByteArrayLiteral("/*"));
}

namespace PolyxRCUpdater {
void initialization() { Updater = IPtr<IPolyxTranslatorUpdater>(new TPolyxUpdater); }
} // namespace PolyxRCUpdater
