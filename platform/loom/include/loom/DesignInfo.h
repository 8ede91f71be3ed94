// The designer's place of a component that has no place of its own (a
// non-visual component shown as an icon on a form): the left in the low and
// the top in the high signed 16 bits of its design information, 0 when it
// was never placed.  Form files keep the two halves as the properties
// "Left" and "Top", each when it is not 0, for a component whose class
// neither publishes nor defines properties of those names; reading them
// back sets the halves.
#pragma once

#include "loom/Component.h"

#include <QPoint>

LOOM_EXPORT qint32 ComponentDesignInfo(const TComponent* Component);
LOOM_EXPORT void SetComponentDesignInfo(TComponent* Component, qint32 Value);
// A place packed that way, and unpacked again.
LOOM_EXPORT qint32 PackDesignInfo(const QPoint& TopLeft);
LOOM_EXPORT QPoint UnpackDesignInfo(qint32 Info);

// The class name a root is written under when it is not its class's name
// (a module's own class, TClientModule1, read into the library's data
// module by its designer); empty: its class's name.
LOOM_EXPORT QString StreamClassName(const TComponent* Root);
LOOM_EXPORT void SetStreamClassName(TComponent* Root, const QString& ClassName);
