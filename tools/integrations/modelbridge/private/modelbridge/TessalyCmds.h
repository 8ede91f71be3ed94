// The modeling engine's commands: the editor commands of TTessalyCommands
// (Search For Usages, Synchronize Model View, Find in Class Explorer,
// Format Source), registered with the editor's action lists, and the menu
// entries, images and default diagram images of TModelActions.  Without the
// engine the commands disable; an error while asking the engine leaves an
// action as it was.
#pragma once

#include "modelbridge/Export.h"

#include "hostcore/RegistrationList.h"
#include "loom/Actions.h"
#include "loom/Menus.h"

#include <QList>
#include <QPair>

class MODELBRIDGE_EXPORT TTessalyCommands : public TComponent {
public:
    explicit TTessalyCommands(TComponent* Owner);
    ~TTessalyCommands() override;
    TActionList* TessalyActions;
    TActionList* TessalyActions2;
    TAction* actnTslSearchForUsages;
    TAction* actnSynchModelView;
    TAction* actnExploreClass;
    TAction* actnFormatSource;
    // The engine action of an action (only Search For Usages has one).
    static QString EngineActionId(const TAction* Action);

private:
    kx::RegistrationList FActionLists; // the two lists' registrations with the editor
};
// The module while it exists.
MODELBRIDGE_EXPORT TTessalyCommands* TessalyCommands();

class MODELBRIDGE_EXPORT TModelActions : public TComponent {
public:
    explicit TModelActions(TComponent* Owner);
    ~TModelActions() override;
    TActionList* Actions;
    TAction* actViewModelView;
    TAction* actFormatSource;
    TAction* actViewClassBrowser;
    TAction* actAuditResult;
    TAction* actMetricResult;
    TMenuItem* mnuViewModelView;
    TMenuItem* ViewToolWindowsItem;
    TMenuItem* mnuViewClassBrowser;
    TMenuItem* ViewEditorItem;
    TMenuItem* mnuFormatSource;
    TMenuItem* mnuAuditResult;
    TMenuItem* mnuMetricResult;
    TImageList* ModelImages;
    TImageList* FormatterImages;
    TImageList* QAResultImages;
    TImageList* DiagramImages;
    // The first index of the diagram images in the host's images.
    int DiagramImageBase = -1;

private:
    kx::RegistrationList FFieldAddresses; // the views' sections, known to the desktop
};
MODELBRIDGE_EXPORT TModelActions* ModelActions();
// Made in the main-form-created handler, freed at the unregistration.
MODELBRIDGE_EXPORT void CreateModelActions();
MODELBRIDGE_EXPORT void FreeModelActions();
MODELBRIDGE_EXPORT void CreateTessalyCommands();
MODELBRIDGE_EXPORT void FreeTessalyCommands();

// The about-box entry of the modeling extension ("UML Modeling for
// Brightwork"); nothing in the IDE calls these two.  Adding answers the
// entry's index (-1 without the about-box service).
MODELBRIDGE_EXPORT int AddTessalyAboutBoxEntry();
MODELBRIDGE_EXPORT void RemoveTessalyAboutBoxEntry();

// The extensions that get a default image, with the offset of their image
// from the first diagram image (-1: no image).
MODELBRIDGE_EXPORT QList<QPair<QString, int>> TessalyDiagramImageOffsets();
