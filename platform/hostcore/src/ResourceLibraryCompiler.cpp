// The resource-only library compiler: reads the directives of a library
// source, turns ".res" files and forms into COFF objects with windres and
// links them with ld into a PE library without code.
#include "hostcore/ResourceLibraryCompiler.h"

#include "rtl/ObjectStream.h"
#include "rtl/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QProcess>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTemporaryDir>

namespace {

// Guards the list of calls only; compilations themselves run without it.
QMutex gResLibMutex;
QList<kx::ResourceLibraryCall> gResLibCalls;

const QString kResLibWindres = QStringLiteral("x86_64-w64-mingw32-windres");
const QString kResLibLd = QStringLiteral("x86_64-w64-mingw32-ld");
const QString kResLibAs = QStringLiteral("x86_64-w64-mingw32-as");

// The switches split at blanks outside double quotes, quotes removed.
QStringList resLibTokens(const QString& text)
{
    QStringList out;
    QString cur;
    // any tells that a token has begun, even if it has no characters yet, so a pair of quotes
    // alone gives an empty token. For example -E"C:\my out" -Q gives -EC:\my out and -Q. An
    // unclosed quote runs to the end of the text.
    bool quoted = false, any = false;
    for (const QChar c : text) {
        if (c == QLatin1Char('"')) {
            quoted = !quoted;
            any = true;
        } else if (c.isSpace() && !quoted) {
            if (any) out << cur;
            cur.clear();
            any = false;
        } else {
            cur += c;
            any = true;
        }
    }
    if (any) out << cur;
    return out;
}

// Runs a tool to its end with no time limit. Success means a normal exit with code 0; otherwise
// the tool's merged output goes into the message, while output of a successful run is dropped.
bool resLibRun(const QString& program, const QStringList& args, QStringList* messages)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!p.waitForStarted(-1)) {
        *messages << QStringLiteral("Cannot run %1: %2").arg(program, p.errorString());
        return false;
    }
    p.waitForFinished(-1);
    const QString out = QString::fromLocal8Bit(p.readAll()).trimmed();
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        *messages << QStringLiteral("%1 failed: %2").arg(program, out);
        return false;
    }
    return true;
}

// Stops at the first problem with a message and false. The target is touched in the last step
// alone, so a failed run before that leaves an earlier library as it was.
bool resLibCompile(const QString& source, const QString& switches, QStringList* messages, QString* output)
{
    QFile f(source);
    if (!f.open(QIODevice::ReadOnly)) {
        *messages << QStringLiteral("Cannot open file \"%1\"").arg(source);
        return false;
    }
    const QString text = QString::fromUtf8(f.readAll());
    // File names are appended to this directly, so it must end in a separator or be empty.
    const QString sourceDir = ExtractFilePath(source);

    const kx::ResourceLibrarySource parsed = kx::parseResourceLibrarySource(text);
    if (parsed.name.isEmpty()) {
        *messages << QStringLiteral("%1: no library line").arg(source);
        return false;
    }

    // Without a switch the library goes beside its source. Of several -E switches the last wins,
    // and a bare -E is ignored.
    QString outDir = sourceDir;
    for (const QString& t : resLibTokens(switches))
        if (t.startsWith(QLatin1String("-E")) && t.size() > 2)
            outDir = IncludeTrailingPathDelimiter(kx::fromWindowsPath(t.mid(2)));
    // A relative folder counts from the source's folder, not from the current one: -Eout means out
    // below sourceDir.
    if (IsRelativePath(outDir)) outDir = sourceDir + outDir;

    // Holds the intermediate files and is deleted with them on every way out of this function.
    QTemporaryDir work;
    if (!work.isValid()) {
        *messages << QStringLiteral("Cannot create a temporary folder");
        return false;
    }
    QStringList objects;
    int n = 0;
    for (const QString& written : parsed.resources) {
        const QString name = kx::fromWindowsPath(written);
        const QString file = IsRelativePath(name) ? sourceDir + name : name;
        // The running number, not the resource's own name, makes the file names, so equally named
        // resources from different folders do not collide. The first one uses r1.o and, for a
        // form, f1.bin and f1.rc.
        const QString obj = work.filePath(QStringLiteral("r%1.o").arg(++n));
        // A .res file goes to windres as it is; whatever has another extension is taken for a
        // form.
        if (ExtractFileExt(file).compare(QLatin1String(".res"), Qt::CaseInsensitive) == 0) {
            if (!QFileInfo(file).isFile()) {
                *messages << QStringLiteral("File not found: \"%1\"").arg(file);
                return false;
            }
            if (!resLibRun(
                    kResLibWindres,
                    {QStringLiteral("--input-format=res"), QStringLiteral("-i"), file, QStringLiteral("-o"), obj},
                    messages))
                return false;
        } else {
            QFile form(file);
            if (!form.open(QIODevice::ReadOnly)) {
                *messages << QStringLiteral("File not found: \"%1\"").arg(file);
                return false;
            }
            QByteArray binary = form.readAll();
            QByteArray cls;
            try {
                // Text forms are converted first, so the library holds the binary format in both
                // cases and the class name is read from binary data. Malformed forms throw, which
                // becomes a message here.
                if (TestStreamFormat(binary) != sofBinary) binary = ObjectTextToBinary(binary);
                cls = ReadRootClassName(binary);
            } catch (const std::exception& e) {
                *messages << QStringLiteral("%1: %2").arg(file, QString::fromUtf8(e.what()));
                return false;
            }
            const QString bin = work.filePath(QStringLiteral("f%1.bin").arg(n));
            const QString rc = work.filePath(QStringLiteral("f%1.rc").arg(n));
            QFile b(bin), r(rc);
            if (!b.open(QIODevice::WriteOnly) || b.write(binary) != binary.size() || !r.open(QIODevice::WriteOnly)) {
                *messages << QStringLiteral("Cannot write in the temporary folder");
                return false;
            }
            // Closing writes out buffered data; windres opens both files by name afterwards.
            b.close();
            // The form becomes raw data named after its root class in upper case: for a class
            // TMain the line starts with TMAIN RCDATA, followed by the quoted path of the binary
            // file.
            r.write(cls.toUpper() + " RCDATA \"" + QFile::encodeName(bin) + "\"\n");
            r.close();
            if (!resLibRun(kResLibWindres,
                           {QStringLiteral("--input-format=rc"), QStringLiteral("-i"), rc, QStringLiteral("-o"), obj},
                           messages))
                return false;
        }
        objects << obj;
    }

    // Reached after all resources have compiled, so a bad input does not leave a new folder
    // behind. An existing folder is no error.
    if (!QDir().mkpath(outDir)) {
        *messages << QStringLiteral("Cannot create folder \"%1\"").arg(outDir);
        return false;
    }
    // The extension is appended, not exchanged, because a library name may contain dots: my.lib
    // with rll gives my.lib.rll.
    const QString target = QDir::cleanPath(outDir + parsed.name) + QLatin1Char('.') + parsed.ext;
    if (objects.isEmpty()) {
        // A library without resources: ld needs one object, an empty one.
        const QString empty = work.filePath(QStringLiteral("empty.s"));
        QFile e(empty);
        if (!e.open(QIODevice::WriteOnly)) {
            *messages << QStringLiteral("Cannot write in the temporary folder");
            return false;
        }
        // Opening for writing has created the file; it stays empty and is a valid source for the
        // assembler.
        e.close();
        objects << work.filePath(QStringLiteral("empty.o"));
        if (!resLibRun(kResLibAs, {QStringLiteral("-o"), objects[0], empty}, messages)) return false;
    }
    const QString linked = work.filePath(QStringLiteral("out.dll"));
    // Linked in the temporary folder first, so a failing ld never leaves half a library at the
    // target. The entry address is 0, as there is no code to start.
    if (!resLibRun(kResLibLd,
                   QStringList{QStringLiteral("--dll"), QStringLiteral("--entry=0"), QStringLiteral("-o"), linked}
                       + objects,
                   messages))
        return false;
    QFile in(linked);
    // QSaveFile writes beside the target and renames on commit, so readers see the old library or
    // the complete new one.
    QSaveFile out(target);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly) || out.write(in.readAll()) != in.size()
        || !out.commit()) {
        *messages << QStringLiteral("Cannot create file \"%1\"").arg(target);
        return false;
    }
    *output = target;
    return true;
}

} // namespace

namespace kx {

// Finds the directives by pattern. The first library line and the first extension count, while
// resources are collected in order of appearance, duplicates included. The name stays empty
// without a library line, which resLibCompile treats as an error.
ResourceLibrarySource parseResourceLibrarySource(const QString& text)
{
    static const QRegularExpression libraryRe(QStringLiteral(R"(^\s*library\s+([A-Za-z_][A-Za-z0-9_.]*)\s*;)"),
                                              QRegularExpression::MultilineOption
                                                  | QRegularExpression::CaseInsensitiveOption);
    // The dot is optional and not captured: {$E .bpl} and {$E bpl} both give bpl.
    static const QRegularExpression extRe(QStringLiteral(R"(\{\$E\s+\.?([A-Za-z0-9_]+)\s*\})"),
                                          QRegularExpression::CaseInsensitiveOption);
    // The file name must be in quotes, and what follows it up to the brace is skipped: {$R 'a.res'
    // 'a.rc'} gives a.res, while {$R *.res} does not match.
    static const QRegularExpression resRe(QStringLiteral(R"(\{\$R\s+'([^']+)'[^}]*\})"),
                                          QRegularExpression::CaseInsensitiveOption);
    ResourceLibrarySource r;
    if (const auto lib = libraryRe.match(text); lib.hasMatch()) r.name = lib.captured(1);
    r.ext = QStringLiteral("dll");
    if (const auto e = extRe.match(text); e.hasMatch()) r.ext = e.captured(1);
    for (auto it = resRe.globalMatch(text); it.hasNext();) r.resources << it.next().captured(1);
    return r;
}

bool compileResourceLibrary(const QString& source, const QString& switches, bool flag, QStringList* messages)
{
    // Takes the messages when the caller passes null, so that resLibCompile can write through its
    // pointer unconditionally.
    QStringList local;
    ResourceLibraryCall call{source, switches, flag, {}, false};
    call.ok = resLibCompile(source, switches, messages ? messages : &local, &call.output);
    // Locked after the compilation, so parallel calls do not wait for each other's tools. Failed
    // calls are recorded too, and the list follows the order of completion.
    QMutexLocker lock(&gResLibMutex);
    gResLibCalls << call;
    return call.ok;
}

QList<ResourceLibraryCall> resourceLibraryCalls()
{
    QMutexLocker lock(&gResLibMutex);
    return gResLibCalls;
}

void clearResourceLibraryCalls()
{
    QMutexLocker lock(&gResLibMutex);
    gResLibCalls.clear();
}

} // namespace kx
