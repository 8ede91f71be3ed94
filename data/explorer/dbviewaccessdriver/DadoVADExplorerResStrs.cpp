/*
 * Defines each string listed in KX_DV_STRINGS as a QString constant under its name.
 */
#include "dbviewaccessdriver/DadoVADExplorerResStrs.h"

namespace DadoVADExplorerResStrs {

#define KX_DV_DEFINE(name, text) const QString name = QStringLiteral(text);
KX_DV_STRINGS(KX_DV_DEFINE)
#undef KX_DV_DEFINE

} // namespace DadoVADExplorerResStrs
