// The JDK key tool wrapper: every keystore operation of the Android
// provisioning page runs the key tool as a child process, waits for it and
// reads its text output.  It also keeps, for the running IDE only, the
// passwords typed for each keystore and alias.
//
// Passwords never appear on the tool's command line: each is handed over
// in a variable of the child's environment that the tool's ":env" option
// forms name.  The language switch for the tool ("JAVA_TOOL_OPTIONS") is
// set in the child's environment only.
#pragma once

#include "androidtarget/Export.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QPixmap>
#include <QString>
#include <QStringList>

namespace KeyToolsWrapper {

// One alias as the tool lists it (texts as printed).
struct TAliasRec {
    QString name;
    QString CreationDate;
    QString ValidFrom;
    friend bool operator==(const TAliasRec&, const TAliasRec&) = default;
};

// The aliases of a verbose listing in the order listed; a later record of
// the same name replaces the earlier in its place.
ANDROIDTARGET_EXPORT QList<TAliasRec> ParseAliasListing(const QString& output);

// The first line of a text (all of it when it holds no line break).
ANDROIDTARGET_EXPORT QString FirstLine(const QString& text);

// The JDK's home folder with a trailing delimiter: the machine registry's
// JDK keys (32-bit view, 64-bit view, then the newer key), then JAVA_HOME,
// then Debian's default JDK, then the JDK of the key tool found on PATH;
// empty when none is found.
ANDROIDTARGET_EXPORT QString JDKHomeFolder();
// The key tool in a JDK home: "bin/KeyTool.exe" or "bin/keytool", the
// name compared without regard to case; "bin/KeyTool.exe" when neither
// exists, empty for an empty home.
ANDROIDTARGET_EXPORT QString KeyToolInJDK(const QString& home);

// Messages.
inline const QString sInvalidKeyTool = QStringLiteral("Invalid KeyTool: %s");
inline const QString sErrorRunningCommand = QStringLiteral("Error running command %s %s");
inline const QString sErrorExecutingCommand = QStringLiteral("Error executing the command");
inline const QString sCheckCertificateFailed = QStringLiteral("Failed to check the certificate, verify your passwords");
// A failed run whose output is empty (the tool gave no reason).
inline const QString sToolFailedSilently = QStringLiteral("The key tool ended with exit code %d.");
// A run that did not end within the runner's time-out.
inline const QString sToolTimedOut = QStringLiteral("The key tool did not end within %d seconds: %s %s");

class ANDROIDTARGET_EXPORT TKeyTools {
public:
    // ToolsLocation empty: the registry JDK's key tool.
    explicit TKeyTools(const QString& ToolsLocation = QString());
    virtual ~TKeyTools();
    TKeyTools(const TKeyTools&) = delete;
    TKeyTools& operator=(const TKeyTools&) = delete;

    static int GetMinPassLen() { return 6; }

    // True when the tool file exists; otherwise raises ENonAIRException.
    bool IsToolAvailable();
    bool Open(const QString& FileName, const QString& Password);
    bool GetCertificates();
    // The alias names in listing order.
    void Populate(QStringList& List) const;
    QString GetAliasInfo(const QString& StoreName, const QString& StorePass, const QString& AliasName);
    // Creates the keystore when the file does not exist yet.
    bool AddAlias(const QString& Alias, const QString& Dname, const QString& ValidDays, const QString& KeyPass);
    // Each runs the change-password dialog first; false when it is cancelled.
    bool ChangePassword(QString& NewPass);
    bool ChangeAliasPassword(QString& NewPass);
    bool DeleteAlias();
    // Checks the keystore and alias passwords on a private copy.
    bool CheckValid();
    QString GetCurrentAliasCreationDate() const;
    QString GetCurrentAliasValidFrom() const;

    void SetFilename(const QString& Name);
    void SetStorePassWord(const QString& Pass);
    void SetCurrentAliasPass(const QString& Pass);
    void SetCurrentAlias(const QString& Alias) { FCurrentAlias = Alias; }
    void SavePassword(const QString& Name, const QString& Pass);
    QString RecoveryPassword(const QString& Name) const;
    QString GetEncryptStorePassWord() const;
    QString GetEncryptCurrentAliasPassword() const;
    static QString DecryptPassword(const QString& Pass);

    QString FileName() const { return FFileName; }
    QString StorePassWord() const { return FStorePassWord; }
    QString CurrentAlias() const { return FCurrentAlias; }
    QString CurrentAliasPass() const { return FCurrentAliasPass; }
    QString LastError() const { return FLastError; }
    QString ToolLocation() const { return FToolLocation; }
    QString CurrentToolLocation() const { return FCurrentToolLocation; }
    const QHash<QString, TAliasRec>& AliasList() const { return FAliasList; }
    QPixmap WarnImg() const { return FWarnImg; }
    void SetWarnImg(const QPixmap& Img) { FWarnImg = Img; }
    // The runner's time-out for one run of the tool.
    int TimeoutSeconds() const { return FTimeoutSeconds; }
    void SetTimeoutSeconds(int Seconds) { FTimeoutSeconds = Seconds; }

    // The tool runs behind the two change dialogs, with the dialog's old
    // and new passwords.
    bool RunChangePassword(const QString& OldPass, const QString& NewPass);
    bool RunChangeAliasPassword(const QString& OldPass, const QString& NewPass);

protected:
    // The change-password dialog (virtual so that callers can put another
    // in its place); true with the passwords when it ended with OK.
    virtual bool AskNewPassword(const QString& Subject, const QString& OldPass, QString& EnteredOld,
                                QString& EnteredNew);

private:
    // One command: the arguments, the text shown in messages (no password
    // in it) and the child's password variables.
    struct Command {
        QStringList args;
        QString shown;
        QList<QPair<QString, QString>> secrets;
        Command& add(const QStringList& a);
        Command& store(const QString& Pass, bool ProtectedAllowed);
        Command& key(const QString& Pass);
        Command& newPass(const QString& Pass);
    };
    bool ExecWaitToString(const Command& Cmd, QString& Output);
    QString GetCheckTools() const;

    QString FFileName;
    QString FStorePassWord;
    QString FCurrentAlias;
    QString FCurrentAliasPass;
    QString FLastError;
    QHash<QString, TAliasRec> FAliasList;
    QStringList FAliasOrder;
    QString FToolLocation;
    QString FCurrentToolLocation;
    QPixmap FWarnImg;
    QHash<QString, QString> FPasswordDict;
    int FTimeoutSeconds = 120;
};

} // namespace KeyToolsWrapper
