// Any bytes as the renaming file "WSDLImp.sym": the lookups answer for every
// listed name, a name maps to itself exactly when the lookup answers false,
// and the excluded list holds no empty entry.
#include "webserviceeditors/WSDLImpWriter.h"

#include <QRegularExpression>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    WSDLImpWriter::LoadSymFileData(bytes);
    for (const QString& name : ExcludedFromRenameList)
        if (name.isEmpty()) std::abort();
    QStringList names =
        QString::fromUtf8(bytes).split(QRegularExpression(QStringLiteral("[\\s=\\[\\]]+")), Qt::SkipEmptyParts);
    names << QStringLiteral("type") << QString();
    for (const QString& name : names.mid(0, 64)) {
        for (int language : {0, 1}) {
            QString renamed;
            const bool differs = WSDLImpWriter::IsReservedNameInSymFile(name, language, &renamed);
            if (differs != (renamed != name)) std::abort();
        }
    }
    return 0;
}
