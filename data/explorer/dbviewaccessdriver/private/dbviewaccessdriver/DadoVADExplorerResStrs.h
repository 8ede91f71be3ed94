// The DadoVAD plug-in's resource strings (texts exact, trailing blanks
// included).
#pragma once

#include "dbviewaccessdriver/Export.h"

#include <QString>

namespace DadoVADExplorerResStrs {

// Holds the plug-in's fixed texts once, as pairs of name and text, and turns the list into
// declarations by handing each pair to a macro passed as X. Here that macro makes extern QString
// constants inside the namespace; KX_DV_STRINGS stays defined afterwards, so the same pairs can be
// expanded again with another macro. Each row but the last must end in a backslash, and a //
// comment inside the list would swallow the rows after it, since lines are joined before comments
// are removed. Callers must fill the single %s in sAddConnection, sRenameConnection and
// sDeleteConnConfirm.
#define KX_DV_STRINGS(X)                                                                                               \
    X(sTablesNode, "Tables")                                                                                           \
    X(sViewsNode, "Views")                                                                                             \
    X(sProceduresNode, "Procedures")                                                                                   \
    X(sIndicesNode, "Indices")                                                                                         \
    X(sPrimaryKeyNode, "Primary Key")                                                                                  \
    X(sForeignKeysNode, "Foreign Keys")                                                                                \
    X(sGeneratorsNode, "Generators")                                                                                   \
    X(sExecuteSQLCaption, "Execute SQL")                                                                               \
    X(sClearSQLCaption, "Clear SQL")                                                                                   \
    X(sFormatSQLCaption, "SQL statement per line")                                                                     \
    X(sBeginTransactionCaption, "Begin transaction")                                                                   \
    X(sCommitCaption, "Commit transaction")                                                                            \
    X(sRollbackCaption, "Rollback transaction")                                                                        \
    X(sViewData, "View")                                                                                               \
    X(sRefreshMenu, "&Refresh")                                                                                        \
    X(sAddNewConnectionMenu, "&Add New Connection")                                                                    \
    X(sSQLWindowMenu, "SQL &Window")                                                                                   \
    X(sCloseMenu, "&Close")                                                                                            \
    X(sModifyMenu, "&Modify")                                                                                          \
    X(sRenameMenu, "Rena&me")                                                                                          \
    X(sDeleteMenu, "&Delete")                                                                                          \
    X(sViewMenu, "&View")                                                                                              \
    X(sAddConnection, "Add %s Connection")                                                                             \
    X(sAddConnPrompt, "Name for connection: ")                                                                         \
    X(sConnectionNameExists, "Connection name exists already!")                                                        \
    X(sNotDVConfigIntf, "Connection config admin class does not support IDadoVADConnectionConfig")                     \
    X(sRenameConnection, "Rename %s Connection")                                                                       \
    X(sRenameConnPrompt, "New name for connection: ")                                                                  \
    X(sDeleteConnConfirm, "Do you really want to delete %s?")

// Drops the text and keeps the name: X(sTablesNode, "Tables") becomes an exported "extern const
// QString sTablesNode;". Without extern, a const at namespace scope is local to its translation
// unit, so each including source would get an empty string of its own.
#define KX_DV_DECLARE(name, text) DBVIEWACCESSDRIVER_EXPORT extern const QString name;
// No semicolon follows, as each expanded declaration brings its own. Code that runs while other
// namespace-scope objects are being constructed can't count on these strings being built yet,
// because C++ leaves that order open between translation units.
KX_DV_STRINGS(KX_DV_DECLARE)
#undef KX_DV_DECLARE

} // namespace DadoVADExplorerResStrs
