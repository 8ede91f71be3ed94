// The debugger manager's options as the event log reads and the log option
// page edits them: length, message kinds, colours per entry kind, with
// change notification batched between BeginUpdate and EndUpdate, kept in
// the settings store.  Also the log-item interfaces a log entry may carry.
#pragma once

#include "hostcore/Events.h"
#include "hostdebugkernel/Export.h"
#include "rtl/Interfaces.h"

#include <QColor>
#include <QList>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>

// Entry kinds of the event log (0 is the default kind: comments, debug
// output, plain text).
enum TLogItemType : std::int32_t {
    litDefault = 0,
    litBreakpoint = 1,
    litProcessStart = 2,
    litProcessExit = 3,
    litThreadStart = 4,
    litThreadExit = 5,
    litOutputDebugString = 6,
    litException = 7,
    litComment = 8,
    litFirstChance = 9,
    litReserved10 = 10,
    litReserved11 = 11,
    litReserved12 = 12,
    litReserved13 = 13,
    litModuleLoad = 14,
    litModuleUnload = 15,
    litReserved16 = 16,
};
inline constexpr int cLogItemTypeCount = 17;

// An object that may stand behind a log entry.
struct INTALogItem : IInterface {
    KX_INTERFACE(INTALogItem, IInterface, "{6F1C2B80-3D47-4A8E-9E21-0B5C7D8A4F13}");
    virtual QString GetText() = 0;

protected:
    ~INTALogItem() = default;
};

// A log item with colours of its own.
struct INTALogItemColors : IInterface {
    KX_INTERFACE(INTALogItemColors, IInterface, "{9C9B1104-E15D-4502-BD81-C6DE17BD702B}");
    virtual QColor GetForegroundColor() = 0;
    virtual QColor GetBackgroundColor() = 0;

protected:
    ~INTALogItemColors() = default;
};

struct TLogColorPair {
    QColor Foreground;
    QColor Background;
    friend bool operator==(const TLogColorPair&, const TLogColorPair&) = default;
};

// One colour pair per entry kind.
class HOSTDEBUGKERNEL_EXPORT TLogColors {
public:
    TLogColors();
    // A kind outside 0..16 gives the default kind's pair.
    void GetColor(std::int32_t Kind, QColor& Foreground, QColor& Background) const;
    TLogColorPair& operator[](int Kind);
    const TLogColorPair& operator[](int Kind) const;
    void Assign(const TLogColors& Source) { pairs_ = Source.pairs_; }
    friend bool operator==(const TLogColors&, const TLogColors&) = default;

private:
    std::array<TLogColorPair, cLogItemTypeCount> pairs_;
};

// Names of the colour entries by kind; an empty name is an unassigned kind.
HOSTDEBUGKERNEL_EXPORT QString cLogColorNames(int Kind);

struct TExtraLogMessageKind {
    QString Name;
    bool Enabled = true;
};

struct TExtraLogColor {
    QString Name;
    std::shared_ptr<TLogColorPair> Colors;
};

class HOSTDEBUGKERNEL_EXPORT TDebugMgrOptions {
public:
    TDebugMgrOptions();

    std::int32_t LogLength() const { return logLength_; }
    void SetLogLength(std::int32_t v) { set(logLength_, v); }
    bool LogUnlimited() const { return logUnlimited_; }
    void SetLogUnlimited(bool v) { set(logUnlimited_, v); }
    bool LogClearOnStartup() const { return logClearOnStartup_; }
    void SetLogClearOnStartup(bool v) { set(logClearOnStartup_, v); }
    bool LogAutoScroll() const { return logAutoScroll_; }
    void SetLogAutoScroll(bool v) { set(logAutoScroll_, v); }
    bool LogIncludeProcessInfo() const { return logIncludeProcessInfo_; }
    void SetLogIncludeProcessInfo(bool v) { set(logIncludeProcessInfo_, v); }
    bool LogBPMessages() const { return logBP_; }
    void SetLogBPMessages(bool v) { set(logBP_, v); }
    bool LogProcessMessages() const { return logProcess_; }
    void SetLogProcessMessages(bool v) { set(logProcess_, v); }
    bool LogThreadMessages() const { return logThread_; }
    void SetLogThreadMessages(bool v) { set(logThread_, v); }
    bool LogModuleMessages() const { return logModule_; }
    void SetLogModuleMessages(bool v) { set(logModule_, v); }
    bool UseLogColors() const { return useLogColors_; }
    void SetUseLogColors(bool v) { set(useLogColors_, v); }
    const TLogColors& LogColors() const { return logColors_; }
    void SetLogColors(const TLogColors& v) { set(logColors_, v); }

    // Extra message kinds a debugger adds (by index), and extra colour entries.
    std::int32_t ExtraMessageKindCount() const { return static_cast<std::int32_t>(extraKinds_.size()); }
    QString ExtraMessageKindName(std::int32_t Index) const;
    bool ExtraMessageKindEnabled(std::int32_t Index) const;
    void SetExtraMessageKindEnabled(std::int32_t Index, bool Enabled);
    std::int32_t AddExtraMessageKind(const QString& Name, bool Enabled = true);
    const QList<TExtraLogColor>& ExtraColors() const { return extraColors_; }
    void AddExtraColor(const QString& Name, const TLogColorPair& Colors);

    // Whether an entry of that kind is logged under these options.
    bool ShouldLog(std::int32_t Kind) const;
    // How many entries the log keeps; -1 when unlimited.
    std::int32_t EffectiveLogLength() const { return logUnlimited_ ? -1 : logLength_; }

    // Changes between BeginUpdate and EndUpdate are announced once, at the
    // outermost EndUpdate.
    void BeginUpdate() { ++updating_; }
    void EndUpdate();
    void Changed();
    TMulticastEvent<> OnChanged;

    void Assign(const TDebugMgrOptions& Source);
    // Kept under "<base>\Debugging\Event Log" (global options only).
    void SaveOptions() const;
    void LoadOptions();

private:
    template <class T>
    void set(T& field, const T& value)
    {
        if (field == value) return;
        field = value;
        Changed();
    }

    std::int32_t logLength_ = 100;
    bool logUnlimited_ = false;
    bool logClearOnStartup_ = true;
    bool logAutoScroll_ = true;
    bool logIncludeProcessInfo_ = true;
    bool logBP_ = true;
    bool logProcess_ = true;
    bool logThread_ = true;
    bool logModule_ = true;
    bool useLogColors_ = true;
    TLogColors logColors_;
    QList<TExtraLogMessageKind> extraKinds_;
    QList<TExtraLogColor> extraColors_;
    int updating_ = 0;
    bool pending_ = false;
};
