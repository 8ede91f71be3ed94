// Any bytes as a service project file: the data-module unit is empty or a
// normalised path inside the project's folder (nothing outside it exists
// here), and reading the same bytes again gives the same answer.
#include "ornithandroidsvc/ServiceFiles.h"

#include <QDir>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString folder = QStringLiteral("/nonexistent-kx-fuzz/svc");
    const QString unit = AndroidServiceFiles::ServicePasFileFromXml(bytes, folder);
    if (!unit.isEmpty() && (!unit.startsWith(folder + QLatin1Char('/')) || QDir::cleanPath(unit) != unit)) std::abort();
    if (AndroidServiceFiles::ServicePasFileFromXml(bytes, folder) != unit) std::abort();
    return 0;
}
