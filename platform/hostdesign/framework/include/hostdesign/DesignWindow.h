// The host's design windows: tool windows that follow one designer.
//
// TDesignWindow hears the design notifications (ItemDeleted, ItemInserted,
// ItemsModified, SelectionChanged, DesignerOpened, DesignerClosed) for as
// long as it lives and hands them to its virtual handlers; the base
// handlers of a closed designer close the window.  TToolbarDesignWindow
// adds the tool bar, its pop-up menu (large buttons, tool bar shown), the
// window's actions and the help action.
//
// LoadFormPos and SaveFormPos keep a window's place and size in a section
// of a settings key ("Left", "Top", "Width", "Height", "State").
#pragma once

#include "hostcore/Registrations.h"
#include "hostcore/Settings.h"
#include "hostdesign/PropertyEditors.h"

#include <QKeySequence>

#include <QList>
#include <QWidget>

class QAction;
class QMenu;
class QToolBar;
class QVBoxLayout;

// The name the design-time editors use for the settings store's view.
using TRegIniFile = TRegistryIniFile;

class HOSTDESIGN_EXPORT TDesignWindow : public QWidget {
public:
    explicit TDesignWindow(QWidget* parent = nullptr);
    ~TDesignWindow() override;

    IPtr<IDesigner> Designer() const { return designer_; }
    virtual void SetDesigner(const IPtr<IDesigner>& designer) { designer_ = designer; }

    // The notifications, for every designer (compare with Designer()).
    virtual void ItemDeleted(const IPtr<IDesigner>& designer, TPersistent* item);
    virtual void ItemInserted(const IPtr<IDesigner>&, TPersistent*) {}
    virtual void ItemsModified(const IPtr<IDesigner>&) {}
    virtual void SelectionChanged(const IPtr<IDesigner>&, const IPtr<IDesignerSelections>&) {}
    virtual void DesignerOpened(const IPtr<IDesigner>&, bool) {}
    // The base closes the window when its own designer closes for good.
    virtual void DesignerClosed(const IPtr<IDesigner>& designer, bool goingDormant);

    // A new selection list (for SetSelections).
    static IPtr<IDesignerSelections> CreateSelectionList();

private:
    IPtr<IDesigner> designer_;
    kx::RegistrationHandle listener_;
};

class HOSTDESIGN_EXPORT TToolbarDesignWindow : public TDesignWindow {
public:
    explicit TToolbarDesignWindow(QWidget* parent = nullptr);

    // Laid out top to bottom: the tool bar, then what the window adds.
    QVBoxLayout* MainLayout;
    QToolBar* ToolBar1;
    // The tool bar's pop-up menu: "Text Labels" (large buttons) and
    // "Toolbar" (shown).
    QMenu* ToolbarPopup;
    // The window's own pop-up menu (the package adds its entries).
    QMenu* PopupMenu1;
    QAction* HelpCmd;
    QAction* TextLabels1;
    QAction* Toolbar1;
    // Every action the window made through AddAction, in order.
    QList<QAction*> Actions;

    bool LargeButtons() const { return largeButtons_; }
    void SetLargeButtons(bool value);
    bool ToolbarVisible() const;
    void SetToolbarVisible(bool value);
    // The help context HelpCmd opens (kx::ShowHelpContext).
    int HelpContext = 0;

    // An action of the window (object name, caption, shortcut) added to
    // its action list; shortcuts act while the window is active.
    QAction* AddAction(const char* name, const QString& caption, const QKeySequence& shortcut = {});

private:
    bool largeButtons_ = false;
};

// A window's place and size in `section` of the settings key.
HOSTDESIGN_EXPORT void SaveFormPos(TRegistryIniFile& ini, const QString& section, const QWidget& window);
// Restores what SaveFormPos kept (nothing when the section has none); the
// window is kept on a screen.
HOSTDESIGN_EXPORT void LoadFormPos(TRegistryIniFile& ini, const QString& section, QWidget& window);
