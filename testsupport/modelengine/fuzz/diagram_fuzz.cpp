// Any bytes as a diagram file of the stand-in modeling engine: refused
// with a message naming the file, or read into a diagram that writes and
// reads back to the same diagram.
#include "modelengine/DiagramFile.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString name = QStringLiteral("fuzz.qzvuse");
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    modelengine::Diagram diagram;
    QString error;
    if (!modelengine::readDiagram(bytes, name, &diagram, &error)) {
        if (!error.contains(name)) std::abort();
        return 0;
    }
    modelengine::Diagram again;
    if (!modelengine::readDiagram(modelengine::writeDiagram(diagram), name, &again, &error)) std::abort();
    if (!(again == diagram)) std::abort();
    return 0;
}
