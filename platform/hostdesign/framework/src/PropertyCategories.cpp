// The property-category table: the host's built-in entries of the
// localizable category and the entries design packages add.
#include "hostdesign/PropertyCategories.h"

#include "loom/Classes.h"

#include <map>

const QString sLocalizableCategoryName = QStringLiteral("Localizable");

namespace {

struct CategoryEntry {
    QString category;
    QString className; // empty: every class
    QString propertyName;
};

struct CategoryTable {
    std::map<int, CategoryEntry> entries;
    int last = 0;

    CategoryTable()
    {
        // What changes between languages: texts, fonts, sizes and
        // positions, reading order, input method and pictures.
        for (const char* name :
             {"Caption", "Text", "Hint", "Items", "Lines", "Font", "ParentFont", "Left", "Top", "Width", "Height",
              "ClientWidth", "ClientHeight", "Constraints", "BiDiMode", "ParentBiDiMode", "ImeMode", "ImeName",
              "EditMask", "Filter", "Title", "DisplayLabel", "DisplayFormat", "EditFormat", "Picture", "Glyph", "Icon",
              "Tabs", "Panels", "SimpleText", "Columns"})
            entries.emplace(++last, CategoryEntry{sLocalizableCategoryName, QString(), QString::fromLatin1(name)});
        // A font's own properties, and a string list's lines.
        for (const char* name : {"Name", "Size", "Height", "Charset", "Style", "Pitch", "Color"})
            entries.emplace(++last, CategoryEntry{sLocalizableCategoryName, QStringLiteral("TFont"),
                                                  QString::fromLatin1(name)});
        entries.emplace(++last, CategoryEntry{sLocalizableCategoryName, QStringLiteral("TStrings"),
                                              QStringLiteral("Strings")});
    }
};

CategoryTable& table()
{
    static CategoryTable t;
    return t;
}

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
    for (const auto& [cookie, e] : table().entries) {
        (void)cookie;
        if (e.category.compare(category, Qt::CaseInsensitive) == 0
            && e.propertyName.compare(propertyName, Qt::CaseInsensitive) == 0 && classMatches(e.className, className))
            return true;
    }
    return false;
}

int RegisterPropertyInCategory(const QString& category, const QString& className, const QString& propertyName)
{
    CategoryTable& t = table();
    t.entries.emplace(++t.last, CategoryEntry{category, className, propertyName});
    return t.last;
}

void UnregisterPropertyInCategory(int cookie) { table().entries.erase(cookie); }
