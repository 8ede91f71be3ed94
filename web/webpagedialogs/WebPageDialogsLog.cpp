// The logging category of the page dialogs, "kx.webpagedialogs".
#include "WebPageDialogsLog.h"

Q_LOGGING_CATEGORY(lcWebPageDialogs, "kx.webpagedialogs")
