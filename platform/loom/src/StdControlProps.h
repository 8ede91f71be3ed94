// The property tables of the standard controls (StdControlProps.cpp), for
// the registration in StdControls.cpp.
#pragma once

#include "loom/Classes.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <vector>

class TComponent;
class TControl;

namespace stdcontrols {

// A control's touch settings as the form holds them: the gesture manager
// it takes its gestures from and the interactive gestures it answers.
class TControlTouch : public QObject, public TPersistent {
public:
    using QObject::QObject;
    QPointer<TComponent> GestureManager;
    qulonglong InteractiveGestures = 0;
    qulonglong InteractiveGestureOptions = 0;
};

TPropInfo boolProp(const char* name, std::function<bool(TControl&)> get, std::function<void(TControl&, bool)> set);
// A control's caption or text.
TPropInfo textProp(const char* name);
// A property kept as a value only (alignment, tab order...).
TPropInfo keptProp(const char* name, TPropKind kind, QStringList names = {});
// An event: the name of its handler method, kept as read.
TPropInfo eventProp(const char* name);
// A set property of the touch settings, its members' names given.
TPropInfo touchSetProp(const char* name, qulonglong TControlTouch::*field, QStringList names);
TPropInfo stringsProp(const char* name);

// The published properties of TFont, TControl and TCustomForm.
std::vector<TPropInfo> fontProps();
std::vector<TPropInfo> controlProps();
std::vector<TPropInfo> formProps();

} // namespace stdcontrols
