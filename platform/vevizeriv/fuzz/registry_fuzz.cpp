// Any bytes as a veVizeriv registry file: the first byte chooses the
// connections file (even) or the drivers file (odd), the rest is the file.
// The connection admin loads it beside a fixed other file and lists what it
// holds; a file that loads is saved and loaded again to the same entries.
#include "vevizeriv/ConnectionAdmin.h"
#include "vevizeriv/Errors.h"
#include "vevizeriv/Registry.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {

QTemporaryDir* folder = nullptr;

QString path(const char* name) { return folder->filePath(QString::fromLatin1(name)); }

void writeFile(const QString& file, const QByteArray& bytes)
{
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()) std::abort();
}

bool sameEntries(const TRegistryFile& a, const TRegistryFile& b)
{
    if (a.Sections().size() != b.Sections().size()) return false;
    for (int i = 0; i < a.Sections().size(); ++i) {
        if (a.Sections()[i].Name != b.Sections()[i].Name || a.Sections()[i].Values != b.Sections()[i].Values)
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    folder = new QTemporaryDir();
    writeFile(path("connections.vvreg"), "[SampleSqlite]\nDriverName=Sqlite\nDatabase=/tmp/sample.db\n");
    writeFile(path("drivers.vvreg"), "[Installed Drivers]\nSqlite=1\n\n[Sqlite]\nDisplayName=SQLite\nDatabase=\n");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    const bool drivers = (data[0] & 1) != 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    const QString input = path("input.vvreg");
    writeFile(input, bytes);

    try {
        IPtr<IConnectionAdmin> admin = drivers ? GetConnectionAdmin(path("connections.vvreg"), input)
                                               : GetConnectionAdmin(input, path("drivers.vvreg"));
        for (const QString& name : admin->GetConnectionNames({})) admin->GetConnectionParams(name);
        for (const QString& name : admin->GetDriverNames()) {
            admin->GetDriverDisplayName(name);
            admin->GetDriverParams(name);
        }
    } catch (const TVEVizerivError&) {
        // A damaged file is refused with a message naming it.
    }

    TRegistryFile first(input);
    try {
        first.Load();
    } catch (const TVEVizerivError& e) {
        if (!e.Message().contains(input)) std::abort();
        return 0;
    }
    TRegistryFile copy = first;
    const QString saved = path("saved.vvreg");
    TRegistryFile out(saved);
    out.Sections() = first.Sections();
    out.Save(); // a file that loads can be written
    TRegistryFile second(saved);
    second.Load();
    if (!sameEntries(first, second)) std::abort();
    return 0;
}
