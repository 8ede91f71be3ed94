#include "hostnetdesign/Xmlbindmgr.h"

TBindingOptions::TBindingOptions(const QString& section, TOptionChanged onChange)
    : FSection(section), FOnChange(std::move(onChange))
{
}

qsizetype TBindingOptions::indexOf(const QString& name) const
{
    for (qsizetype i = 0; i < FNames.size(); ++i)
        if (FNames[i].compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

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
        if (eq <= 0) continue;
        const QString name = line.left(eq);
        const qsizetype i = indexOf(name);
        if (i >= 0)
            FValues[i] = line.mid(eq + 1);
        else {
            FNames << name;
            FValues << line.mid(eq + 1);
        }
    }
}

QString TBindingOptions::GetOption(const QString& name, const QString& defaultValue) const
{
    const qsizetype i = indexOf(name);
    return i < 0 ? defaultValue : FValues[i];
}

bool TBindingOptions::HasOption(const QString& name) const { return indexOf(name) >= 0; }

void TBindingOptions::SetOption(const QString& name, const QString& value)
{
    const qsizetype i = indexOf(name);
    if (i >= 0)
        FValues[i] = value;
    else {
        FNames << name;
        FValues << value;
    }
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
