// Loading the translator packages from the package folder, once.
#include "translationstudio/PolyxTranslatorManager.h"

#include "hostcore/PackageLoader.h"
#include "rtl/Exceptions.h"
#include "rtl/Paths.h"

#include <QFileInfo>

#include <dlfcn.h>

// Loads the translator packages from one folder, by default the one that holds this module's
// binary. LoadTranslators builds each path from PolyxTranslatorPackages and PolyxTranslatorFolder
// and passes it to AddTranslator. gLoaded is set only after the whole round, so a round that threw
// is repeated on the next call. A change of folder must come before the successful round to have
// an effect on it.
const char* const PolyxTranslatorPackages[3] = {"formfiletranslator", "resscripttranslator", "managedrestranslator"};

namespace {
bool gLoaded = false;
QString gFolder;

QString ownFolder()
{
    Dl_info info{};
    // dladdr finds the loaded binary that contains this very function, so the folder follows
    // wherever that binary lies.
    if (dladdr(reinterpret_cast<void*>(&ownFolder), &info) == 0 || !info.dli_fname) return QString();
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
}
} // namespace

QString PolyxTranslatorFolder()
{
    if (gFolder.isEmpty()) gFolder = IncludeTrailingPathDelimiter(ownFolder());
    return gFolder;
}

void SetPolyxTranslatorFolder(const QString& Folder)
{
    // An empty Folder restores the default, which PolyxTranslatorFolder works out again on its
    // next call.
    gFolder = Folder.isEmpty() ? QString() : IncludeTrailingPathDelimiter(Folder);
}

std::uintptr_t AddTranslator(const QString& FileName)
{
    const QString file = kx::packageFileName(FileName);
    // A missing package is no error: LoadTranslators ignores the 0 and goes on.
    if (!QFileInfo::exists(file)) return 0;
    // A package loaded before (by an earlier, failed round) stays as it is.
    if (kx::PackageLoader* loader = kx::PackageLoader::host())
        if (const kx::PackageHandle h = loader->handleOf(QFileInfo(file).completeBaseName())) return h;
    QString error;
    const kx::PackageHandle handle = kx::LoadPackage(file, &error);
    if (!handle) throw EPolyxTranslatorLoadError(error);
    return handle;
}

void LoadTranslators()
{
    if (gLoaded) return;
    for (const char* name : PolyxTranslatorPackages)
        AddTranslator(QStringLiteral("%1%2%3.kpl").arg(PolyxTranslatorFolder(), QString::fromLatin1(name), QString()));
    gLoaded = true;
}

bool TranslatorsLoaded() { return gLoaded; }

void PolyxTranslatorManager::finalization()
{
    gLoaded = false;
    gFolder.clear();
}
