// The host's property categories: which published properties of a class
// fall in a category such as "Localizable", from a table of property names
// (optionally limited to a class and its descendants) that design packages
// may extend.
#pragma once

#include "rtl/Export.h"

#include <QString>

// "Localizable"
HOSTDESIGN_EXPORT extern const QString sLocalizableCategoryName;

// Whether the property of that class lies in the category (names compare
// ignoring case).  A class's own entries and those of its ancestors in the
// class registry count; so do entries given for every class.
HOSTDESIGN_EXPORT bool IsPropertyInCategory(const QString& category, const QString& className,
                                            const QString& propertyName);
// Adds an entry (an empty class name: every class); answers a cookie for
// UnregisterPropertyInCategory.
HOSTDESIGN_EXPORT int RegisterPropertyInCategory(const QString& category, const QString& className,
                                                 const QString& propertyName);
HOSTDESIGN_EXPORT void UnregisterPropertyInCategory(int cookie);
