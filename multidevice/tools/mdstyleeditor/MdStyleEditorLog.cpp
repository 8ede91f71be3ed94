/*
 * Defines the logging category that the package's warnings are written to.
 */
#include "MdStyleEditorLog.h"

Q_LOGGING_CATEGORY(lcMdStyleEditor, "kx.mdstyleeditor")
