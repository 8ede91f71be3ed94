// The host's default projects of the Pascal and C++ personalities, as far as
// their compiler options go.
#include "hostdesign/CompilerOptions.h"
#include "hostdesign/ProjectModel.h"

#include <QHash>

#include <memory>
#include <mutex>

namespace {

// Keeps one default project per personality, found by lower-case name, with its compiler options
// and a flag that hides them from lookup. The Pascal and C++ entries are there from first use;
// setDefaultProjectAvailable adds others as needed. gDefaultLock guards the table, but not the
// options behind a pointer already returned.
struct DefaultProject {
    bool available = true;
    TBaseCompilerOptions options;
};

std::mutex gDefaultLock;

QHash<QString, std::shared_ptr<DefaultProject>>& defaults()
{
    static auto* d = [] {
        auto* h = new QHash<QString, std::shared_ptr<DefaultProject>>;
        h->insert(sOrnithPersonality.toLower(), std::make_shared<DefaultProject>());
        h->insert(sCorvanePersonality.toLower(), std::make_shared<DefaultProject>());
        return h;
    }();
    return *d;
}

} // namespace

namespace kx {

TBaseCompilerOptions* defaultProjectCompilerOptions(const QString& Personality)
{
    std::lock_guard g(gDefaultLock);
    const auto found = defaults().value(Personality.toLower());
    return found && found->available ? &found->options : nullptr;
}

void setDefaultProjectAvailable(const QString& Personality, bool Available)
{
    std::lock_guard g(gDefaultLock);
    auto& d = defaults()[Personality.toLower()];
    if (!d) d = std::make_shared<DefaultProject>();
    d->available = Available;
}

void resetDefaultProjects()
{
    std::lock_guard g(gDefaultLock);
    // Assigns into the existing objects, so pointers to the two built-in personalities' options
    // stay valid and show the reset values. Entries erased below take their options with them.
    for (auto& d : defaults()) *d = DefaultProject();
    for (auto it = defaults().begin(); it != defaults().end();)
        if (it.key() != sOrnithPersonality.toLower() && it.key() != sCorvanePersonality.toLower())
            it = defaults().erase(it);
        else ++it;
}

} // namespace kx
