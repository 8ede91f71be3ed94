// Exception lists and the stop decision.
#include "hostdebugkernel/Dbkdebugopts.h"

// Holds named lists of exception ranges and decides from them whether an exception stops the
// debugger. List names are lowercased on every lookup, so case does not matter, and Names returns
// the lowercased form. Reading an unknown list gives an empty result, while SetList creates it.
QList<TExceptionRange> TExceptionRangeList::GetListForItem(const QString& Name) const
{
    const TList* l = Find(Name);
    return l ? l->Ranges : QList<TExceptionRange>{};
}

bool TExceptionRangeList::HasList(const QString& Name) const { return Find(Name) != nullptr; }

QString TExceptionRangeList::Title(const QString& Name) const
{
    const TList* l = Find(Name);
    return l ? l->Title : QString();
}

void TExceptionRangeList::SetList(const QString& Name, const QList<TExceptionRange>& Ranges)
{
    Ensure(Name).Ranges = Ranges;
}

TExceptionRangeList::TList* TExceptionRangeList::Find(const QString& Name)
{
    auto it = lists_.find(Name.toLower());
    return it == lists_.end() ? nullptr : &it->second;
}

const TExceptionRangeList::TList* TExceptionRangeList::Find(const QString& Name) const
{
    auto it = lists_.find(Name.toLower());
    return it == lists_.end() ? nullptr : &it->second;
}

TExceptionRangeList::TList& TExceptionRangeList::Ensure(const QString& Name) { return lists_[Name.toLower()]; }

QStringList TExceptionRangeList::Names() const
{
    QStringList r;
    for (const auto& [k, v] : lists_) r << k;
    return r;
}

void TDbkDebugOptions::AddDefaultExceptions(const QString& ListName, const QString& Title,
                                            const QList<TExceptionRange>& Defaults, bool Flag)
{
    const bool had = ExceptionLists.HasList(ListName);
    TExceptionRangeList::TList& l = ExceptionLists.Ensure(ListName);
    l.Title = Title;
    l.Flag = Flag;
    // Defaults fill a list just once: ranges already present, even an empty set, survive a
    // repeated registration, while title and flag are refreshed. The presence test must come
    // before Ensure, which creates the list.
    if (!had) l.Ranges = Defaults;
}

bool TDbkDebugOptions::ShouldStopOnException(const TDbkDebugOptions* Options, const QString& Name,
                                             IDbkThread* /*Thread*/, bool OsException)
{
    if (!Options) return true;
    if (!OsException) return !Options->IgnoredLanguageExceptions.contains(Name, Qt::CaseInsensitive);
    // The first range with a matching name decides, in the order of Names, so a later list cannot
    // overrule it. An operating system exception that no list mentions stops.
    for (const QString& list : Options->ExceptionLists.Names())
        for (const TExceptionRange& r : Options->ExceptionLists.GetListForItem(list))
            if (r.Name.compare(Name, Qt::CaseInsensitive) == 0) return r.Stop;
    return true;
}

TDbkDebugOptions& GlobalDbkDebuggerOptions()
{
    static TDbkDebugOptions options;
    return options;
}
