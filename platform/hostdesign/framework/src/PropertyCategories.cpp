// The property-category table: the host's built-in entries of the
// localizable category and the entries design packages add.
#include "hostdesign/PropertyCategories.h"

#include "hostdesign/DesignRegistry.h"

#include "loom/Classes.h"

#include <QRegularExpression>

#include <map>
#include <memory>

// Decides whether a property belongs to a named category and lets design packages add entries that
// take part in that decision. One shared table, built on first use, holds the host's localizable
// entries and the later registrations, keyed by a rising cookie. IsPropertyInCategory walks it
// until an entry fits by category, class and then name or type. The kx functions check their
// arguments, register through the plain functions and record each cookie with the design registry;
// the handle they return takes away both the entries and their records.
const QString sLocalizableCategoryName = QStringLiteral("Localizable");
const QString sActionCategoryName = QStringLiteral("Action");
const QString sDragNDropCategoryName = QStringLiteral("Drag, Drop and Docking");
const QString sHelpCategoryName = QStringLiteral("Help and Hints");
const QString sLayoutCategoryName = QStringLiteral("Layout");
const QString sLegacyCategoryName = QStringLiteral("Legacy");
const QString sLinkageCategoryName = QStringLiteral("Linkage");
const QString sLocaleCategoryName = QStringLiteral("Locale");
const QString sVisualCategoryName = QStringLiteral("Visual");
const QString sInputCategoryName = QStringLiteral("Input");

namespace {

// An entry has one of two shapes: a name entry fills propertyName and leaves propertyType empty, a
// type entry does the reverse. IsPropertyInCategory tells them apart by propertyType alone.
struct CategoryEntry {
    QString category;
    QString className;         // empty: every class
    QString propertyName;      // may hold "*"; empty for a type entry
    QString propertyType = {}; // a type entry's type
};

// Case never counts. A pattern with a star must still cover the whole name: "*Color" fits
// "BorderColor" but not "ColorMap".
bool nameMatches(const QString& pattern, const QString& name)
{
    if (!pattern.contains(QLatin1Char('*'))) return pattern.compare(name, Qt::CaseInsensitive) == 0;
    // The whole name: the conversion anchors the pattern.
    const QRegularExpression re(QRegularExpression::wildcardToRegularExpression(pattern),
                                QRegularExpression::CaseInsensitiveOption);
    return re.match(name).hasMatch();
}

struct CategoryTable {
    std::map<int, CategoryEntry> entries;
    // The cookie given out last. It only grows, so a removed entry's cookie is not handed out
    // again and a late second removal cannot hit a newer entry.
    int last = 0;

    // The built-in entries take cookies 1 to 39: 31 names for any class, 7 for TFont and 1 for
    // TStrings. The first registration after them gets 40.
    CategoryTable()
    {
        // What changes between languages: texts, fonts, sizes and
        // positions, reading order, input method and pictures.
        for (const char* name :
             {"Caption",      "Text",        "Hint",     "Items",          "Lines",         "Font",
              "ParentFont",   "Left",        "Top",      "Width",          "Height",        "ClientWidth",
              "ClientHeight", "Constraints", "BiDiMode", "ParentBiDiMode", "ImeMode",       "ImeName",
              "EditMask",     "Filter",      "Title",    "DisplayLabel",   "DisplayFormat", "EditFormat",
              "Picture",      "Glyph",       "Icon",     "Tabs",           "Panels",        "SimpleText",
              "Columns"})
            entries.emplace(++last, CategoryEntry{sLocalizableCategoryName, QString(), QString::fromLatin1(name)});
        // A font's own properties, and a string list's lines.
        for (const char* name : {"Name", "Size", "Height", "Charset", "Style", "Pitch", "Color"})
            entries.emplace(
                ++last, CategoryEntry{sLocalizableCategoryName, QStringLiteral("TFont"), QString::fromLatin1(name)});
        entries.emplace(++last,
                        CategoryEntry{sLocalizableCategoryName, QStringLiteral("TStrings"), QStringLiteral("Strings")});
    }
};

CategoryTable& table()
{
    static CategoryTable t;
    return t;
}

// Equal names fit without asking the class registry. Otherwise the ancestors of the registered
// class are walked, so a TFont entry also serves a class derived from TFont. A class name the
// registry does not know has no ancestors to walk and fits just by equality or an entry for any
// class.
bool classMatches(const QString& entryClass, const QString& className)
{
    if (entryClass.isEmpty() || entryClass.compare(className, Qt::CaseInsensitive) == 0) return true;
    for (TPersistentClass c = GetClass(className); c; c = c->Parent)
        if (QString::fromUtf8(c->ClassName).compare(entryClass, Qt::CaseInsensitive) == 0) return true;
    return false;
}

} // namespace

bool IsPropertyInCategory(const QString& category, const QString& className, const QString& propertyName)
{
    // With no type to compare, type entries cannot match here; the answer rests on the name
    // entries.
    return IsPropertyInCategory(category, className, propertyName, QString());
}

bool IsPropertyInCategory(const QString& category, const QString& className, const QString& propertyName,
                          const QString& propertyType)
{
    for (const auto& [cookie, e] : table().entries) {
        (void)cookie;
        if (e.category.compare(category, Qt::CaseInsensitive) != 0 || !classMatches(e.className, className)) continue;
        // A type entry ignores the property's name, and it does not match when the caller passed
        // no type.
        if (e.propertyType.isEmpty()
                ? nameMatches(e.propertyName, propertyName)
                : !propertyType.isEmpty() && e.propertyType.compare(propertyType, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

int RegisterPropertyTypeInCategory(const QString& category, const QString& propertyType)
{
    CategoryTable& t = table();
    // Class and name stay empty, so the entry covers properties of this type in any class.
    t.entries.emplace(++t.last, CategoryEntry{category, QString(), QString(), propertyType});
    return t.last;
}

int RegisterPropertyInCategory(const QString& category, const QString& className, const QString& propertyName)
{
    CategoryTable& t = table();
    t.entries.emplace(++t.last, CategoryEntry{category, className, propertyName});
    return t.last;
}

// An unknown cookie erases nothing, so the registry's callback and the handle may both remove the
// same one.
void UnregisterPropertyInCategory(int cookie) { table().entries.erase(cookie); }

namespace kx {

namespace {

[[noreturn]] void refuseCategory(const QString& call, const QString& why)
{
    throw EDesignRegistrationError(QStringLiteral("%1: %2 (package %3)").arg(call, why, currentPackage()));
}

// One recorded registration per cookie; the handle takes them all away.
RegistrationHandle recordEntries(const std::vector<std::pair<int, QString>>& made)
{
    auto ids = std::make_shared<std::vector<RegistrationId>>();
    for (const auto& [cookie, name] : made) {
        const int c = cookie;
        // The callback needs the id that recordRegistration returns only after it has been given
        // the callback. The shared holder bridges this: it starts at 0 and gets the id by the
        // assignment, in time for a later removal.
        auto idHolder = std::make_shared<RegistrationId>(0);
        *idHolder = recordRegistration(QStringLiteral("property category"), name, [c, idHolder] {
            UnregisterPropertyInCategory(c);
            forgetRegistration(*idHolder);
        });
        ids->push_back(*idHolder);
    }
    auto cookies = std::make_shared<std::vector<int>>();
    for (const auto& m : made) cookies->push_back(m.first);
    // The handle shares ownership of both lists, as it outlives this call and its argument. The
    // entries leave the table before their records are forgotten.
    return RegistrationHandle([ids, cookies] {
        for (int c : *cookies) UnregisterPropertyInCategory(c);
        for (RegistrationId id : *ids) forgetRegistration(id);
    });
}

} // namespace

RegistrationHandle addPropertiesInCategory(const QString& category, const QStringList& filters)
{
    return addPropertiesInCategory(category, QString(), filters);
}

RegistrationHandle addPropertiesInCategory(const QString& category, const QString& className,
                                           const QStringList& filters)
{
    const QString call = QStringLiteral("RegisterPropertiesInCategory");
    if (category.isEmpty()) refuseCategory(call, QStringLiteral("the category is empty"));
    // The filters are all checked before the first one is registered, so a refused call leaves the
    // table as it was: "Caption" followed by an empty filter adds neither.
    for (const QString& f : filters)
        if (f.isEmpty()) refuseCategory(call, QStringLiteral("a filter of %1 is empty").arg(category));
    std::vector<std::pair<int, QString>> made;
    // The recorded name shows what was added: "Layout: Left" for any class, "Layout: TPanel.Left"
    // for one class. An empty filter list gives a handle with nothing to remove.
    for (const QString& f : filters)
        made.emplace_back(RegisterPropertyInCategory(category, className, f),
                          category + QStringLiteral(": ")
                              + (className.isEmpty() ? f : className + QLatin1Char('.') + f));
    return recordEntries(made);
}

RegistrationHandle addPropertyTypeInCategory(const QString& category, const QString& propertyType)
{
    const QString call = QStringLiteral("RegisterPropertyInCategory");
    if (category.isEmpty()) refuseCategory(call, QStringLiteral("the category is empty"));
    if (propertyType.isEmpty()) refuseCategory(call, QStringLiteral("the property type of %1 is empty").arg(category));
    return recordEntries({{RegisterPropertyTypeInCategory(category, propertyType),
                           category + QStringLiteral(": type ") + propertyType}});
}

} // namespace kx
