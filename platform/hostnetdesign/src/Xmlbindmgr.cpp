/*
 * Keeps named options as two parallel lists and uses them to turn a schema's complex types into
 * class entries. The loading calls change the lists silently, while setting or clearing reports
 * through the callback. WriteClass reads the class prefix, base class and fallback type from the
 * options at each call, so changes there affect the next class written.
 */
#include "hostnetdesign/Xmlbindmgr.h"

TBindingOptions::TBindingOptions(const QString& section, TOptionChanged onChange)
    : FSection(section), FOnChange(std::move(onChange))
{}

// Names match without regard to case; -1 means missing. The index serves both lists, so they must
// grow and shrink together.
qsizetype TBindingOptions::indexOf(const QString& name) const
{
    for (qsizetype i = 0; i < FNames.size(); ++i)
        if (FNames[i].compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

// A text without "=" becomes an option with an empty value; one with an empty name is ignored.
void TBindingOptions::EnsureOption(const QString& nameAndDefault)
{
    const qsizetype eq = nameAndDefault.indexOf(QLatin1Char('='));
    const QString name = eq < 0 ? nameAndDefault : nameAndDefault.left(eq);
    if (name.isEmpty() || indexOf(name) >= 0) return;
    FNames << name;
    FValues << (eq < 0 ? QString() : nameAndDefault.mid(eq + 1));
}

void TBindingOptions::InitializeOptions(const QStringList& lines)
{
    for (const QString& line : lines) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Skips lines without "=" and those that start with it.
        if (eq <= 0) continue;
        const QString name = line.left(eq);
        const qsizetype i = indexOf(name);
        // A repeated name takes the last value but keeps its first spelling and place. Only the
        // first "=" splits: "a=b=c" stores "b=c".
        if (i >= 0) FValues[i] = line.mid(eq + 1);
        else {
            FNames << name;
            FValues << line.mid(eq + 1);
        }
    }
}

// The default stands in for a missing option only; a stored empty value is returned as empty.
QString TBindingOptions::GetOption(const QString& name, const QString& defaultValue) const
{
    const qsizetype i = indexOf(name);
    return i < 0 ? defaultValue : FValues[i];
}

bool TBindingOptions::HasOption(const QString& name) const { return indexOf(name) >= 0; }

void TBindingOptions::SetOption(const QString& name, const QString& value)
{
    const qsizetype i = indexOf(name);
    if (i >= 0) FValues[i] = value;
    else {
        FNames << name;
        FValues << value;
    }
    // Reported after storing, and also when the value is unchanged.
    if (FOnChange) FOnChange(FSection, name, value);
}

void TBindingOptions::Clear()
{
    FNames.clear();
    FValues.clear();
    if (FOnChange) FOnChange(FSection, QString(), QString());
}

QStringList TBindingOptions::Lines() const
{
    QStringList r;
    for (qsizetype i = 0; i < FNames.size(); ++i) r << FNames[i] + QLatin1Char('=') + FValues[i];
    return r;
}

// With no callback, changes to these options are not reported unless the caller does so.
TXMLBindingManager::TXMLBindingManager() : FOptions(QStringLiteral("Binding"), nullptr)
{
    for (const char* option : {"ClassPrefix=", "NodeClassBase=TRemotable", "IntfPrefix=", "DefDataType=string"})
        FOptions.EnsureOption(QString::fromLatin1(option));
}

// Any attribute or attribute group rules a list out, as a list has no place for them.
bool TXMLBindingManager::IsListBinding(const kx::xsd::ComplexTypeDef& type)
{
    if (!type.attributeDefs().isEmpty() || !type.attributeGroups().isEmpty()) return false;
    const QList<kx::xsd::ElementDef> elements = type.elementDefs();
    return elements.size() == 1 && elements.first().isRepeating();
}

QString TXMLBindingManager::WriteClass(const kx::xsd::ComplexTypeDef& type, TPasIntfSectionEntry& entry,
                                       const std::function<QString(const QString& xmlType)>& pascalType) const
{
    // Asks pascalType first, then the map by local name ("xs:date" is looked up as "date"), then
    // the fallback option. An element without a type goes straight to the fallback.
    const auto typeOf = [&](const QString& xmlType) {
        QString t = xmlType.isEmpty() ? QString() : pascalType(xmlType);
        if (t.isEmpty() && !xmlType.isEmpty()) {
            const qsizetype colon = xmlType.lastIndexOf(QLatin1Char(':'));
            t = DataTypeMap.value(colon < 0 ? xmlType : xmlType.mid(colon + 1));
        }
        return t.isEmpty() ? FOptions.GetOption(QStringLiteral("DefDataType"), QStringLiteral("string")) : t;
    };
    entry.ClassName = FOptions.GetOption(QStringLiteral("ClassPrefix")) + type.name();
    entry.BaseClass = FOptions.GetOption(QStringLiteral("NodeClassBase"), QStringLiteral("TRemotable"));
    // Lets an entry be reused without keeping the last type's properties.
    entry.Properties.clear();
    for (const kx::xsd::ElementDef& e : type.elementDefs()) {
        // A reference gives its local name: "ns:item" becomes "item".
        const QString name = e.ref().isEmpty() ? e.name() : e.ref().section(QLatin1Char(':'), -1);
        const QString t = typeOf(e.typeName());
        entry.Properties << TPropertyBinding{name, e.isRepeating() ? QStringLiteral("array of ") + t : t};
    }
    for (const kx::xsd::AttributeDef& a : type.attributeDefs()) {
        const QString name = a.ref().isEmpty() ? a.name() : a.ref().section(QLatin1Char(':'), -1);
        entry.Properties << TPropertyBinding{name, typeOf(a.typeName())};
    }
    // Must come last, since the declaration is written from the filled entry.
    return entry.Declaration();
}
