// The logging category of the classic database explorer, "kx.classicdbbrowser".
#include "ClassicLog.h"

Q_LOGGING_CATEGORY(lcClassicDbBrowser, "kx.classicdbbrowser")
