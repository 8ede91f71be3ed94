// Any bytes as a ZUV root read from a stream (binary or form text), a root
// of a class of its own made as the library's form: a refusal with the
// reader's or the designer's error, or a whole root that writes and reads
// back to the same stream.
#include "mdformdesigner/ZuvFormDesigner.h"

#include "loom/Classes.h"
#include "rtl/ObjectStream.h"
#include "zuv/Registration.h"

#include "KxFuzzApp.h"

#include <QGuiApplication>

#include <cstdint>
#include <cstdlib>

extern "C" const char* Initialize();

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    kxfuzz::application<QGuiApplication>(argc, argv);
    if (Initialize()) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QStringList ancestors{QStringLiteral("TForm")};
    std::unique_ptr<TComponent> root;
    try {
        root = ZuvFormDesigner::ReadZuvRoot(bytes, ancestors);
    } catch (const Exception&) {
        return 0; // refused: the reader's, the parser's or the designer's error
    }
    // A whole root: what it writes reads back to the same stream.
    Zuv::TZuvClassGroupScope group;
    const QByteArray written = WriteRootComponent(*root);
    std::unique_ptr<TComponent> again = ZuvFormDesigner::ReadZuvRoot(written, ancestors);
    if (WriteRootComponent(*again) != written) std::abort();
    return 0;
}
