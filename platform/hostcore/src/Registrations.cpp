#include "hostcore/Registrations.h"

#include <mutex>

namespace kx {
namespace {
thread_local QString tCurrent;
std::mutex gLock;
QList<Registration>& all()
{
    static QList<Registration> list;
    return list;
}
} // namespace

QString currentPackage() { return tCurrent; }

PackageScope::PackageScope(const QString& package) : previous_(tCurrent) { tCurrent = package; }
PackageScope::~PackageScope() { tCurrent = previous_; }

void recordRegistration(const QString& kind, const QString& name)
{
    std::lock_guard g(gLock);
    all().append({tCurrent, kind, name});
}

void forgetRegistration(const QString& kind, const QString& name)
{
    std::lock_guard g(gLock);
    auto& l = all();
    for (qsizetype i = l.size() - 1; i >= 0; --i) {
        if (l[i].kind == kind && l[i].name == name) {
            l.removeAt(i);
            return;
        }
    }
}

QList<Registration> registrations()
{
    std::lock_guard g(gLock);
    return all();
}

QList<Registration> registrationsOf(const QString& package)
{
    std::lock_guard g(gLock);
    QList<Registration> r;
    for (const auto& x : all())
        if (x.package == package) r.append(x);
    return r;
}

void clearRegistrations()
{
    std::lock_guard g(gLock);
    all().clear();
}

} // namespace kx
