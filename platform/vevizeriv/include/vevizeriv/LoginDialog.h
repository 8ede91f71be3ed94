// The database login dialog of the data-access layers: the database's
// name, the user name and a masked password, OK and Cancel, through the
// dialog service (loom/Dialogs.h).  The password is only handed back; it
// is never recorded, logged or stored.
#pragma once

#include "vevizeriv/Export.h"

#include <QString>

// True when confirmed; `user` and `password` then hold what was typed.
VEVIZERIV_EXPORT bool LoginDialog(const QString& caption, QString& user, QString& password);
