/*
 * Provides the base for design windows: a tool window that listens to design notifications and
 * closes along with its designer, and a variant with a toolbar, menus and a help action. The
 * variant builds its widgets in the constructor and wires the menu's check marks to setters, which
 * keep the mark and the toolbar in step whether the user or code makes the change. Two free
 * functions store a window's place in a registry ini file and bring it back, corrected so that it
 * can be seen.
 */
#include "hostdesign/DesignWindow.h"

#include "hostdesign/ComponentRoot.h"
#include "hostdesign/HelpAPI.h"
#include "hostdesign/ToolsAPI.h"

#include <QAction>
#include <QGuiApplication>
#include <QMenu>
#include <QPointer>
#include <QScreen>
#include <QToolBar>
#include <QVBoxLayout>

TDesignWindow::TDesignWindow(QWidget* parent) : QWidget(parent, Qt::Tool)
{
    listener_ =
        kx::addDesignNotification(IPtr<IDesignNotification>(new kx::TWindowDesignNotifications<TDesignWindow>(this)));
}

TDesignWindow::~TDesignWindow() = default;

void TDesignWindow::ItemDeleted(const IPtr<IDesigner>&, TPersistent*) {}

void TDesignWindow::DesignerClosed(const IPtr<IDesigner>& designer, bool goingDormant)
{
    // A designer that only goes dormant, or another window's designer, leaves this window open.
    if (!goingDormant && designer && designer.get() == designer_.get()) close();
}

IPtr<IDesignerSelections> TDesignWindow::CreateSelectionList()
{
    return IPtr<IDesignerSelections>(new TDesignerSelections);
}

TToolbarDesignWindow::TToolbarDesignWindow(QWidget* parent) : TDesignWindow(parent)
{
    MainLayout = new QVBoxLayout(this);
    MainLayout->setContentsMargins(0, 0, 0, 0);
    MainLayout->setSpacing(0);
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    // Without this policy Qt does not emit customContextMenuRequested, which opens the popup
    // below.
    ToolBar1->setContextMenuPolicy(Qt::CustomContextMenu);
    MainLayout->addWidget(ToolBar1);
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    ToolbarPopup = new QMenu(this);
    ToolbarPopup->setObjectName(QStringLiteral("ToolbarPopup"));
    TextLabels1 = ToolbarPopup->addAction(QStringLiteral("Text Labels"));
    TextLabels1->setObjectName(QStringLiteral("TextLabels1"));
    TextLabels1->setCheckable(true);
    Toolbar1 = ToolbarPopup->addAction(QStringLiteral("Toolbar"));
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    Toolbar1->setCheckable(true);
    Toolbar1->setChecked(true);
    // triggered, unlike toggled, is not emitted by setChecked, so the setters can set the mark
    // without being called again.
    QObject::connect(TextLabels1, &QAction::triggered, this, [this](bool on) { SetLargeButtons(on); });
    QObject::connect(Toolbar1, &QAction::triggered, this, [this](bool on) { SetToolbarVisible(on); });
    QObject::connect(ToolBar1, &QWidget::customContextMenuRequested, this,
                     [this](const QPoint& p) { ToolbarPopup->popup(ToolBar1->mapToGlobal(p)); });
    HelpCmd = AddAction("HelpCmd", QStringLiteral("&Help"), QKeySequence(Qt::Key_F1));
    QObject::connect(HelpCmd, &QAction::triggered, this, [this] {
        if (const auto help = Supports<IOTAHelpServices>(KestrixIDEServices())) help->ShowContextHelp(HelpContext);
    });
}

QAction* TToolbarDesignWindow::AddAction(const char* name, const QString& caption, const QKeySequence& shortcut)
{
    auto* action = new QAction(caption, this);
    action->setObjectName(QString::fromLatin1(name));
    if (!shortcut.isEmpty()) {
        action->setShortcut(shortcut);
        action->setShortcutContext(Qt::WindowShortcut);
    }
    // Adding the action to the window makes its shortcut work even when no menu or toolbar shows
    // it.
    addAction(action);
    Actions << action;
    return action;
}

void TToolbarDesignWindow::SetLargeButtons(bool value)
{
    largeButtons_ = value;
    TextLabels1->setChecked(value);
    ToolBar1->setToolButtonStyle(value ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonIconOnly);
}

// isHidden tells only whether the toolbar itself was hidden; isVisible would also be false while
// the window is not yet shown.
bool TToolbarDesignWindow::ToolbarVisible() const { return !ToolBar1->isHidden(); }

void TToolbarDesignWindow::SetToolbarVisible(bool value)
{
    Toolbar1->setChecked(value);
    ToolBar1->setVisible(value);
}

void SaveFormPos(TRegistryIniFile& ini, const QString& section, const QWidget& window)
{
    // A maximized window's geometry is that of the screen, so the place it would return to is
    // stored instead.
    const QRect r = window.isMaximized() ? window.normalGeometry() : window.geometry();
    ini.WriteInteger(section, QStringLiteral("Left"), r.left());
    ini.WriteInteger(section, QStringLiteral("Top"), r.top());
    ini.WriteInteger(section, QStringLiteral("Width"), r.width());
    ini.WriteInteger(section, QStringLiteral("Height"), r.height());
    // 2 stands for maximized, which LoadFormPos tests for; a minimized window is stored as 0.
    ini.WriteInteger(section, QStringLiteral("State"), window.isMaximized() ? 2 : 0);
}

void LoadFormPos(TRegistryIniFile& ini, const QString& section, QWidget& window)
{
    // Without a stored width the window keeps the place it has.
    if (!ini.ValueExists(section, QStringLiteral("Width"))) return;
    QRect r(ini.ReadInteger(section, QStringLiteral("Left"), window.x()),
            ini.ReadInteger(section, QStringLiteral("Top"), window.y()),
            std::max(ini.ReadInteger(section, QStringLiteral("Width"), window.width()), window.minimumWidth()),
            std::max(ini.ReadInteger(section, QStringLiteral("Height"), window.height()), window.minimumHeight()));
    // Kept on a screen: a place outside every screen moves to the primary one.
    bool onScreen = false;
    // Any overlap with a screen's free area is enough, so a window partly off the screen stays
    // where it was.
    for (const QScreen* s : QGuiApplication::screens()) onScreen = onScreen || s->availableGeometry().intersects(r);
    if (!onScreen)
        if (const QScreen* s = QGuiApplication::primaryScreen()) r.moveTopLeft(s->availableGeometry().topLeft());
    // Set before maximizing, so that the window later returns to this place.
    window.setGeometry(r);
    if (ini.ReadInteger(section, QStringLiteral("State"), 0) == 2) window.showMaximized();
}
