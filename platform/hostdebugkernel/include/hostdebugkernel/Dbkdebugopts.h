// The debugger's exception options: named lists of OS exception ranges (one
// per debugger, filled with the debugger's defaults), the language
// exceptions to ignore, and the global option object the debuggers read.
#pragma once

#include "hostcore/Events.h"
#include "hostdebugkernel/Dbk.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <map>

struct TExceptionRange {
    QString Name;
    QString Description;
    std::uint32_t FirstCode = 0;
    std::uint32_t LastCode = 0;
    bool Stop = false;          // the debugger stops when it occurs
    bool DebuggerOwned = false; // the debugger handles it (not the program)
    std::int32_t Reserved = 0;
    friend bool operator==(const TExceptionRange&, const TExceptionRange&) = default;
};

// One named list per debugger (the name its DoGetOsExceptionType answers).
class HOSTDEBUGKERNEL_EXPORT TExceptionRangeList {
public:
    struct TList {
        QString Title;
        bool Flag = false;
        QList<TExceptionRange> Ranges;
    };
    // The list of that name (case-insensitive); empty when there is none.
    QList<TExceptionRange> GetListForItem(const QString& Name) const;
    bool HasList(const QString& Name) const;
    QString Title(const QString& Name) const;
    // Replaces the ranges of a list (the options page saves through this).
    void SetList(const QString& Name, const QList<TExceptionRange>& Ranges);
    TList* Find(const QString& Name);
    const TList* Find(const QString& Name) const;
    TList& Ensure(const QString& Name);
    QStringList Names() const;

private:
    std::map<QString, TList> lists_; // keyed by lower-case name
};

class HOSTDEBUGKERNEL_EXPORT TDbkDebugOptions {
public:
    TExceptionRangeList ExceptionLists;
    QStringList IgnoredLanguageExceptions; // class names the debugger lets pass
    bool StopOnLanguageExceptions = true;
    bool HandlerStopWithoutSource = false; // a handler stop is allowed without source
    // The inspectors show at most this many elements of a value at once.
    std::int32_t InspectorRangeLimit = 100;
    // Inspector windows stay on top of the IDE.
    bool InspectorStayOnTop = false;

    // The host's options dialog calls Changed once it has applied its pages
    // to these options; OnChanged tells whoever follows them (the debugger
    // manager passes it on as its DebugOptionsChanged).
    void Changed() { OnChanged.Send(); }
    TMulticastEvent<> OnChanged;

    // Adds a debugger's default list when the options do not hold one of
    // that name yet (a list the user has edited is kept); the title and the
    // flag are always recorded.
    void AddDefaultExceptions(const QString& ListName, const QString& Title, const QList<TExceptionRange>& Defaults,
                              bool Flag);
    // Whether an exception of that name stops the debuggee.  A language
    // exception (OsException false) stops unless its class name is ignored;
    // an OS exception stops when the first range of that name in any list
    // says so, and always when no range names it.
    static bool ShouldStopOnException(const TDbkDebugOptions* Options, const QString& Name, IDbkThread* Thread,
                                      bool OsException);
};

// The options every debugger reads.
HOSTDEBUGKERNEL_EXPORT TDbkDebugOptions& GlobalDbkDebuggerOptions();
#define FGlobalDbkDebuggerOptions (GlobalDbkDebuggerOptions())
