// The form container's master-style operations.
#include "mdformdesigner/ZuvFormContainer.h"
#include "mdformdesigner/ZuvFormPositioner.h"

#include "rtl/SysUtils.h"
#include "zuv/Behaviors.h"
#include "zuv/Controls.h"

#include <algorithm>

namespace ZuvFormContainer {

// Keeps a style within 0 to 5: -1 becomes 0 and 9 becomes 5.
int ClampMasterStyle(int Value) { return std::clamp(Value, 0, 5); }

// Looks for a word anywhere in the name, with case respected, and the first match decides: a name
// containing "iPad" gives 2, one containing "Galaxy" gives 3, while "ipad" or an empty name falls
// through to 0.
int DeviceNameToMasterStyle(const QString& DeviceName)
{
    const auto has = [&](const char* word) { return DeviceName.contains(QLatin1String(word), Qt::CaseSensitive); };
    if (has("Google")) return 3;
    if (has("Galaxy") || has("Android")) return 3;
    if (has("iPad") || has("iPhone")) return 2;
    return 0;
}

// The result depends on the command: the count itself for zcComponentCount, otherwise 1 when
// Buffer was filled and 0 when it was left untouched. Index runs over all components Root owns, so
// an index within the count still gives 0 if that component is not a styled control.
int ZombieCommand(TComponent* Root, int Command, int Index, int BufferSize, QString& Buffer)
{
    if (!Root) return 0;
    if (Command == zcComponentCount) return Root->ComponentCount();
    if (Command != zcComponentName && Command != zcComponentBounds) return 0;
    if (BufferSize <= 0 || Index < 0 || Index >= Root->ComponentCount()) return 0;
    auto* control = dynamic_cast<Zuv::TStyledControl*>(Root->Components(Index));
    if (!control) return 0;
    QString text;
    if (Command == zcComponentName) {
        text = control->Name();
    } else {
        // Bounds are left, top, right and bottom, not a size: a control at 10, 20 that is 100 wide
        // and 50 high gives "10,20,110,70".
        const double x = control->Position.X(), y = control->Position.Y();
        text = QStringList{FloatToStr(x), FloatToStr(y), FloatToStr(x + control->Width()),
                           FloatToStr(y + control->Height())}
                   .join(QLatin1Char(','));
    }
    // Keeps one character fewer than BufferSize: a size of 8 leaves at most 7, and a size of 1
    // gives an empty text that still counts as success.
    Buffer = text.left(BufferSize - 1);
    return 1;
}

TMasterStyle::TMasterStyle(TCommonCustomForm* Form, const IPtr<IDesigner>& Designer, bool IsView)
    : form_(Form), designer_(Designer), isView_(IsView)
{
}

IPtr<Zuv::IDesignerStorage> TMasterStyle::storage() { return Supports<Zuv::IDesignerStorage>(form_.data()); }

int TMasterStyle::ReadMasterStyleFromZuv()
{
    IPtr<Zuv::IDesignerStorage> s = storage();
    return s ? ClampMasterStyle(s->GetDesignerMasterStyle()) : 0;
}

// An unchanged value returns early so that the designer is not marked as modified for nothing. The
// value is stored as given; clamping happens on reading.
void TMasterStyle::WriteMasterStyleToZuv(int Value)
{
    IPtr<Zuv::IDesignerStorage> s = storage();
    if (!s || s->GetDesignerMasterStyle() == Value) return;
    s->SetDesignerMasterStyle(Value);
    if (designer_) designer_->Modified();
}

QString TMasterStyle::ReadDeviceNameFromZuv()
{
    IPtr<Zuv::IDesignerStorage> s = storage();
    return s ? s->GetDesignerDeviceName() : QString();
}

// A view never changes the style. The new value is stored before the scenes are updated and the
// controls are told to look up their styles.
void TMasterStyle::SetMasterStyle(int Value)
{
    if (isView_) return;
    WriteMasterStyleToZuv(Value);
    TStyleManager::UpdateScenes();
    needStyleLookup();
}

void TMasterStyle::needStyleLookup()
{
    if (!form_) return;
    // Every control of the form's tree that the form owns.
    std::function<void(TZuvObject*)> walk = [&](TZuvObject* parent) {
        for (int i = 0; i < parent->ChildrenCount(); ++i) {
            TZuvObject* child = parent->Children(i);
            if (auto* styled = dynamic_cast<Zuv::TStyledControl*>(child); styled && styled->Owner() == form_)
                styled->NeedStyleLookup();
            // Outside the ownership test on purpose of reach: a child with another owner is not
            // asked itself, but its descendants may belong to the form.
            walk(child);
        }
    };
    walk(form_);
}

// The device name decides only once. With "iPad" stored, the first call derives 2 and saves it; if
// SetMasterStyle(3) follows, the next call reads 3 instead of deriving 2 again. While the name is
// empty the flag stays unset, so a name that appears later still gets its turn.
void TMasterStyle::SelectMasterStyle()
{
    if (isView_) return;
    const QString device = ReadDeviceNameFromZuv();
    int style;
    if (device.isEmpty() || deviceNameRead_) {
        style = ReadMasterStyleFromZuv();
    } else {
        style = DeviceNameToMasterStyle(device);
        WriteMasterStyleToZuv(style);
        deviceNameRead_ = true;
    }
    if (SelectPreviewStyle) SelectPreviewStyle(style);
}

// The unit's start and end: the form positioner's.
void initialization() { ZuvFormPositioner::TFormPositioner::Initialize(); }
void finalization() { ZuvFormPositioner::TFormPositioner::Finalize(); }

} // namespace ZuvFormContainer
