// The DadoVAD manager: the drivers (base drivers and derived driver
// definitions) and the connection definitions of the process.
//
// Base driver ids: "SQLite", "MySQL" (MariaDB), "FB" (Firebird 3, embedded
// for a plain file path, a server for "host/port:file"), "PG" (PostgreSQL)
// and "ODBC" (unixODBC) have a backend; "TVEVizeriv", "MSSQL", "DB2", "Ora",
// "ASA", "ADS", "QL", "DS", "Infx" and "MSAcc" are names whose connect
// fails with a clear message.
#pragma once

#include "dadovad/Definitions.h"
#include "dadovad/Export.h"

#include <QString>
#include <QStringList>

struct TDVDriverDef {
    QString Name;
    QString BaseDriverID;
    TDVParams Params;
};

class DADOVAD_EXPORT TDVCustomManager {
public:
    TDVCustomManager();
    ~TDVCustomManager();
    TDVCustomManager(const TDVCustomManager&) = delete;
    TDVCustomManager& operator=(const TDVCustomManager&) = delete;

    // Loads the definitions and drivers files on first use (the names of
    // DVDefinitionsFileName and DVDriversFileName unless set before).
    void SetConnectionDefFileName(const QString& fileName);
    QString ConnectionDefFileName() const { return defsFile_; }
    void SetDriverDefFileName(const QString& fileName);
    // Reads both files again; raises EDVException naming a damaged file
    // (what was loaded before stays).
    void Load();
    bool Active() const { return loaded_; }
    // Reads the definitions file again for what others wrote to it, unless
    // that would drop something of this process: a change not saved yet,
    // or definitions kept in memory only (not persistent).  Raises
    // EDVException naming a damaged file (the definitions stay as they
    // were).
    void RefreshConnectionDefFile();

    // Base driver ids first, then the derived drivers; `validate` keeps
    // only the drivers with a backend here.
    QStringList GetDriverNames(bool validate = false);
    // The base driver id of a base or derived driver (ignoring case);
    // empty for an unknown name.
    QString GetBaseDriverID(const QString& driverName);
    QString GetBaseDriverDesc(const QString& driverName);
    const TDVDriverDef* FindDriverDef(const QString& driverName);
    void AddDriverDef(const QString& name, const QString& baseDriverID, const TDVParams& params = {});

    // Definition names of a driver (ignoring case), in order.
    QStringList GetConnectionNames(const QString& driverName);
    TDVConnectionDef* AddConnectionDef(const QString& name, const QString& driverName, const TDVParams& params,
                                       bool persistent);
    void DeleteConnectionDef(const QString& name);
    TDVConnectionDefs& GetConnectionDefs();
    // Writes the definitions file when something changed.
    bool SaveConnectionDefFile();
    // The parameters a connection of the definition opens with: the
    // driver's defaults under the definition's own.
    TDVParams ConnectionParams(const QString& defName);

private:
    void ensureLoaded();
    QString defsFile_, driversFile_;
    bool loaded_ = false;
    TDVConnectionDefs defs_;
    QList<TDVDriverDef> drivers_;
};

// The process's manager.
DADOVAD_EXPORT TDVCustomManager& DVManager();

// The driver manager's physical driver classes: the class registered under
// a driver id and the unit that holds it.  The drivers with a backend here
// are registered from the start ("TDVPhys<ID>DriverLink"'s driver
// "TDVPhys<ID>Driver" in unit "DadoVAD.Phys.<ID>").
struct TDVPhysDriverClassInfo {
    QString ClassName;
    QString UnitName;
};
// The class of a driver id (ignoring case); a derived driver without a
// class of its own answers its base driver's.  False when none.
DADOVAD_EXPORT bool DVFindDriverClass(const QString& driverID, TDVPhysDriverClassInfo* info = nullptr);
// Registers (or replaces) the class of a driver id; an empty class name
// takes the registration away.
DADOVAD_EXPORT void DVRegisterDriverClass(const QString& driverID, const TDVPhysDriverClassInfo& info);
// The base driver ids, in order, and those with a backend here.
DADOVAD_EXPORT const QStringList& DVBaseDriverIDs();
DADOVAD_EXPORT bool DVHasBackend(const QString& baseDriverID);
