// rscq: the resource-script compiler that translationwin's build runs.  It
// takes RSCQ's command line (the script, then "-I" with a ";"-separated
// include path, joined or as the next argument) and compiles the script
// with mingw-w64's windres, or with wine's wrc when the setting "Compiler"
// under "Software\Vantrel\QDK\26.0\RSCQ" names it, into the ".res" beside
// the script.  The compiler's messages pass through; the exit code is 0 on
// success, the compiler's code when it failed, 2 when it could not run.
#include "hostcore/Settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <QTemporaryFile>

#include <cstdio>

namespace {

const char kRscqUsage[] = "usage: rscq <script.rc> [-I<dir>[;<dir>...]]\n";

// Windows-form names of the project data work here with "/" too.
QString rscqNativeName(const QString& name)
{
    QString s = name;
    s.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return s;
}

void rscqError(const QString& text) { std::fprintf(stderr, "rscq: %s\n", qPrintable(text)); }

QString rscqCompilerSetting()
{
    auto& store = kx::SettingsStore::instance();
    const auto v = store.value(QStringLiteral("Software\\Vantrel\\QDK\\26.0\\RSCQ"), QStringLiteral("Compiler"));
    if (v && (v->type == rdString || v->type == rdExpandString)) return v->text.trimmed();
    return {};
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    args.removeFirst();

    QString script;
    QStringList includes;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a.startsWith(QLatin1String("-I")) || a.startsWith(QLatin1String("/I"))) {
            QString value = a.mid(2);
            if (value.isEmpty() && i + 1 < args.size()) value = args[++i];
            for (const QString& dir : value.split(QLatin1Char(';'), Qt::SkipEmptyParts))
                includes << rscqNativeName(dir);
        } else if (script.isEmpty()) {
            script = rscqNativeName(a);
        } else {
            rscqError(QStringLiteral("unexpected argument \"%1\"").arg(a));
            std::fputs(kRscqUsage, stderr);
            return 2;
        }
    }
    if (script.isEmpty()) {
        std::fputs(kRscqUsage, stderr);
        return 2;
    }
    const QFileInfo scriptInfo(script);
    if (!scriptInfo.isFile()) {
        rscqError(QStringLiteral("cannot open script \"%1\"").arg(script));
        return 2;
    }
    const QString target =
        scriptInfo.path() + QLatin1Char('/') + scriptInfo.completeBaseName() + QStringLiteral(".res");

    // The compiler writes a private name beside the target, renamed over it
    // on success, so a rejected script leaves no partial ".res".
    QTemporaryFile temp(scriptInfo.path() + QStringLiteral("/.rscq-XXXXXX.res"));
    if (!temp.open()) {
        rscqError(QStringLiteral("cannot write in \"%1\": %2").arg(scriptInfo.path(), temp.errorString()));
        return 2;
    }
    temp.close();

    const QString setting = rscqCompilerSetting();
    const bool useWrc = !setting.isEmpty() && QFileInfo(setting).fileName().startsWith(QLatin1String("wrc"));
    const QString program = setting.isEmpty() ? QStringLiteral("x86_64-w64-mingw32-windres") : setting;
    QStringList cargs;
    if (useWrc) {
        for (const QString& dir : includes) cargs << QStringLiteral("-I") + dir;
        cargs << QStringLiteral("-o") << temp.fileName() << script;
    } else {
        cargs << QStringLiteral("--input-format=rc") << QStringLiteral("--output-format=res");
        for (const QString& dir : includes) cargs << QStringLiteral("--include-dir=") + dir;
        cargs << QStringLiteral("-i") << script << QStringLiteral("-o") << temp.fileName();
    }

    QProcess proc;
    proc.setProcessChannelMode(QProcess::ForwardedChannels);
    proc.start(program, cargs);
    if (!proc.waitForStarted(-1)) {
        rscqError(QStringLiteral("cannot run %1: %2").arg(program, proc.errorString()));
        return 2;
    }
    proc.waitForFinished(-1);
    if (proc.exitStatus() != QProcess::NormalExit) {
        rscqError(QStringLiteral("%1 ended abnormally").arg(program));
        return 2;
    }
    if (proc.exitCode() != 0) {
        rscqError(QStringLiteral("%1 rejected \"%2\" (exit code %3)").arg(program, script).arg(proc.exitCode()));
        return proc.exitCode();
    }
    // The private name was made for this process alone; the ".res" gets the
    // mode of an ordinary new file.
    temp.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                        | QFileDevice::ReadOther);
    if (std::rename(QFile::encodeName(temp.fileName()).constData(), QFile::encodeName(target).constData()) != 0) {
        rscqError(QStringLiteral("cannot write \"%1\"").arg(target));
        return 2;
    }
    temp.setAutoRemove(false);
    return 0;
}
