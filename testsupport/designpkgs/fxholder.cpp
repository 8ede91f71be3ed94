// Fixture package that loads a design package from its start and unloads it
// at its end, as the form translator does with the stored design packages:
// the loader's Finalize then runs while the loader's own list changes.
#include "hostcore/PackageLoader.h"

#include <QByteArray>
#include <QString>

namespace FxHolder {
kx::PackageHandle gHeld = 0;
void initialization()
{
    const QString dir = QString::fromLocal8Bit(qgetenv("KX_DESIGN_PACKAGES"));
    gHeld = kx::LoadPackage(dir + QStringLiteral("/dclfxcontrols.so"));
}
void finalization()
{
    if (gHeld) kx::UnloadPackage(gHeld);
    gHeld = 0;
}
} // namespace FxHolder
