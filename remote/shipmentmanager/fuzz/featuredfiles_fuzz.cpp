// libFuzzer harness of the featured-files list reader: the first byte
// chooses the extension the list is read for (none, ".wav" or ".kml"), the
// rest is the list.  A list that reads must answer the class questions for
// every feature it holds; EConvertError (a list that does not parse or
// defines a class twice) is the only refusal.
#include "shipmentmanager/DeployFeatures.h"

#include "hostdesign/ProjectModules.h"
#include "rtl/Exceptions.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1) return 0;
    static const char* const extensions[] = {"", ".wav", ".kml"};
    const QString extension = QString::fromLatin1(extensions[data[0] % 3]);
    const QByteArray list(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    try {
        const TFeatures features = TFeatures::FromData(list, extension, QStringLiteral("fuzz.xml"));
        for (const TFeature& f : features.List) {
            // With an extension, every feature read belongs to a class that lists it.
            if (!extension.isEmpty() && !features.ExtensionInFeatureClass(f.FeatureClassText, extension)) std::abort();
            for (const TDeployFile& file : f.DeployFile)
                for (const QString& p : file.Platforms) (void)file.GetRemoteDir(p);
        }
        (void)features.GetFeaturesClassesByExtension(extension);
    } catch (const EConvertError&) {
    }
    return 0;
}
