// The tool bar across the top of the style designer: new, open, merge and
// save style files, the platform chooser with add and delete, the design
// background, zoom, the custom-style generator and apply.  Every command
// goes to the style designer's controller (or its design form).
#pragma once

#include "mdstyleeditor/Export.h"

#include "zuv/Shapes.h"

#include <QMap>
#include <QPointer>
#include <QWidget>

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class TStyleDesignerForm;
class TOpenDialog;
class TSaveDialog;

// What the tool bar asks of the style designer's controller.
class MDSTYLEEDITOR_EXPORT IStyleDesignerToolbarHost {
public:
    virtual ~IStyleDesignerToolbarHost() = default;
    // The working copy of the style book and its current style.
    virtual Zuv::TStyleBook* DesignBook() = 0;
    virtual TZuvObject* DesignStyle() = 0;
    virtual TStyleDesignerForm* DesignForm() = 0;
    // The root component of the form whose style book is edited.
    virtual TComponent* DesignerRoot() = 0;
    virtual bool CustomStyleDesigning() = 0;
    virtual bool PlatformStyleDesigning() = 0;
    virtual void CreateStyle() = 0;
    virtual void LoadStyle(const QString& fileName) = 0;
    virtual void AddStyle(const QString& fileName) = 0;
    virtual void SaveStyle(const QString& fileName) = 0;
    virtual void ApplyStyle() = 0;
    virtual void AddNewPlatform(const QString& platform) = 0;
    virtual void ChangePlatform(const QString& platform) = 0;
    virtual void DeletePlatform() = 0;
    virtual void CreateCustomStyle() = 0;
};

MDSTYLEEDITOR_EXPORT QString SOpenStyleFilter();
MDSTYLEEDITOR_EXPORT QString SSaveStyleFilter();
MDSTYLEEDITOR_EXPORT QString SNoAdditionalPlatform();

class MDSTYLEEDITOR_EXPORT TStyleDesignerToolbar : public QWidget {
public:
    TStyleDesignerToolbar(QWidget* parent, IStyleDesignerToolbarHost* host);
    ~TStyleDesignerToolbar() override;

    QComboBox* PlatformBox() const { return FPlatformBox; }
    QLabel* ZoomLabel() const { return FZoomLabel; }
    QMenu* CreateStyleMenu() const { return FCreateStyleMenu; }
    // The actions by name ("CreateStyle", "OpenStyle", "SaveStyle", ...).
    QAction* Action(const QString& name) const { return FActions.value(name); }
    QList<QAction*> Actions() const { return FActions.values(); }

    void UpdatePlatforms();
    void UpdateScaleLabel();
    // Asks for a platform to add; false when none was chosen or none is
    // left to add ("No additional platforms are available.").
    bool SelectNewPlatform(QString& platform);
    void FillCreateStyleMenu();
    // Enables the actions as their state allows (the host's idle time
    // runs it).
    void UpdateActions();
    // Checks the background's action.
    void CheckBackground(int background);

private:
    void addAction(const QString& name, const QString& category, const QString& text, const QString& hint,
                   std::function<void()> execute);
    void PlatformBoxChange();
    void CreateCustomStyleClick(Zuv::TStyledControl* control);

    IStyleDesignerToolbarHost* FStyleController;
    QComboBox* FPlatformBox = nullptr;
    QLabel* FZoomLabel = nullptr;
    QMenu* FCreateStyleMenu = nullptr;
    QMap<QString, QAction*> FActions;
    TOpenDialog* FOpenDialog = nullptr;
    TOpenDialog* FAddDialog = nullptr;
    TSaveDialog* FSaveStyleDialog = nullptr;
    bool FFilling = false;
    int FIdleCookie = -1;
};
