// How the Object Inspector shows the SQL-driver explorer's node objects:
// their published properties through the class registry, and a
// connection's "Properties" through the value-list editor, one row per
// parameter.  The values of password parameters are shown masked.
#pragma once

#include "dbviewquilldriver/Export.h"

#include "hostdesign/DesignRegistry.h"
#include "loom/Classes.h"

#include <QString>

namespace NodeInspector {

// What a masked value shows.
inline constexpr char16_t kMaskedValue[] = u"********";

// Parameters whose values are never shown: "Password" and
// "DSAuthenticationPassword" (case-insensitive).
DBVIEWQUILLDRIVER_EXPORT bool IsSecretParameter(const QString& name);

// TSimpleObject, the class the value-list editor is registered for.
DBVIEWQUILLDRIVER_EXPORT TPersistentClass SimpleObjectClass();
// The value-list editor of a connection's "Properties".
DBVIEWQUILLDRIVER_EXPORT const TPropertyEditorClassInfo& ValueListProperty();

// Registers the node classes with the class registry (and takes them out).
void RegisterNodeClasses();
void UnRegisterNodeClasses();

} // namespace NodeInspector
