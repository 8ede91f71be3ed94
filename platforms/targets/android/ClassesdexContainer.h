// The Libraries category of an Android project's platform node.
#pragma once

#include "hostdesign/PlatformContainers.h"

namespace ClassesdexContainer {

// The project manager's category node of the Java libraries an Android
// project adds.
class TStdClassesdexCategory : public TPlatformNode {
public:
    TStdClassesdexCategory(const IPtr<IModelContainer>& container, const QString& location, const IPtr<IInterface>& project);
};

// The category's name.
inline const QString sLibrariesCategory = QStringLiteral("Libraries");

} // namespace ClassesdexContainer
