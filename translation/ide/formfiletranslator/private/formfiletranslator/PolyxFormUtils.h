// Form files in memory: TPolyxFormStream loads a form in any of its three
// layouts (form resource, bare binary object stream, form text), holds it as
// a form resource, lists every property value as a notes item (GetData),
// reads and removes root properties and saves the form in any layout.  Also
// the quoting of string values for form text and the locale-wrapped
// conversions between form text and form resource.
#pragma once

#include "formfiletranslator/Export.h"

#include "translationkernel/PolyxUtils.h"

#include "loom/Classes.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QVariant>

#include <cstdint>

enum TPolyxFormStreamFormat { fsSame, fsBinary, fsResource, fsText };

// One property value found by GetData: its form-text notation, the class
// holding the property and the punctuation of form text around it.
class FORMFILETRANSLATOR_EXPORT TPolyxFormDataString : public TPolyxObject {
public:
    QString OrigText;
    int Order = -1;
    QString ObjClass;
    QString Open;
    QString Close;
};

// The item list GetData fills: item names with their TPolyxFormDataString.
class FORMFILETRANSLATOR_EXPORT TPolyxFormDataList : public TPolyxStringObjectList {
public:
    TPolyxFormDataString* Data(int index) const { return static_cast<TPolyxFormDataString*>(Object(index)); }
    // The first entry after startIdx named exactly s; -1 when none.
    int NextOf(const QString& s, int startIdx) override;
    // Form items carry no resource names.
    int NumberOfResName(const QString& resName) override;
};

class FORMFILETRANSLATOR_EXPORT TPolyxFormStream {
public:
    explicit TPolyxFormStream(std::uint32_t lcid);
    TPolyxFormStream(const TPolyxFormStream&) = delete;
    TPolyxFormStream& operator=(const TPolyxFormStream&) = delete;
    ~TPolyxFormStream();

    // Loads the bytes and brings them into the resource layout.  EFOpenError
    // when the file cannot be read; EReadError/EParserError/EInvalidImage
    // for bytes that are no form.
    void LoadFromFile(const QString& fileName);
    // The same from a device, from its position to its end.
    void LoadFromStream(QIODevice& stream);
    void LoadFromBytes(const QByteArray& bytes);
    // Writes the form in the layout (fsSame: the layout it was loaded in),
    // through a temporary file and a rename.  A stream never loaded writes
    // nothing.  EFCreateError when the file cannot be written.
    void SaveToFile(const QString& fileName, TPolyxFormStreamFormat format);
    void SaveToStream(QIODevice& stream, TPolyxFormStreamFormat format);
    // The form in the layout; empty for a stream never loaded.
    QByteArray SaveToBytes(TPolyxFormStreamFormat format);

    // Clears the list and adds one entry per property value (see the walker).
    void GetData(TPolyxStringObjectList& list);

    QString FormClassName();
    QString FormObjectName();
    std::uint32_t LocaleID() const { return lcid_; }
    TPolyxFormStreamFormat OrigFormat() const { return origFormat_; }
    // The form as held: a form resource.
    const QByteArray& Content() const { return content_; }

    // True when the root component stores that property (case-insensitive).
    bool RootPropExists(const QString& propName);
    // Cuts the property out of the root component when it is there.
    void RemoveRootProp(const QString& propName);
    // A root property's value: a null QVariant when the root lacks it; an
    // identifier as a string; lists as QVariantList.  EReadError for a
    // value no variant holds (binary data, sets, collections).
    QVariant GetRootProp(const QString& propName);
    // Replaces the property, or adds it first among the root's properties:
    // integers, floats, booleans, strings, date-times, lists of these, and
    // an invalid QVariant (nil).
    void SetRootProp(const QString& propName, const QVariant& value);
    // Writes the published properties of instance first among the root's
    // properties: under the path propPath ("Font" gives Font.Name, ...; a
    // collection becomes the value of propPath), or at the top level when
    // propPath is empty.
    void InsertRootProp(TPersistent& instance, const QString& propPath);

    // Reads the form into instance, or into a new root component of the
    // form's class (owned by the caller) when instance is null; returns the
    // root.  Properties the classes lack, values they cannot take and event
    // handlers are skipped; null when a class is abstract.  EClassNotFound
    // for a class neither the registry nor OnFindComponentClass knows.
    TComponent* ReadComponent(TComponent* instance);
    // Asked by ReadComponent for classes the registry does not know.
    TFindComponentClassEvent OnFindComponentClass;

private:
    void readRootNames();
    qsizetype rootPropertiesPos() const;
    void setDataSize();
    void insertRootProperties(const QByteArray& properties);

    QString formClassName_;
    QString formObjectName_;
    QByteArray content_;
    std::uint32_t lcid_;
    TPolyxFormStreamFormat origFormat_ = fsSame;
    qsizetype propNamePos_ = -1;
    qsizetype propValuePos_ = -1;
};

// Re-encodes the quoted runs of a form-text value: characters below 32 and
// above 127 become "#" codes outside the quotes.
FORMFILETRANSLATOR_EXPORT QString PolyxEncodeFormString(const QString& s);

// The conversions between a form resource and form text, each between a
// PolyxSetThreadLocale with the form's locale and the call giving the
// previous one back.
FORMFILETRANSLATOR_EXPORT QByteArray PolyxObjectResourceToText(const QByteArray& resource, std::uint32_t lcid);
FORMFILETRANSLATOR_EXPORT QByteArray PolyxObjectTextToResource(const QByteArray& text, std::uint32_t lcid);
