/*
 * Shows the registered component classes as a two-level tree, pages above and class names below,
 * and hands out one shared window for it. Each rebuild reads the pages and entries afresh and asks
 * a replaceable icon source for the pictures. The tree is a snapshot, so a class registered while
 * the window is open appears only at the next refresh.
 */
#include "hostdesign/PaletteWindow.h"

#include "hostdesign/DesignRegistry.h"
#include "hostdesign/DesktopForms.h"

#include <QHeaderView>
#include <QMainWindow>
#include <QPixmap>
#include <QPointer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

TPaletteIconSource& iconSource()
{
    static TPaletteIconSource source;
    return source;
}

constexpr int kIconSize = 24;

} // namespace

namespace kx {

TPaletteIconSource SetPaletteIconSource(TPaletteIconSource source)
{
    TPaletteIconSource previous = std::move(iconSource());
    iconSource() = std::move(source);
    return previous;
}

QImage PaletteIcon(TPersistentClass componentClass)
{
    // A null image here makes Refresh leave the entry without an icon.
    if (!componentClass || !iconSource()) return {};
    return iconSource()(componentClass);
}

} // namespace kx

TComponentPaletteWindow::TComponentPaletteWindow(QWidget* parent) : QWidget(parent), tree_(new QTreeWidget(this))
{
    setWindowTitle(QStringLiteral("Tool Palette"));
    setObjectName(QStringLiteral("ToolPalette"));
    tree_->setHeaderHidden(true);
    tree_->setIconSize(QSize(kIconSize, kIconSize));
    tree_->setRootIsDecorated(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tree_);
    resize(220, 480);
}

void TComponentPaletteWindow::Refresh()
{
    // Deletes the old items, so a pointer obtained from FindItem must not be kept across a
    // refresh.
    tree_->clear();
    for (const QString& page : PalettePages()) {
        if (page.isEmpty()) continue; // classes registered without a palette entry
        auto* pageItem = new QTreeWidgetItem(tree_, {page});
        for (const TPaletteEntry& entry : PaletteEntries(page)) {
            auto* item = new QTreeWidgetItem(pageItem, {QString::fromLatin1(entry.Class->ClassName)});
            const QImage picture = kx::PaletteIcon(entry.Class);
            if (!picture.isNull()) item->setIcon(0, QIcon(QPixmap::fromImage(picture)));
        }
    }
    tree_->expandAll();
}

// Both texts must match exactly, case included; null means that the tree, as last filled, has no
// such entry.
QTreeWidgetItem* TComponentPaletteWindow::FindItem(const QString& page, const QString& className) const
{
    for (int i = 0; i < tree_->topLevelItemCount(); ++i) {
        QTreeWidgetItem* pageItem = tree_->topLevelItem(i);
        if (pageItem->text(0) != page) continue;
        for (int j = 0; j < pageItem->childCount(); ++j)
            if (pageItem->child(j)->text(0) == className) return pageItem->child(j);
    }
    return nullptr;
}

void TComponentPaletteWindow::showEvent(QShowEvent* event)
{
    Refresh();
    QWidget::showEvent(event);
}

namespace kx {

TComponentPaletteWindow* ShowComponentPalette()
{
    // Becomes null when the window is destroyed, by its parent or on close, so the next call
    // builds a new one.
    static QPointer<TComponentPaletteWindow> window;
    if (!window) {
        // A tool window of the main window goes with it.
        QMainWindow* main = hostMainWindow();
        window = new TComponentPaletteWindow(main);
        // Without this flag a widget with a parent would be drawn inside the main window instead
        // of floating above it.
        if (main) window->setWindowFlag(Qt::Tool);
        else window->setAttribute(Qt::WA_DeleteOnClose);
    }
    // A window already visible gets no show event from show(), so it is refreshed here; a hidden
    // one refreshes through showEvent.
    if (window->isVisible()) window->Refresh();
    window->show();
    window->raise();
    return window;
}

} // namespace kx
