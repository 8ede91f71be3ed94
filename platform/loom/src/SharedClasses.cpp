/*
 * Registers a set of classes for the first user and unregisters them in reverse order after the
 * last; the count and list change only under the lock.
 */
#include "loom/SharedClasses.h"

void TSharedClassRegistration::Acquire()
{
    std::lock_guard g(lock_);
    if (count_++ > 0) return;
    registered_ = classes_();
    for (const Entry& e : registered_) RegisterClass(e.Class, *e.Type);
}

void TSharedClassRegistration::Release()
{
    std::lock_guard g(lock_);
    if (count_ == 0 || --count_ > 0) return;
    for (auto it = registered_.rbegin(); it != registered_.rend(); ++it) UnRegisterClass(it->Class);
    registered_.clear();
}

int TSharedClassRegistration::Users() const
{
    std::lock_guard g(lock_);
    return count_;
}
