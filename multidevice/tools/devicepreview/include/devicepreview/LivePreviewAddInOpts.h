// The live preview's option set ("LivePreview" below the host's key) and
// the environment-options add-in that adds its page to the options dialog.
// The password is kept enciphered (EncryptPassword) in the 0600 settings
// store; no password is built in.
#pragma once

#include "devicepreview/Export.h"

#include "hostcontrols/PropSets.h"
#include "hostdesign/EnvOptionsAddIns.h"

#include <memory>

namespace LivePreviewAddInOpts {

class DEVICEPREVIEW_EXPORT TLivePreviewOptions : public TRegistryPropSet {
public:
    TLivePreviewOptions();
    TBooleanPropField LivePreviewBroadcast;
    TStringPropField LivePreviewServiceName;
    TStringPropField LivePreviewServicePassword; // enciphered
};

class DEVICEPREVIEW_EXPORT TLivePreviewAddInOptions : public TAddInOptionsEx {
public:
    using TAddInOptionsEx::TAddInOptionsEx;
    ~TLivePreviewAddInOptions() override;
    void CustomizeDialog(QStringList& PropertySheets) override;
    // The page applies its changes itself.
    bool GetIsModified() override { return false; }
    // The option set (loaded on first use).
    TLivePreviewOptions& LivePreviewOpts();
};

// The add-in the host made (null while none is registered).
DEVICEPREVIEW_EXPORT extern TLivePreviewAddInOptions* LivePreviewAddInOptions;
// The option set the server and the page use, loaded on first use.
DEVICEPREVIEW_EXPORT TLivePreviewOptions& LivePreviewOpts();

DEVICEPREVIEW_EXPORT void initialization();
DEVICEPREVIEW_EXPORT void finalization();

} // namespace LivePreviewAddInOpts
