// The SQL-driver plug-in's resource strings (texts exact, trailing blanks
// included).
#pragma once

#include "dbviewquilldriver/Export.h"

#include <QString>

namespace RUDExplorerResStrs {

// One list of name and text pairs, written as a macro that takes another macro, X, and applies it
// to each pair, so that whatever is generated from the list gets the same names in the same order.
// A new string is a new X(name, text) entry here. Each line but the last must end in its backslash
// with nothing after it, since a line without one ends the list there, and a "//" comment inside
// would swallow the entries after it. A "%s" is a place for an argument, so adding or dropping one
// changes what the code formatting that text must pass.
#define KX_RUD_STRINGS(X)                                                                                              \
    X(sRUDFilesNotFound, "Unable to find veVizeriv configuration files")                                               \
    X(sDataExplorerServiceNotRegistered, "Data Explorer service not registered")                                       \
    X(sDeleteConnConfirm, "Do you really want to delete %s?")                                                          \
    X(sConnectionNameExists, "Connection name exists already!")                                                        \
    X(sRenameConnection, "Rename %s Connection")                                                                       \
    X(sRenameConnPrompt, "New name for connection: ")                                                                  \
    X(sAddConnection, "Add %s Connection")                                                                             \
    X(sAddConnPrompt, "Name for connection: ")                                                                         \
    X(sTableName, "Table Name")                                                                                        \
    X(sTableNamePrompt, "Name for table: ")                                                                            \
    X(sInvalidValueFrame, "Frame class needs to support IMethodValueFrame interface")                                  \
    X(sMinimumOneField, "Must have at least one field")                                                                \
    X(sNoTableAdminSet, "A table admin was unexpectedly unset")                                                        \
    X(sNoDSMethodAdminSet, "A RezaVeza method admin was unexpectedly unset")                                           \
    X(sNoRUDMethodAdminSet, "A RUD method admin was unexpectedly unset")                                               \
    X(sUnsupportedTableAdminIntf, "Data admin class does not support ITableAdmin")                                     \
    X(sUnsupportedMethodAdminIntf, "Data admin class does not support IMethodAdmin")                                   \
    X(sNotRUDConfigIntf, "Connection config admin class does not support IVEVizerivConnectionConfig")                  \
    X(sTestingConnection, "Testing Connection...")                                                                     \
    X(sTestConnectionSuccess, "Test connection succeeded")                                                             \
    X(sTestConnectionFailure, "Failed")                                                                                \
    X(sTablesNode, "Tables")                                                                                           \
    X(sViewsNode, "Views")                                                                                             \
    X(sMethodsNode, "ServerMethods")                                                                                   \
    X(sProceduresNode, "Procedures")                                                                                   \
    X(sIndicesNode, "Indices")                                                                                         \
    X(sNewTable, "New Table")                                                                                          \
    X(sSQLWindow, "SQL Window")                                                                                        \
    X(sAlterTable, "Alter")                                                                                            \
    X(sViewData, "View")                                                                                               \
    X(sViewMethod, "View Method")                                                                                      \
    X(sReloadMenu, "&Reload")                                                                                          \
    X(sRefreshMenu, "&Refresh")                                                                                        \
    X(sAddNewConnectionMenu, "&Add New Connection")                                                                    \
    X(sSQLWindowMenu, "SQL &Window")                                                                                   \
    X(sCloseMenu, "&Close")                                                                                            \
    X(sModifyMenu, "&Modify")                                                                                          \
    X(sRenameMenu, "Rena&me")                                                                                          \
    X(sDeleteMenu, "&Delete")                                                                                          \
    X(sNewTableMenu, "&New Table")                                                                                     \
    X(sViewMenu, "&View")                                                                                              \
    X(sAlterMenu, "&Alter")                                                                                            \
    X(sNewSimilarMenu, "&New Similar")                                                                                 \
    X(sDropMenu, "&Drop")                                                                                              \
    X(sBeginTransactionCaption, "Begin transaction")                                                                   \
    X(sCommitCaption, "Commit transaction")                                                                            \
    X(sRollbackCaption, "Rollback transaction")                                                                        \
    X(sParameterListCaption, "Parameters:")                                                                            \
    X(sClearValueCaption, "Clear value")                                                                               \
    X(sAddFieldHint, "Add field")                                                                                      \
    X(sRemoveFieldHint, "Remove field")                                                                                \
    X(sShowDDLHint, "Show DDL")                                                                                        \
    X(sSaveFieldsHint, "Save table")                                                                                   \
    X(sFieldNameCaption, "Name")                                                                                       \
    X(sFieldDataTypeCaption, "Data Type")                                                                              \
    X(sFieldScaleCaption, "Scale")                                                                                     \
    X(sFieldPrecisionCaption, "Precision")                                                                             \
    X(sFieldPrimaryKeyCaption, "Primary Key")                                                                          \
    X(sFieldNullableCaption, "Nullable")                                                                               \
    X(sTestConnectionCaption, "Test Connection")                                                                       \
    X(sAdvancedCaption, "Advanced")                                                                                    \
    X(sOKCaption, "OK")                                                                                                \
    X(sCancelCaption, "Cancel")                                                                                        \
    X(sExecuteSQLCaption, "Execute SQL")                                                                               \
    X(sClearSQLCaption, "Clear SQL")                                                                                   \
    X(sFormatSQLCaption, "SQL statement per line")

// Turns one pair into a declaration and ignores the text: X(sTablesNode, "Tables") becomes an
// exported "extern const QString sTablesNode;". The extern matters because a const at namespace
// scope is otherwise private to each source file, which would give every includer its own empty
// string. Each name therefore needs exactly one definition, in one source file of the library. The
// strings are objects with constructors, so the initializer of a static object in another source
// file must not rely on them: the order of initialization between source files is not fixed, and
// the string may not be constructed yet.
#define KX_RUD_DECLARE(name, text) DBVIEWQUILLDRIVER_EXPORT extern const QString name;
// Expands the list inside the namespace, so a string is reached as
// RUDExplorerResStrs::sTablesNode. No semicolon follows because each declaration brings its own.
// The helper macro has to be defined by this point, not where the list is written, as the list's X
// is filled in only on expansion; that is also why the helper can be dropped right after.
// KX_RUD_STRINGS itself stays defined for whoever includes this header, so the same list can be
// expanded again with a different macro, for instance one that uses the text as well as the name.
// Macros ignore namespaces, so its name must stay unique among all includers.
KX_RUD_STRINGS(KX_RUD_DECLARE)
#undef KX_RUD_DECLARE

} // namespace RUDExplorerResStrs
