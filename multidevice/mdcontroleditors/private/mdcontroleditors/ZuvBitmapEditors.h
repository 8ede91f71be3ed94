// The multi-resolution bitmap editors (unit ZuvMultiResBitmapEditors) and
// the image-list and image-index editors (unit ZuvImageListEditors), as the
// registration binds them.
#pragma once

#include "mdcontroleditors/EditorClasses.h"
#include "mdcontroleditors/ZuvMultiResBitmapEdit.h"

#include "zuv/ImageList.h"

#include <QImage>
#include <QRect>

#include <functional>

class QPainter;

namespace mdce {

// The image-list editor: modal, on the list.
using TShowImageListEditorProc = std::function<void(const IPtr<IDesigner>& designer, Zuv::TCustomImageList* list)>;
MDCONTROLEDITORS_EXPORT void SetShowImageListEditor(TShowImageListEditorProc proc);
MDCONTROLEDITORS_EXPORT void ShowImageListEditor(const IPtr<IDesigner>& designer, Zuv::TCustomImageList* list);

// An item or collection that is fixed (any other object counts as fixed).
MDCONTROLEDITORS_EXPORT bool IsFixedBitmapObject(TPersistent* object);

} // namespace mdce

// The name of a bitmap item: read-only when any edited item is fixed.
class MDCONTROLEDITORS_EXPORT TBitmapNameProperty : public TStringProperty {
public:
    using TStringProperty::TStringProperty;
    static const TPropertyEditorClassInfo Class;
    TPropertyAttributes GetAttributes() override;
};

// The scale of a bitmap item: empty for 0 or less, else three decimals;
// a typed scale is kept to three decimals.  Read-only as the name.
class MDCONTROLEDITORS_EXPORT TBitmapScaleProperty : public TFloatProperty {
public:
    using TFloatProperty::TFloatProperty;
    static const TPropertyEditorClassInfo Class;
    TPropertyAttributes GetAttributes() override;
    QString GetValue() override;
    // EConvertError for a text that is no number.
    void SetValue(const QString& value) override;
};

// A bitmap collection's row: its dialog button opens the multi-resolution
// bitmap editor on the collection of each edited object.
class MDCONTROLEDITORS_EXPORT TMultiResBitmapProperty : public TClassProperty {
public:
    using TClassProperty::TClassProperty;
    static const TPropertyEditorClassInfo Class;
    TPropertyAttributes GetAttributes() override;
    void Edit() override;
    // What makes the editor's window (the plain editor here).
    virtual TMultiResBitmapFormClass GetEditorClass() { return {}; }
};

// "Edit MultiResBitmap" on selected bitmap collections.
class MDCONTROLEDITORS_EXPORT TMultiResBitmapEditor : public TSelectionEditor {
public:
    using TSelectionEditor::TSelectionEditor;
    static const TSelectionEditorClassInfo Class;
    void ExecuteVerb(int index, const IPtr<IDesignerSelections>& list) override;
    QString GetVerb(int index) override;
    int GetVerbCount() override { return 1; }
    virtual TMultiResBitmapFormClass GetEditorClass() { return {}; }
};

// A layer's source name: the list's source names.
class MDCONTROLEDITORS_EXPORT TLayerNameProperty : public TStringProperty {
public:
    using TStringProperty::TStringProperty;
    static const TPropertyEditorClassInfo Class;
    TPropertyAttributes GetAttributes() override;
    void GetValues(const TGetStrProc& proc) override;
};

// The index of an image in the image list of the edited objects, shown
// with the image's picture.
class MDCONTROLEDITORS_EXPORT TImageIndexProperty : public TIntegerProperty,
                                                    public ICustomPropertyDrawing,
                                                    public ICustomPropertyListDrawing {
public:
    KX_INTERFACES(IProperty160, IPropertyDescription, IWideProperty10, IPropertyKind, ICustomPropertyDrawing,
                  ICustomPropertyListDrawing)
    using TIntegerProperty::TIntegerProperty;
    static const TPropertyEditorClassInfo Class;

    TPropertyAttributes GetAttributes() override;
    // "-1" and every index of the largest image list found.
    void GetValues(const TGetStrProc& proc) override;
    // An empty text stores -1; a text that is no integer raises
    // EComponentError.
    void SetValue(const QString& value) override;

    void ListMeasureWidth(const QString& value, QPainter& canvas, int& width) override;
    void ListMeasureHeight(const QString& value, QPainter& canvas, int& height) override;
    void ListDrawValue(const QString& value, QPainter& canvas, const QRect& rect, bool selected) override;
    void PropDrawName(QPainter& canvas, const QRect& rect, bool selected) override;
    void PropDrawValue(QPainter& canvas, const QRect& rect, bool selected) override;
    QRect PropDrawNameRect(const QRect& rect) { return rect; }
    // A square of the cell's height at its left.
    QRect PropDrawValueRect(const QRect& rect) { return QRect(rect.topLeft(), QSize(rect.height(), rect.height())); }

    // What the gathering found.
    int CountImages() const { return FCountImages; }
    Zuv::TCustomImageList* ImageList() const { return FImageList; }
    // The last picture rendered.
    const QImage& Bitmap() const { return FBitmap; }
    // The picture of an image at a size; false when there is none.
    bool UpdateBitmap(int width, int height, int index, bool selected);
    static int GetIndexImage(const QString& text);

private:
    void UpdateInfo();
    void DrawScaledImage(QPainter& canvas, const QRect& rect);
    int FCountImages = 0;
    Zuv::TCustomImageList* FImageList = nullptr;
    QImage FBitmap;
};

// A glyph's Visible: read-only while every edited glyph hides itself.
class MDCONTROLEDITORS_EXPORT TVisibleGlyphProperty : public TBoolProperty {
public:
    using TBoolProperty::TBoolProperty;
    static const TPropertyEditorClassInfo Class;
    TPropertyAttributes GetAttributes() override;
};

// An image list: one verb opens the image-list editor.
class MDCONTROLEDITORS_EXPORT TImageListEditor : public TComponentEditor {
public:
    using TComponentEditor::TComponentEditor;
    static const TComponentEditorClassInfo Class;
    void ExecuteVerb(int index) override;
    QString GetVerb(int index) override;
    int GetVerbCount() override { return 1; }
};
