// The palette's component entries and their drops onto designers.
#include "hostdesign/ComponentPalette.h"

#include "hostdesign/ComponentRoot.h"
#include "hostdesign/DesignRegistry.h"
#include "hostdesign/DesignSurface.h"

#include <QWidget>

// Lets a palette entry be dragged onto a designer and makes its component there. DragOver and
// DragDrop both go through rootOf, which gives a root only while the entry is enabled, its class
// is still the registered one and the target has a root component. The drop asks again, so nothing
// depends on what an earlier drag-over answered.
TComponentPaletteItem::TComponentPaletteItem(TPersistentClass ComponentClass, const QString& Page,
                                             const QString& Package)
    : class_(ComponentClass), className_(ComponentClass ? QString::fromUtf8(ComponentClass->ClassName) : QString()),
      page_(QString(Page.constData(), Page.size())), package_(Package)
{}

IPtr<IRoot> TComponentPaletteItem::rootOf(const IPtr<IOTAPaletteDragAcceptor>& target)
{
    // The class's code may have gone with its package.
    if (!enabled_ || !class_ || FindPaletteEntry(className_).Class != class_) return {};
    IPtr<IRoot> root = Supports<IRoot>(target);
    return root && root->GetRootComponent() ? root : IPtr<IRoot>();
}

void TComponentPaletteItem::DragOver(const IPtr<IOTAPaletteDragAcceptor>& target, int x, int y, bool& accept, int state)
{
    (void)x;
    (void)y;
    accept = state != DragLeave && rootOf(target);
}

void TComponentPaletteItem::DragDrop(const IPtr<IOTAPaletteDragAcceptor>& target, int x, int y)
{
    IPtr<IRoot> root = rootOf(target);
    if (!root) return;
    // The point comes in as a screen position; a target with neither a surface nor a window gets
    // it unconverted.
    QPoint point(x, y);
    if (IPtr<IComponentDesignSurface> surface = Supports<IComponentDesignSurface>(target))
        point = surface->ScreenToClient(point);
    else if (QWidget* window = target->GetHandle()) point = window->mapFromGlobal(point);
    root->CreateComponentPos(class_, point.x(), point.y());
}
