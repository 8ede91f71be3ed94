// Parsing the workspace's command line and writing the batch log.
#include "translationkernel/PolyxCmdLine.h"

#include "translationkernel/PolyxQDKException.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace {

// Turns the argument list into a mode, a batch flag and three file names, and writes the collected
// log lines at the end of a batch run. HasBatchSwitch only scans the arguments and changes
// nothing, while ParseCmdLine fills the fields that WriteLog reads, so parsing has to come first.
// Switch names are compared without regard to case.
bool isSwitch(const QString& arg, std::initializer_list<const char*> names)
{
    for (const char* name : names)
        if (arg.compare(QLatin1String(name), Qt::CaseInsensitive) == 0) return true;
    return false;
}

} // namespace

bool TQDKCommandLine::HasBatchSwitch(const QStringList& args)
{
    for (const QString& a : args)
        if (isSwitch(a, {"-I", "-E"})) return true;
    return false;
}

void TQDKCommandLine::ParseCmdLine(const QStringList& args)
{
    bool invalid = false;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (isSwitch(a, {"-I"})) {
            FMode = ecmIntegration;
            FBatchMode = true;
        } else if (isSwitch(a, {"-E"})) {
            FMode = ecmEggInteg;
            FBatchMode = true;
        } else if (isSwitch(a, {"-L", "--LOG"})) {
            // The switch takes the next argument whatever it looks like. As the last argument it
            // leaves the name empty, which lets the default below fill it in.
            FLogFileName = ++i < args.size() ? args[i] : QString();
        } else if (isSwitch(a, {"-O", "--OUTPUT"})) {
            FOutputFileName = ++i < args.size() ? args[i] : QString();
        } else if (isSwitch(a, {"-T", "--TRANSLATOR", "--NOMERGE"})) {
            // read by the translator-mode and no-merge switches
        } else if (a.startsWith(QLatin1Char('-'))) {
            invalid = true;
        } else {
            FFileName = a;
        }
    }
    if (!FFileName.isEmpty()) {
        FFileName = QFileInfo(FFileName).absoluteFilePath();
        const QString dir = QFileInfo(FFileName).absolutePath();
        if (FLogFileName.isEmpty()) FLogFileName = QDir(dir).filePath(QStringLiteral("log.txt"));
        if (FOutputFileName.isEmpty()) FOutputFileName = QDir(dir).filePath(QStringLiteral("out.txt"));
    }
    // Thrown only after the loop, so the mode and file names are already set when the caller
    // catches it.
    if (invalid) throw EQDKException(QStringLiteral("Invalid command line"));
}

bool TQDKCommandLine::WriteLog()
{
    if (!FBatchMode) return true;
    bool ok = !FLogFileName.isEmpty() && QDir().mkpath(QFileInfo(FLogFileName).absolutePath());
    if (ok) {
        // QSaveFile replaces the target only on commit, so a failed write leaves an earlier log
        // intact.
        QSaveFile out(FLogFileName);
        ok = out.open(QIODevice::WriteOnly);
        if (ok) {
            for (const QString& line : FLogStrings) out.write((line + QLatin1Char('\n')).toUtf8());
            ok = out.commit();
        }
    }
    if (!ok) FErrorCount = 1;
    return ok;
}
