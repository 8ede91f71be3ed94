// The new-connection dialog: a driver and a connection name.
#pragma once

#include "sqldrivereditors/Export.h"

#include <QString>
#include <QStringList>

class QWidget;

namespace AddConn {

// True when OK was pressed with a connection name; `driverName` and
// `connectionName` then hold the choice.  The first of `driverNames` is
// never offered.
SQLDRIVEREDITORS_EXPORT bool GetNewConnectionName(QWidget* owner, const QStringList& driverNames, QString& driverName,
                                                  QString& connectionName);

} // namespace AddConn
