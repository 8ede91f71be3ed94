// The options dialog's unsaved configuration values and their notifiers.
#include "hostdesign/BuildConfigTemporaryData.h"

#include <map>
#include <memory>

namespace {
// Keeps unsaved values per build configuration in one process-wide map, keyed by the
// configuration's address. kx::offerTemporaryData makes an entry or returns the existing one,
// BuildConfigTemporaryData only looks and may return null, and kx::withdrawTemporaryData destroys
// the entry, so pointers handed out earlier are invalid from then on. An entry keeps its values
// under lower-case names and tells its notifiers of each value set.
std::map<TBuildConfiguration*, std::unique_ptr<TBuildConfigTemporaryData>>& offered()
{
    static auto* m = new std::map<TBuildConfiguration*, std::unique_ptr<TBuildConfigTemporaryData>>;
    return *m;
}
} // namespace

bool TBuildConfigTemporaryData::GetTempValue(const QString& Name, QString& Value) const
{
    const auto it = values_.constFind(Name.toLower());
    if (it == values_.constEnd()) return false;
    Value = *it;
    return true;
}

void TBuildConfigTemporaryData::SetTempValue(const QString& Name, const QString& Value)
{
    values_.insert(Name.toLower(), Value);
    // A notifier may remove itself while it is told.
    const QList<IPtr<IBuildConfigTemporaryDataNotifier>> copy = notifiers_;
    // The value is stored before anyone is told, so GetTempValue called from the event sees it.
    // Setting an equal value again notifies too.
    for (const auto& n : copy) n->SetTempValueEvent(Name, Value);
}

void TBuildConfigTemporaryData::AddNotifier(const IPtr<IBuildConfigTemporaryDataNotifier>& Notifier)
{
    if (Notifier) notifiers_.append(Notifier);
}

void TBuildConfigTemporaryData::RemoveNotifier(IBuildConfigTemporaryDataNotifier* Notifier)
{
    notifiers_.removeIf([Notifier](const IPtr<IBuildConfigTemporaryDataNotifier>& n) { return n.get() == Notifier; });
}

TBuildConfigTemporaryData* BuildConfigTemporaryData(TBuildConfiguration* Config)
{
    const auto it = offered().find(Config);
    return it == offered().end() ? nullptr : it->second.get();
}

namespace kx {

TBuildConfigTemporaryData* offerTemporaryData(TBuildConfiguration* Config)
{
    auto& slot = offered()[Config];
    if (!slot) slot = std::make_unique<TBuildConfigTemporaryData>();
    return slot.get();
}

void withdrawTemporaryData(TBuildConfiguration* Config) { offered().erase(Config); }

} // namespace kx
