/*
 * Holds the single definition of the category that the header declares.
 */
#include "ComServerBaseLog.h"

Q_LOGGING_CATEGORY(lcComServerBase, "kx.comserverbase")
