// Fuzz harness of the binding-expression engine: any text is parsed and
// evaluated over a fixed scope of fake node objects, and gives a value or
// the engine's error; a parse printed back parses to the same tree.
#include "FakeNodes.h"

#include "bindwise/Bindings.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static bindwisetest::FakeWorld* world = new bindwisetest::FakeWorld;
    static const bindwise::TScopePtr scope = world->scope();
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    std::unique_ptr<bindwise::Node> tree;
    try {
        tree = bindwise::Parse(text);
    } catch (const bindwise::EBindingError&) {
        return 0;
    }
    const QString printed = bindwise::Print(*tree);
    std::unique_ptr<bindwise::Node> again;
    try {
        again = bindwise::Parse(printed);
    } catch (const bindwise::EBindingError&) {
        std::abort(); // the printed form must parse
    }
    if (!(*again == *tree)) std::abort();
    try {
        (void)bindwise::TBindings::CreateExpression(scope, text)->Evaluate().ToString();
    } catch (const bindwise::EBindingError&) {
    }
    for (bindwisetest::FakeNode* n : world->nodes()) n->calls.clear();
    world->commands.calls.clear();
    return 0;
}
