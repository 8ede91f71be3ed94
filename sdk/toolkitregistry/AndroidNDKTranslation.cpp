// The NDK header translation: drives the outside library "munger" over one
// NDK (load, initialise, version, system root, one translation per listed
// header), keeps each untranslated header beside the translated one and
// marks the NDK as translated for that library version.
//
// A header named by the patch file is translated only when it lies below
// the NDK's sysroot after canonicalization.
#include "toolkitregistry/AndroidSDKWizard.h"

#include "ToolkitRegistryLog.h"
#include "hostcore/Folders.h"
#include "rtl/CodePages.h"
#include "rtl/Exceptions.h"
#include "rtl/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QTextStream>

namespace AndroidSDKWizard {

namespace {

using InitializeFn = int (*)(const char*);
using VersionFn = const char* (*)();
using SetSystemRootFn = int (*)(const char*);
using TranslateFn = int (*)(const char*, const char*);

// Unloads the library in every case.
struct Library {
    QLibrary lib;
    ~Library()
    {
        if (lib.isLoaded()) lib.unload();
    }
};

bool isRegularFile(const QString& path) { return QFileInfo(path).isFile(); }

// True when the header (cleaned of "." and "..") lies below the sysroot,
// also once symbolic links are resolved.
bool liesBelow(const QString& header, const QString& root, const QString& canonicalRoot)
{
    if (!header.startsWith(root + QLatin1Char('/'))) return false;
    const QString canonical = QFileInfo(header).canonicalFilePath();
    return !canonicalRoot.isEmpty() && !canonical.isEmpty() && canonical.startsWith(canonicalRoot + QLatin1Char('/'));
}

} // namespace

QString TAndroidPlatformSDKWizard::MungerFolder()
{
    return IncludeTrailingPathDelimiter(QDir::cleanPath(fnBinDir() + QStringLiteral("/../binandroid")));
}

QString TAndroidPlatformSDKWizard::MarkerName(const QString& Version)
{
    QString v = Version;
    return QStringLiteral("vntl-cache-dir-") + v.replace(QLatin1Char('.'), QLatin1Char('_'));
}

void TAndroidPlatformSDKWizard::TranslateNDKFiles(const QString& NDKBasePath)
{
    try {
        const QString ndk = kx::fromWindowsPath(NDKBasePath);
        if (ndk.isEmpty() || !QFileInfo(ndk).isDir()) return;

        const QString lib = MungerFolder();
        Library library;
        // The platform's shared-library naming: "libmunger.so" here.
        library.lib.setFileName(lib + QStringLiteral("munger"));
        if (!library.lib.load()) return;

        const auto version = reinterpret_cast<VersionFn>(library.lib.resolve("_Version"));
        const auto initialize = reinterpret_cast<InitializeFn>(library.lib.resolve("_Initialize"));
        if (!version || !initialize) return;
        initialize(kx::toAnsi(lib).constData());
        const char* versionText = version();
        const QString v = versionText ? kx::fromAnsi(QByteArray(versionText)) : QString();
        if (v.isEmpty()) return;

        const QString root = ExcludeTrailingPathDelimiter(QDir::cleanPath(QDir(ndk).absolutePath()) + "/sysroot");
        const QString marker = root + QLatin1Char('/') + MarkerName(v);
        if (QFileInfo::exists(marker)) return;

        const auto translate = reinterpret_cast<TranslateFn>(library.lib.resolve("_Translate"));
        const auto setSystemRoot = reinterpret_cast<SetSystemRootFn>(library.lib.resolve("_SetSystemRoot"));
        if (!translate || !setSystemRoot) return;
        setSystemRoot(kx::toAnsi(root).constData());

        QFile patch(lib + QStringLiteral("munger.patch"));
        if (!patch.open(QIODevice::ReadOnly | QIODevice::Text)) return;
        const QString canonicalRoot = QFileInfo(root).canonicalFilePath();
        bool listed = false;
        QTextStream in(&patch);
        while (!in.atEnd()) {
            const QString line = in.readLine();
            if (!line.startsWith(QLatin1String("Index: "))) continue;
            listed = true;
            const QString h = QDir::cleanPath(kx::fromWindowsPath(root + line.mid(7)));
            if (!isRegularFile(h)) continue;
            if (!liesBelow(h, root, canonicalRoot)) continue;
            const QString orig = h + QStringLiteral(".orig");
            const QString burly = h + QStringLiteral(".burly");
            if (isRegularFile(orig)) {
                // Start again from the untranslated header.
                if (!QFile::remove(h) || !QFile::rename(orig, h)) continue;
            }
            if (translate(kx::toAnsi(h).constData(), kx::toAnsi(burly).constData()) == 0) {
                if (QFile::rename(h, orig)) QFile::rename(burly, h);
            }
        }
        if (listed) QDir().mkpath(marker);
    } catch (...) {
        qCWarning(lcToolkitRegistry, "Translating the NDK headers stopped: %s", qUtf8Printable(currentExceptionText()));
        // Never raises: what was done so far stays.
    }
}

} // namespace AndroidSDKWizard
