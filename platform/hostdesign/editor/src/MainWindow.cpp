#include "hostdesign/MainWindow.h"

#include "hostcore/MessageView.h"
#include "hostdesign/DesktopForms.h"
#include "hostdesign/EditorSubViews.h"
#include "hostdesign/EditorViews.h"
#include "hostdesign/EditorWidget.h"
#include "hostdesign/MainMenu.h"
#include "loom/QtMenus.h"

#include <QCoreApplication>
#include <QDockWidget>
#include <QFileInfo>
#include <QMainWindow>
#include <QMenuBar>
#include <QPointer>
#include <QTabWidget>

namespace kx {

QMainWindow* CreateHostMainWindow()
{
    auto* window = new QMainWindow;
    window->setObjectName(QStringLiteral("AppBuilder"));
    const QString title = Application()->Title;
    window->setWindowTitle(title.isEmpty() ? QCoreApplication::applicationName() : title);
    // The items show their images from the host's image list.
    (new QtMenuBinder(HostMainMenu(), window->menuBar()))->SetImages(HostImageList());
    // The Edit menu acts on the focused window's edit handler, else on the
    // view in front.
    const std::pair<const char*, int> editItems[] = {
        {"EditUndoItem", eaUndo},          {"EditRedoItem", eaRedo},   {"EditCutItem", eaCut},
        {"EditCopyItem", eaCopy},          {"EditPasteItem", eaPaste}, {"EditDeleteItem", eaDelete},
        {"EditSelectAllItem", eaSelectAll}};
    for (const auto& [name, action] : editItems)
        if (TMenuItem* item = HostMainMenu()->FindItem(QString::fromLatin1(name)); item && !item->OnClick)
            item->OnClick = [a = action](TComponent*) { EditMenuAction(a); };
    auto* dock = new QDockWidget(QStringLiteral("Messages"), window);
    dock->setObjectName(QStringLiteral("MessageViewDock"));
    dock->setWidget(CreateMessageViewWidget(dock));
    window->addDockWidget(Qt::BottomDockWidgetArea, dock);
    // The editor area's pages (the custom editor views) fill the middle.
    window->setCentralWidget(editorArea());
    window->resize(1024, 700);
    // The tool windows dock at its side, those made later too.
    setHostMainWindow(window);
    // Each editor opened while the window lives is a page of the editor
    // area, showing its top view; closing the editor takes the page away.
    QPointer<QMainWindow> guard(window);
    const int opened = EditorOpened().Add([guard](TEditBuffer* buffer) {
        if (!guard || !buffer || buffer->GetEditViewCount() == 0) return;
        auto* page = new TEditorWidget(IPtr<TEditView>(buffer->View(0)));
        page->setProperty("kxEditBuffer", QVariant::fromValue(static_cast<void*>(buffer)));
        editorArea()->setCurrentIndex(editorArea()->addTab(page, QFileInfo(buffer->GetFileName()).fileName()));
    });
    const int closing = EditorClosing().Add([guard](TEditBuffer* buffer) {
        if (!guard) return;
        for (int i = editorArea()->count() - 1; i >= 0; --i)
            if (editorArea()->widget(i)->property("kxEditBuffer").value<void*>() == buffer)
                delete editorArea()->widget(i);
    });
    QObject::connect(window, &QObject::destroyed, [opened, closing] {
        EditorOpened().Remove(opened);
        EditorClosing().Remove(closing);
    });
    return window;
}

} // namespace kx
