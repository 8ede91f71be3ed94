// The IDE theme's colours and its theme-changed event.
#include "hostdesign/IDETheme.h"

#include "loom/Controls.h"

#include <QHash>
#include <QList>

#include <memory>
#include <mutex>

namespace {

// Guards both the colour table and the listener list.
std::mutex gThemeLock;
QHash<TColor, QColor>& themeColors()
{
    static QHash<TColor, QColor> colors;
    return colors;
}

using Listener = std::shared_ptr<std::function<void()>>;
QList<Listener>& themeListeners()
{
    static QList<Listener> list;
    return list;
}

// Red goes into the lowest byte: red 255, green 128, blue 0 gives 0x0080FF.
TColor toLoom(const QColor& c) { return TColor(c.red() | (c.green() << 8) | (c.blue() << 16)); }

} // namespace

namespace kx {

TColor ideThemeColor(TColor Color)
{
    // Values from zero up are plain colours and pass through. Negative ones are looked up in the
    // theme, then through ColorToScreen, and end as 0 if neither knows them.
    if (Color >= 0) return Color;
    {
        std::lock_guard g(gThemeLock);
        const QColor themed = themeColors().value(Color);
        if (themed.isValid()) return toLoom(themed);
    }
    const QColor plain = ColorToScreen(Color);
    return plain.isValid() ? toLoom(plain) : TColor(0);
}

void setIdeThemeColor(TColor SystemColor, const QColor& Color)
{
    QList<Listener> listeners;
    {
        std::lock_guard g(gThemeLock);
        if (Color.isValid()) themeColors().insert(SystemColor, Color);
        else themeColors().remove(SystemColor);
        // Listeners are copied under the lock and called after it is released, because the mutex
        // is not recursive and a listener may ask for a colour or remove itself.
        listeners = themeListeners();
    }
    for (const Listener& l : listeners) (*l)();
}

RegistrationHandle addIdeThemeChanged(std::function<void()> Listener)
{
    if (!Listener) return {};
    // std::function objects cannot be compared, so the shared pointer serves as the identity by
    // which the handle removes the entry.
    auto entry = std::make_shared<std::function<void()>>(std::move(Listener));
    {
        std::lock_guard g(gThemeLock);
        themeListeners() << entry;
    }
    return RegistrationHandle([entry] {
        std::lock_guard g(gThemeLock);
        themeListeners().removeAll(entry);
    });
}

} // namespace kx
