// The host's name/value option lists of the XML data-binding manager
// (TBindingOptions): a list of "name=value" lines kept for one section of
// a settings file, every change reported to a callback that writes it.
#pragma once

#include "hostnetdesign/Export.h"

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
