// Any bytes as a ".tslproj" file through the handler's load (the upgrade
// of an old design project included) and the options read: a refusal
// names the file; a project that loads saves and loads again to the same
// options.
#include "modelbridge/DesignProject.h"

#include "hostdesign/MSProjectFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

std::unique_ptr<QTemporaryDir> gDir;

QStringList optionsOf(const IPtr<TDesignProject>& p)
{
    const TXmlIniFile ini(p->Options().OptionsSetElement());
    QStringList r;
    for (const QString& name : ini.ReadSection(QStringLiteral("Tessaly")))
        r << name + QLatin1Char('=') + ini.ReadString(QStringLiteral("Tessaly"), name);
    return r << p->UMLVersion();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    gDir = std::make_unique<QTemporaryDir>();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString file = gDir->filePath(QStringLiteral("Fuzz.tslproj"));
    {
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) std::abort();
        f.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    IPtr<TDesignProject> project;
    try {
        project = TDesignProject::Load(file);
    } catch (const Exception& e) {
        if (!e.Message().contains(QStringLiteral("Fuzz.tslproj"))) std::abort();
        return 0;
    }
    const QStringList options = optionsOf(project);
    project->Save();
    const IPtr<TDesignProject> again = TDesignProject::Load(project->GetFileName());
    if (optionsOf(again) != options) std::abort();
    return 0;
}
