/*
 * Defines the strings listed in KX_RUD_STRINGS, one QString constant per entry.
 */
#include "dbviewquilldriver/RUDExplorerResStrs.h"

namespace RUDExplorerResStrs {

#define KX_RUD_DEFINE(name, text) const QString name = QStringLiteral(text);
KX_RUD_STRINGS(KX_RUD_DEFINE)
#undef KX_RUD_DEFINE

} // namespace RUDExplorerResStrs
