// The classes of the markup tag and attribute model: schema elements and
// attributes (THTMLTag, THTMLAttribute and their XSD kinds), light tags the
// parser makes (TEmptyTag and its kinds, TTagWrapper, TXSLTag), text runs,
// the attribute occurrences of a parsed tag (TTagAttributeValue) and the
// character entities of a schema (TAsciiCharList).  Outside the markup
// parser everything is seen through the IOTAML interfaces (MLParserUtils.h).
//
// Filter windows: THTMLTag, THTMLAttribute and TAsciiCharList keep a sorted
// list and an inclusive window [start, end] on it.  Counts, indexed reads
// and FindSymbol work inside the window with window-relative indexes; a
// filter narrows the window to the entries that begin with it.
#pragma once

#include "markupcompletion/MLParserUtils.h"
#include "markupcompletion/MLSymbolManager.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>

// One schema element: its children, attributes, flags and filter window.
class MARKUPCOMPLETION_EXPORT THTMLTag : public TInterfacedObject, public IOTAMLTag {
public:
    KX_INTERFACES(IOTAMLTag)
    THTMLTag(const QString& Name, int ID, TMLSymbolManager* SymbolManager);
    ~THTMLTag() override;

    int GetID() override { return FID; }
    int GetOffsetEnd() override { return FOffsetEnd; }
    int GetOffsetStart() override { return FOffsetStart; }
    void SetOffsetEnd(int Value) override { FOffsetEnd = Value; }
    void SetOffsetStart(int Value) override { FOffsetStart = Value; }
    IPtr<IOTAMLTagAttribute> GetAttribute(int Index) override;
    int GetStartIndex() override { return FStartIndex; }
    bool GetRequiresClosingTag() override { return FRequiresClosingTag; }
    bool GetRequiresOpeningTag() override { return FRequiresOpeningTag; }
    IPtr<IOTAMLTag> GetTags(int Index) override;
    int GetTagCount() override;
    int GetPureTagCount() override { return GetTagCount() - FNonPureTagCount; }
    int GetAttributeCount() override;
    QString GetName() override;
    bool GetEmpty() override { return FEmpty; }
    QString GetEntityName(int Index) override;
    int GetEntityCount() override { return int(FEntityNames.size()); }
    bool GetAny() override { return FAny; }
    bool GetIsChild() override { return FIsChild; }
    void SetIsChild(bool Value) override { FIsChild = Value; }
    QString GetFilter() override { return FFilterText; }
    void SetFilter(const QString& Value) override;
    IPtr<IOTAMLTagAttribute> FindAttribute(const QString& Name) override;
    int FindSymbol(const QString& Prefix) override;
    bool GetShowAttributes() override { return FShowAttributes; }
    void SetShowAttributes(bool Value) override;
    void AlphaSort() override;
    void ClearTags() override;
    void ClearAttrs() override;
    void AddTag(const IPtr<IOTAMLTag>& Tag) override;
    bool RemoveTag(const IPtr<IOTAMLTag>& Tag) override;
    void AddAttribute(const IPtr<IOTAMLTagAttribute>& Attribute) override;
    IPtr<IOTAMLTagAttribute> RemoveAttribute(const QString& Name) override;
    IPtr<IOTAMLTag> LookupTag(const QString& Name) override;
    IOTAMLTagFlags GetFlags() override { return FFlags; }
    void SetFlags(IOTAMLTagFlags Value) override { FFlags = Value; }

    // Set by the schema loaders.
    void SetRequiresClosingTag(bool Value) { FRequiresClosingTag = Value; }
    void SetRequiresOpeningTag(bool Value) { FRequiresOpeningTag = Value; }
    void SetEmpty(bool Value) { FEmpty = Value; }
    void SetAny(bool Value) { FAny = Value; }
    void SetEntityNames(const QList<QByteArray>& Names) { FEntityNames = Names; }
    // The child list as the symbol manager's close-tag entries change it.
    QList<IPtr<IOTAMLTag>>& TagList() { return FTagList; }
    int NonPureTagCount() const { return FNonPureTagCount; }
    int EndIndex() const { return FEndIndex; }
    // Moves the window end (close-tag entries inserted or removed).
    void MoveEndIndex(int Delta) { FEndIndex += Delta; }

protected:
    QString FName;
    // FName in lower and in upper case (the name does not change).
    QString FLowerName, FUpperName;
    int FStartIndex = 0;
    int FEndIndex = -1;
    bool FRequiresClosingTag = false;
    bool FRequiresOpeningTag = false;
    bool FEmpty = false;
    bool FAny = false;
    QList<IPtr<IOTAMLTag>> FTagList;
    bool FHasAttrList = false;
    QList<IPtr<IOTAMLTagAttribute>> FAttrList;
    // Chains by Hash of the name; a new entry goes to the head (index 0).
    std::array<QList<IPtr<IOTAMLTag>>, 256> FTagHashList;
    std::array<QList<IPtr<IOTAMLTagAttribute>>, 256> FAttrHashList;
    bool FIsChild = false;
    QString FFilterText;
    QList<QByteArray> FEntityNames;
    bool FShowAttributes = false;
    int FNonPureTagCount = 0;
    int FOffsetEnd = 0;
    int FOffsetStart = 0;
    TMLSymbolManager* FSymbolManager; // not counted
    int FID;
    IOTAMLTagFlags FFlags = 0;

private:
    int listCount() const { return FShowAttributes ? int(FAttrList.size()) : int(FTagList.size()); }
    QString entryName(int Index);
    void applyWindow(const QString& Value);
};

// An element made by the XSD loader: requires both tags, accepts any child.
class MARKUPCOMPLETION_EXPORT TXMLElement : public THTMLTag {
public:
    // An ID of -1 draws a new one with NewID.
    TXMLElement(const QString& Name, int ID, TMLSymbolManager* SymbolManager);
};

// The values of a schema attribute and their filter window (the logic of
// THTMLAttribute and its kinds).
class MARKUPCOMPLETION_EXPORT TAttributeData {
public:
    TAttributeData(const QString& Name, int ID) : FName(Name), FID(ID) {}
    int count() const;
    QString value(int Index) const;
    void setValue(int Index, const QString& Value);
    void addValue(const QString& Value);
    void setFilter(const QString& Value);
    int findSymbol(const QString& Prefix) const;

    QString FName;
    bool FRequired = false;
    bool FHasAttrs = false;
    QStringList FAttrs; // sorted without case
    bool FFixed = false;
    QString FFixedValue;
    QString FFilter;
    int FStartPos = 0;
    int FEndPos = -1;
    int FOffsetEnd = 0;
    int FOffsetStart = 0;
    int FID;
    int FAttributeValueStartOffset = 0;
};

template <class I>
class TAttributeT : public TInterfacedObject, public I, protected TAttributeData {
public:
    KX_INTERFACES(I)
    TAttributeT(const QString& Name, int ID) : TAttributeData(Name, ID) {}

    int GetID() override { return FID; }
    int GetOffsetEnd() override { return FOffsetEnd; }
    int GetOffsetStart() override { return FOffsetStart; }
    void SetOffsetEnd(int Value) override { FOffsetEnd = Value; }
    void SetOffsetStart(int Value) override { FOffsetStart = Value; }
    int GetAttributeValueStartOffset() override { return FAttributeValueStartOffset; }
    void SetAttributeValueStartOffset(int Value) override { FAttributeValueStartOffset = Value; }
    QString GetName() override { return FName; }
    bool GetRequired() override { return FRequired; }
    bool GetFixed() override { return FFixed; }
    void SetFixed(bool Value) override { FFixed = Value; }
    QString GetFixedValue() override { return FFixedValue; }
    void SetFixedValue(const QString& Value) override { FFixedValue = Value; }
    void SetRequired(bool Value) override { FRequired = Value; }
    int GetCount() override { return count(); }
    QString GetValue(int Index) override { return value(Index); }
    void SetValue(int Index, const QString& Value) override { setValue(Index, Value); }
    void AddValue(const QString& Value) override { addValue(Value); }
    void SetFilter(const QString& Value) override { setFilter(Value); }
    int FindSymbol(const QString& Prefix) override { return findSymbol(Prefix); }
    QString GetFilter() override { return FFilter; }
};

// One schema attribute.
class THTMLAttribute : public TAttributeT<IOTAMLTagAttribute> {
public:
    using TAttributeT::TAttributeT;
};
// An event-handler attribute.
class THTMLAttributeEvent : public TAttributeT<IOTAMLTagAttributeEvent> {
public:
    using TAttributeT::TAttributeT;
};
// An attribute met in the text but unknown to the schema; its id is -1.
class TUnknownHTMLAttribute : public TAttributeT<IOTAMLUnknownTagAttribute> {
public:
    explicit TUnknownHTMLAttribute(const QString& Name) : TAttributeT(Name, -1) {}
};
// The XSD loader's attributes: an ID of -1 draws a new one with NewID.
class TXMLAttribute : public THTMLAttribute {
public:
    TXMLAttribute(const QString& Name, int ID) : THTMLAttribute(Name, ID == -1 ? NewID() : ID) {}
};
class TXMLAttributeEvent : public THTMLAttributeEvent {
public:
    TXMLAttributeEvent(const QString& Name, int ID) : THTMLAttributeEvent(Name, ID == -1 ? NewID() : ID) {}
};

// The part of IOTAMLTag that the light tags share: no content model.
template <class TagI, class CustomI>
class TLightTagT : public TInterfacedObject, public TagI, public CustomI {
public:
    KX_INTERFACES(TagI, CustomI)
    TLightTagT(const QString& Name, int ID, TMLSymbolManager* Owner) : FName(Name), FOwner(Owner), FID(ID) {}

    int GetID() override { return FID; }
    int GetOffsetEnd() override { return FOffsetEnd; }
    int GetOffsetStart() override { return FOffsetStart; }
    void SetOffsetEnd(int Value) override { FOffsetEnd = Value; }
    void SetOffsetStart(int Value) override { FOffsetStart = Value; }
    IPtr<IOTAMLTagAttribute> GetAttribute(int) override { return nullptr; }
    int GetStartIndex() override { return 0; }
    bool GetRequiresOpeningTag() override { return false; }
    IPtr<IOTAMLTag> GetTags(int) override { return nullptr; }
    int GetTagCount() override { return 0; }
    int GetPureTagCount() override { return GetTagCount(); }
    QString GetName() override { return FOwner ? FOwner->CaseTag(FName) : FName; }
    QString GetEntityName(int) override { return {}; }
    int GetEntityCount() override { return 0; }
    bool GetAny() override { return false; }
    void SetIsChild(bool) override {}
    QString GetFilter() override { return {}; }
    void SetFilter(const QString&) override {}
    IPtr<IOTAMLTagAttribute> FindAttribute(const QString&) override { return nullptr; }
    bool GetShowAttributes() override { return false; }
    void SetShowAttributes(bool) override {}
    void AlphaSort() override {}
    void ClearTags() override {}
    void ClearAttrs() override {}
    void AddTag(const IPtr<IOTAMLTag>&) override {}
    bool RemoveTag(const IPtr<IOTAMLTag>&) override { return false; }
    void AddAttribute(const IPtr<IOTAMLTagAttribute>&) override {}
    IPtr<IOTAMLTagAttribute> RemoveAttribute(const QString&) override { return nullptr; }
    IPtr<IOTAMLTag> LookupTag(const QString&) override { return nullptr; }
    IOTAMLTagFlags GetFlags() override { return FFlags; }
    void SetFlags(IOTAMLTagFlags Value) override { FFlags = Value; }
    int GetLineNumber() override { return FLineNumber; }
    void SetLineNumber(int Value) override { FLineNumber = Value; }

protected:
    QString FName;
    int FLineNumber = 0;
    int FOffsetEnd = 0;
    int FOffsetStart = 0;
    TMLSymbolManager* FOwner; // may be null; not counted
    int FID;
    IOTAMLTagFlags FFlags = 0;
};

// A tag with no content model.
template <class TagI, class CustomI>
class TEmptyTagT : public TLightTagT<TagI, CustomI> {
public:
    using TLightTagT<TagI, CustomI>::TLightTagT;
    bool GetRequiresClosingTag() override { return false; }
    int GetAttributeCount() override { return 0; }
    bool GetEmpty() override { return this->FName.isEmpty(); }
    bool GetIsChild() override { return false; }
    int FindSymbol(const QString&) override { return -1; }
};

class TEmptyTag : public TEmptyTagT<IOTAMLTag, IOTAMLCustomTag> {
public:
    using TEmptyTagT::TEmptyTagT;
};
// A close-tag entry that completion lists: "</" + element name + ">".
class TClosingTag : public TEmptyTagT<IOTAMLTag, IOTAMLClosingTag> {
public:
    using TEmptyTagT::TEmptyTagT;
};
// An element unknown to the schema.
template <class TagI>
class TNamedTagT : public TEmptyTagT<TagI, IOTAMLCustomTag> {
public:
    using TEmptyTagT<TagI, IOTAMLCustomTag>::TEmptyTagT;
    bool GetRequiresClosingTag() override { return !this->FName.isEmpty(); }
    void SetName(const QString& Value) override { this->FName = Value; }
};
class TNamedTag : public TNamedTagT<IOTAMLNamedTag> {
public:
    using TNamedTagT::TNamedTagT;
};
// The doctype declaration.
class TDocTypeTag : public TNamedTagT<IOTAMLDocTypeTag> {
public:
    using TNamedTagT::TNamedTagT;
    bool GetEmpty() override { return true; }
};

// A light copy of an element shown in another element's child list.
template <class TagI>
class TTagWrapperT : public TLightTagT<TagI, IOTAMLWrapperTag> {
public:
    // Copies the tag's name (as GetName gives it) and its attribute count,
    // measured with its attribute view switched on and back (which resets
    // the tag's window); keeps no reference to the tag.
    TTagWrapperT(const IPtr<IOTAMLTag>& Tag, int ID, TMLSymbolManager* Owner)
        : TLightTagT<TagI, IOTAMLWrapperTag>(Tag ? Tag->GetName() : QString(), ID, Owner)
    {
        if (!Tag) return;
        const bool shown = Tag->GetShowAttributes();
        Tag->SetShowAttributes(true);
        FAttributeCount = Tag->GetAttributeCount();
        Tag->SetShowAttributes(shown);
    }
    bool GetRequiresClosingTag() override { return false; }
    int GetAttributeCount() override { return FAttributeCount; }
    bool GetEmpty() override { return false; }
    bool GetIsChild() override { return true; }
    int FindSymbol(const QString&) override { return 0; }

protected:
    int FAttributeCount = 0;
};
class TTagWrapper : public TTagWrapperT<IOTAMLTag> {
public:
    using TTagWrapperT::TTagWrapperT;
};
// The same for output-language and XSL elements mixed in XSL documents.
class TXSLTag : public TTagWrapperT<IOTAMLXSLTag> {
public:
    using TTagWrapperT::TTagWrapperT;
};

// A text run of the parse; its id is always -1.
template <class I>
class TMLTextNodeT : public TInterfacedObject, public I {
public:
    KX_INTERFACES(I)
    TMLTextNodeT() = default;
    explicit TMLTextNodeT(const QString& Text) : FText(Text) {}
    int GetID() override { return -1; }
    int GetOffsetEnd() override { return FOffsetEnd; }
    int GetOffsetStart() override { return FOffsetStart; }
    void SetOffsetEnd(int Value) override { FOffsetEnd = Value; }
    void SetOffsetStart(int Value) override { FOffsetStart = Value; }
    void SetText(const QString& Value) override { FText = Value; }
    QString GetText() override { return FText; }

protected:
    int FOffsetEnd = 0;
    int FOffsetStart = 0;
    QString FText;
};
using TMLTextNode = TMLTextNodeT<IOTAMLTextNode>;
// A comment (also a server-page comment).
using TMLComment = TMLTextNodeT<IOTAMLComment>;
using TMLText = TMLTextNodeT<IOTAMLText>;
using TMLServerScript = TMLTextNodeT<IOTAMLServerScript>;
using TMLProcessingInstruction = TMLTextNodeT<IOTAMLProcessingInstruction>;
// Declared for consumers; the parser never makes one.
using TMLEntityReference = TMLTextNodeT<IOTAMLEntityReference>;

// One attribute occurrence in the tag being parsed.
struct TTagAttributeValue {
    IPtr<IOTAMLTagAttribute> FAttr;
    QString FValue;
    char FStrType = 0;    // the quote that opened the value, 0 when unquoted
    char FStrTypeEnd = 0; // the quote that closed it, 0 when none was met
};

// The character entities of a schema: names with their character codes,
// sorted, with a filter window.
class MARKUPCOMPLETION_EXPORT TAsciiCharList {
public:
    void AddEntity(const QString& Name, int Code);
    // Sorts the list (without case) and keeps it sorted.
    void AlphaSort();
    void Clear();
    int GetCount() const;
    QString GetItem(int Index) const;
    int GetAsciiVal(int Index) const;
    // The first window position whose name is not below S (without case);
    // -1 when none.
    int FindIndex(const QString& S) const;
    void SetFilter(const QString& Value);
    QString GetFilter() const { return FFilter; }
    void SetFontName(const QString& Value) { FFontName = Value; }
    QString FontName() const { return FFontName; }

private:
    struct Entry {
        QString name;
        int code;
    };
    QList<Entry> FAsciiList;
    bool FSorted = false;
    int FStartPos = 0;
    int FEndPos = -1;
    QString FFilter;
    QString FFontName = QStringLiteral("Tahoma");
};

namespace kx::markup {
// The filter-window steps over a sorted list of Count names (the window is
// [Start, End]): a new filter that is empty or shorter than Previous resets
// it to the whole list; then it starts at the first name not below the
// filter and ends before the first name not below the filter with its last
// character raised by one ("z" first becoming "Z").  Filter comes back as
// stored.  An empty window is [1, 0].
MARKUPCOMPLETION_EXPORT void applyFilterWindow(QString& Filter, const QString& Previous, int Count,
                                               const std::function<QString(int)>& NameAt, int& Start, int& End);
// Case-insensitive quicksort by name, the pivot at (lo + hi) / 2.
template <class T, class Name>
void quickSortByName(QList<T>& List, int Lo, int Hi, const Name& NameOf)
{
    while (Lo < Hi) {
        int i = Lo, j = Hi;
        const QString pivot = NameOf(List[(Lo + Hi) / 2]);
        while (i <= j) {
            while (NameOf(List[i]).compare(pivot, Qt::CaseInsensitive) < 0) ++i;
            while (NameOf(List[j]).compare(pivot, Qt::CaseInsensitive) > 0) --j;
            if (i <= j) {
                if (i != j) List.swapItemsAt(i, j);
                ++i;
                --j;
            }
        }
        if (Lo < j) quickSortByName(List, Lo, j, NameOf);
        Lo = i;
    }
}
} // namespace kx::markup
