// libFuzzer harness of the profile store readers: the first byte chooses
// what the rest is taken as.
//
//   0  a ".profile" file imported with LoadProfile (the overwrite question
//      answered by the headless dialog service)
//   1  a platform's ".defaultprofilepaths" file read by GetDefaultPaths
//   2  the host's settings file, whose "RemoteProfiles" section LoadOptions
//      reads (and SaveOptions writes back)
//
// Every run works in one private folder (application data and settings
// file), so runs do not see each other's files.
#include "connectionprofiles/RemoteProfileManager.h"

#include "hostcore/Folders.h"
#include "hostcore/Settings.h"
#include "hostdesign/PlatformAPI.h"

#include <QDir>
#include <QFile>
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
    setenv("KPX_DOCUMENTS_DIR", (root + "/documents").constData(), 1);
    setenv("KPX_SETTINGS_FILE", (root + "/settings.json").constData(), 1);
    setenv("KPX_HEADLESS", "1", 1);
    QDir().mkpath(gDir->filePath("appdata"));
    kx::setKnownPlatforms(kx::standardPlatformNames());
    RemoteProfileManager::initialization();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace RemoteProfileManager;
    if (size < 1) return 0;
    const uint8_t mode = data[0] % 3;
    ++data;
    --size;
    if (mode == 0) {
        const QString file = gDir->filePath("appdata/Fuzzed.profile");
        writeFile(file, data, size);
        IPtr<TRemoteProfileManager> mgr(new TRemoteProfileManager(nullptr));
        mgr->GetProfilePlatformName(file);
        mgr->LoadProfile(file);
    } else if (mode == 1) {
        writeFile(GetDefaultPathsFileName("OSX32"), data, size);
        GetDefaultPaths("OSX32");
    } else {
        writeFile(gDir->filePath("settings.json"), data, size);
        kx::SettingsStore::instance().reset();
        IPtr<TRemoteProfileManager> mgr(new TRemoteProfileManager(AppIniFile()));
        mgr->SaveOptions(AppIniFile());
        // A damaged settings file is kept aside by the host; drop the copies.
        QDir root(gDir->path());
        for (const QString& f : root.entryList({"settings.json.corrupt-*"}, QDir::Files)) root.remove(f);
        QDir(gDir->filePath("appdata")).removeRecursively();
        QDir().mkpath(gDir->filePath("appdata"));
    }
    return 0;
}
