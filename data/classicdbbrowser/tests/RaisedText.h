// The message of the explorer error that a call raises, for the tests'
// expectations.
#pragma once

#include "classicdbbrowser/DbExplIF.h"

#include <QString>

#include <functional>

namespace classictest {

inline QString raised(const std::function<void()>& f)
{
    try {
        f();
    } catch (const DbExplIF::ERuDError& e) {
        return e.Message();
    }
    return QStringLiteral("<nothing raised>");
}

} // namespace classictest
