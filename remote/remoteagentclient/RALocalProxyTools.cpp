// The local agent's tool runner (DoRun, RunWait) and the packaging and
// signing it carries out with the SDK tools.
#include "RALocalProxy.h"
#include "RALocalProxySupport.h"

#include "hostcore/Cryptutils.h"

#include "RAToolProcess.h"
#include "RAUtils.h"

#include "hostcore/HostExceptions.h"
#include "rezaveza/Wire.h"
#include "rtl/CodePages.h"
#include "rtl/Paths.h"
#include "rtl/StringList.h"
#include "rtl/SysUtils.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QLocale>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTcpSocket>
#include <QThread>

#include <cmath>
#include <cstdio>
#include <cstring>

namespace RALocalProxy {

using namespace RAClientBase;
using namespace LocalSupport;

namespace {

// "Unable to create process: %s" with the system's message for an error
// number; a "%1" in that message names the program.
QString FormatBadExeErrorMessage(int ErrorCode, const QString& Program)
{
    // For a.exe, the message "%1 is not a valid application" becomes "Unable to create process:
    // a.exe is not a valid application".
    QString msg = QString::fromLocal8Bit(std::strerror(ErrorCode));
    const int at = msg.indexOf(QLatin1String("%1"));
    if (at >= 0) msg.replace(at, 2, QStringLiteral("%s"));
    if (msg.contains(QLatin1String("%s"))) msg.replace(QLatin1String("%s"), Program);
    return QStringLiteral("Unable to create process: %1").arg(msg);
}

// A text split into lines (CR LF, LF or CR), each followed by CR LF.
QString AsLines(const QString& Text)
{
    // Empty text gives an empty result, by which DoRun sees that it has to turn from the tool's
    // error output to its normal output.
    TStringList lines;
    lines.SetText(Text);
    QString r;
    for (const QString& l : lines) r += l + QStringLiteral("\r\n");
    return r;
}

} // namespace

// ---- tool runner -------------------------------------------------------------------------------

bool TLocalMethodsClient::DoRun(const QString& Path, const TToolArgs& Params, const QString& WorkDir, bool Wait,
                                bool Capture, int TimeOut, const TCallbackRef& Callback)
{
    // Wait and Capture choose among four runs. With both, output is collected until the tool ends.
    // Capture alone returns at the first output and leaves the tool running. Wait alone watches
    // for the end and the exit code, and neither starts the tool detached. A callback replaces the
    // time limit, and a TimeOut of 0 means none. FLastError carries captured output as well as
    // error texts; it is emptied here so that callers can take an empty one for no output.
    FLastError.clear();
    bool result = false;
    try {
        const QFileInfo program(RAUtils::FormExtendedPath(Path));
        if (!program.exists()) {
            FLastError = QStringLiteral("Could not find program, '%1'").arg(Path);
            FLastErrNo = ErrProgramNotFound;
            return false;
        }

        // A work folder that is empty or does not exist is passed over without an error; the tool
        // then runs in the folder of its program.
        QString dir;
        if (!WorkDir.isEmpty() && QFileInfo::exists(RAUtils::FormExtendedPath(WorkDir)))
            dir = FixupDirectoryName(WorkDir);
        else dir = ExtractFilePath(kx::normalizeSeparators(Path));

        // Text this process still buffers is written out first, so that it cannot appear after the
        // tool's own on a shared stream.
        std::fflush(stdout);
        std::fflush(stderr);

        QStringList args;
        for (const TToolArg& a : Params) args.append(a.Value);

        // True means here that the tool was started, no more: its exit code is not seen, and
        // TimeOut and Callback have no effect.
        if (!Capture && !Wait) {
            int error = 0;
            if (!RAToolProcess::StartDetached(Path, args, dir, error))
                throw ENonAIRException(FormatBadExeErrorMessage(error, Path));
            return true;
        }

        int error = 0;
        std::unique_ptr<RAToolProcess::TToolProcess> tool = RAToolProcess::TToolProcess::Start(Path, args, dir, error);
        if (!tool) throw ENonAIRException(FormatBadExeErrorMessage(error, Path));
        // From here on the run counts as good until an exit code, a time limit without capture, a
        // cancel or an exception says otherwise.
        result = true;
        // Only a cancel answered during this run fails it.
        bool cancelled = false;

        if (Capture) {
            const bool timeOutCounts = TimeOut != 0 && !Callback;
            int left = TimeOut;
            QByteArray collected;
            bool firstOutput = false;
            for (;;) {
                tool->Pump(RunPollPeriod, !Wait);
                left -= RunPollPeriod;
                // Output is taken before the end is tested, so what came with the last Pump is
                // kept. FLastErrNo changes with the first output, even in a run that succeeds, so
                // it is no sign of failure by itself.
                const QByteArray got = tool->TakeOutput();
                if (!got.isEmpty()) {
                    collected += got;
                    FLastErrNo = ErrToolOutput;
                }
                if (!collected.isEmpty() && !Wait) {
                    firstOutput = true;
                    break;
                }
                if (tool->Ended()) break;
                // Running out of time leaves result true: the tool is killed below and the caller
                // gets what was collected so far.
                if (timeOutCounts && left <= 0) break;
                if (Cancelled(Callback)) {
                    cancelled = true;
                    break;
                }
            }
            // The collected output is the last error (a cancel's text wins).
            if (!cancelled && !collected.isEmpty()) FLastError = kx::fromAnsi(collected);
            // A non-zero exit code fails the run but leaves the output in FLastError, which is why
            // callers test both the result and the text.
            if (tool->Ended()) {
                if (tool->ExitCode() != 0) result = false;
            } else if (firstOutput) {
                tool->KeepRunning(); // the caller wanted only its first output
            } else {
                tool->Kill(); // timed out or cancelled
            }
            if (cancelled) result = false;
        } else {
            if (Callback) {
                for (;;) {
                    tool->Pump(RunPollPeriod, false);
                    if (tool->Ended()) break;
                    if (Cancelled(Callback)) {
                        cancelled = true;
                        break;
                    }
                }
            } else if (TimeOut != 0) {
                // The time is counted in poll periods, not measured, so the limit is in effect
                // rounded up to a whole number of them.
                int left = TimeOut;
                for (;;) {
                    tool->Pump(RunPollPeriod, false);
                    left -= RunPollPeriod;
                    if (tool->Ended() || left <= 0) break;
                }
                if (!tool->Ended()) {
                    tool->Kill();
                    FLastError = DeviceTimeoutText;
                    FLastErrNo = ErrToolOutput;
                    // The false result also keeps the exit code branch below from replacing the
                    // timeout text, should the killed tool count as ended by then.
                    result = false;
                }
            } else {
                while (!tool->Ended()) tool->Pump(RunPollPeriod, false);
            }
            if (cancelled) {
                tool->Kill();
                result = false;
            } else if (result && tool->Ended() && tool->ExitCode() != 0) {
                // The error output is preferred, and the normal output serves tools that report
                // there. A tool x that ends with 1 and the line "bad" gives "Unable to execute 'x'
                // (Error 1)", a line end, and "bad".
                QString text = AsLines(kx::fromAnsi(tool->StdErr()));
                if (text.isEmpty()) text = AsLines(kx::fromAnsi(tool->StdOut()));
                if (!text.isEmpty()) text.prepend(QStringLiteral("\r\n"));
                FLastError = QStringLiteral("Unable to execute '%1' (Error %2)")
                                 .arg(CommandLineText(Path, Params))
                                 .arg(tool->ExitCode())
                             + text;
                FLastErrNo = ErrToolOutput;
                result = false;
            }
        }
    } catch (const ENonAIRException& e) {
        // A failed start gets its own error number, ErrCreateProcess; other exceptions go to
        // SetException without one.
        SetException(e, ErrCreateProcess);
        result = false;
    } catch (const Exception& e) {
        SetException(e);
        result = false;
    }
    // A tool may repeat a password it was given: it never reaches a message.
    for (const TToolArg& a : Params)
        if (a.Secret && !a.Value.isEmpty()) FLastError.replace(a.Value, PasswordMask);
    // The masking comes after the handlers, so it covers captured output and exception texts
    // alike. Empty values are left out because replacing an empty string would put the mask
    // between all characters.
    return result;
}

// Blocks until the tool ends, with no limit and no way to cancel, and is true for exit code 0
// alone. On failure FLastError holds the message.
bool TLocalMethodsClient::RunWait(const QString& Path, const TToolArgs& Params)
{
    return DoRun(Path, Params, QString(), true, false, 0, nullptr);
}
// ---- packaging and signing ------------------------------------------------------------------------

bool TLocalMethodsClient::CreateAndroidPackageFile(const QString& SDKPath, const QString& SrcDir,
                                                   const QString& ClassDir, const QString& ResDir,
                                                   const QString& AssetDir, const QString& Manifest,
                                                   const QString& BasePath, const QString& OutPath, bool Debug)
{
    // SDKPath is the path of the tool itself, here and in the methods below. The switches are
    // those of aapt: -f overwrites an existing package, -M, -F and -I name the manifest, the
    // output and the base package. BasePath is passed on as it came, while the other paths go
    // through FixupRelativePathIfNeeded.
    try {
        TToolArgs p{Lit(QStringLiteral("package")), Lit(QStringLiteral("-f")),
                    Lit(QStringLiteral("-M")),      Quoted(FixupRelativePathIfNeeded(Manifest)),
                    Lit(QStringLiteral("-F")),      Quoted(FixupRelativePathIfNeeded(OutPath)),
                    Lit(QStringLiteral("-I")),      Quoted(BasePath)};
        // A switch is left out together with its empty value; alone it would take the next
        // argument as its value.
        if (!ResDir.isEmpty()) p << Lit(QStringLiteral("-S")) << Quoted(FixupRelativePathIfNeeded(ResDir));
        if (!AssetDir.isEmpty()) p << Lit(QStringLiteral("-A")) << Quoted(FixupRelativePathIfNeeded(AssetDir));
        if (Debug) p << Lit(QStringLiteral("--debug-mode")) << Lit(QStringLiteral("--error-on-failed-insert"));
        // The folders without a switch come last, the source folder first.
        p << Quoted(FixupRelativePathIfNeeded(SrcDir));
        if (!ClassDir.isEmpty()) p << Quoted(FixupRelativePathIfNeeded(ClassDir));
        return RunWait(FixupRelativePathIfNeeded(SDKPath), p);
    } catch (const Exception& e) {
        SetException(e);
        return false;
    }
}

bool TLocalMethodsClient::JarSignApplication(const QString& SDKPath, const QString& Path, const QString& Alias,
                                             const QString& KeyStore, const QString& SigAlg, const QString& DigestAlg,
                                             const QString& StorePass, const QString& KeyPass, bool DecryptPass)
{
    try {
        // One flag covers both passwords. Decryption happens within the try, so its exceptions end
        // as a recorded error and a false result. Secret marks the values that DoRun masks in its
        // messages.
        const QString storePass = DecryptPass ? HostDecryptPassword(StorePass) : StorePass;
        const QString keyPass = DecryptPass ? HostDecryptPassword(KeyPass) : KeyPass;
        TToolArgs p{Lit(QStringLiteral("-keystore")),  Quoted(FixupRelativePathIfNeeded(KeyStore)),
                    Lit(QStringLiteral("-storepass")), Secret(storePass),
                    Lit(QStringLiteral("-keypass")),   Secret(keyPass)};
        if (!SigAlg.isEmpty()) p << Lit(QStringLiteral("-sigalg")) << AsGiven(SigAlg);
        if (!DigestAlg.isEmpty()) p << Lit(QStringLiteral("-digestalg")) << AsGiven(DigestAlg);
        // jarsigner takes these two by position: first the archive, then the alias of the key.
        p << Quoted(FixupRelativePathIfNeeded(Path)) << Quoted(Alias);
        return RunWait(FixupRelativePathIfNeeded(SDKPath), p);
    } catch (const Exception& e) {
        SetException(e);
        return false;
    }
}

bool TLocalMethodsClient::ZipAlignApplication(const QString& SDKPath, const QString& Path, const QString& OutPath,
                                              std::int32_t Size)
{
    try {
        const TToolArgs p{Lit(QString::number(Size)), Quoted(FixupRelativePathIfNeeded(Path)),
                          Quoted(FixupOutputPath(OutPath))};
        return RunWait(FixupRelativePathIfNeeded(SDKPath), p);
    } catch (const Exception& e) {
        SetException(e);
        return false;
    }
}

// With an empty OutPath no -o is passed, and strip then rewrites the input file itself.
bool TLocalMethodsClient::StripDebug(const QString& SDKPath, const QString& Path, const QString& OutPath)
{
    try {
        TToolArgs p{Lit(QStringLiteral("--strip-debug")), Lit(QStringLiteral("--strip-unneeded")),
                    Quoted(FixupRelativePathIfNeeded(Path))};
        if (!OutPath.isEmpty()) p << Lit(QStringLiteral("-o")) << Quoted(FixupOutputPath(OutPath));
        return RunWait(FixupRelativePathIfNeeded(SDKPath), p);
    } catch (const Exception& e) {
        SetException(e);
        return false;
    }
}

// Unlike in JarSignApplication, both passwords are used as they come, without decryption. Optional
// values are not left out either: each switch is passed even if its value is empty. Dname stays
// one argument, whatever blanks or commas it holds.
bool TLocalMethodsClient::GenerateKeyPair(const QString& SDKPath, const QString& Alias, const QString& KeyAlg,
                                          std::int32_t KeySize, const QString& SigAlg, const QString& Dname,
                                          const QString& KeyPass, std::int32_t ValidDays, const QString& KeyStore,
                                          const QString& StorePass)
{
    try {
        const TToolArgs p{Lit(QStringLiteral("-genkey")),
                          Lit(QStringLiteral("-alias")),
                          AsGiven(Alias),
                          Lit(QStringLiteral("-keyalg")),
                          AsGiven(KeyAlg),
                          Lit(QStringLiteral("-keysize")),
                          Lit(QString::number(KeySize)),
                          Lit(QStringLiteral("-sigalg")),
                          AsGiven(SigAlg),
                          Lit(QStringLiteral("-dname")),
                          AsGiven(Dname),
                          Lit(QStringLiteral("-keypass")),
                          Secret(KeyPass),
                          Lit(QStringLiteral("-validity")),
                          Lit(QString::number(ValidDays)),
                          Lit(QStringLiteral("-keystore")),
                          Quoted(FixupRelativePathIfNeeded(KeyStore)),
                          Lit(QStringLiteral("-storepass")),
                          Secret(StorePass)};
        return RunWait(FixupRelativePathIfNeeded(SDKPath), p);
    } catch (const Exception& e) {
        SetException(e);
        return false;
    }
}

// For this pack command -f names the mapping file, which lists what goes into the package; it does
// not force overwriting as in the aapt call. -p names the package to write.
bool TLocalMethodsClient::CreateUWPPackageFile(const QString& ToolPath, const QString& PackageFile,
                                               const QString& MapFile)
{
    try {
        const TToolArgs p{Lit(QStringLiteral("pack")), Lit(QStringLiteral("-f")),
                          Quoted(FixupRelativePathIfNeeded(MapFile)), Lit(QStringLiteral("-p")),
                          Quoted(FixupRelativePathIfNeeded(PackageFile))};
        return RunWait(FixupRelativePathIfNeeded(ToolPath), p);
    } catch (const Exception& e) {
        SetException(e);
        return false;
    }
}

// A password that is not empty is taken to be encrypted, as there is no flag to say otherwise. An
// empty one leaves out -p, for a certificate without a password. The digest is passed in either
// case, and the package comes last.
bool TLocalMethodsClient::SignUWPPackage(const QString& ToolPath, const QString& PackageFile,
                                         const QString& CertificateFile, const QString& DigestAlg,
                                         const QString& Password)
{
    try {
        TToolArgs p{Lit(QStringLiteral("sign")), Lit(QStringLiteral("-f")),
                    Quoted(FixupRelativePathIfNeeded(CertificateFile))};
        if (!Password.isEmpty()) p << Lit(QStringLiteral("-p")) << Secret(HostDecryptPassword(Password), true);
        p << Lit(QStringLiteral("-fd")) << AsGiven(DigestAlg) << Quoted(FixupRelativePathIfNeeded(PackageFile));
        return RunWait(FixupRelativePathIfNeeded(ToolPath), p);
    } catch (const Exception& e) {
        SetException(e);
        return false;
    }
}

} // namespace RALocalProxy
