// libFuzzer harness of the MSBuild evaluation that the host's in-process
// targets run on project files: the first byte chooses what the rest is.
//
//   0  a condition, with a few properties set (one of them a text that
//      looks like condition syntax)
//   1  a project document, evaluated with "Config" and "Platform" as
//      global properties; it stands in a private folder holding one
//      importable file, so imports and Exists() reach real files
//
// A refusal is EMSBuildError (a bad condition or document, too many
// imports) or EFOpenError (an import that is not there); anything else is
// a finding.  Checked too: an evaluation never lets a file override a
// global property.
#include "hostdesign/MSBuildEval.h"

#include "rtl/Exceptions.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {

QTemporaryDir* gDir = nullptr;

QString lookup(const QString& Name)
{
    const QString n = Name.toLower();
    if (n == QLatin1String("platform")) return QStringLiteral("Android");
    if (n == QLatin1String("config")) return QStringLiteral("Debug");
    if (n == QLatin1String("tricky")) return QStringLiteral("a' Or 'b'=='b");
    return {};
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    gDir = new QTemporaryDir;
    QFile f(gDir->filePath("common.targets"));
    if (!f.open(QIODevice::WriteOnly)) std::abort();
    f.write(
        "<Project><PropertyGroup><Common>yes</Common></PropertyGroup>"
        "<ItemGroup><DeployFile Include=\"common.txt\"><RemoteDir>c\\</RemoteDir></DeployFile></ItemGroup></Project>");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1) return 0;
    const QByteArray rest(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    try {
        if (data[0] % 2 == 0) {
            MSBuildConditionHolds(QString::fromUtf8(rest), &lookup, gDir->path());
        } else {
            const QString file = gDir->filePath("Game.oproj");
            const TProjectDocument doc = MSBuildParseProjectDocument(rest, file);
            const TMSBuildEvaluation e =
                TMSBuildEvaluation::Evaluate(doc, file, {{"Config", "Debug"}, {"Platform", "Android"}});
            if (e.Property("Config") != QLatin1String("Debug") || e.Property("PLATFORM") != QLatin1String("Android"))
                std::abort();
            for (const TEvaluatedItem& i : e.Items("DeployFile")) (void)i.GetMetadata("RemoteDir");
        }
    } catch (const EMSBuildError&) {
    } catch (const EFOpenError&) {
    }
    return 0;
}
