// The options of a Win32 resource-module project: store, extension and the
// switch line.
#include "translationwin/PolyxW32ProjectOptions.h"

#include "rtl/CustomIniFile.h"
#include "rtl/Paths.h"

#include <array>
#include <utility>

namespace {

const QString kW32OptionsSection = QStringLiteral("Options");

// The twelve stored texts, in store order.
const std::array<const char*, 12> kW32StoreKeys = {"Company", "Configuration", "Copyright", "Description",
                                                   "Trademark", "Product", "ProductVersion", "Title",
                                                   "FileVersion", "Evidence", "KeyFile", "KeyName"};

} // namespace

QString PolyxW32QuoteOption(const QString& Value)
{
    QString out = QStringLiteral("\"");
    qsizetype backslashes = 0;
    for (const QChar c : Value) {
        if (c == QLatin1Char('\\')) {
            ++backslashes;
            continue;
        }
        if (c == QLatin1Char('"')) {
            out += QString(backslashes * 2 + 1, QLatin1Char('\\'));
        } else {
            out += QString(backslashes, QLatin1Char('\\'));
        }
        backslashes = 0;
        out += c;
    }
    out += QString(backslashes * 2, QLatin1Char('\\'));
    out += QLatin1Char('"');
    return out;
}

QString* TPolyxW32Options::textField(const QString& Name)
{
    return const_cast<QString*>(std::as_const(*this).textField(Name));
}

const QString* TPolyxW32Options::textField(const QString& Name) const
{
    const QString* fields[] = {&Company, &Configuration, &Copyright, &Description, &Trademark, &Product,
                               &ProductVersion, &Title, &FileVersion, &Evidence, &KeyFile, &KeyName};
    for (size_t i = 0; i < kW32StoreKeys.size(); ++i)
        if (Name.compare(QLatin1String(kW32StoreKeys[i]), Qt::CaseInsensitive) == 0) return fields[i];
    return nullptr;
}

QString TPolyxW32Options::GetOptionsString() { return GetOptionsStringW(); }

void TPolyxW32Options::ReadOptions(TCustomIniFile& IniFile)
{
    TPolyxBaseResDLLOptions::ReadOptions(IniFile);
    for (const char* key : kW32StoreKeys)
        *textField(QLatin1String(key)) = IniFile.ReadString(kW32OptionsSection, QLatin1String(key), QString());
    Modified = false;
}

void TPolyxW32Options::WriteOptions(TCustomIniFile& IniFile)
{
    TPolyxBaseResDLLOptions::WriteOptions(IniFile);
    for (const char* key : kW32StoreKeys)
        IniFile.WriteString(kW32OptionsSection, QLatin1String(key), *textField(QLatin1String(key)));
    Modified = false;
}

QString TPolyxW32Options::GetOptionsStringW() const
{
    const std::pair<const char*, QString> switches[] = {
        {"out", ExtractFileName(kx::fromWindowsPath(TargetName))},
        {"company", Company},
        {"configuration", Configuration},
        {"copyright", Copyright},
        {"description", Description},
        {"trademark", Trademark},
        {"product", Product},
        {"productversion", ProductVersion},
        {"title", Title},
        {"evidence", Evidence},
        {"keyfile", KeyFile},
        {"keyname", KeyName},
    };
    QString result = QStringLiteral("/target:lib");
    for (const auto& [key, value] : switches) {
        if (value.isEmpty()) continue;
        result += QStringLiteral(" /") + QLatin1String(key) + QLatin1Char(':') + PolyxW32QuoteOption(value);
    }
    return result;
}

QString TPolyxW32Options::GetExt() const { return ExtractFileExt(kx::fromWindowsPath(TargetName)); }

void TPolyxW32Options::SetExt(const QString& Value)
{
    // The target name keeps its Windows form: only the extension changes.
    const QString ext = GetExt();
    TargetName = TargetName.left(TargetName.size() - ext.size()) + Value;
}

std::optional<TPolyxPropertyObject::TPropKind> TPolyxW32Options::PropKind(const QString& Name) const
{
    if (textField(Name) || Name.compare(QLatin1String("Ext"), Qt::CaseInsensitive) == 0) return pkString;
    if (Name.compare(QLatin1String("LocaleID"), Qt::CaseInsensitive) == 0) return pkInteger;
    return TPolyxBaseResDLLOptions::PropKind(Name);
}

QVariant TPolyxW32Options::GetProp(const QString& Name) const
{
    if (const QString* f = textField(Name)) return *f;
    if (Name.compare(QLatin1String("Ext"), Qt::CaseInsensitive) == 0) return GetExt();
    if (Name.compare(QLatin1String("LocaleID"), Qt::CaseInsensitive) == 0) return QVariant(std::int32_t(LocaleID));
    return TPolyxBaseResDLLOptions::GetProp(Name);
}

void TPolyxW32Options::SetProp(const QString& Name, const QVariant& Value)
{
    if (QString* f = textField(Name)) *f = Value.toString();
    else if (Name.compare(QLatin1String("Ext"), Qt::CaseInsensitive) == 0) SetExt(Value.toString());
    else if (Name.compare(QLatin1String("LocaleID"), Qt::CaseInsensitive) == 0) LocaleID = std::uint32_t(Value.toInt());
    else TPolyxBaseResDLLOptions::SetProp(Name, Value);
}
