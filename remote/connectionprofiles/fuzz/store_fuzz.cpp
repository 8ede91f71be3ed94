// libFuzzer harness of the profile store readers: the first byte chooses
// what the rest is taken as.
//
//   0  a ".profile" file imported with LoadProfile (the overwrite question
//      answered by the headless dialog service)
//   1  a platform's ".defaultprofilepaths" file read by GetDefaultPaths
//   2  the host's settings file, whose "RemoteProfiles" section LoadOptions
//      reads (and SaveOptions writes back)
//
// After an import (0) and a store load (2) the profiles are saved and read
// again: no profile read may be lost by the save, each keeps its platform
// and what its credential logs in with, and a second save and read give
// the same profiles as the first (abort otherwise).
//
// Every run works in one private folder (application data and settings
// file), so runs do not see each other's files.
#include "connectionprofiles/RemoteProfileManager.h"

#include "hostcore/Folders.h"
#include "hostcore/Settings.h"
#include "hostdesign/PlatformAPI.h"
#include "remoteagentclient/RACipher.h"
#include "rtl/Exceptions.h"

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

using RemoteProfileManager::TRemoteProfileManager;

// What a credential logs in with: the encoding the client sends, or the
// pass file it reads.
QString loginForm(const TOTARemoteProfileCredential& c)
{
    if (!c.IsPassword) return QStringLiteral("file:") + c.PasswordOrPassFile;
    return QStringLiteral("password:")
           + (c.IsEncrypted ? RACipher::Encrypt(c.PasswordOrPassFile)
                            : RACipher::Encrypt(RACipher::Encrypt(c.PasswordOrPassFile)));
}

// Each profile of a service: name -> platform, login, the other values.
struct Profiles {
    QMap<QString, QString> platforms;
    QMap<QString, QString> logins;
    QMap<QString, QString> values;
};

Profiles profilesOf(TRemoteProfileManager& mgr)
{
    Profiles r;
    const OTAProfile local = RemoteProfileManager::LocalAgentProfile();
    for (const auto& list : mgr.GetProfiles())
        for (const OTAProfile& p : list) {
            if (!p || p == local) continue;
            r.platforms.insert(p->GetName(), p->GetPlatformName());
            r.logins.insert(p->GetName(), loginForm(p->GetCredential()));
            r.values.insert(p->GetName(),
                            QStringList{p->GetHostName(), QString::number(p->GetPortNumber()), p->GetSystemRoot()}.join(
                                QLatin1Char('\n')));
        }
    return r;
}

// Nothing read is lost by a save: the same names, platforms and logins.
void expectKept(const Profiles& read, const Profiles& again)
{
    if (read.platforms != again.platforms || read.logins != again.logins) std::abort();
}

// Saves the store; the profiles it reports as not written keep their keys.
void saveStore(TRemoteProfileManager& mgr)
{
    try {
        mgr.SaveOptions(AppIniFile());
    } catch (const Exception&) {
    }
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
        const OTAProfile p = mgr->LoadProfile(file);
        if (p) {
            // Exported and imported again: the same profile (a file names
            // its profile by its own name, so the copy has the same name).
            QDir().mkpath(gDir->filePath("export"));
            const QString copy = gDir->filePath("export/Fuzzed.profile");
            const Profiles read = profilesOf(*mgr);
            mgr->SaveProfile(p, copy);
            IPtr<TRemoteProfileManager> again(new TRemoteProfileManager(nullptr));
            if (!again->LoadProfile(copy)) std::abort();
            const Profiles back = profilesOf(*again);
            expectKept(read, back);
            if (read.values != back.values) std::abort();
        }
    } else if (mode == 1) {
        writeFile(GetDefaultPathsFileName("OSX32"), data, size);
        GetDefaultPaths("OSX32");
    } else {
        writeFile(gDir->filePath("settings.json"), data, size);
        kx::SettingsStore::instance().reset();
        Profiles read, first, second;
        {
            IPtr<TRemoteProfileManager> mgr(new TRemoteProfileManager(AppIniFile()));
            read = profilesOf(*mgr);
            saveStore(*mgr);
        }
        {
            IPtr<TRemoteProfileManager> mgr(new TRemoteProfileManager(AppIniFile()));
            first = profilesOf(*mgr);
            saveStore(*mgr);
        }
        {
            IPtr<TRemoteProfileManager> mgr(new TRemoteProfileManager(AppIniFile()));
            second = profilesOf(*mgr);
        }
        expectKept(read, first);
        expectKept(first, second);
        if (first.values != second.values) std::abort();
        // A damaged settings file is kept aside by the host; drop the copies.
        QDir root(gDir->path());
        for (const QString& f : root.entryList({"settings.json.corrupt-*"}, QDir::Files)) root.remove(f);
        QDir(gDir->filePath("appdata")).removeRecursively();
        QDir().mkpath(gDir->filePath("appdata"));
    }
    return 0;
}
