// Previews of a multi-device form: the form painted into a picture, and
// the preview form, a copy of a designed form for one device view, sized
// and styled for that device.  The copy binds no event handlers.
#pragma once

#include "mdformdesigner/Export.h"

#include "loom/Classes.h"
#include "zuv/Forms.h"

#include <QImage>
#include <QString>

namespace ZuvDesignPreview {

// A copy of a designed form for the device its view name names; in design
// state.
class MDFORMDESIGNER_EXPORT TPreviewForm : public Zuv::TForm {
public:
    explicit TPreviewForm(TComponent* Owner = nullptr);
    QString ViewName() const { return viewName_; }
    // A new name tells the default message manager that the styles of the
    // form's scene are changing and have changed.
    void SetViewName(const QString& Value);

private:
    QString viewName_;
};

// The reader events of a preview copy: every event property is read as
// naming no handler.
MDFORMDESIGNER_EXPORT TComponentReadEvents PreviewReadEvents();

// The form's client area painted on white into a 32-bit picture, with the
// designer's own controls (grab handles and the like) hidden meanwhile.
MDFORMDESIGNER_EXPORT QImage PaintForm(Zuv::TCustomForm& Form);

// The form preview's device: the view name set and, for a device the
// host's designer-device service knows, the form sized for it: a desktop
// or full-screen device takes the designed form's client size; another
// its layout's screen (portrait, the orientation the host's devices
// report), less the status bar of the portrait layout when the form has a
// border.  Without the service nothing changes.
MDFORMDESIGNER_EXPORT void SetPreviewDevice(TPreviewForm& Preview, const QString& ViewName,
                                            const Zuv::TCustomForm& Designed);

// True when the object or anything below it is a frame.
MDFORMDESIGNER_EXPORT bool ContainsFrame(const TZuvObject& Object);

} // namespace ZuvDesignPreview
