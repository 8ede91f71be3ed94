// The JDK key tool wrapper (KeyToolsWrapper.h): command vectors, the runs
// of the tool with their error rules, the listing parser, the password
// check on a private copy, the JDK search and the password cache.
#include "KeyToolsWrapper.h"

#include "ChangePass.h"

#include "hostcore/Cryptutils.h"
#include "hostcore/HostExceptions.h"
#include "hostcore/ProcessRunner.h"
#include "hostcore/RegistryView.h"
#include "rtl/Format.h"
#include "rtl/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace KeyToolsWrapper {

namespace {

// The child's variables that carry the passwords; the command names them
// through the tool's ":env" option forms.
const QString kStorePassVar = QStringLiteral("KX_KEYTOOL_STOREPASS");
const QString kKeyPassVar = QStringLiteral("KX_KEYTOOL_KEYPASS");
const QString kNewPassVar = QStringLiteral("KX_KEYTOOL_NEWPASS");
const QString kJavaToolOptions = QStringLiteral("JAVA_TOOL_OPTIONS");
// The listing parser and the error check look for English words, so the tool must not answer in
// the user's own language.
const QString kEnglish = QStringLiteral("-Duser.language=en");

// For messages only; the process gets the raw argument from args. Text with a space, tab or quote
// is put in quotes, inner quotes are left as they are, and an empty argument shows as "" so that
// it stays visible.
QString ShownArgument(const QString& a)
{
    if (!a.isEmpty() && !a.contains(QLatin1Char(' ')) && !a.contains(QLatin1Char('"'))
        && !a.contains(QLatin1Char('\t')))
        return a;
    return QLatin1Char('"') + a + QLatin1Char('"');
}

// The text after the first occurrence of `label` (ignoring case), trimmed.
QString ValueAfter(const QString& line, const QString& label)
{
    // The label must be in the line, which ParseAliasListing tests before each call; a result of
    // -1 would make the removal below cut at the wrong place.
    const qsizetype at = line.indexOf(label, 0, Qt::CaseInsensitive);
    QString rest = line;
    // Cuts out just the label, so text in front of it would stay. "Alias name: mykey" becomes "
    // mykey" and is trimmed to "mykey".
    rest.remove(at, label.size());
    return rest.trimmed();
}

} // namespace

QList<TAliasRec> ParseAliasListing(const QString& output)
{
    QList<TAliasRec> list;
    // Files a finished record. A nameless one is dropped and a repeated name overwrites the
    // earlier entry, so the names in the result are non-empty and unique; GetCertificates relies
    // on this to keep its hash and its order list in step.
    auto close = [&list](const TAliasRec& rec) {
        if (rec.name.isEmpty()) return;
        for (TAliasRec& r : list)
            if (r.name == rec.name) {
                r = rec;
                return;
            }
        list.append(rec);
    };
    const QString aliasLabel = QStringLiteral("alias name:");
    const QString createdLabel = QStringLiteral("creation date:");
    const QString validLabel = QStringLiteral("valid from:");
    TAliasRec rec;
    // No field is taken until an alias line has been seen, which skips the heading or an error
    // text.
    bool open = false;
    for (QString line : output.split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
        if (line.contains(aliasLabel, Qt::CaseInsensitive)) {
            // A new alias line is what ends the previous record; the last record has no follower
            // and is closed after the loop.
            if (open) close(rec);
            rec = TAliasRec{ValueAfter(line, aliasLabel), {}, {}};
            open = true;
        } else if (!open) {
            continue;
        } else if (line.contains(createdLabel, Qt::CaseInsensitive)) {
            rec.CreationDate = ValueAfter(line, createdLabel);
        } else if (line.contains(validLabel, Qt::CaseInsensitive)) {
            // An entry with a certificate chain prints such a line for each certificate; the last
            // one read is kept.
            rec.ValidFrom = ValueAfter(line, validLabel);
        }
    }
    if (open) close(rec);
    return list;
}

QString FirstLine(const QString& text)
{
    qsizetype end = text.indexOf(QLatin1Char('\n'));
    const qsizetype cr = text.indexOf(QLatin1Char('\r'));
    // The earlier of the two break characters wins: in "a\r\nb" the CR at 1 beats the LF at 2, and
    // the result is "a". A lone CR ends the line too.
    if (cr >= 0 && (end < 0 || cr < end)) end = cr;
    return end < 0 ? text : text.left(end);
}

QString JDKHomeFolder()
{
    QString home = kx::machineJdkHome();
    if (home.isEmpty()) {
        // The JDK whose key tool PATH finds: the folder above its "bin".
        const QString onPath = QStandardPaths::findExecutable(QStringLiteral("keytool"));
        // Links are resolved first, since the PATH entry may be a link in a folder outside the
        // JDK. A real path of /opt/jdk/bin/keytool then gives /opt/jdk.
        const QString real = onPath.isEmpty() ? QString() : QFileInfo(onPath).canonicalFilePath();
        if (!real.isEmpty()) home = QFileInfo(QFileInfo(real).absolutePath()).absolutePath();
    }
    return home.isEmpty() ? QString() : IncludeTrailingPathDelimiter(home);
}

QString KeyToolInJDK(const QString& home)
{
    if (home.isEmpty()) return {};
    const QString bin = IncludeTrailingPathDelimiter(home) + QStringLiteral("bin/");
    const QStringList names = {QStringLiteral("KeyTool.exe"), QStringLiteral("keytool")};
    // Reading the folder gives the name as spelled on disk, which a case-sensitive file system
    // needs in the returned path.
    const QStringList entries = QDir(bin).entryList(QDir::Files);
    // The wanted names form the outer loop, so KeyTool.exe wins over keytool when the folder holds
    // both.
    for (const QString& wanted : names)
        for (const QString& e : entries)
            if (e.compare(wanted, Qt::CaseInsensitive) == 0) return bin + e;
    return bin + names.first();
}

// ---- commands --------------------------------------------------------------------------------

TKeyTools::Command& TKeyTools::Command::add(const QStringList& a)
{
    for (const QString& s : a) {
        args.append(s);
        if (!shown.isEmpty()) shown += QLatin1Char(' ');
        shown += ShownArgument(s);
    }
    return *this;
}

// The password goes into secrets and only the variable's name into args and shown. With an empty
// password the command gets "-protected" where the caller allows it, and otherwise no store
// option.
TKeyTools::Command& TKeyTools::Command::store(const QString& Pass, bool ProtectedAllowed)
{
    if (!Pass.isEmpty()) {
        secrets.append({kStorePassVar, Pass});
        return add({QStringLiteral("-storepass:env"), kStorePassVar});
    }
    return ProtectedAllowed ? add({QStringLiteral("-protected")}) : *this;
}

// An empty password leaves the option out.
TKeyTools::Command& TKeyTools::Command::key(const QString& Pass)
{
    if (Pass.isEmpty()) return *this;
    secrets.append({kKeyPassVar, Pass});
    return add({QStringLiteral("-keypass:env"), kKeyPassVar});
}

// Unlike store and key, this adds the option for an empty password too.
TKeyTools::Command& TKeyTools::Command::newPass(const QString& Pass)
{
    secrets.append({kNewPassVar, Pass});
    return add({QStringLiteral("-new:env"), kNewPassVar});
}

// ---- the object ------------------------------------------------------------------------------

TKeyTools::TKeyTools(const QString& ToolsLocation)
{
    FToolLocation = ToolsLocation.isEmpty() ? KeyToolInJDK(JDKHomeFolder()) : ToolsLocation;
    FCurrentToolLocation = FToolLocation;
}

TKeyTools::~TKeyTools() = default;

QString TKeyTools::GetCheckTools() const
{
    return FToolLocation.isEmpty() ? KeyToolInJDK(JDKHomeFolder()) : FToolLocation;
}

// A missing tool leaves by exception and never as false, which is why the operations below ignore
// the result.
bool TKeyTools::IsToolAvailable()
{
    const QString tool = GetCheckTools();
    if (!tool.isEmpty() && QFileInfo(tool).isFile()) return true;
    throw ENonAIRException(Format(sInvalidKeyTool, {FCurrentToolLocation}));
}

// False means that the tool did not start or ran out of time. A run that ended with an error still
// returns true, with the reason in FLastError, so callers must test both. Output holds the text of
// the last run made.
bool TKeyTools::ExecWaitToString(const Command& Cmd, QString& Output)
{
    FLastError.clear();
    kx::ProcessRun run;
    run.program = FToolLocation;
    run.arguments = Cmd.args;
    run.timeoutSeconds = FTimeoutSeconds;
    run.setEnvironment = Cmd.secrets;
    // Password variables the command does not use are not inherited.
    for (const QString& v : {kStorePassVar, kKeyPassVar, kNewPassVar}) {
        bool used = false;
        for (const auto& s : Cmd.secrets) used = used || s.first == v;
        if (!used) run.unsetEnvironment.append(v);
    }
    // Must stay the last entry, because the retry below takes it off with removeLast.
    run.setEnvironment.append({kJavaToolOptions, kEnglish});
    auto failedToRun = [&](const kx::ProcessOutcome& r) {
        FLastError = r.timedOut ? Format(sToolTimedOut, {FTimeoutSeconds, FToolLocation, Cmd.shown})
                                : Format(sErrorRunningCommand, {FToolLocation, Cmd.shown});
        return false;
    };

    kx::ProcessOutcome r = kx::ExecWaitToString(run);
    Output = r.output;
    if (!r.started || r.timedOut) return failedToRun(r);
    // Exit code 0 is accepted without a look at the text.
    if (r.exitCode == 0) return true;

    // Once more without the language switch, whose notice the JVM prints
    // first: the error is then the first line.
    run.setEnvironment.removeLast();
    // Unset, not just left out, or a value inherited from the IDE would bring the notice back.
    run.unsetEnvironment.append(kJavaToolOptions);
    // The whole command is carried out a second time, with a time-out of its own, and this run's
    // result is the one reported.
    r = kx::ExecWaitToString(run);
    Output = r.output;
    if (!r.started || r.timedOut) return failedToRun(r);
    // The text is searched as well, because a run with exit code 0 may still have printed an error
    // or asked for the key password.
    const QString lower = r.output.toLower();
    if (r.exitCode != 0 || lower.contains(QLatin1String("keytool error"))
        || lower.contains(QLatin1String("enter key password"))) {
        FLastError = FirstLine(r.output);
        if (FLastError.trimmed().isEmpty() && r.exitCode != 0) FLastError = Format(sToolFailedSilently, {r.exitCode});
    }
    return true;
}

// Sets the fields directly, so the password cache is neither cleared nor filled as it is by
// SetFilename and SetStorePassWord. The current alias is reset even when the listing fails.
bool TKeyTools::Open(const QString& FileName, const QString& Password)
{
    IsToolAvailable();
    FFileName = FileName;
    FStorePassWord = Password;
    const bool ok = GetCertificates();
    FCurrentAlias.clear();
    return ok;
}

// Both alias containers are emptied first and then filled from whatever was printed, so after a
// failure they hold no entries of an earlier listing. The hash serves lookups by name, the list
// keeps the order.
bool TKeyTools::GetCertificates()
{
    FAliasList.clear();
    FAliasOrder.clear();
    Command cmd;
    cmd.add({QStringLiteral("-list"), QStringLiteral("-v"), QStringLiteral("-keystore"), FFileName})
        .store(FStorePassWord, true);
    QString out;
    const bool ran = ExecWaitToString(cmd, out);
    for (const TAliasRec& rec : ParseAliasListing(out)) {
        FAliasList.insert(rec.name, rec);
        FAliasOrder.append(rec.name);
    }
    return ran && FLastError.isEmpty();
}

void TKeyTools::Populate(QStringList& List) const { List = FAliasOrder; }

// Works on the store passed in and leaves the opened one alone, but replaces FLastError. The
// result is either the listing or an error text; LastError tells which.
QString TKeyTools::GetAliasInfo(const QString& StoreName, const QString& StorePass, const QString& AliasName)
{
    IsToolAvailable();
    Command cmd;
    cmd.add({QStringLiteral("-list"), QStringLiteral("-keystore"), StoreName})
        .store(StorePass, true)
        .add({QStringLiteral("-alias"), AliasName, QStringLiteral("-v")});
    QString out;
    const bool ran = ExecWaitToString(cmd, out);
    if (!FLastError.isEmpty()) return FLastError;
    return ran ? out : sErrorExecutingCommand;
}

// The new alias becomes the current one only on success. The alias list is not read again here;
// GetCertificates does that.
bool TKeyTools::AddAlias(const QString& Alias, const QString& Dname, const QString& ValidDays, const QString& KeyPass)
{
    IsToolAvailable();
    Command cmd;
    cmd.add({QStringLiteral("-genkey"), QStringLiteral("-v"), QStringLiteral("-keystore"), FFileName})
        .store(FStorePassWord, false)
        .add({QStringLiteral("-alias"), Alias})
        .key(KeyPass)
        .add({QStringLiteral("-dname"), Dname, QStringLiteral("-keyalg"), QStringLiteral("RSA"),
              QStringLiteral("-sigalg"), QStringLiteral("SHA256withRSA"), QStringLiteral("-keysize"),
              QStringLiteral("2048"), QStringLiteral("-validity"), ValidDays});
    QString out;
    if (!ExecWaitToString(cmd, out) || !FLastError.isEmpty()) return false;
    FCurrentAlias = Alias;
    FCurrentAliasPass = KeyPass;
    return true;
}

bool TKeyTools::AskNewPassword(const QString& Subject, const QString& OldPass, QString& EnteredOld, QString& EnteredNew)
{
    ChangePass::TChangePassFrm form;
    // Any result but 1 counts as cancelled and leaves both output strings untouched.
    if (form.Execute(Subject, OldPass, GetMinPassLen(), FWarnImg) != 1) return false;
    EnteredOld = form.OldPass();
    EnteredNew = form.NewPass();
    return true;
}

// NewPass is written only after the tool has accepted the change. FStorePassWord keeps the old
// value, so the caller has to hand the new one to SetStorePassWord before further operations.
bool TKeyTools::ChangePassword(QString& NewPass)
{
    IsToolAvailable();
    QString oldPass, newPass;
    if (!AskNewPassword(QStringLiteral("Key Store[") + FFileName + QLatin1Char(']'), FStorePassWord, oldPass, newPass))
        return false;
    if (!RunChangePassword(oldPass, newPass)) return false;
    NewPass = newPass;
    return true;
}

// As with ChangePassword, the stored alias password stays as it was and the new one reaches the
// caller through NewPass.
bool TKeyTools::ChangeAliasPassword(QString& NewPass)
{
    IsToolAvailable();
    QString oldPass, newPass;
    if (!AskNewPassword(QStringLiteral("Alias[") + FCurrentAlias + QLatin1Char(']'), FCurrentAliasPass, oldPass,
                        newPass))
        return false;
    if (!RunChangeAliasPassword(oldPass, newPass)) return false;
    NewPass = newPass;
    return true;
}

bool TKeyTools::RunChangePassword(const QString& OldPass, const QString& NewPass)
{
    Command cmd;
    cmd.add({QStringLiteral("-storepasswd")})
        .newPass(NewPass)
        .add({QStringLiteral("-keystore"), FFileName})
        .store(OldPass, false)
        .add({QStringLiteral("-v")});
    QString out;
    return ExecWaitToString(cmd, out) && FLastError.isEmpty();
}

// The old key password comes from the argument, but the store is opened with FStorePassWord, which
// must be current.
bool TKeyTools::RunChangeAliasPassword(const QString& OldPass, const QString& NewPass)
{
    Command cmd;
    cmd.add({QStringLiteral("-keypasswd"), QStringLiteral("-alias"), FCurrentAlias})
        .key(OldPass)
        .newPass(NewPass)
        .add({QStringLiteral("-keystore"), FFileName})
        .store(FStorePassWord, false)
        .add({QStringLiteral("-v")});
    QString out;
    return ExecWaitToString(cmd, out) && FLastError.isEmpty();
}

// Neither the alias list nor the current alias is updated; both still name the deleted entry until
// they are set again.
bool TKeyTools::DeleteAlias()
{
    IsToolAvailable();
    Command cmd;
    cmd.add(
           {QStringLiteral("-delete"), QStringLiteral("-alias"), FCurrentAlias, QStringLiteral("-keystore"), FFileName})
        .store(FStorePassWord, false)
        .add({QStringLiteral("-v")});
    QString out;
    return ExecWaitToString(cmd, out) && FLastError.isEmpty();
}

bool TKeyTools::CheckValid()
{
    // The tool rewrites the store it renames in: it works on a copy in a
    // folder of our own (mode 0700, the copy 0600), removed on every path.
    QTemporaryDir dir;
    // Only the last suffix is replaced: "my.release.jks" is copied to "my.release.$$$".
    const QString copy =
        dir.isValid() ? dir.filePath(QFileInfo(FFileName).completeBaseName() + QStringLiteral(".$$$")) : QString();
    bool copied = false;
    if (!copy.isEmpty() && QFileInfo(FFileName).isFile()) {
        QFile src(FFileName);
        QFile dst(copy);
        if (src.open(QIODevice::ReadOnly) && dst.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            // The rights are narrowed before the first byte is written, so the content is not
            // readable by others in between.
            dst.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            // A short write counts as failure. The flush, and the closing of both files at the end
            // of this block, put the full content on disk before the tool opens it.
            copied = dst.write(src.readAll()) == src.size() && dst.flush();
        }
    }
    if (!copied || !QFileInfo::exists(copy)) {
        FLastError = sCheckCertificateFailed;
        return false;
    }
    Command cmd;
    cmd.add({QStringLiteral("-changealias"), QStringLiteral("-alias"), FCurrentAlias, QStringLiteral("-destalias"),
             FCurrentAlias + QStringLiteral("_test")})
        .key(FCurrentAliasPass)
        .add({QStringLiteral("-keystore"), copy})
        .store(FStorePassWord, false)
        .add({QStringLiteral("-v")});
    QString out;
    // A tool that did not run keeps its own message; a refusal by the tool is replaced below by
    // the general text about passwords.
    if (!ExecWaitToString(cmd, out)) return false;
    if (!FLastError.isEmpty()) {
        FLastError = sCheckCertificateFailed;
        return false;
    }
    return true;
}

// An alias missing from the list gives an empty text as well, since value() then returns a default
// record.
QString TKeyTools::GetCurrentAliasCreationDate() const
{
    return FCurrentAlias.isEmpty() ? QString() : FAliasList.value(FCurrentAlias).CreationDate;
}

QString TKeyTools::GetCurrentAliasValidFrom() const
{
    return FCurrentAlias.isEmpty() ? QString() : FAliasList.value(FCurrentAlias).ValidFrom;
}

void TKeyTools::SetFilename(const QString& Name)
{
    if (Name == FFileName) return;
    // Cached alias passwords belong to the previous keystore, where the same alias name may have
    // another password. Setting the same name again keeps them.
    FPasswordDict.clear();
    FFileName = Name;
}

// The cache entry is filed under the current file name, so SetFilename has to come first; called
// later, it would also clear the entry.
void TKeyTools::SetStorePassWord(const QString& Pass)
{
    FStorePassWord = Pass;
    SavePassword(FFileName, Pass);
}

// Needs SetCurrentAlias beforehand, because the password is cached under the current alias; with
// no alias it is kept in the field only.
void TKeyTools::SetCurrentAliasPass(const QString& Pass)
{
    FCurrentAliasPass = Pass;
    SavePassword(FCurrentAlias, Pass);
}

void TKeyTools::SavePassword(const QString& Name, const QString& Pass)
{
    if (!Name.isEmpty()) FPasswordDict.insert(Name, Pass);
}

// An unknown name and a saved empty password both give an empty string.
QString TKeyTools::RecoveryPassword(const QString& Name) const
{
    return Name.isEmpty() ? QString() : FPasswordDict.value(Name);
}

QString TKeyTools::GetEncryptStorePassWord() const { return Cryptutils::EncryptPassword(FStorePassWord); }

QString TKeyTools::GetEncryptCurrentAliasPassword() const { return Cryptutils::EncryptPassword(FCurrentAliasPass); }

QString TKeyTools::DecryptPassword(const QString& Pass) { return Cryptutils::DecryptPassword(Pass); }

} // namespace KeyToolsWrapper
