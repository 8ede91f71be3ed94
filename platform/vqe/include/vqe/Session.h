// The engine's session: aliases in three configuration modes, driver
// defaults with per-parameter help, the configuration file, the open
// databases and their notifications, session properties, language drivers
// and the engine's callbacks.
//
// Modes: virtual aliases are unixODBC's data sources (driver: the ODBC
// driver's name); persistent aliases live in the configuration file;
// session aliases only in this process; registered data dictionaries live
// in the configuration file too.  The configuration file is
// $KPX_VQE_CONFIG when set, else fnAppDataDir()/VQE/vqe.cfg; it is written
// through a temporary file and a rename with mode 0600, since it holds
// "PASSWORD" values.  A damaged file is refused naming it, and the session
// then never writes over it.
#pragma once

#include "vqe/Backend.h"
#include "vqe/Config.h"
#include "vqe/Dictionary.h"
#include "vqe/Export.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class TDatabase;

enum TConfigModeFlag : unsigned { cfmVirtual = 1, cfmPersistent = 2, cfmSession = 4 };
using TConfigModes = unsigned;
inline constexpr TConfigModes cmAll = cfmVirtual | cfmPersistent | cfmSession;

enum class TDBEvent { dbOpen, dbClose, dbAdd, dbRemove, dbAddAlias, dbDeleteAlias };
// param: the TDatabase* for open and close, the alias name (QString*) for
// alias events.
using TDatabaseEvent = std::function<void(TDBEvent event, void* param)>;

// Session properties by the engine's ids.
inline constexpr unsigned sesCfgRefresh = 0x0002000F; // re-reads the virtual aliases when set
// The session's current data dictionary (a string property, up to 32
// characters; empty or a registered dictionary's name).
inline constexpr unsigned sesDRName = 0x00020009;
// While set, the engine logs into a dictionary's database itself when it
// opens or makes the dictionary (our own id).
inline constexpr unsigned sesDRDbLogin = 0x00020010;
// Cursor properties.
inline constexpr unsigned curTableType = 0x00050002;
inline constexpr unsigned curXltMode = 0x00050005;

struct VQE_EXPORT TLangDriverInfo {
    QString SymbolicName; // at most 20 characters
    QString Description;
    int ProductId = 0;
};

// The engine's input request (callback type 3): a record of 778 bytes.
inline constexpr int cbInputReq = 3;
#pragma pack(push, 1)
struct TVQEInputEntry {
    char Keyword[32];
    char Help[128];
};
struct TVQEInputReq {
    quint32 InputId;
    quint16 EntryCount;
    quint16 SelectedEntry; // 1-based
    quint16 Save;
    char Message[128];
    TVQEInputEntry Entries[4];
};
#pragma pack(pop)
static_assert(sizeof(TVQEInputReq) == 778);
// Answers of a callback.
enum TCBRType { cbrUSEDEF = 0, cbrCONTINUE = 1, cbrABORT = 2, cbrCHKINPUT = 3 };
using TVQECallbackProc = std::function<TCBRType(void* buffer)>;

class VQE_EXPORT TSession {
public:
    TSession();
    ~TSession();
    TSession(const TSession&) = delete;
    TSession& operator=(const TSession&) = delete;

    // The configuration file's path.
    static QString ConfigFileName();
    // Re-reads the configuration file (raises for a damaged one).
    void LoadConfigFile();
    void SaveConfigFile();

    TConfigModes ConfigMode() const { return configMode_; }
    void SetConfigMode(TConfigModes modes) { configMode_ = modes; }

    // Aliases of the current configuration modes, sorted.
    QStringList GetAliasNames();
    bool IsAlias(const QString& name);
    // Raises VqeErr::Unknown for an alias the current modes lack.
    QString GetAliasDriverName(const QString& name);
    QStringList GetAliasParams(const QString& name);
    QStringList GetDriverNames();
    // A driver of the ODBC driver manager (one a virtual alias may name).
    bool IsOdbcDriver(const QString& driver);
    // The driver's "DB OPEN" defaults as "Name=Value" lines.
    QStringList GetDriverParams(const QString& driver);
    // The lines of a configuration path: "\DRIVERS\<driver>\INIT" or "\DB OPEN".
    QStringList GetConfigParams(const QString& path);
    bool HasConfigPath(const QString& path);
    // The help of one parameter under a path ("\DRIVERS\<driver>\DB OPEN");
    // empty when none.
    QString CfgGetHelp(const QString& path, const QString& param);

    // Alias operations in the current mode: session aliases while it
    // includes session and not persistent, else persistent ones.
    void AddAlias(const QString& name, const QString& driver, const QStringList& params);
    void AddStandardAlias(const QString& name, const QString& path, const QString& defaultDriver);
    // Lines "Name=Value"; an empty value removes the parameter.
    void ModifyAlias(const QString& name, const QStringList& params);
    void DeleteAlias(const QString& name);

    // Databases.  OpenDatabase answers the open database of that name, or a
    // new temporary component opened on the alias.
    TDatabase* OpenDatabase(const QString& name);
    void CloseDatabase(TDatabase* database);
    TDatabase* FindDatabase(const QString& name) const;
    const std::vector<TDatabase*>& Databases() const { return databases_; }
    // Closes and frees every temporary database.
    void DropConnections();

    // The notification handler; callers chain to the one they replace.
    const TDatabaseEvent& OnDBNotify() const { return onNotify_; }
    void SetOnDBNotify(TDatabaseEvent handler) { onNotify_ = std::move(handler); }

    // Session properties (sesCfgRefresh, sesDRDbLogin; sesDRName as a
    // string); unknown ids raise.
    int GetIntProp(unsigned id) const;
    void SetIntProp(unsigned id, int value);
    QString GetStringProp(unsigned id) const;
    // sesDRName: empty, or the name of a registered dictionary
    // (VqeErr::Dictionary otherwise, nothing changed).
    void SetStringProp(unsigned id, const QString& value);

    // The data dictionaries registered with the engine (the engine's calls
    // in vqe/Dictionary.h keep them), by name without regard to case, and
    // the engine's default one.  They are kept in the configuration file:
    // each change is saved at once, and a change the file does not take
    // (one that could not be read, or cannot be written) is refused with
    // nothing changed.
    QList<TDrInfo> Dictionaries();
    bool FindDictionary(const QString& name, TDrInfo* info = nullptr);
    void AddDictionary(const TDrInfo& info); // raises for a name taken
    void RemoveDictionary(const QString& name);
    QString DefaultDictionary();
    void SetDefaultDictionary(const QString& name);

    QList<TLangDriverInfo> LanguageDrivers() const;

    // Passwords for tables and databases that ask for one.
    void AddPassword(const QString& password);
    QStringList Passwords() const { return passwords_; }
    std::function<bool(QString& password)> OnPassword;
    // Asks OnPassword for one; false when there is none.
    bool GetPassword();

    // Engine callbacks by type; only the input request is raised here.
    void RegisterCallback(int type, TVQECallbackProc proc);
    void UnregisterCallback(int type);
    // Raises an input request; without a callback the default is used.
    TCBRType RequestInput(TVQEInputReq& request);

    // For the databases and their components.
    void NotifyEvent(TDBEvent event, void* param);
    void AddDatabase(TDatabase* database);
    void RemoveDatabase(TDatabase* database);
    // The alias's driver and parameters, found in any mode (session first).
    bool FindAlias(const QString& name, QString* driver, QStringList* params, TConfigModes* mode = nullptr);

private:
    struct Virtual;
    void ensureLoaded();
    void refreshVirtual();
    TConfigModes addMode() const;
    // Changes the configuration file's contents and saves them; restores
    // them when the save fails.
    void changePersistent(const std::function<void(TVqeConfig&)>& change);

    TConfigModes configMode_ = cmAll;
    TVqeConfig persistent_;
    TVqeConfig session_;
    bool loaded_ = false;
    bool damaged_ = false;
    QString damage_;
    std::unique_ptr<Virtual> virtual_;
    std::vector<TDatabase*> databases_;
    TDatabaseEvent onNotify_;
    int cfgRefresh_ = 0;
    int drDbLogin_ = 0;
    QString drName_;
    QStringList passwords_;
    QMap<int, TVQECallbackProc> callbacks_;
};

// The process's session, made on first use; the procedures registered with
// RegisterVQEInitProc run then, in order.
VQE_EXPORT TSession& Session();
// Answers an id for UnregisterVQEInitProc (a package that registered one
// takes it back when it goes).
VQE_EXPORT int RegisterVQEInitProc(std::function<void()> proc);
VQE_EXPORT void UnregisterVQEInitProc(int id);
// The process's session when one was made, else nullptr.
VQE_EXPORT TSession* CurrentSession();
// Frees the process's session (tests, shut-down); the next Session() makes
// a new one.
VQE_EXPORT void ResetSession();
