// Environment-options data modules of the platform pages.
#include "hostdesign/EnvOptionsAddIns.h"

TDidUzaEnvOptions::TDidUzaEnvOptions(TComponent* owner) : TAddInOptions(owner) {}
TDidUzaEnvOptions::~TDidUzaEnvOptions() = default;

bool FindPropertySheetClass(const QString& className)
{
    return kx::registeredPropertySheets().contains(className);
}
