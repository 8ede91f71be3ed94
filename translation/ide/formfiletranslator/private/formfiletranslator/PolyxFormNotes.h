// The notes file of a form: notes items with five more fields (the walk
// order, the class holding the property, whether it is localizable, and the
// form-text punctuation around the value), kept in XLIFF as custom
// properties and in the old text form as extra keys.
#pragma once

#include "formfiletranslator/Export.h"

#include "translationkernel/PolyxNotes.h"

// Extends a notes item with the data needed to place a form value back into form text, and
// supplies the notes file that creates such items and carries the extra data through its custom
// properties. An item is reached through the general notes interface or the form interface, and
// both lead to the same base-class state. Code that builds items fills in ID, text, order, class
// and markers through the setters; the marker functions then read the items of one component in
// walk order and rewrite Open and Close.
class FORMFILETRANSLATOR_EXPORT TPolyxFormNotesItem : public TPolyxNotesItem, public IPolyxFormNotesItem {
public:
    // The original's code page comes first and the translation's second, as in GetText, SetText
    // and NewPolyxFormNotesItem; both have the same type, so a swap compiles unnoticed.
    TPolyxFormNotesItem(std::int32_t origCodePage, std::int32_t xlatCodePage);
    ~TPolyxFormNotesItem() override;
    KX_INTERFACES(IPolyxFormNotesItem)

    QByteArray GetText(std::int32_t origCodePage, std::int32_t xlatCodePage, bool withTranslation) override;
    // Counterpart of GetText: a field handled by only one of the two does not survive a round trip
    // through the text form.
    void SetText(std::int32_t origCodePage, std::int32_t xlatCodePage, const QByteArray& text) override;
    // The source comes as the general notes interface, whose type does not promise the five form
    // fields; they are reachable only if it also supports IPolyxFormNotesItem.
    void Assign(const IPtr<IPolyxNotesItem>& source) override;

    std::int32_t GetOrder() override { return FOrder; }
    QString GetClassType() override { return FClassType; }
    bool GetLocalize() override { return FLocalize; }
    QString GetOpen() override { return FOpen; }
    QString GetClose() override { return FClose; }
    // This setter and the four below only store the value: they check nothing and leave the item's
    // status and modification time alone.
    void SetOrder(std::int32_t value) override { FOrder = value; }
    void SetClassType(const QString& value) override { FClassType = value; }
    void SetLocalize(bool value) override { FLocalize = value; }
    void SetOpen(const QString& value) override { FOpen = value; }
    void SetClose(const QString& value) override { FClose = value; }

    // The base item's operations, reached through either interface.
    void AddPrev(const QString& prevOrig, const QString& prevXlat, const QString& tagName) override
    {
        // The qualified name is essential here and in the forwarders below: an unqualified call
        // would dispatch back to this override and recurse without end.
        TPolyxNotesItem::AddPrev(prevOrig, prevXlat, tagName);
    }
    void DelPrev(int index) override { TPolyxNotesItem::DelPrev(index); }
    void MoveCurrentToHistory(const QString& tagName) override { TPolyxNotesItem::MoveCurrentToHistory(tagName); }
    QString GetID() override { return TPolyxNotesItem::GetID(); }
    QString GetResName() override { return TPolyxNotesItem::GetResName(); }
    TDateTime GetCreated() override { return TPolyxNotesItem::GetCreated(); }
    QString GetOrigText() override { return TPolyxNotesItem::GetOrigText(); }
    QByteArray GetOrigTextCP() override { return TPolyxNotesItem::GetOrigTextCP(); }
    QString GetXlatText() override { return TPolyxNotesItem::GetXlatText(); }
    QByteArray GetXlatTextCP() override { return TPolyxNotesItem::GetXlatTextCP(); }
    QString GetXlatEscapedText() override { return TPolyxNotesItem::GetXlatEscapedText(); }
    TDateTime GetModified() override { return TPolyxNotesItem::GetModified(); }
    int GetPrevCount() override { return TPolyxNotesItem::GetPrevCount(); }
    // The index is passed on as it is, here and in the other history methods; this class adds no
    // range check.
    QString GetPrevOrigText(int index) override { return TPolyxNotesItem::GetPrevOrigText(index); }
    QString GetPrevXlatText(int index) override { return TPolyxNotesItem::GetPrevXlatText(index); }
    QString GetPrevTagName(int index) override { return TPolyxNotesItem::GetPrevTagName(index); }
    TDateTime GetPrevModified(int index) override { return TPolyxNotesItem::GetPrevModified(index); }
    TResStatus GetStatus() override { return TPolyxNotesItem::GetStatus(); }
    QString GetComment() override { return TPolyxNotesItem::GetComment(); }
    void SetID(const QString& value) override { TPolyxNotesItem::SetID(value); }
    void SetResName(const QString& value) override { TPolyxNotesItem::SetResName(value); }
    void SetCreated(TDateTime value) override { TPolyxNotesItem::SetCreated(value); }
    void SetOrigText(const QString& value) override { TPolyxNotesItem::SetOrigText(value); }
    void SetOrigTextCP(const QByteArray& value) override { TPolyxNotesItem::SetOrigTextCP(value); }
    void SetXlatText(const QString& value) override { TPolyxNotesItem::SetXlatText(value); }
    void SetXlatTextCP(const QByteArray& value) override { TPolyxNotesItem::SetXlatTextCP(value); }
    void SetXlatEscapedText(const QString& value) override { TPolyxNotesItem::SetXlatEscapedText(value); }
    void SetModified(TDateTime value) override { TPolyxNotesItem::SetModified(value); }
    void SetPrevOrigText(int index, const QString& value) override { TPolyxNotesItem::SetPrevOrigText(index, value); }
    void SetPrevXlatText(int index, const QString& value) override { TPolyxNotesItem::SetPrevXlatText(index, value); }
    void SetPrevTagName(int index, const QString& value) override { TPolyxNotesItem::SetPrevTagName(index, value); }
    void SetPrevModified(int index, TDateTime value) override { TPolyxNotesItem::SetPrevModified(index, value); }
    void SetStatus(TResStatus value) override { TPolyxNotesItem::SetStatus(value); }
    void SetComment(const QString& value) override { TPolyxNotesItem::SetComment(value); }

private:
    // Position in the component walk. It is 0 until set, so new items cannot be told apart by it.
    std::int32_t FOrder = 0;
    QString FClassType;
    // Starts as false, so an item counts as not localizable until SetLocalize says otherwise.
    bool FLocalize = false;
    // Empty for a value that opens nothing. In a plain list of three values the first has Open
    // "(", the last has Close ")" and the middle one has neither; a list of one value carries
    // both.
    QString FOpen;
    QString FClose;
};

// A new form item as the notes item interface.
FORMFILETRANSLATOR_EXPORT IPtr<IPolyxNotesItem> NewPolyxFormNotesItem(std::int32_t origCodePage,
                                                                      std::int32_t xlatCodePage);

// Ties the general notes file to form items: CreateNotesItem supplies the item, and the two custom
// property methods move its extra fields from and to the file.
class FORMFILETRANSLATOR_EXPORT TPolyxFormNotesFile : public TPolyxCustomNotesFile {
public:
    QString GetExts() const override { return QStringLiteral(".ofn;.xfn"); }
    IPtr<IPolyxNotesItem> CreateNotesItem() override;
    QString GetType() override { return QStringLiteral("ornithform"); }
    // The item arrives as the general interface, so the form fields have to be reached through
    // IPolyxFormNotesItem.
    void ReadCustomProp(const Node& group, const IPtr<IPolyxNotesItem>& item) override;
    // Has to use the same property names and value spellings that ReadCustomProp expects, or the
    // fields are lost when a saved file is loaded again.
    void WriteCustomProp(const Node& group, const IPtr<IPolyxNotesItem>& item) override;
};

// The class reference of TPolyxFormNotesFile.
FORMFILETRANSLATOR_EXPORT TPolyxBaseNotesFileClass PolyxFormNotesClass();
