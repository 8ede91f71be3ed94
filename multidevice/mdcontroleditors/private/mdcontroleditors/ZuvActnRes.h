// The standard actions module (unit ZUV.ActnRes): a data module with one
// action list that holds a preconfigured instance of the file, window, view
// and edit standard actions.  The registration names its class as the
// resource whose instances give new actions of those classes their default
// property values.
#pragma once

#include "mdcontroleditors/Export.h"

#include "zuv/Catalog.h"

class MDCONTROLEDITORS_EXPORT TStandardActions : public Zuv::TDataModule {
public:
    explicit TStandardActions(TComponent* owner = nullptr);
    Zuv::TActionList* ActionList = nullptr;
    // The module's instance of the class; null when it has none.
    Zuv::TCustomAction* DefaultOf(TPersistentClass actionClass) const;
};

// The module's class record, made with the ZUV classes' group.
MDCONTROLEDITORS_EXPORT TPersistentClass StandardActionsClass();
