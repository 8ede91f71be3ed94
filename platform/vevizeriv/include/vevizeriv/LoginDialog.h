// The database login dialog of the data-access layers: the database's
// name, the user name and a masked password, OK and Cancel, through the
// dialog service (loom/Dialogs.h).  The password is only handed back; it
// is never recorded, logged or stored.
#pragma once

#include "vevizeriv/Export.h"

#include <QString>

#include <functional>

// True when confirmed; `user` and `password` then hold what was typed.
VEVIZERIV_EXPORT bool LoginDialog(const QString& caption, QString& user, QString& password);

// The class library's extended login dialog: the database's name, the user
// name (shown, and editable unless `userNameReadOnly`) and the password;
// true when confirmed.  Starts as a dialog through the dialog service;
// packages and tests may replace it or leave it unset (no dialog).
using TLoginDialogExProc =
    std::function<bool(const QString& databaseName, QString& userName, QString& password, bool userNameReadOnly)>;
VEVIZERIV_EXPORT extern TLoginDialogExProc LoginDialogExProc;
