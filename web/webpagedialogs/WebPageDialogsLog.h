// The logging category of the page dialogs: what they refused or could not
// make, beside what they show the person.
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcWebPageDialogs)
