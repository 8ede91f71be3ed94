/*
 * Holds the one definition behind the header's declaration of lcTaskList.
 */
#include "TaskListLog.h"

Q_LOGGING_CATEGORY(lcTaskList, "kx.tasklist")
