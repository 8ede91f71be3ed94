// Run modes, base key, folders and root macros.
#include "translationkernel/PolyxStrs.h"

#include "hostcore/Folders.h"
#include "hostcore/HostProcess.h"
#include "hostcore/Settings.h"
#include "rtl/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

// Keeps the process's run modes, the registry key that follows from them, the default notes
// version and the bin folder, and turns paths into root-macro form and back. The modes are read
// from the command line at the first query, or from a list given to PolyxScanCommandLine, which
// then reads the version again because the key depends on the mode. The bin folder is cached in
// BinDir on first use, and both macro functions build on it.
QString BinDir;
QString PolyxDefaultNotesVersion = QStringLiteral("9.0");
bool InIDE = false;

namespace {

bool gScanned = false;
bool gTranslator = false;
bool gNoMerge = false;

QStringList processArguments()
{
    if (QCoreApplication::instance()) return QCoreApplication::arguments().mid(1);
    // Before the application object exists: the kernel's copy.
    QFile f(QStringLiteral("/proc/self/cmdline"));
    QStringList args;
    if (f.open(QIODevice::ReadOnly)) {
        const QList<QByteArray> parts = f.readAll().split('\0');
        // Part 0 is the program itself. The arguments end in a null byte each, so the split leaves
        // an empty last part, which is dropped.
        for (qsizetype i = 1; i < parts.size(); ++i)
            if (!parts[i].isEmpty()) args << QString::fromLocal8Bit(parts[i]);
    }
    return args;
}

void scan(const QStringList& args)
{
    gScanned = true;
    // Cleared first so that a second scan replaces the modes of the first instead of adding to
    // them.
    gTranslator = gNoMerge = false;
    for (const QString& a : args) {
        const QString u = a.toUpper();
        if (u == QLatin1String("-T") || u == QLatin1String("--TRANSLATOR") || u == QLatin1String("-E")) {
            gTranslator = true;
            continue;
        }
        if (u == QLatin1String("--NOMERGE")) gNoMerge = true;
    }
}

void ensureScanned()
{
    if (!gScanned) scan(processArguments());
}

void readDefaultNotesVersion()
{
    // Set before the lookup, so a missing key or a value that is not a string leaves 9.0.
    PolyxDefaultNotesVersion = QStringLiteral("9.0");
    TRegistry reg;
    if (reg.OpenKeyReadOnly(PolyxBaseRegKey()) && reg.GetDataType(QStringLiteral("DefaultNotesVersion")) == rdString)
        PolyxDefaultNotesVersion = reg.ReadString(QStringLiteral("DefaultNotesVersion"));
}

} // namespace

bool IsTranslatorMode()
{
    ensureScanned();
    return gTranslator;
}

bool IsNoMergeMode()
{
    ensureScanned();
    return gNoMerge;
}

QString PolyxBaseRegKey()
{
    return IsTranslatorMode() ? QStringLiteral("\\Software\\Vantrel\\QDK\\26.01")
                              : QStringLiteral("\\Software\\Vantrel\\QDK\\26.0");
}

void PolyxScanCommandLine(const QStringList& args)
{
    scan(args);
    readDefaultNotesVersion();
}

QString PolyxBinDir()
{
    // A BinDir that is already filled is used as it is; finalization empties it, so the next call
    // works it out again.
    if (BinDir.isEmpty()) BinDir = IncludeTrailingPathDelimiter(fnBinDir());
    return BinDir;
}

QString GetDefaultNotesVersion() { return PolyxDefaultNotesVersion; }

QString PolyxCollapseRootMacro(const QString& path)
{
    const QString bin = ExcludeTrailingPathDelimiter(PolyxBinDir());
    const QString native = kx::normalizeSeparators(path);
    if (IsRelativePath(native)) return path;
    const QString rel = QDir(bin).relativeFilePath(native);
    // With bin /opt/qdk/bin, /opt/qdk/bin/lang/de.tmx gives lang/de.tmx and gets the macro, while
    // /opt/qdk/de.tmx gives ../de.tmx and is returned as passed in.
    if (rel == native || rel.startsWith(QLatin1String(".."))) return path;
    return QStringLiteral("$(QDK)\\") + kx::toWindowsPath(rel);
}

QString PolyxExpandRootMacro(const QString& path)
{
    const QString bin = ExcludeTrailingPathDelimiter(PolyxBinDir());
    // Three of the macros stand for the folder above bin, $(QDK) for bin itself.
    const QString parent = ExcludeTrailingPathDelimiter(ExtractFilePath(bin));
    QString r = path;
    bool expanded = false;
    for (const auto& [macro, value] :
         {std::pair{QStringLiteral("$(KPX)"), parent}, std::pair{QStringLiteral("$(ORNITH)"), parent},
          std::pair{QStringLiteral("$(QRV)"), parent}, std::pair{QStringLiteral("$(QDK)"), bin}}) {
        qsizetype at = 0;
        while ((at = r.indexOf(macro, at, Qt::CaseInsensitive)) >= 0) {
            r.replace(at, macro.size(), value);
            // Goes on behind the inserted folder, so a folder name that contains the macro cannot
            // make the loop endless.
            at += value.size();
            expanded = true;
        }
    }
    // Paths without a macro keep their separators; only an expanded one that became absolute is
    // normalized.
    if (expanded && r.startsWith(QLatin1Char('/'))) r = kx::normalizeSeparators(r);
    return r;
}

namespace PolyxStrs {

void initialization()
{
    ensureScanned();
    readDefaultNotesVersion();
    InIDE = kx::runningInIDE();
}

void finalization()
{
    BinDir.clear();
    PolyxDefaultNotesVersion.clear();
}

} // namespace PolyxStrs
