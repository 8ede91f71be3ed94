// The compiler options of a project, with the ORC output the recording
// compiler writes.
#include "hostdesign/CompilerOptions.h"
#include "hostdesign/ProjectAPI.h"
#include "hostdesign/ProjectModel.h"

#include "rtl/FileUtils.h"
#include "rtl/Paths.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QMap>

#include <mutex>

namespace {

// Gives a project named compiler options and, when its ORC option is on, writes an .orc file
// copied from a fixture registered for that project. kx::compilerOptions returns the project's
// options, making a store when it has none. detail::writeORCOutput asks kx::orcOutputOn, picks the
// fixture by project file name and copies it to the path from kx::orcFileName. The stores and the
// fixture table have separate mutexes, and both keep their names in lower case.
class TCompilerOptionsStore : public TInterfacedObject, public IOTACompilerOptions {
public:
    KX_INTERFACES(IOTACompilerOptions)
    QVariant GetOptionValue(const QString& Name) override
    {
        std::lock_guard g(m_);
        return values_.value(Name.toLower());
    }
    void SetOptionValue(const QString& Name, const QVariant& Value) override
    {
        std::lock_guard g(m_);
        // A missing name also reads as an invalid QVariant, so contains() is needed to tell it
        // from a stored one. Setting an equal value leaves the modified flag alone.
        if (values_.value(Name.toLower()) == Value && values_.contains(Name.toLower())) return;
        values_.insert(Name.toLower(), Value);
        modified_ = true;
    }
    bool GetModified() override
    {
        std::lock_guard g(m_);
        return modified_;
    }
    void SetModified(bool Value) override
    {
        std::lock_guard g(m_);
        modified_ = Value;
    }

private:
    std::mutex m_;
    QMap<QString, QVariant> values_;
    bool modified_ = false;
};

std::mutex gORCLock;
QHash<QString, QString>& orcFixtures()
{
    static auto* h = new QHash<QString, QString>;
    return *h;
}

} // namespace

namespace kx {

IPtr<IOTACompilerOptions> compilerOptions(const IPtr<IInterface>& Project)
{
    if (!Project) return {};
    if (auto found = Supports<IOTACompilerOptions>(Project)) return found;
    const auto module = Supports<IOTADocumentModule>(Project);
    if (!module || !Supports<IOTAProject>(Project)) return {};
    IPtr<IOTACompilerOptions> made(new TCompilerOptionsStore);
    // Without this step the next call would find no options and make another empty store.
    module->AddModuleHandler(IPtr<IInterface>(made.get()));
    return made;
}

bool orcOutputOn(const IPtr<IInterface>& Project)
{
    // Looks for options without going through compilerOptions, so asking does not add a store to
    // the module. No options means off.
    const auto options = Supports<IOTACompilerOptions>(Project);
    return options
           && (options->GetOptionValue(sGenORCOption).toBool() || options->GetOptionValue(sGenerateORCOption).toBool());
}

QString orcFileName(const IPtr<IInterface>& Project)
{
    const auto project = Supports<IOTAProject>(Project);
    if (!project) return {};
    QString target;
    if (const auto custom = Supports<ICustomProject>(Project))
        if (const auto options = custom->GetOptions()) target = options->GetTargetName();
    // The folder comes from the target but the base name from the project: /p/App.oproj with
    // target /out/Main.bin gives /out/App.orc, and without a target /p/App.orc.
    const QString folder =
        target.isEmpty() ? ExtractFilePath(project->GetFileName()) : ExtractFilePath(ExpandFileName(target));
    return IncludeTrailingPathDelimiter(folder)
           + ExtractFileName(ChangeFileExt(project->GetFileName(), QStringLiteral(".orc")));
}

void setORCFixture(const QString& ProjectFileName, const QString& FixtureFileName)
{
    std::lock_guard g(gORCLock);
    if (FixtureFileName.isEmpty()) orcFixtures().remove(ProjectFileName.toLower());
    else orcFixtures().insert(ProjectFileName.toLower(), FixtureFileName);
}

void clearORCFixtures()
{
    std::lock_guard g(gORCLock);
    orcFixtures().clear();
}

namespace detail {
// Called by the recording compiler after a successful compile: writes the
// ".orc" of a project with the ORC output on from its fixture; false when
// the fixture cannot be read or the file cannot be written.
bool writeORCOutput(const IPtr<IInterface>& Project)
{
    const auto project = Supports<IOTAProject>(Project);
    // Having nothing to write counts as success, here and for a project without a fixture.
    if (!project || !orcOutputOn(Project)) return true;
    QString fixture;
    {
        // The lock covers only the lookup and is released before any file is read or written.
        std::lock_guard g(gORCLock);
        fixture = orcFixtures().value(project->GetFileName().toLower());
    }
    if (fixture.isEmpty()) return true;
    QFile in(fixture);
    if (!in.open(QIODevice::ReadOnly)) return false;
    // The compiler makes its output folder as it writes the target.
    const QString orc = orcFileName(Project);
    if (!QDir().mkpath(ExtractFilePath(orc))) return false;
    return writeFileAtomically(orc, in.readAll());
}
} // namespace detail

} // namespace kx
