// How the component writer and reader keep a component's design
// information (loom/DesignInfo.h) in a form file.
#pragma once

#include "loom/Classes.h"

#include <QByteArrayView>

// Writes "Left" and "Top" for a component whose class has no property of
// those names of its own.
void writeDesignInfo(TWriter& writer, TComponent& component, TPersistentClass cls);
// Reads "Left" or "Top" into the component's design information; false for
// any other name.
bool readDesignInfo(QByteArrayView name, TComponent& component, TReader& reader);
