// libFuzzer harness of what the SDK service reads: the first byte chooses
// what the rest is taken as.
//
//   0  a ".sdk" file imported with LoadPlatformSDK (the overwrite question
//      answered by the headless dialog service)
//   1  the ".defaultsdkpaths" file of a Linux 64 SDK read by GetDefaultPaths
//   2  the host's settings file, whose "PlatformSDKs" section LoadOptions
//      reads and SaveOptions writes back
//   3  the translation library's "munger.patch" read by TranslateNDKFiles
//      (with the stand-in library) over a small NDK
//
// After an import (0) and a store load (2) the SDKs are saved and read
// again: no SDK read may be lost by the save, each keeps its platforms and
// values, and a second save and read give the same SDKs as the first
// (abort otherwise).
//
// Every run works in one private folder.
#include "toolkitregistry/AndroidSDKWizard.h"
#include "toolkitregistry/PlatformSDKManager.h"

#include "hostcore/Folders.h"
#include "hostcore/Settings.h"
#include "hostdesign/PlatformAPI.h"
#include "rtl/Exceptions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {

QTemporaryDir* gDir = nullptr;

void writeFile(const QString& path, const uint8_t* data, size_t size)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) std::abort();
    f.write(reinterpret_cast<const char*>(data), qint64(size));
}

using PlatformSDKManager::TPlatformSDKManager;

// An SDK's values that a save must keep.
QString valuesOf(const OTASDK& sdk)
{
    return QStringList{sdk->GetPlatformName(), sdk->GetDisplayName(), sdk->GetVersion(), sdk->GetSystemRoot()}.join(
        QLatin1Char('\n'));
}

// Every SDK of a service by name, and the names each platform lists.
struct SDKs {
    QMap<QString, QString> values;
    QMap<QString, QStringList> lists;
    bool operator==(const SDKs& o) const { return values == o.values && lists == o.lists; }
};

SDKs sdksOf(TPlatformSDKManager& mgr)
{
    SDKs r;
    for (const QString& platform : kx::standardPlatformNames())
        for (int i = 0; i < mgr.GetPlatformSDKCount(platform); ++i) {
            const OTASDK sdk = mgr.GetPlatformSDK(platform, i);
            if (!sdk) continue;
            r.values.insert(sdk->GetName(), valuesOf(sdk));
            r.lists[platform].append(sdk->GetName());
        }
    for (QStringList& names : r.lists) names.sort();
    return r;
}

// Saves the store; an SDK file that cannot be written is no loss of the
// store's own.
void saveStore(TPlatformSDKManager& mgr)
{
    try {
        mgr.SaveOptions(AppIniFile(), true);
    } catch (const Exception&) {
        // A store that cannot be written back is reported by raising.
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    gDir = new QTemporaryDir;
    const QByteArray root = gDir->path().toUtf8();
    setenv("KPX_APPDATA_DIR", (root + "/appdata").constData(), 1);
    setenv("KPX_BIN_DIR", (root + "/bin").constData(), 1);
    setenv("KPX_DOCUMENTS_DIR", (root + "/documents").constData(), 1);
    setenv("KPX_SETTINGS_FILE", (root + "/settings.json").constData(), 1);
    setenv("KPX_HEADLESS", "1", 1);
    setenv("FAKEMUNGER_VERSION", "9.9", 1);
    QDir().mkpath(gDir->filePath("appdata"));
    QDir().mkpath(gDir->filePath("bin"));
    QDir().mkpath(gDir->filePath("binandroid"));
    QDir().mkpath(gDir->filePath("ndk/sysroot/usr/include"));
    // The stand-in library lies at a fixed place relative to this program.
    const QString self = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    if (!QFile::copy(QFileInfo(self).dir().filePath(QStringLiteral(KX_FAKEMUNGER_RELPATH)),
                     gDir->filePath("binandroid/libmunger.so")))
        std::abort();
    kx::setKnownPlatforms(kx::standardPlatformNames());
    PlatformSDKManager::initialization();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace PlatformSDKManager;
    if (size < 1) return 0;
    const uint8_t mode = data[0] % 4;
    ++data;
    --size;
    switch (mode) {
    case 0: {
        const QString file = gDir->filePath("import.sdk");
        writeFile(file, data, size);
        IPtr<TPlatformSDKManager> mgr(new TPlatformSDKManager(nullptr));
        QString platform;
        if (const OTASDK sdk = mgr->LoadPlatformSDK(file, platform)) {
            // Exported and imported again (by a service of its own, which
            // asks no overwrite question): the same SDK.
            const QString copy = gDir->filePath("copy.sdk");
            mgr->SavePlatformSDKFile(copy, sdk, QString());
            IPtr<TPlatformSDKManager> again(new TPlatformSDKManager(nullptr));
            const OTASDK back = again->LoadPlatformSDK(copy, platform);
            if (!back || back->GetName() != sdk->GetName() || valuesOf(back) != valuesOf(sdk)) std::abort();
        }
        break;
    }
    case 1: {
        const QString file = gDir->filePath("bin/Linux64.defaultsdkpaths");
        writeFile(file, data, size);
        IPtr<TPlatformSDKManager> mgr(new TPlatformSDKManager(nullptr));
        const OTASDK sdk = mgr->AddPlatformSDK(QStringLiteral("Linux64"), true);
        sdk->SetName(QStringLiteral("fuzz"));
        sdk->SetPlatformName(QStringLiteral("Linux64"));
        sdk->SetSystemRoot(gDir->filePath("cache"));
        mgr->GetDefaultPaths(sdk);
        QFile::remove(file);
        break;
    }
    case 2: {
        writeFile(gDir->filePath("settings.json"), data, size);
        kx::SettingsStore::instance().reset();
        SDKs read, first, second;
        try {
            {
                IPtr<TPlatformSDKManager> mgr(new TPlatformSDKManager(AppIniFile()));
                read = sdksOf(*mgr);
                saveStore(*mgr);
            }
            {
                IPtr<TPlatformSDKManager> mgr(new TPlatformSDKManager(AppIniFile()));
                first = sdksOf(*mgr);
                saveStore(*mgr);
            }
            IPtr<TPlatformSDKManager> mgr(new TPlatformSDKManager(AppIniFile()));
            second = sdksOf(*mgr);
        } catch (const Exception&) {
            // A store that cannot be read is reported by raising.
            read = first = second = {};
        }
        if (!(read == first) || !(first == second)) std::abort();
        QDir(gDir->filePath("appdata")).removeRecursively();
        QDir().mkpath(gDir->filePath("appdata"));
        QFile::remove(gDir->filePath("settings.json"));
        kx::SettingsStore::instance().reset();
        break;
    }
    case 3: {
        writeFile(gDir->filePath("binandroid/munger.patch"), data, size);
        QFile header(gDir->filePath("ndk/sysroot/usr/include/a.h"));
        if (header.open(QIODevice::WriteOnly | QIODevice::Truncate)) header.write("int a;\n");
        header.close();
        QFile::remove(gDir->filePath("ndk/sysroot/usr/include/a.h.orig"));
        QDir(gDir->filePath("ndk/sysroot/vntl-cache-dir-9_9")).removeRecursively();
        AndroidSDKWizard::TAndroidPlatformSDKWizard::TranslateNDKFiles(gDir->filePath("ndk"));
        break;
    }
    }
    return 0;
}
