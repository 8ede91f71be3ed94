// Options of resource-module projects: the values, their "Options" section
// and the options object the host talks to.
#include "translationstudio/PolyxBaseResDLLProjectOptions.h"

#include "hostdesign/ProjectDocuments.h"
#include "rtl/Xml.h"

namespace {
// Reading and writing must use the same section name. The interface object opens it in the
// project's personality node, so the values reach the document in memory first and the file on
// disk only with a save.
const QString sOptionsSection = QStringLiteral("Options");
} // namespace

void TPolyxBaseResDLLOptions::ReadOptions(TCustomIniFile& IniFile)
{
    bool ok = false;
    // The present value serves as the default, so a missing key changes nothing.
    const std::uint32_t lang =
        IniFile.ReadString(sOptionsSection, QStringLiteral("BaseLang"), QString::number(BaseLang)).toUInt(&ok);
    // A text that is no unsigned number is ignored: "1031" sets 1031, while "de" leaves the former
    // language in place.
    if (ok) BaseLang = lang;
    TargetName = IniFile.ReadString(sOptionsSection, QStringLiteral("TargetName"), TargetName);
    // The stored key has an underscore that the property name in GetProp and SetProp lacks;
    // changing either one breaks its own side only.
    RSCXIncludePath = IniFile.ReadString(sOptionsSection, QStringLiteral("RSCX_IncludePath"), RSCXIncludePath);
    Modified = false;
}

void TPolyxBaseResDLLOptions::WriteOptions(TCustomIniFile& IniFile)
{
    IniFile.WriteString(sOptionsSection, QStringLiteral("BaseLang"), QString::number(BaseLang));
    IniFile.WriteString(sOptionsSection, QStringLiteral("TargetName"), TargetName);
    IniFile.WriteString(sOptionsSection, QStringLiteral("RSCX_IncludePath"), RSCXIncludePath);
    // The values now agree with the document, not yet with the file. SetLocalOption and SaveFile
    // therefore handle the flag themselves after a write.
    Modified = false;
}

std::optional<TPolyxPropertyObject::TPropKind> TPolyxBaseResDLLOptions::PropKind(const QString& Name) const
{
    if (Name.compare(QLatin1String("BaseLang"), Qt::CaseInsensitive) == 0) return pkInteger;
    if (Name.compare(QLatin1String("TargetName"), Qt::CaseInsensitive) == 0) return pkString;
    if (Name.compare(QLatin1String("RSCXIncludePath"), Qt::CaseInsensitive) == 0) return pkString;
    // An empty result marks an unknown name, and the local option methods use it to refuse such
    // names.
    return std::nullopt;
}

QVariant TPolyxBaseResDLLOptions::GetProp(const QString& Name) const
{
    // Passed as a signed number and turned back in SetProp: 4294967295 leaves as -1 and returns as
    // 4294967295, so large values survive the round trip.
    if (Name.compare(QLatin1String("BaseLang"), Qt::CaseInsensitive) == 0) return QVariant(std::int32_t(BaseLang));
    if (Name.compare(QLatin1String("TargetName"), Qt::CaseInsensitive) == 0) return TargetName;
    if (Name.compare(QLatin1String("RSCXIncludePath"), Qt::CaseInsensitive) == 0) return RSCXIncludePath;
    return QVariant(0);
}

void TPolyxBaseResDLLOptions::SetProp(const QString& Name, const QVariant& Value)
{
    if (Name.compare(QLatin1String("BaseLang"), Qt::CaseInsensitive) == 0) BaseLang = std::uint32_t(Value.toInt());
    else if (Name.compare(QLatin1String("TargetName"), Qt::CaseInsensitive) == 0) TargetName = Value.toString();
    else if (Name.compare(QLatin1String("RSCXIncludePath"), Qt::CaseInsensitive) == 0)
        RSCXIncludePath = Value.toString();
}

TPolyxBaseResDLLOptionsInterface::TPolyxBaseResDLLOptionsInterface(std::unique_ptr<TPolyxBaseResDLLOptions> Options,
                                                                   TDocumentProject* Project)
    : FOptions(std::move(Options)), FProject(Project)
{}

TPolyxBaseResDLLOptionsInterface::~TPolyxBaseResDLLOptionsInterface() = default;

TPolyxPropertyObject* TPolyxBaseResDLLOptionsInterface::GetLocalOptionObject(const QString& Name)
{
    // Lower case makes "Debug" and "debug" share one object.
    const QString key = Name.toLower();
    auto it = FLocalOptions.find(key);
    // Created on the first request, even if that only reads. The map owns the object, and the
    // caller just borrows the pointer.
    if (it == FLocalOptions.end()) it = FLocalOptions.emplace(key, CreateLocalOption()).first;
    return it->second.get();
}

TPolyxPropertyObject* TPolyxBaseResDLLOptionsInterface::target(const QString& Name)
{
    // An empty name stands for the project's own options.
    return Name.isEmpty() ? FOptions.get() : GetLocalOptionObject(Name);
}

QVariant TPolyxBaseResDLLOptionsInterface::GetLocalOption(const QString& Name, const QString& OptionName)
{
    TPolyxPropertyObject* object = target(Name);
    // Unknown options read as 0, without asking the object for a value.
    if (!object || !object->PropKind(OptionName)) return QVariant(0);
    return object->GetProp(OptionName);
}

void TPolyxBaseResDLLOptionsInterface::SetLocalOption(const QString& Name, const QString& OptionName,
                                                      const QVariant& Value)
{
    TPolyxPropertyObject* object = target(Name);
    if (!object) return;
    const auto kind = object->PropKind(OptionName);
    // An unknown option ends here, before the modified flag or the document is touched.
    if (!kind) return;
    switch (*kind) {
    case TPolyxPropertyObject::pkBoolean:
        if (!Value.canConvert<bool>()) return;
        object->SetProp(OptionName, Value.toBool());
        break;
    case TPolyxPropertyObject::pkInteger: {
        bool ok = false;
        const int v = Value.toInt(&ok);
        // A value that does not convert is dropped and the old one stays: "12" is stored as 12,
        // "x" is ignored.
        if (!ok) return;
        object->SetProp(OptionName, v);
        break;
    }
    case TPolyxPropertyObject::pkString: object->SetProp(OptionName, Value.toString()); break;
    }
    FOptions->Modified = true;
    ReflectIDEOptions();
    // Reflecting the options clears the flag through WriteOptions, but the file on disk is still
    // older, so it is set once more.
    FOptions->Modified = true;
}

void TPolyxBaseResDLLOptionsInterface::ReflectIDEOptions()
{
    // After the project has gone the options can still be read and set in memory; there is just no
    // document to write to.
    if (!FProject) return;
    TProjectNodeIniFile ini(FProject->PersonalityNode(), FProject->GetFileName());
    FOptions->WriteOptions(ini);
}

void TPolyxBaseResDLLOptionsInterface::ReloadIDEOptions()
{
    if (!FProject) return;
    TProjectNodeIniFile ini(FProject->PersonalityNode(), FProject->GetFileName());
    FOptions->ReadOptions(ini);
}

void TPolyxBaseResDLLOptionsInterface::Save()
{
    if (!FProject) return;
    QString cause;
    // Writes the document as it stands. Values set through SetLocalOption are already in it,
    // because that method reflects them at once.
    if (!kx::xmlSaveToFile(FProject->Document(), FProject->GetFileName(), 2, &cause))
        throw EProjectDocumentError(
            QStringLiteral("The project file %1 cannot be written: %2").arg(FProject->GetFileName(), cause));
}
