// libFuzzer harness of the Pascal project-file reader: the input is a
// ".oproj" file in a private folder beside its main source Demo.opr (which
// names one unit of the folder and one outside it); the project is opened
// through the personality's creation trait, saved, and opened again.
//
// A refusal is EMSBuildError or EFOpenError naming the file; anything else
// is a finding.  Checked too: once saved, a project opens again with the
// same entries and build configuration values, save after save.
#include "ornithworkbench/OrnithProject.h"

#include "hostdesign/ProjectModules.h"
#include "rtl/Exceptions.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {

QTemporaryDir* gDir = nullptr;

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) std::abort();
    f.write(bytes);
}

QStringList entryNames(TBaseOrnithProject* p)
{
    QStringList r;
    for (const auto& e : p->ContainerList()) r << e->ItemName + QLatin1Char(' ') + e->FileName;
    // The build configurations with their own values, platforms included.
    for (TBuildConfiguration* c : p->Configurations()) {
        QList<TBuildConfiguration*> holders{c};
        for (const QString& platform : c->Platforms()) holders << c->PlatformConfiguration(platform);
        for (TBuildConfiguration* h : holders) {
            QString line = QStringLiteral("config ") + c->Name() + QLatin1Char(' ') + (h == c ? QString() : h->Name());
            for (const QString& name : h->ValueNames())
                line += QLatin1Char(' ') + name + QLatin1Char('=') + h->GetValue(name);
            r << line;
        }
    }
    return r;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    gDir = new QTemporaryDir;
    QDir(gDir->path()).mkpath(QStringLiteral("p"));
    writeFile(gDir->filePath(QStringLiteral("p/Demo.opr")),
              "program Demo;\nuses\n  Main in 'Main.pas',\n  Shared in '../Shared.pas';\nbegin\nend.\n");
    writeFile(gDir->filePath(QStringLiteral("p/Main.pas")), "unit Main;\ninterface\nimplementation\nend.\n");
    writeFile(gDir->filePath(QStringLiteral("Shared.pas")), "unit Shared;\ninterface\nimplementation\nend.\n");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString file = gDir->filePath(QStringLiteral("p/Demo.oproj"));
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    IPtr<OrnithProject::TOrnithProjectCreationTrait> trait(new OrnithProject::TOrnithProjectCreationTrait);
    try {
        const TProjectDocument doc = ParseOrnithProjectDocument(bytes, file);
        writeFile(file, bytes);
        auto project = Supports<IOTAProject>(trait->OpenProject(file, doc, QString(), QString()));
        auto* p = dynamic_cast<TBaseOrnithProject*>(project.get());
        if (!p) std::abort();
        // The first save gives the project's own form of the file (an item
        // that names a unit the main source does not, for one, is not kept);
        // from then on a save and an open keep every entry.
        p->Save();
        auto again =
            Supports<IOTAProject>(trait->OpenProject(file, ReadOrnithProjectDocument(file), QString(), QString()));
        auto* q = dynamic_cast<TBaseOrnithProject*>(again.get());
        if (!q) std::abort();
        const QStringList before = entryNames(q);
        q->Save();
        auto third =
            Supports<IOTAProject>(trait->OpenProject(file, ReadOrnithProjectDocument(file), QString(), QString()));
        auto* r = dynamic_cast<TBaseOrnithProject*>(third.get());
        if (!r || entryNames(r) != before) std::abort();
    } catch (const EMSBuildError& e) {
        if (!e.Message().contains(file)) std::abort();
    } catch (const EFOpenError& e) {
        if (!e.Message().contains(file)) std::abort();
    }
    return 0;
}
