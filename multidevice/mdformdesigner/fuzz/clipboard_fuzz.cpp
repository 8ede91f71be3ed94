// Any bytes as the designer's outside input: the first byte chooses
// clipboard text, a component stream (binary clipboard or drop data) or a
// ".cpng" device image.  Text converts to a stream whose entries convert
// to text and back, the same after the first pass; a stream's components are read all
// or none; an image loads or is refused with the graphic library's error.
#include "mdformdesigner/ZuvDeviceDesignerTypes.h"
#include "mdformdesigner/ZuvEditors.h"

#include "loom/Classes.h"
#include "loom/Graphics.h"
#include "rtl/ObjectStream.h"
#include "zuv/Graphics.h"

#include "KxFuzzApp.h"

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

extern "C" const char* Initialize();

namespace {

void components(const QByteArray& stream)
{
    try {
        auto read = ZuvEditors::ReadComponentStream(stream);
        (void)read;
    } catch (const EFilerError&) {
    } catch (const EAbstractError&) {
    }
    TMemoryStream s;
    s.Write(stream.constData(), stream.size());
    try {
        ZuvEditors::ComponentStreamToText(s);
    } catch (const EFilerError&) {
    }
}

void text(const QByteArray& text)
{
    std::unique_ptr<TMemoryStream> stream;
    try {
        stream = ZuvEditors::ClipboardTextToStream(text);
    } catch (const EParserError&) {
        return;
    } catch (const EConvertError&) { // a number beyond the integer range
        return;
    }
    const QByteArray bytes = stream->ToByteArray();
    if (bytes.isEmpty() || bytes.back() != '\0') std::abort();
    // What the text made converts to text and back; from then on text and
    // stream stay the same (the first pass may respell strings and numbers
    // of the outside text).
    const QByteArray text2 = ZuvEditors::ComponentStreamToText(*stream);
    auto stream2 = ZuvEditors::ClipboardTextToStream(text2);
    const QByteArray text3 = ZuvEditors::ComponentStreamToText(*stream2);
    if (text3 != text2 || ZuvEditors::ClipboardTextToStream(text3)->ToByteArray() != stream2->ToByteArray())
        std::abort();
    components(bytes);
}

void image(const QByteArray& bytes)
{
    static QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("device.cpng"));
    QFile f(name);
    if (!f.open(QIODevice::WriteOnly)) std::abort();
    f.write(ZuvDeviceDesignerTypes::ScrambleCpng(bytes));
    f.close();
    Zuv::TBitmap bitmap;
    try {
        if (!ZuvDeviceDesignerTypes::LoadEncryptedImage(&bitmap, name)) std::abort();
    } catch (const Zuv::EBitmapLoadingFailed&) {
    } catch (const Zuv::EBitmapSizeTooBig&) {
    }
    TPicture picture;
    try {
        if (!ZuvDeviceDesignerTypes::LoadEncryptedImage(&picture, name)) std::abort();
    } catch (const EInvalidGraphic&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    kxfuzz::application<QGuiApplication>(argc, argv);
    // The package's units, as the host loads it.
    if (Initialize()) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    const QByteArray rest(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    switch (data[0] % 3) {
    case 0: text(rest); break;
    case 1: components(rest); break;
    default: image(rest); break;
    }
    return 0;
}
