// The value lists and pickers of alias parameters: the client files and
// settings keys they read (tnsnames.ora, sql.ini, the server-name keys of
// the settings store), ODBC data sources per driver, Oracle client
// libraries, and the check of a picked file name.
#pragma once

#include "classicdbbrowser/ExploreProperties.h"
#include "classicdbbrowser/Export.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace CfgRev {

// The service names of a tnsnames.ora text: "#" lines skipped, spaces
// (not tabs) skipped everywhere; a name is what stands before "=", and is
// reported when the parentheses of its description close.  An entry whose
// value does not start with "(" (an IFILE line) ends at its line's end.
CLASSICDBBROWSER_EXPORT QStringList TnsNames(const QByteArray& text);
// The servers of a sql.ini text: each line starting with "[" without its
// first and last characters.
CLASSICDBBROWSER_EXPORT QStringList SqlIniServers(const QByteArray& text);

// The tnsnames.ora file the settings name (key "Software\ORACLE": TNS_ADMIN,
// else ORACLE_HOME's "net80/admin" when that folder exists, else its
// "network/admin"); empty when the key does not open.
CLASSICDBBROWSER_EXPORT QString TnsNamesFile();
// Its service names; nothing without the key; a missing file raises
// EInOutError ("File not found", 2).
CLASSICDBBROWSER_EXPORT QStringList OracleServerNames();
// "SYBASE" of "Software\SYBASE\Setup" with "ini/sql.ini", when it exists.
CLASSICDBBROWSER_EXPORT QStringList SybaseServerNames();
// Value names of "Software\Microsoft\MSSQLServer\Client\ConnectTo".
CLASSICDBBROWSER_EXPORT QStringList MSSQLServerNames();
// Subkey names of "Software\INFORMIX\SqlHosts".
CLASSICDBBROWSER_EXPORT QStringList InformixServerNames();
// The Oracle client libraries for a "DLL32" display text.
CLASSICDBBROWSER_EXPORT QStringList VendorInitLibraries(const QString& dll32);

// The driver manager's library names: the Part's "odbc32.dll" kept as data,
// the Linux driver manager beside it; DB2's call-level interface likewise.
inline const QStringList OdbcLibraryNames = {QStringLiteral("odbc32.dll"), QStringLiteral("libodbc.so.2")};
inline const QStringList Db2LibraryNames = {QStringLiteral("db2cli.dll"), QStringLiteral("libdb2.so.1")};
// The data sources of one ODBC driver (by its description), through the
// first library of `libraries` that loads with "SQLAllocEnv" and
// "SQLDataSources": at most 100 fetches, stopping when the first name comes
// round again; a name equal to the last one added is not added twice.
// With `driverDescription` empty every data source is listed (DB2).
CLASSICDBBROWSER_EXPORT QStringList GetDSN(const QString& driverDescription,
                                           const QStringList& libraries = OdbcLibraryNames);

// A picked file name longer than the engine holds (127 characters) is
// refused: the message to show, or empty when it fits.
inline constexpr int MaxPickedPath = 127;
CLASSICDBBROWSER_EXPORT QString CheckPickedPath(const QString& path);

// ---- Registered editors and value lists ----------------------------------

using DbExplIF::ERuDError;
using DbExplIF::TEGetStrProc;
using DbExplIF::TEProperty;
using DbExplIF::TERegisteredEditor;
using DbExplIF::TERegisteredValues;
using DbExplIF::TExploreObjectClass;

// Folder picker ("Select Directory", starting at the display text).
CLASSICDBBROWSER_EXPORT void EditPath(TEProperty* property);

class CLASSICDBBROWSER_EXPORT TREFolder : public TERegisteredEditor {
public:
    using TERegisteredEditor::TERegisteredEditor;
    void Edit(TEProperty* property) override { EditPath(property); }
};

// A file picker: the chosen name becomes the display text; a name longer
// than 127 characters is refused with a message (the value stays).
class CLASSICDBBROWSER_EXPORT TREFile : public TERegisteredEditor {
public:
    TREFile(TExploreObjectClass exploreClass, const QString& objectClass, const QString& propertyName,
            QString defaultExt, QString filter, QString initialName);
    void Edit(TEProperty* property) override;

private:
    QString defaultExt_, filter_, initialName_;
};

// A fixed producer of choices.
class CLASSICDBBROWSER_EXPORT TRVList : public TERegisteredValues {
public:
    TRVList(TExploreObjectClass exploreClass, const QString& objectClass, const QString& propertyName,
            std::function<QStringList(TEProperty*)> values);
    void GetDisplayTexts(TEProperty* property, const TEGetStrProc& callback) override;

private:
    std::function<QStringList(TEProperty*)> values_;
};

// The language drivers: the value shows as its description, a description
// written stores its symbolic name.
struct TLdObj {
    QString sSymbName;
    int ProductID = 0;
};
CLASSICDBBROWSER_EXPORT void LoadLDNames();
// Descriptions (sorted, the empty one first) with their drivers.
CLASSICDBBROWSER_EXPORT const QList<QPair<QString, TLdObj>>& LDNames();

class CLASSICDBBROWSER_EXPORT TRVLangDriver : public TERegisteredValues {
public:
    TRVLangDriver();
    QString GetText(TEProperty* property, int index) override;
    void SetText(TEProperty* property, int index, const QString& text) override;
    ERuDError* CheckValid(TEProperty* property) override;
    void GetDisplayTexts(TEProperty* property, const TEGetStrProc& callback) override;
};

// Registers the editors of any alias (folder of the schema cache, language
// drivers, Oracle client libraries); the registry owns them.
CLASSICDBBROWSER_EXPORT void initialization();
CLASSICDBBROWSER_EXPORT void finalization();
// Registers the editors and lists of the database node's class (paths,
// database files, data sources, server names).
CLASSICDBBROWSER_EXPORT void RegisterAliasEditors(TExploreObjectClass dbClass);

} // namespace CfgRev
