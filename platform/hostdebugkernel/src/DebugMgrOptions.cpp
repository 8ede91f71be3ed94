// The debugger manager's event-log options and colours, and their place in
// the settings store.
#include "hostdebugkernel/DebugMgrOptions.h"

#include "hostcore/Settings.h"

namespace {

// Holds the event log's options: which kinds are logged, how long the log may grow and the colours
// of each kind, with methods to store and reload them. Edits end in Changed, which sends OnChanged
// at once or, during an update, leaves a single notice for the last EndUpdate. Assign and
// LoadOptions open such an update themselves, so listeners hear of many new values once. Names are
// indexed by log kind, and a null name marks a kind whose colours are not saved.
const char* const kLogColorNames[cLogItemTypeCount] = {
    "Default",      "Breakpoint", "Process Start", "Process Exit",           "Thread Start", "Thread Exit",
    "Debug Output", "Exception",  "Comment",       "First Chance Exception", nullptr,        nullptr,
    nullptr,        nullptr,      "Module Load",   "Module Unload",          nullptr,
};

QString optionsKey() { return rkBaseRegKey + QStringLiteral("\\Debugging\\Event Log"); }

QString colorText(const TLogColorPair& p)
{
    // Black on white becomes "#000000,#ffffff", the form parseColorText reads back. Any
    // transparency is lost.
    return p.Foreground.name(QColor::HexRgb) + QLatin1Char(',') + p.Background.name(QColor::HexRgb);
}

bool parseColorText(const QString& text, TLogColorPair& out)
{
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 2) return false;
    const QColor fg = QColor::fromString(parts[0].trimmed());
    const QColor bg = QColor::fromString(parts[1].trimmed());
    // Both colours must be valid, or the pair is refused and out keeps its former value.
    if (!fg.isValid() || !bg.isValid()) return false;
    out = {fg, bg};
    return true;
}

} // namespace

TLogColors::TLogColors()
{
    // Every kind starts as black on white, so those not set below still have a usable pair.
    for (auto& p : pairs_) p = {QColor(Qt::black), QColor(Qt::white)};
    pairs_[litBreakpoint] = {QColor(Qt::white), QColor(0xC0, 0x00, 0x00)};
    pairs_[litProcessStart] = {QColor(0x00, 0x00, 0x80), QColor(Qt::white)};
    pairs_[litProcessExit] = {QColor(0x00, 0x00, 0x80), QColor(Qt::white)};
    pairs_[litThreadStart] = {QColor(0x00, 0x80, 0x00), QColor(Qt::white)};
    pairs_[litThreadExit] = {QColor(0x00, 0x80, 0x00), QColor(Qt::white)};
    pairs_[litOutputDebugString] = {QColor(0x80, 0x00, 0x80), QColor(Qt::white)};
    pairs_[litException] = {QColor(Qt::red), QColor(Qt::white)};
    pairs_[litComment] = {QColor(0x80, 0x80, 0x00), QColor(Qt::white)};
    pairs_[litFirstChance] = {QColor(0xC0, 0x40, 0x00), QColor(Qt::white)};
    pairs_[litModuleLoad] = {QColor(0x00, 0x80, 0x80), QColor(Qt::white)};
    pairs_[litModuleUnload] = {QColor(0x00, 0x80, 0x80), QColor(Qt::white)};
}

void TLogColors::GetColor(std::int32_t Kind, QColor& Foreground, QColor& Background) const
{
    // A kind out of range gets the colours of kind 0. The index operators are stricter: their at()
    // throws instead.
    const TLogColorPair& p = (Kind >= 0 && Kind < cLogItemTypeCount) ? pairs_[Kind] : pairs_[0];
    Foreground = p.Foreground;
    Background = p.Background;
}

TLogColorPair& TLogColors::operator[](int Kind) { return pairs_.at(static_cast<std::size_t>(Kind)); }

const TLogColorPair& TLogColors::operator[](int Kind) const { return pairs_.at(static_cast<std::size_t>(Kind)); }

QString cLogColorNames(int Kind)
{
    // An empty result covers both a kind out of range and one without a name; SaveOptions uses it
    // to skip kinds.
    if (Kind < 0 || Kind >= cLogItemTypeCount || !kLogColorNames[Kind]) return {};
    return QString::fromLatin1(kLogColorNames[Kind]);
}

TDebugMgrOptions::TDebugMgrOptions() = default;

QString TDebugMgrOptions::ExtraMessageKindName(std::int32_t Index) const
{
    return Index >= 0 && Index < extraKinds_.size() ? extraKinds_[Index].Name : QString();
}

bool TDebugMgrOptions::ExtraMessageKindEnabled(std::int32_t Index) const
{
    return Index >= 0 && Index < extraKinds_.size() && extraKinds_[Index].Enabled;
}

void TDebugMgrOptions::SetExtraMessageKindEnabled(std::int32_t Index, bool Enabled)
{
    // Setting the value it already has sends no notification.
    if (Index < 0 || Index >= extraKinds_.size() || extraKinds_[Index].Enabled == Enabled) return;
    extraKinds_[Index].Enabled = Enabled;
    Changed();
}

std::int32_t TDebugMgrOptions::AddExtraMessageKind(const QString& Name, bool Enabled)
{
    extraKinds_.append({Name, Enabled});
    Changed();
    // The returned index is the one the other ExtraMessageKind methods take. Names are not checked
    // for repeats.
    return static_cast<std::int32_t>(extraKinds_.size() - 1);
}

void TDebugMgrOptions::AddExtraColor(const QString& Name, const TLogColorPair& Colors)
{
    extraColors_.append({Name, std::make_shared<TLogColorPair>(Colors)});
    Changed();
}

bool TDebugMgrOptions::ShouldLog(std::int32_t Kind) const
{
    switch (Kind) {
    case litBreakpoint: return logBP_;
    case litProcessStart:
    case litProcessExit: return logProcess_;
    case litThreadStart:
    case litThreadExit: return logThread_;
    case litModuleLoad:
    case litModuleUnload: return logModule_;
    // Kinds without a switch of their own, such as exceptions, debug output and comments, are
    // always logged.
    default: return true;
    }
}

void TDebugMgrOptions::EndUpdate()
{
    // With two updates open, the first call lowers the count from 2 to 1 and sends nothing; the
    // second reaches 0 and sends one notice if something changed. A surplus call does nothing.
    if (updating_ > 0 && --updating_ == 0 && pending_) {
        // Cleared before sending, so a handler that changes options in an update of its own starts
        // with a clean flag.
        pending_ = false;
        OnChanged.Send();
    }
}

void TDebugMgrOptions::Changed()
{
    if (updating_ > 0) {
        pending_ = true;
        return;
    }
    OnChanged.Send();
}

// Copies the values but not the OnChanged handlers, so each object keeps its own listeners.
void TDebugMgrOptions::Assign(const TDebugMgrOptions& Source)
{
    BeginUpdate();
    logLength_ = Source.logLength_;
    logUnlimited_ = Source.logUnlimited_;
    logClearOnStartup_ = Source.logClearOnStartup_;
    logAutoScroll_ = Source.logAutoScroll_;
    logIncludeProcessInfo_ = Source.logIncludeProcessInfo_;
    logBP_ = Source.logBP_;
    logProcess_ = Source.logProcess_;
    logThread_ = Source.logThread_;
    logModule_ = Source.logModule_;
    useLogColors_ = Source.useLogColors_;
    logColors_ = Source.logColors_;
    extraKinds_ = Source.extraKinds_;
    extraColors_.clear();
    for (const auto& c : Source.extraColors_)
        extraColors_.append({c.Name, std::make_shared<TLogColorPair>(c.Colors ? *c.Colors : TLogColorPair{})});
    Changed();
    EndUpdate();
}

void TDebugMgrOptions::SaveOptions() const
{
    kx::SettingsStore& s = kx::SettingsStore::instance();
    kx::SettingsUpdate batch;
    const QString key = optionsKey();
    s.createKey(key);
    auto putBool = [&](const char* name, bool v) {
        s.setValue(key, QString::fromLatin1(name), kx::SettingsValue::integerValue(v ? 1 : 0));
    };
    s.setValue(key, QStringLiteral("LogLength"), kx::SettingsValue::integerValue(logLength_));
    putBool("LogUnlimited", logUnlimited_);
    putBool("LogClearOnStartup", logClearOnStartup_);
    putBool("LogAutoScroll", logAutoScroll_);
    putBool("LogIncludeProcessInfo", logIncludeProcessInfo_);
    putBool("LogBPMessages", logBP_);
    putBool("LogProcessMessages", logProcess_);
    putBool("LogThreadMessages", logThread_);
    putBool("LogModuleMessages", logModule_);
    putBool("UseLogColors", useLogColors_);
    for (int k = 0; k < cLogItemTypeCount; ++k)
        if (!cLogColorNames(k).isEmpty())
            s.setValue(key, QStringLiteral("Color%1").arg(k), kx::SettingsValue::string(colorText(logColors_[k])));
}

void TDebugMgrOptions::LoadOptions()
{
    kx::SettingsStore& s = kx::SettingsStore::instance();
    const QString key = optionsKey();
    auto getInt = [&](const char* name, std::int32_t& out) {
        const auto v = s.value(key, QString::fromLatin1(name));
        // A missing value, or one of another type, leaves the present setting alone, so loading
        // from an empty store keeps the current options. getBool follows the same rule and takes
        // any nonzero integer as true.
        if (v && v->type == rdInteger) out = v->integer;
    };
    auto getBool = [&](const char* name, bool& out) {
        const auto v = s.value(key, QString::fromLatin1(name));
        if (v && v->type == rdInteger) out = v->integer != 0;
    };
    BeginUpdate();
    // Read into a local first, so that the check below can refuse a value before it reaches
    // logLength_.
    std::int32_t length = logLength_;
    getInt("LogLength", length);
    if (length >= 0) logLength_ = length; // a negative stored length is ignored
    getBool("LogUnlimited", logUnlimited_);
    getBool("LogClearOnStartup", logClearOnStartup_);
    getBool("LogAutoScroll", logAutoScroll_);
    getBool("LogIncludeProcessInfo", logIncludeProcessInfo_);
    getBool("LogBPMessages", logBP_);
    getBool("LogProcessMessages", logProcess_);
    getBool("LogThreadMessages", logThread_);
    getBool("LogModuleMessages", logModule_);
    getBool("UseLogColors", useLogColors_);
    for (int k = 0; k < cLogItemTypeCount; ++k) {
        const auto v = s.value(key, QStringLiteral("Color%1").arg(k));
        TLogColorPair p;
        // Text that does not parse keeps the colours this kind already has, and the other kinds
        // still load.
        if (v && v->type == rdString && parseColorText(v->text, p)) logColors_[k] = p;
    }
    // Called without comparing old and new values, so listeners are notified even when the load
    // changed nothing.
    Changed();
    EndUpdate();
}
