// The application's hint timing: the pause before a hint shows comes from a
// proxy over the application's style, the time it stays from a filter that
// shows each control's hint itself.
#include "loom/Hints.h"

#include <QApplication>
#include <QHelpEvent>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QToolTip>
#include <QWidget>

namespace {

int gHintPause = -1;
int gHintHidePause = -1;

class HintTimingStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        if (hint == SH_ToolTip_WakeUpDelay && gHintPause >= 0) return gHintPause;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

class HintTimingFilter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::ToolTip || gHintHidePause < 0 || !watched->isWidgetType())
            return QObject::eventFilter(watched, event);
        auto* widget = static_cast<QWidget*>(watched);
        const QString tip = widget->toolTip();
        // Controls that work out their hint themselves (menus, item views)
        // keep their own handling.
        if (tip.isEmpty()) return QObject::eventFilter(watched, event);
        QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), tip, widget, QRect(), gHintHidePause);
        return true;
    }
};

void installHintTiming()
{
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app) return;
    if (!dynamic_cast<HintTimingStyle*>(QApplication::style())) {
        QStyle* base = QStyleFactory::create(QApplication::style()->name());
        QApplication::setStyle(new HintTimingStyle(base));
    }
    static QPointer<HintTimingFilter> filter;
    if (!filter) {
        filter = new HintTimingFilter(app);
        app->installEventFilter(filter);
    }
}

} // namespace

namespace kx {

void SetHintPause(int milliseconds)
{
    gHintPause = milliseconds;
    installHintTiming();
}

int HintPause() { return gHintPause; }

void SetHintHidePause(int milliseconds)
{
    gHintHidePause = milliseconds;
    installHintTiming();
}

int HintHidePause() { return gHintHidePause; }

} // namespace kx
