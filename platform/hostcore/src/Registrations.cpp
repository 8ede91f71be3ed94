// The current package and the records of what packages registered with the
// host, with the procedures that take each registration away again.
#include "hostcore/Registrations.h"
#include "hostcore/RegistrationList.h"

#include "rtl/Exceptions.h"

#include <exception>
#include <mutex>
#include <utility>

namespace kx {
namespace {

// A registration with the procedure that undoes it. The procedure stays in here; queries hand out
// copies of r alone.
struct Record {
    Registration r;
    std::function<void()> remove;
};

// Each thread has its own current package, so a registration made on another thread is recorded
// under that thread's package.
thread_local QString tCurrent;
// Guards gLastId and the list. It is not recursive, so nothing that may call back into these
// functions can run while it is held.
std::mutex gLock;
RegistrationId gLastId = 0;

QList<Record>& all()
{
    // Never freed: records may be forgotten from destructors at exit.
    static auto* list = new QList<Record>;
    return *list;
}

// A null package selects all records, in the order of registration.
QList<Registration> select(const QString* package)
{
    std::lock_guard g(gLock);
    QList<Registration> r;
    for (const auto& x : all())
        if (!package || x.r.package == *package) r.append(x.r);
    return r;
}

} // namespace

QString currentPackage() { return tCurrent; }

// Scopes nest: each one remembers the package it replaced. They have to end in reverse order, on
// the thread that opened them, for the right name to come back.
PackageScope::PackageScope(const QString& package) : previous_(tCurrent) { tCurrent = package; }
PackageScope::~PackageScope() { tCurrent = previous_; }

RegistrationId recordRegistration(const QString& kind, const QString& name, std::function<void()> remove)
{
    std::lock_guard g(gLock);
    // Counting up before use makes 1 the first id, so 0 is not handed out.
    const RegistrationId id = ++gLastId;
    all().append({{tCurrent, kind, name, id}, std::move(remove)});
    return id;
}

// Drops the record without running its remove procedure, for registrations already taken away by
// other means. An unknown id is ignored.
void forgetRegistration(RegistrationId id)
{
    std::function<void()> dropped; // destroyed outside the lock
    std::lock_guard g(gLock);
    auto& l = all();
    for (qsizetype i = 0; i < l.size(); ++i) {
        if (l[i].r.id == id) {
            dropped = std::move(l[i].remove);
            l.removeAt(i);
            return;
        }
    }
}

bool isRegistered(RegistrationId id)
{
    std::lock_guard g(gLock);
    for (const auto& x : all())
        if (x.r.id == id) return true;
    return false;
}

QList<Registration> registrations() { return select(nullptr); }

QList<Registration> registrationsOf(const QString& package) { return select(&package); }

void clearRegistrations()
{
    // Declared before the guard and so destroyed after it: the captured objects go once the lock
    // is released. None of the remove procedures is run.
    QList<Record> dropped;
    std::lock_guard g(gLock);
    dropped.swap(all());
}

// Takes the package's records out under the lock, then runs their remove procedures without it.
// These may therefore call forgetRegistration, which no longer finds the record and does nothing.
QStringList removeRegistrationsOf(const QString& package)
{
    QList<Record> left;
    {
        std::lock_guard g(gLock);
        auto& l = all();
        // Walking down keeps the lower indexes valid while items are taken out. From A1, B1, A2
        // the package A yields A2, A1.
        for (qsizetype i = l.size() - 1; i >= 0; --i)
            if (l[i].r.package == package) left.append(l.takeAt(i)); // newest first
    }
    QStringList lines;
    // The remove procedures run with their own package as the current one, as at registration.
    PackageScope scope(package);
    for (auto& rec : left) {
        QString line = rec.r.kind + QLatin1Char(' ') + rec.r.name;
        if (rec.remove) {
            try {
                rec.remove();
            } catch (...) {
                // A failure is noted in the line, and the remaining records are still removed.
                line += QStringLiteral(" (removing it failed: %1)").arg(currentExceptionText());
            }
        }
        // What the remove procedure captured goes while the code is there.
        rec.remove = nullptr;
        // Removal ran newest first, so prepending puts the lines back into the order of
        // registration.
        lines.prepend(line);
    }
    return lines;
}

RegistrationHandle::RegistrationHandle(std::function<void()> remove) : remove_(std::move(remove)) {}

// A moved-from std::function has no specified content; exchanging it with null leaves the source
// surely empty, so the removal runs for one owner.
RegistrationHandle::RegistrationHandle(RegistrationHandle&& other) noexcept
    : remove_(std::exchange(other.remove_, nullptr))
{}

// The old registration is removed first. If that throws, other still holds its own procedure.
RegistrationHandle& RegistrationHandle::operator=(RegistrationHandle&& other)
{
    if (this != &other) {
        reset();
        remove_ = std::exchange(other.remove_, nullptr);
    }
    return *this;
}

RegistrationHandle::~RegistrationHandle()
{
    try {
        reset();
    } catch (...) {
        qWarning("Removing a registration failed: %s", qUtf8Printable(currentExceptionText()));
    }
}

void RegistrationHandle::reset()
{
    // The member is emptied before the call, so a throwing procedure, or one that gets back to
    // this handle, is not run a second time.
    if (auto remove = std::exchange(remove_, nullptr)) remove();
}

RegistrationList& RegistrationList::operator=(RegistrationList&& other)
{
    if (this != &other) {
        reset();
        handles_ = std::move(other.handles_);
    }
    return *this;
}

RegistrationList::~RegistrationList()
{
    try {
        reset();
    } catch (...) {
        qWarning("Removing a registration failed: %s", qUtf8Printable(currentExceptionText()));
    }
}

// Empty handles are not stored.
RegistrationList& RegistrationList::operator<<(RegistrationHandle&& handle)
{
    if (handle) handles_.push_back(std::move(handle));
    return *this;
}

// Undoes the registrations last in, first out. All are tried even when some throw; the first
// exception is passed on at the end and later ones are dropped.
void RegistrationList::reset()
{
    std::exception_ptr first;
    while (!handles_.empty()) {
        // The handle leaves the list before its procedure runs, so the list is consistent if that
        // procedure reaches it.
        RegistrationHandle h = std::move(handles_.back());
        handles_.pop_back();
        try {
            h.reset();
        } catch (...) {
            if (!first) first = std::current_exception();
        }
    }
    if (first) std::rethrow_exception(first);
}

} // namespace kx
