// The form container's registration and its master-style operations.
//
// A multi-device form keeps its master style (an OS family, 0..5) and,
// in older files, the device it was designed on, through the form's
// designer storage.  The container turns a stored device name into a
// master style once (Google, Galaxy or Android: 3; iPad or iPhone: 2;
// anything else 0; the words compared case-sensitively) and reads the
// stored style after that.
#pragma once

#include "mdformdesigner/Export.h"

#include "hostdesign/ComponentRoot.h"
#include "zuv/Forms.h"

#include <QPointer>

#include <functional>

namespace ZuvFormContainer {

// The stored value clamped into 0..5.
MDFORMDESIGNER_EXPORT int ClampMasterStyle(int Value);
// The master style a device name stands for.
MDFORMDESIGNER_EXPORT int DeviceNameToMasterStyle(const QString& DeviceName);

// The host's zombie commands to a container, an in-process call: the
// root's components by index.  10 answers the component count; 11 copies
// the name of a styled control, 12 its x, y, x + width and y + height (the
// default float text, joined by ","), each answering 1.  Into the buffer
// go at most BufferSize - 1 characters (what the host's buffer holds with
// its terminator); a BufferSize of 0 or less, an index out of range or a
// component that is no styled control answer 0 and copy nothing.
enum : int { zcComponentCount = 10, zcComponentName = 11, zcComponentBounds = 12 };
MDFORMDESIGNER_EXPORT int ZombieCommand(TComponent* Root, int Command, int Index, int BufferSize, QString& Buffer);

// The master-style operations of one container over its designed form.
class MDFORMDESIGNER_EXPORT TMasterStyle {
public:
    TMasterStyle(TCommonCustomForm* Form, const IPtr<IDesigner>& Designer, bool IsView);

    // 0 when the form keeps no designer storage.
    int ReadMasterStyleFromZuv();
    // Stores a changed value and reports the root as modified.
    void WriteMasterStyleToZuv(int Value);
    QString ReadDeviceNameFromZuv();
    int GetMasterStyle() { return ReadMasterStyleFromZuv(); }
    // Ignored for views; otherwise written, and the form's styled controls
    // are told to look their styles up again.
    void SetMasterStyle(int Value);
    // On each activation: the style from the device name the first time
    // (written back), the stored one after that and without a device name;
    // the host's designer then shows that style's preview.
    void SelectMasterStyle();
    bool DeviceNameRead() const { return deviceNameRead_; }

    // The host's embedded form designer: select the preview style of an OS
    // family.
    std::function<void(int OSFamily)> SelectPreviewStyle;

private:
    IPtr<Zuv::IDesignerStorage> storage();
    void needStyleLookup();

    QPointer<TCommonCustomForm> form_;
    IPtr<IDesigner> designer_;
    bool isView_;
    bool deviceNameRead_ = false;
};

void initialization();
void finalization();

} // namespace ZuvFormContainer
