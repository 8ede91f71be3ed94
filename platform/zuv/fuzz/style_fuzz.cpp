// Any bytes as a style file: the supported-platform hook is set around the
// load, as the style designer sets it, and must be back to none afterwards
// whatever happened.  A load gives a style tree or the library's error
// (Exception); a tree written in the indexed and the text format reads
// back to the same text.
#include "zuv/Registration.h"
#include "zuv/Styles.h"

#include <cstdint>
#include <cstdlib>

namespace {

struct HookAround {
    HookAround()
    {
        TStyleStreaming::SetSupportedPlatformHook([](int) { return true; });
    }
    ~HookAround() { TStyleStreaming::SetSupportedPlatformHook({}); }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool registered = [] {
        Zuv::RegisterZuvClasses();
        return true;
    }();
    (void)registered;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    std::unique_ptr<TZuvObject> style;
    try {
        HookAround hook;
        style = TStyleStreaming::LoadFromStream(bytes);
    } catch (const Exception&) {
        if (TStyleStreaming::SupportedPlatformHook()) std::abort();
        return 0;
    }
    if (TStyleStreaming::SupportedPlatformHook()) std::abort();
    if (!style) std::abort();
    const QByteArray text = TStyleStreaming::SaveToStream(*style, TStyleFormat::Text);
    for (TStyleFormat format : {TStyleFormat::Indexed, TStyleFormat::Text}) {
        const QByteArray written = TStyleStreaming::SaveToStream(*style, format);
        std::unique_ptr<TZuvObject> again;
        try {
            HookAround hook;
            again = TStyleStreaming::LoadFromStream(written);
        } catch (const Exception&) {
            std::abort(); // what the library writes, it reads
        }
        if (TStyleStreaming::SaveToStream(*again, TStyleFormat::Text) != text) std::abort();
    }
    return 0;
}
