// The value lists of definition-driven properties: plain lists, value maps
// (stored codes shown as texts) and value sets (bit masks shown as lists of
// texts), built from the definition file or from a data set and cached per
// root class; the trimming property event; the engine's text conversion.
//
// A map line reads value=definition text:display text.  The value is the
// text before the first "="; the definition text runs to the first ":" after
// it and the display text is the rest (double quotes around it removed); a
// line without ":" has one text for both.  A line with an empty value is the
// default line.  A value set's line values are decimal bit patterns.
#pragma once

#include "classicdbbrowser/ExploreProperties.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

class TDataSet;

namespace RudCtrl {
class TMDRootIds;
}

namespace ExplDx {

using DbExplIF::ERuDError;
using DbExplIF::TEProperty;

namespace Res {
inline const QString SErrorNoDefine = QStringLiteral("No %s defined for %s");
inline const QString SErrorCannotContain = QStringLiteral("%s cannot contain %s");
inline const QString SEditor = QStringLiteral("editor");
inline const QString SNone = QStringLiteral("<none>");
inline const QString SItems = QStringLiteral("items");
inline const QString SErrorTooMany = QStringLiteral("There may only be %d %s %s");
inline const QString SErrorNoObjectInSet = QStringLiteral("Object not found.  %s must be refreshed, or is incomplete");
inline const QString SErrorCannotCreate = QStringLiteral("Cannot create a new %s");
} // namespace Res

enum TCharCase { ccAsIs, ccIgnore, ccUpperCase, ccLowerCase };

// A list of values: only listed values (compared without regard to case) are
// valid unless the list is open.
class CLASSICDBBROWSER_EXPORT TESimpleValues : public DbExplIF::TEStringValues {
public:
    bool IsOpenDomain() const { return open_; }
    void SetOpenDomain(bool open) { open_ = open; }

    // "%s cannot have a value of %s" for a value not listed (an empty value
    // passes); nothing for an open list.
    ERuDError* CheckValid(TEProperty* property) override;
    // The index of the entry whose value equals the text without regard to
    // case, or -1.
    virtual int ValueIndex(const QString& text);

private:
    bool open_ = false;
};

class CLASSICDBBROWSER_EXPORT TEValueMap : public TESimpleValues {
public:
    // The value part of line `index` (empty: null).
    Variant GetValue(int index) override;
    // The text of the property's value (index 0 the definition text, any
    // other the display text); a text that starts with a grave accent is a
    // template and comes back as it stands until the template expander
    // serves this object's kind.
    QString GetText(TEProperty* property, int index) override;
    QString ValueToText(int index, const Variant& value) override;
    void SetText(TEProperty* property, int index, const QString& text) override;
    // The display texts, sorted, once each, without empty texts and
    // templates.
    void GetDisplayTexts(TEProperty* property, const DbExplIF::TEGetStrProc& callback) override;
    int ValueIndex(const QString& text) override;
    // The value of the first line whose display (or definition) text equals
    // the text without regard to case; else the text itself.
    virtual Variant TextToValue(bool display, const QString& text);

    QString GetDisplayText(int index) const;
    QString GetDefinitionText(int index) const;
};

class CLASSICDBBROWSER_EXPORT TEValueSet : public TEValueMap {
public:
    int Mask() const { return mask_; }
    void SetMask(int mask) { mask_ = mask; }

    // The texts of the lines whose bits the value holds (within the mask),
    // in line order; bits no line covers as "(n)".  Display: joined with
    // ", " in square brackets; definition: joined with blanks.
    QString ValueToText(int index, const Variant& value) override;
    // Display texts only (a definition text gives null): brackets and
    // blanks around the pieces are ignored; each piece must be a line's
    // display text ("%s cannot contain %s").
    Variant TextToValue(bool display, const QString& text) override;
    ERuDError* CheckValid(TEProperty*) override { return nullptr; }

private:
    int mask_ = 0;
};

// The class of a value-list editor (its constructor).
using TEValuesClass = TESimpleValues* (*)();
template <typename T>
TESimpleValues* ValuesClass()
{
    return new T;
}

// The value list named `listName` of a root's definitions ("<list>:Values",
// its first item "", "Closed" or "Open"), made once per root class and list
// and kept in RudCtrl::CachedValues(); none when the definitions have no
// such list.  `rootClass` is the root's object class (the cache key's
// first part), `root` its ids for the definition lookups.
CLASSICDBBROWSER_EXPORT TESimpleValues* GetStaticValues(const RudCtrl::TMDRootIds* root, const QString& rootClass,
                                                        const QString& listName, TEValuesClass editorClass);
// GetStaticValues, raising "No editor defined for <list>" when there is none.
CLASSICDBBROWSER_EXPORT TESimpleValues* GetEditor(const RudCtrl::TMDRootIds* root, const QString& rootClass,
                                                  const QString& listName, TEValuesClass editorClass);
// A new list (the caller owns it) of the data set's records from the current
// one to the end: the value field's text, or "value=name" with a name field,
// in upper or lower case as asked.
CLASSICDBBROWSER_EXPORT TESimpleValues* GetDatasetValues(TDataSet* dataSet, const QString& valueField,
                                                         const QString& nameField, TCharCase charCase,
                                                         TEValuesClass editorClass);

// The property event that trims a property's definition text (unless the
// property fetches its value on reading).
CLASSICDBBROWSER_EXPORT void PTrim(TEProperty* property);

// The engine's character conversion for a language driver's symbolic name:
// native bytes to text and back (an unknown driver uses the ANSI code page).
CLASSICDBBROWSER_EXPORT QString ToAnsi(const QString& locale, const QByteArray& native);
CLASSICDBBROWSER_EXPORT QByteArray ToNative(const QString& locale, const QString& text);

} // namespace ExplDx
