// The host's XML data-binding manager: its name/value option lists
// (TBindingOptions, a list of "name=value" lines kept for one section of a
// settings file, every change reported to a callback that writes it), and
// the class declarations it writes for the complex types of a schema
// (TXMLBindingManager through a TPasIntfSectionEntry).
#pragma once

#include "hostnetdesign/Export.h"
#include "rtl/XmlSchema.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class HOSTNETDESIGN_EXPORT TBindingOptions {
public:
    // Called with the section, the option's name (empty when the whole list
    // was cleared) and its new value.
    using TOptionChanged = std::function<void(const QString& Section, const QString& Name, const QString& Value)>;

    TBindingOptions(const QString& section, TOptionChanged onChange);

    QString Section() const { return FSection; }
    // Adds a "name=default" line unless the name is there already (no report).
    void EnsureOption(const QString& nameAndDefault);
    // Takes the values of "name=value" lines (no report); lines without "="
    // are left out.
    void InitializeOptions(const QStringList& lines);
    // The option's value, or the default when it has none.
    QString GetOption(const QString& name, const QString& defaultValue = QString()) const;
    // The value; empty when the option is missing.
    QString GetOptionValue(const QString& name) const { return GetOption(name); }
    bool HasOption(const QString& name) const;
    // Sets the value and reports it.
    void SetOption(const QString& name, const QString& value);
    // Empties the list and reports it with an empty name.
    void Clear();
    // The "name=value" lines.
    QStringList Lines() const;

private:
    qsizetype indexOf(const QString& name) const;

    QString FSection;
    TOptionChanged FOnChange;
    QStringList FNames, FValues;
};

// One property of a bound class: its name and Pascal type.
struct TPropertyBinding {
    QString Name;
    QString DataType;
};

// An entry of a Pascal interface section the binding manager writes: a
// class with its base class and property bindings.  Writers derive it for
// their declaration text.
class HOSTNETDESIGN_EXPORT TPasIntfSectionEntry {
public:
    virtual ~TPasIntfSectionEntry() = default;
    QString ClassName;
    QString BaseClass;
    QList<TPropertyBinding> Properties;
    // The declaration text.
    virtual QString Declaration() const = 0;
};

class HOSTNETDESIGN_EXPORT TXMLBindingManager {
public:
    // Options "ClassPrefix", "NodeClassBase", "IntfPrefix" and
    // "DefDataType" (the type of an element or attribute without one).
    TXMLBindingManager();
    TBindingOptions& Options() { return FOptions; }
    // XML type local names mapped to Pascal types.
    QHash<QString, QString> DataTypeMap;

    // A complex type of one repeating element and no attributes is bound
    // as a list.
    static bool IsListBinding(const kx::xsd::ComplexTypeDef& type);
    // Fills the entry for the complex type (class name with "ClassPrefix",
    // base "NodeClassBase", one property per element then per attribute,
    // a repeating element as "array of") and returns its declaration.
    // `pascalType` names the Pascal type of an XML type name, before the
    // data-type map and "DefDataType" are asked.
    QString WriteClass(const kx::xsd::ComplexTypeDef& type, TPasIntfSectionEntry& entry,
                       const std::function<QString(const QString& xmlType)>& pascalType) const;

private:
    TBindingOptions FOptions;
};
