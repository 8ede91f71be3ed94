// What several parts of the ZUV designer share and other packages import:
// the component clipboard, the default drawing of property editors on a
// ZUV canvas, the two component editors that go straight to one event,
// and the interfaces through which a custom module supplies its design
// form and a root designer receives an edit-handler delegate.
//
// Clipboard formats are Qt MIME types beside text: "Ornith Components" (a
// component stream) and "Ornith Component"; drags of the data explorer use
// the same types.  A component stream is a sequence of entries, each
// "TPF0" and one component as WriteComponent writes it, closed by one zero
// byte.  The clipboard's text is the form text of each entry, one after
// the other, and one zero byte.
#pragma once

#include "mdformdesigner/Export.h"

#include "hostdesign/PropertyEditors.h"
#include "rtl/MemoryStream.h"
#include "zuv/Graphics.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

class TZuvObject;

namespace ZuvEditors {

inline constexpr char kComponentsMimeType[] = "Ornith Components";
inline constexpr char kComponentMimeType[] = "Ornith Component";
// The two formats, set by the unit's initialization.  CF_COMPONENT is not
// used here; the drop target accepts it.
MDFORMDESIGNER_EXPORT extern QString CF_COMPONENTS;
MDFORMDESIGNER_EXPORT extern QString CF_COMPONENT;

// Puts the whole stream on the clipboard under CF_COMPONENTS and its form
// text (each entry's, then a zero byte) as text.  A stream without its
// closing zero byte is published as it is, its text up to its end.  The
// stream's position is left behind the last converted entry.  A damaged
// entry raises the conversion's error; the clipboard then holds the stream
// only.
MDFORMDESIGNER_EXPORT void CopyStreamToClipboard(TMemoryStream& stream);
// A new stream at position 0: the clipboard's CF_COMPONENTS data, else its
// text converted object by object (ClipboardTextToStream).
MDFORMDESIGNER_EXPORT std::unique_ptr<TMemoryStream> GetClipboardStream();

// The conversions of the clipboard, without a clipboard.
//
// The form text of a component stream's entries and the trailing zero
// byte; entries are read while the next byte is not zero and data remains.
MDFORMDESIGNER_EXPORT QByteArray ComponentStreamToText(TMemoryStream& stream);
// Text to a component stream: while the text at the position passes the
// peek test, one object is converted; then the end byte.  The peek test
// reads up to 256 bytes, replaces the last byte read by a zero byte (so at
// most 255 characters take part, and with fewer than 256 bytes left the
// last one does not), takes the bytes up to the first zero byte as 8-bit
// characters and asks PossibleStream; with no byte left it fails.  Text
// that starts like an object but does not parse raises the parser's error
// (EParserError; EConvertError for a number beyond the integer range).
MDFORMDESIGNER_EXPORT std::unique_ptr<TMemoryStream> ClipboardTextToStream(const QByteArray& text);
// The text the peek test looks at, at pos.
MDFORMDESIGNER_EXPORT QString PeekClipboardText(const QByteArray& text, qsizetype pos);
// The components of a component stream, each read as a new component with
// the ZUV class group active: all of them, or none and the error (an
// unknown class named in it, a damaged stream, nesting beyond the
// reader's limit).
MDFORMDESIGNER_EXPORT std::vector<std::unique_ptr<TComponent>> ReadComponentStream(const QByteArray& stream);

// Default drawing of property editors on a ZUV canvas: the text filled
// into the rectangle with word wrap, opacity 1, no flags, leading and
// centred.  The canvas must be in a scene.
MDFORMDESIGNER_EXPORT void DefaultPropertyDrawName(TPropertyEditor& prop, Zuv::TCanvas& canvas,
                                                   const Zuv::TRectF& rect);
// The editor's visual value (its value as the inspector shows it).
MDFORMDESIGNER_EXPORT void DefaultPropertyDrawValue(TPropertyEditor& prop, Zuv::TCanvas& canvas,
                                                    const Zuv::TRectF& rect);
// Selected does not change the drawing.
MDFORMDESIGNER_EXPORT void DefaultPropertyListDrawValue(const QString& value, Zuv::TCanvas& canvas,
                                                        const Zuv::TRectF& rect, bool selected);

// A component editor whose default action (double-click) edits the
// component's OnClick event, whatever the host's default editor would
// choose; nothing when the component has no OnClick.
class MDFORMDESIGNER_EXPORT TForceOnClickEditor : public TDefaultEditor {
public:
    using TDefaultEditor::TDefaultEditor;
    static const TComponentEditorClassInfo Class;
    void Edit() override;
    // Keeps the first property named "ONCLICK" (any case).
    void CheckEdit(const IPtr<IProperty>& prop);

protected:
    TForceOnClickEditor(TComponent* component, const IPtr<IDesigner>& designer, const char* eventName)
        : TDefaultEditor(component, designer), eventName_(eventName)
    {}
    IPtr<IProperty> FProp;

private:
    const char* eventName_ = "ONCLICK";
};

// The same for the OnSwitch event.
class MDFORMDESIGNER_EXPORT TForceOnSwitchEditor : public TForceOnClickEditor {
public:
    TForceOnSwitchEditor(TComponent* component, const IPtr<IDesigner>& designer)
        : TForceOnClickEditor(component, designer, "ONSWITCH")
    {}
    static const TComponentEditorClassInfo Class;
};

// A custom module's design form for a root: the host's form and the ZUV
// object that holds the designed components.
struct ICustomDesignForm : IInterface {
    KX_INTERFACE(ICustomDesignForm, IInterface, "{833D4D25-3E3D-44DB-82CC-117C02C778B1}");
    virtual void CreateDesignerForm(const IPtr<IDesigner>& designer, TComponent* root, IPtr<IHostForm>& designForm,
                                    TZuvObject*& componentContainer) = 0;
};

// The older form: the design form comes back as the ZUV form itself, which
// the caller wraps for the host.
struct ICustomDesignFormOld : IInterface {
    KX_INTERFACE(ICustomDesignFormOld, IInterface, "{8302A19F-59DA-4C96-905A-49A93EBAF50F}");
    virtual void CreateDesignerForm(const IPtr<IDesigner>& designer, TComponent* root, TZuvObject*& designForm,
                                    TZuvObject*& componentContainer) = 0;
};

// Takes the edit handler the implementer delegates the host's edit actions
// to (null allowed).
struct IEditHandlerDelegateTrait : IInterface {
    KX_INTERFACE(IEditHandlerDelegateTrait, IInterface, "{D6234917-DF7C-44C6-965D-962FD0872184}");
    virtual void SetEditHandlerDelegate(const IPtr<IInterface>& editHandler) = 0;
};

void initialization();
void finalization();

} // namespace ZuvEditors
