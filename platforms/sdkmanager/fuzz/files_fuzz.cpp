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
// Every run works in one private folder.
#include "toolkitregistry/AndroidSDKWizard.h"
#include "toolkitregistry/PlatformSDKManager.h"

#include "hostcore/Folders.h"
#include "hostcore/Settings.h"
#include "hostdesign/PlatformAPI.h"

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
        mgr->LoadPlatformSDK(file, platform);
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
        try {
            IPtr<TPlatformSDKManager> mgr(new TPlatformSDKManager(AppIniFile()));
            mgr->SaveOptions(AppIniFile(), false);
        } catch (const Exception&) {
            // A store that cannot be written back is reported by raising.
        }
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
