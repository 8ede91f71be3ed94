// What the graph view's source files share: the layer list's measures and
// the way a user's gesture runs.
#pragma once

#include "graphviewservice/VisualizationIDE.h"

namespace vgform {

constexpr int kRowHeight = 20;
constexpr int kMaxLayersHeight = 300;
constexpr int kLayersWidth = 200;

// Runs a gesture: what it raises goes to the exception handler.
template <class F>
void gesture(F&& Body)
{
    try {
        Body();
    } catch (...) {
        VGHandleException();
    }
}

} // namespace vgform
