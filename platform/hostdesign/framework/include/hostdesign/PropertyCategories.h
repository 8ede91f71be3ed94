// The host's property categories: which published properties of a class
// fall in a category such as "Localizable", from a table of property names
// (optionally limited to a class and its descendants) that design packages
// may extend.  A name may hold "*" wildcards ("Drag*", "On*Drop"); an entry
// may instead name a property type, which files every property of it.
#pragma once

#include "hostcore/Registrations.h"
#include "rtl/Export.h"

#include <QString>
#include <QStringList>

// "Localizable"
HOSTDESIGN_EXPORT extern const QString sLocalizableCategoryName;
// The host's other categories.
HOSTDESIGN_EXPORT extern const QString sActionCategoryName;
HOSTDESIGN_EXPORT extern const QString sDragNDropCategoryName;
HOSTDESIGN_EXPORT extern const QString sHelpCategoryName;
HOSTDESIGN_EXPORT extern const QString sLayoutCategoryName;
HOSTDESIGN_EXPORT extern const QString sLegacyCategoryName;
HOSTDESIGN_EXPORT extern const QString sLinkageCategoryName;
HOSTDESIGN_EXPORT extern const QString sLocaleCategoryName;
HOSTDESIGN_EXPORT extern const QString sVisualCategoryName;
HOSTDESIGN_EXPORT extern const QString sInputCategoryName;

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
// The same, also asking the entries that name the property's type.
HOSTDESIGN_EXPORT bool IsPropertyInCategory(const QString& category, const QString& className,
                                            const QString& propertyName, const QString& propertyType);
// An entry for every property of the type; a cookie as above.
HOSTDESIGN_EXPORT int RegisterPropertyTypeInCategory(const QString& category, const QString& propertyType);

namespace kx {
// Design packages' entries, each credited as a "property category"
// registration ("Visual: Left", "Localizable: TCommonCustomForm.HelpFile",
// "Linkage: type TComponent") and taken away with the handle or the
// package.  An empty category or filter is refused with
// EDesignRegistrationError before anything is added.
[[nodiscard]] HOSTDESIGN_EXPORT RegistrationHandle addPropertiesInCategory(const QString& category,
                                                                           const QStringList& filters);
[[nodiscard]] HOSTDESIGN_EXPORT RegistrationHandle addPropertiesInCategory(const QString& category,
                                                                           const QString& className,
                                                                           const QStringList& filters);
[[nodiscard]] HOSTDESIGN_EXPORT RegistrationHandle addPropertyTypeInCategory(const QString& category,
                                                                             const QString& propertyType);
} // namespace kx
