// Stored procedures of the Qt SQL backends: their parameter lists from the
// catalog, and calls that bring output parameters back.
#pragma once

#include "Backend.h"

#include <QSqlDatabase>

namespace vevizeriv {

// MariaDB: information_schema.PARAMETERS of the procedure in the schema
// (the connection's database when empty).
std::vector<ProcedureParam> mysqlProcedureParams(Backend& b, const QString& name, const QString& schema);
// Firebird: RDB$PROCEDURE_PARAMETERS, inputs then outputs.
std::vector<ProcedureParam> firebirdProcedureParams(Backend& b, const QString& name);

// CALL with the input values as literals the driver formats; output and
// in/out parameters travel through session variables and come back into
// `params`.
int mysqlCall(Backend& b, QSqlDatabase db, const QString& qualified, TParams* params, QueryRows* rows);
// SELECT from a selectable procedure when rows are wanted, else EXECUTE
// PROCEDURE, whose one row sets the output parameters in order.
int firebirdCall(Backend& b, const QString& qualified, TParams* params, QueryRows* rows);

} // namespace vevizeriv
