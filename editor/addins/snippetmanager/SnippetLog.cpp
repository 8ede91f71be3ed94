// The package's logging category.
#include "SnippetLog.h"

Q_LOGGING_CATEGORY(lcSnippets, "kx.snippetmanager")
