// The modeling engine's companion assemblies (the menu designer and the
// audits user interface): the IDE registers them as add-ins beside the
// engine; the stand-ins add nothing.
#include "hostdotnet/ManagedAddIns.h"

extern "C" KX_DECL_EXPORT void KxManagedAddInStart(IManagedAddInSite* Site) { Q_UNUSED(Site); }
