// The host's component palette window: the palette pages of the design
// registry (DesignRegistry.h) in the order their first class came, each
// with its classes in registration order and each class with its picture.
// The pictures come from the palette picture source a design package
// installs (the class bitmaps its packages carry); without one, classes
// show no picture.
#pragma once

#include "rtl/Export.h"

#include "loom/Classes.h"

#include <QImage>
#include <QWidget>

#include <functional>

class QTreeWidget;
class QTreeWidgetItem;

// The picture of a class on the palette; an empty image when it has none.
using TPaletteIconSource = std::function<QImage(TPersistentClass)>;

namespace kx {
// Installs the palette's picture source and answers the one it replaced
// (an unloading package puts that back).
HOSTDESIGN_EXPORT TPaletteIconSource SetPaletteIconSource(TPaletteIconSource source);
// The class's palette picture from the installed source; empty when there
// is no source or the source has none.
HOSTDESIGN_EXPORT QImage PaletteIcon(TPersistentClass componentClass);
} // namespace kx

class HOSTDESIGN_EXPORT TComponentPaletteWindow : public QWidget {
public:
    explicit TComponentPaletteWindow(QWidget* parent = nullptr);
    // Reads the pages, classes and pictures again (the window does so each
    // time it is shown).
    void Refresh();
    QTreeWidget* Tree() const { return tree_; }
    // The row of a class on a page; null when the page does not show it.
    QTreeWidgetItem* FindItem(const QString& page, const QString& className) const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QTreeWidget* tree_;
};

namespace kx {
// The host's palette window (View > Tool Palette), made on first use and
// shown with the current registrations.
HOSTDESIGN_EXPORT TComponentPaletteWindow* ShowComponentPalette();
} // namespace kx
