// The host's Code Explorer options (see ModExplorerOptions.h).
#include "hostdesign/ModExplorerOptions.h"

#include "hostdesign/OptionsDialog.h"

#include <memory>

// Shares the defaults with Reset, so a new object and a reset one hold the same values.
TModExplorerOptions::TModExplorerOptions() { Reset(); }

void TModExplorerOptions::Reset()
{
    {
        // The inner block releases the lock before Modified is sent, so a receiver can read or
        // change options without meeting a lock held here.
        std::lock_guard g(FMutex);
        // Also drops values stored under names that have no default below.
        FValues.clear();
        // Keys are written in lower case because lookups lower the name first. The type matters
        // too: Bool and Int only accept a value stored with their own type.
        FValues.insert(QStringLiteral("declarationsyntax"), true);
        FValues.insert(QStringLiteral("grouping"), 0);
        FValues.insert(QStringLiteral("sorting"), 1);
        FValues.insert(QStringLiteral("categoryorder"),
                       QStringLiteral("Classes;Interfaces;Procedures;Types;Variables;Uses;Private;Strict Private;"
                                      "Protected;Strict Protected;Public;Published;Fields;Properties;Methods"));
        for (const char* s : {"showprivate", "showstrictprivate", "showprotected", "showstrictprotected", "showpublic",
                              "showpublished"})
            FValues.insert(QLatin1String(s), true);
        FValues.insert(QStringLiteral("symbolscope"), 0);
    }
    Modified.Send();
}

bool TModExplorerOptions::HasBool(const QString& Name) const
{
    std::lock_guard g(FMutex);
    const auto it = FValues.constFind(Name.toLower());
    return it != FValues.constEnd() && it->typeId() == QMetaType::Bool;
}

bool TModExplorerOptions::Bool(const QString& Name, bool Default) const
{
    std::lock_guard g(FMutex);
    const auto it = FValues.constFind(Name.toLower());
    // A value of another type counts as missing: Bool("grouping", true) returns true although 0 is
    // stored, because that is an int.
    return it != FValues.constEnd() && it->typeId() == QMetaType::Bool ? it->toBool() : Default;
}

int TModExplorerOptions::Int(const QString& Name, int Default) const
{
    std::lock_guard g(FMutex);
    const auto it = FValues.constFind(Name.toLower());
    return it != FValues.constEnd() && it->typeId() == QMetaType::Int ? it->toInt() : Default;
}

QString TModExplorerOptions::Text(const QString& Name) const
{
    std::lock_guard g(FMutex);
    // Unlike Bool and Int, this converts: "sorting" with its default gives "1", and an unknown
    // name gives an empty string.
    return FValues.value(Name.toLower()).toString();
}

void TModExplorerOptions::Set(const QString& Name, const QVariant& Value)
{
    {
        std::lock_guard g(FMutex);
        QVariant& v = FValues[Name.toLower()];
        // The types are compared as well because true and 1 can count as equal variants. An
        // unchanged value returns here without sending Modified.
        if (v == Value && v.typeId() == Value.typeId()) return;
        v = Value;
    }
    Modified.Send();
}

void TModExplorerOptions::SetBool(const QString& Name, bool Value) { Set(Name, Value); }
void TModExplorerOptions::SetInt(const QString& Name, int Value) { Set(Name, Value); }
void TModExplorerOptions::SetText(const QString& Name, const QString& Value) { Set(Name, Value); }

namespace {
std::unique_ptr<TModExplorerOptions>& meoInstance()
{
    static std::unique_ptr<TModExplorerOptions> opts;
    return opts;
}
} // namespace

// Null before createModExplorerOpts and after destroyModExplorerOpts, so callers have to check.
TModExplorerOptions* ModExplorerOpts() { return meoInstance().get(); }

bool ShowModuleExplorerOptions()
{
    return EditEnvironmentOptions(DefaultEnvironmentOptionsDialog, ModuleExplorerOptionsPage);
}

namespace kx {
void createModExplorerOpts()
{
    // A second call keeps the existing object with its values and receivers.
    if (!meoInstance()) meoInstance() = std::make_unique<TModExplorerOptions>();
}
// Pointers obtained from ModExplorerOpts earlier must not be used after this.
void destroyModExplorerOpts() { meoInstance().reset(); }
} // namespace kx
