// The Libraries category of an Android project's platform node.
#include "ClassesdexContainer.h"

namespace ClassesdexContainer {
TStdClassesdexCategory::TStdClassesdexCategory(const IPtr<IModelContainer>& container, const QString& location,
                                               const IPtr<IInterface>& project)
    : TPlatformNode(sLibrariesCategory, container, project, QStringLiteral("Android"), location, 0)
{
}
} // namespace ClassesdexContainer
