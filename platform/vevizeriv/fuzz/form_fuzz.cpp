// Any bytes as a form holding veVizeriv components (a binary stream, or
// form text when it starts with "object"): read into a data module; a form
// that reads is written and read again to the same stream.  Only the
// reader's and the writer's errors may come out.
#include "vevizeriv/Classes.h"
#include "vevizeriv/SqlExpr.h"

#include "loom/Classes.h"
#include "rtl/Exceptions.h"
#include "rtl/ObjectStream.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>

namespace {

class TFuzzModule : public TComponent {
public:
    using TComponent::TComponent;
    void GetChildren(const std::function<void(TComponent*)>& proc, TComponent*) override
    {
        for (int i = 0; i < ComponentCount(); ++i) proc(Components(i));
    }
};

TPersistentClassInfo* moduleClass = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    RegisterVEVizerivClasses();
    moduleClass = new TPersistentClassInfo;
    moduleClass->ClassName = "TFuzzModule";
    moduleClass->Create = [](TComponent* owner) -> TComponent* { return new TFuzzModule(owner); };
    RegisterClass<TFuzzModule>(moduleClass);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        if (bytes.startsWith("object")) bytes = ObjectTextToBinary(bytes);
    } catch (const Exception&) {
        return 0;
    }
    QByteArray written;
    {
        TFuzzModule module;
        try {
            ReadRootComponent(bytes, 0, &module);
        } catch (const Exception&) {
            return 0;
        }
        written = WriteRootComponent(module); // a form that reads is written
    }
    TFuzzModule again;
    ReadRootComponent(written, 0, &again); // what was written reads back
    if (WriteRootComponent(again) != written) std::abort();
    return 0;
}
