/*
 * Runs the initialization and finalization sections of package units, each unit once however many
 * packages share it. The registry counts uses by unit name: the first use initializes, later ones
 * only count, and the last release finalizes. Tables are walked forwards to initialize and
 * backwards to finalize. One lock covers the whole of each call, sections included.
 */
#include "rtl/PackageSupport.h"
#include "RtlLog.h"
#include "rtl/Exceptions.h"

#include <QHash>

#include <mutex>
#include <vector>

namespace kx {
namespace {

struct UnitState {
    int uses = 0;
    SectionProc finalization = nullptr;
};

std::recursive_mutex& registryLock()
{
    // Recursive, because a section runs with the lock held and may itself call these functions on
    // the same thread.
    static std::recursive_mutex m;
    return m;
}

QHash<QString, UnitState>& registry()
{
    static QHash<QString, UnitState> r;
    return r;
}

} // namespace

bool initializePackageUnits(const PackageUnitTable& table, QString* error)
{
    std::lock_guard guard(registryLock());
    auto& reg = registry();
    std::vector<int> taken; // indices whose use count this call raised
    for (int i = 0; i < table.unitCount; ++i) {
        const UnitEntry& u = table.units[i];
        const QString name = QString::fromUtf8(u.name);
        auto it = reg.find(name);
        if (it != reg.end() && it->uses > 0) {
            // Already initialized through another table: a count of 1 becomes 2 and the section
            // does not run again.
            ++it->uses;
            taken.push_back(i);
            continue;
        }
        try {
            if (u.initialization) u.initialization();
        } catch (...) {
            if (error)
                *error = QStringLiteral("initialization of unit %1 failed: %2").arg(name, currentExceptionText());
            // Undo what this call did, newest first.
            for (auto k = taken.rbegin(); k != taken.rend(); ++k) {
                const UnitEntry& back = table.units[*k];
                auto& st = reg[QString::fromUtf8(back.name)];
                // A unit that others still use only loses the count this call added; it is
                // finalized just when the count falls to 0.
                if (--st.uses == 0) {
                    try {
                        if (st.finalization) st.finalization();
                    } catch (...) {
                        qCWarning(lcRtl, "Undoing a unit's initialization: its finalization failed: %s",
                                  qUtf8Printable(currentExceptionText()));
                    }
                    reg.remove(QString::fromUtf8(back.name));
                }
            }
            return false;
        }
        // Entered only after the section succeeded, so a unit that failed has no entry and its
        // finalization is not run.
        reg.insert(name, UnitState{1, u.finalization});
        taken.push_back(i);
    }
    return true;
}

void finalizePackageUnits(const PackageUnitTable& table)
{
    std::lock_guard guard(registryLock());
    auto& reg = registry();
    for (int i = table.unitCount - 1; i >= 0; --i) {
        const QString name = QString::fromUtf8(table.units[i].name);
        auto it = reg.find(name);
        if (it == reg.end()) continue;
        if (--it->uses > 0) continue;
        SectionProc fin = it->finalization;
        // The entry goes before the section runs, so code called from there already sees the unit
        // as unused. The procedure was copied because erasing invalidates the iterator.
        reg.erase(it);
        try {
            if (fin) fin();
        } catch (...) {
            qCWarning(lcRtl, "A unit's finalization failed: %s", qUtf8Printable(currentExceptionText()));
            // A finalization section that raises must not stop the others.
        }
    }
}

int unitUseCount(const QString& unitName)
{
    std::lock_guard guard(registryLock());
    auto it = registry().constFind(unitName);
    return it == registry().constEnd() ? 0 : it->uses;
}

} // namespace kx
