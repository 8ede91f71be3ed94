// Key forms of the host's string-keyed object table.
#include "hostcontrols/Collections.h"

namespace kx::detail {

QString hashTableKey(const QString& key, bool caseSensitive) { return caseSensitive ? key : key.toCaseFolded(); }

} // namespace kx::detail
