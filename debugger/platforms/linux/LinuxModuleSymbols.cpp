// The compile units and entry points of a Linux-family process's modules,
// read from the debug session when a view first asks for them: the
// session's source lists per object file, and the object file's plain
// symbols as the front end lists them.
#include "linuxdebugview/LinuxDebugger.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>

namespace {
bool isHeaderFile(const QString& File)
{
    static const QStringList kHeaders = {QStringLiteral("h"),   QStringLiteral("hh"),  QStringLiteral("hpp"),
                                         QStringLiteral("hxx"), QStringLiteral("inc"), QStringLiteral("def")};
    return kHeaders.contains(QFileInfo(File).suffix(), Qt::CaseInsensitive);
}

bool sameObjfile(const QString& A, const QString& B)
{
    if (A == B) return true;
    const QString a = QFileInfo(A).canonicalFilePath();
    return !a.isEmpty() && a == QFileInfo(B).canonicalFilePath();
}
} // namespace

QList<TModuleCompUnit> ModuleCompUnits(const QList<TGDBObjfileSources>& Objfiles, const QString& ModulePath)
{
    QList<TModuleCompUnit> units;
    if (ModulePath.isEmpty()) return units;
    for (const TGDBObjfileSources& o : Objfiles) {
        if (!sameObjfile(o.Objfile, ModulePath)) continue;
        for (const QString& file : o.Files) {
            if (isHeaderFile(file)) continue;
            units.append(TModuleCompUnit{FileNameOnly(file), {file}});
        }
        break;
    }
    return units;
}

QList<TModuleEntryPoint> ObjfileEntryPoints(const QByteArray& Listing)
{
    QList<TModuleEntryPoint> points;
    QSet<QString> seen;
    for (const QByteArray& raw : Listing.split('\n')) {
        // "[ 7] T 0x7ffff7fbc0f9 plug_value section .text  crtstuff.c"
        const QByteArray line = raw.trimmed();
        if (!line.startsWith('[')) continue;
        const qsizetype close = line.indexOf(']');
        if (close < 0) continue;
        const QList<QByteArray> f = line.mid(close + 1).simplified().split(' ');
        if (f.size() < 3 || f[0] != "T" || !f[1].startsWith("0x")) continue;
        bool ok = false;
        const std::uint64_t address = f[1].mid(2).toULongLong(&ok, 16);
        const QString name = QString::fromUtf8(f[2]);
        if (!ok || name.isEmpty() || name.endsWith(QLatin1String("@plt")) || seen.contains(name)) continue;
        seen.insert(name);
        points.append(TModuleEntryPoint{name, address});
    }
    return points;
}

void TLinuxProcessModule::RefreshSymbolLists()
{
    if (read_) return;
    if (auto* p = dynamic_cast<TLinuxProcess*>(Process)) read_ = p->ReadModuleSymbols(*this);
}

bool TLinuxProcess::ReadModuleSymbols(TProcessModule& Module)
{
    IGDBProcess* session = FGDBProcess.get();
    IPtr<IGDBModuleSymbols> symbols = session ? Supports<IGDBModuleSymbols>(session) : nullptr;
    if (!symbols || !IsStoppedState(State())) return false;
    QString path = Module.ModulePath;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QList<TGDBObjfileSources> objfiles;
    if (!symbols->GetObjfileSources(objfiles)) return false;
    Module.CompUnits = ModuleCompUnits(objfiles, path);
    // The listing goes through a private file: only a front end on this
    // machine can write it.
    if (!RemoteProfileName.isEmpty()) return true;
    QTemporaryDir dir;
    if (!dir.isValid()) return true;
    const QString listing = dir.filePath(QStringLiteral("symbols.txt"));
    if (!symbols->WriteObjfileSymbols(path, listing)) return true;
    QFile f(listing);
    if (f.open(QIODevice::ReadOnly)) Module.EntryPoints = ObjfileEntryPoints(f.read(64 * 1024 * 1024));
    return true;
}
