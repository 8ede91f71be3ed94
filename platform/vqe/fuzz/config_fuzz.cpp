// Any bytes as the engine's configuration file: the session loads it (its
// aliases and driver defaults listed) or refuses it with an engine error
// naming the file; what loads is saved, and the saved file loads again to
// the same aliases, parameters, driver sections and data dictionaries.
#include "FuzzEngine.h"

#include "vqe/Config.h"
#include "vqe/Errors.h"
#include "vqe/Session.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {

QTemporaryDir* folder = nullptr;

using vqefuzz::writeFile;

struct Listing {
    QStringList aliases;
    QList<QStringList> params;
    QStringList drivers;
    QList<QStringList> defaults;
    QList<QStringList> dictionaries;
    QString defaultDictionary;
    bool operator==(const Listing&) const = default;
};

Listing list()
{
    TSession& s = Session();
    s.SetConfigMode(cfmPersistent);
    Listing l;
    l.aliases = s.GetAliasNames();
    for (const QString& a : std::as_const(l.aliases)) {
        l.params << s.GetAliasParams(a);
        l.params.last().prepend(s.GetAliasDriverName(a));
    }
    l.drivers = s.GetDriverNames();
    for (const QString& d : std::as_const(l.drivers))
        l.defaults << s.GetDriverParams(d) << s.GetConfigParams(QStringLiteral("\\DRIVERS\\%1\\INIT").arg(d));
    for (const TDrInfo& d : s.Dictionaries())
        l.dictionaries << QStringList{d.Name, d.Database, d.Table, d.Description, d.Language};
    l.defaultDictionary = s.DefaultDictionary();
    if (!l.defaultDictionary.isEmpty() && !s.FindDictionary(l.defaultDictionary)) std::abort();
    return l;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    folder = vqefuzz::isolatedEngine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString file = TSession::ConfigFileName();
    writeFile(file, bytes);
    ResetSession();
    Listing first;
    try {
        Session().LoadConfigFile();
        first = list();
    } catch (const EDBEngineError& e) {
        if (e.ErrorCode() != VqeErr::ConfigFile || !e.Message().contains(file)) std::abort();
        // Nothing is written over a file that did not load.
        bool refused = false;
        try {
            Session().SaveConfigFile();
        } catch (const EDBEngineError&) {
            refused = true;
        }
        QFile f(file);
        if (!refused || !f.open(QIODevice::ReadOnly) || f.readAll() != bytes) std::abort();
        ResetSession();
        return 0;
    }
    Session().SaveConfigFile();
    QFile saved(file);
    if (!saved.open(QIODevice::ReadOnly)) std::abort();
    const QByteArray once = saved.readAll();
    saved.close();
    ResetSession();
    Session().LoadConfigFile();
    if (!(list() == first)) std::abort();
    // The configuration itself: read, written and read again is the same.
    const TVqeConfig a = TVqeConfig::Parse(bytes, file);
    const TVqeConfig b = TVqeConfig::Parse(once, file);
    if (!(a == b) || b.Serialize() != once) std::abort();
    ResetSession();
    return 0;
}
