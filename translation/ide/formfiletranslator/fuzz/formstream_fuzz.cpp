// Any bytes as a form file: loading (text, bare binary stream or form
// resource), the walker, the root-property operations and saving in every
// layout must end with a result or one of the stream's errors, never a
// crash, a hang or a read past the data.
#include "formfiletranslator/PolyxFormUtils.h"

#include "../../../core/fuzz/TranslationFuzz.h"

#include "rtl/Exceptions.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool started = (tfz::initialize(), true);
    (void)started;
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    TPolyxFormStream fs(0x409);
    try {
        fs.LoadFromBytes(bytes);
    } catch (const Exception&) {
        return 0;
    }
    try {
        TPolyxFormDataList list;
        fs.GetData(list);
        for (int i = 0; i < list.Count(); ++i)
            if (list.Data(i) == nullptr) std::abort();
    } catch (const Exception&) {
    }
    try {
        if (fs.RootPropExists(QStringLiteral("Caption"))) {
            const qsizetype before = fs.Content().size();
            fs.RemoveRootProp(QStringLiteral("Caption"));
            if (fs.Content().size() >= before) std::abort();
        }
    } catch (const Exception&) {
    }
    for (const TPolyxFormStreamFormat f : {fsBinary, fsResource, fsText}) {
        try {
            fs.SaveToBytes(f);
        } catch (const Exception&) {
        }
    }
    return 0;
}
