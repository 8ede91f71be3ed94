// The object inspector's view of one markup element: the element selected
// on the design surface, or, while the code editor of a page is active, the
// tag at its caret.  Each attribute the active markup schema defines for the
// element's tag becomes a row; the page body gets "PageLayout" besides.  A
// value written in the inspector goes to the live element (and from there
// into the source), or, in the code editor, rewrites only that attribute's
// text.
//
//     IPtr<THTMLSelection> selection(new THTMLSelection);
//     kx::PropInspServices()->SetSelection(IPtr<IOTAPropInspSelection>(selection.get()));
//     selection->GetCount();                        // the rows of the current element
//     selection->GetItem(0)->SetValue("right");     // one undo unit "SetValue"
#pragma once

#include "webpagedesigner/Export.h"
#include "webpagedesigner/HTMLDispatchStub.h"

#include "hostdesign/ObjectInspector.h"
#include "hostdesign/PropInspPages.h"
#include "markupcompletion/MLParserUtils.h"

#include <QStringList>

#include <functional>
#include <memory>

class THTMLElement;

// Marks an inspector selection as one of the page designer's.
struct IHTMLSelection : IInterface {
    KX_INTERFACE(IHTMLSelection, IInterface, "{2D6AF2E1-9C0A-47BA-AB2D-C4678A83EBFC}");
};

// The element the tag editor works on while its edit control has the
// focus (null otherwise).  Without a source set, the tag editor window's
// active panel answers (TagEditorActiveElement); tests set their own.
using TTagEditorElementSource = std::function<THTMLElement*()>;
WEBPAGEDESIGNER_EXPORT void SetTagEditorElementSource(TTagEditorElementSource Source);

class WEBPAGEDESIGNER_EXPORT THTMLSelection : public webpagedesigner::TStubIDispatch,
                                              public IHTMLSelection,
                                              public IOTAPropInspHotCommands,
                                              public IOTAWidePropInspInstanceList,
                                              public IOTAPropInspInstanceList,
                                              public IOTAPropInspPages,
                                              public IOTAStrings,
                                              public IOTAPropInspSelection {
public:
    KX_INTERFACES(IHTMLSelection, IOTAPropInspHotCommands, IOTAWidePropInspInstanceList, IOTAPropInspInstanceList,
                  IOTAPropInspPages, IOTAStrings, IOTAPropInspSelection, ISupportErrorInfo, IDispatch)
    THTMLSelection();
    ~THTMLSelection() override;

    // IPropListBoxSelection
    int GetCount() override;
    IPtr<IProperty> GetItem(int Index) override;

    // Hot commands: none.
    int GetHotCommandCount() override { return 0; }
    QString GetHotCommandText(int) override { return {}; }
    bool GetHotCommandEnabled(int) override { return false; }
    void HotCommandClick(int) override {}

    // The instance list.
    int GetDropDownCount() override;
    QString GetDropDownName(int Index) override;
    QString GetDropDownValue(int) override { return {}; }
    QString GetDropDownItem(int Index) override;
    QString GetDropDownHint(int) override { return {}; }
    int GetItemIndex() override { return 0; }
    void SetItemIndex(int Index) override;
    QString GetActiveName() override;
    QString GetActiveValue() override;
    QString GetDropDownNameW(int Index) override { return GetDropDownName(Index); }
    QString GetDropDownValueW(int Index) override { return GetDropDownValue(Index); }
    QString GetDropDownItemW(int Index) override { return GetDropDownItem(Index); }
    QString GetDropDownHintW(int Index) override { return GetDropDownHint(Index); }
    QString GetActiveNameW() override { return GetActiveName(); }
    QString GetActiveValueW() override;

    // Pages: one.
    int GetPageCount() override { return 1; }
    QString GetPageCaption(int) override { return kx::InspectorPropertiesCaption(); }
    int GetPageIndex() override { return 0; }
    void SetPageIndex(int) override {}
    bool GetShowDescriptionPane() override { return true; }
    bool GetShowHotCommands() override { return false; }
    bool GetExpandAll() override { return true; }
    QStringList GetExpandedItems() override { return {}; }
    QString GetStatusText() override { return {}; }
    int GetCategoryCount() override { return 0; }
    QString GetCategory(int) override { return {}; }
    bool HasSubItems(const IPtr<IProperty>&) override { return false; }
    bool GetItemExpandable(const IPtr<IProperty>&) override { return false; }
    QString GetActiveItem() override { return FActiveItem; }
    void SetActiveItem(const QString& Name) override { FActiveItem = Name; }
    TInspArrangeMode GetArrangeMode() override { return FArrangeMode; }
    void SetArrangeMode(TInspArrangeMode Mode) override;
    void InvokeHelp(const IPtr<IProperty>&) override {}
    void Activate() override {}

    // The plain string list: empty.
    int GetStringCount() override { return 0; }
    QString GetString(int) override { return {}; }
    void SetString(int, const QString&) override {}
    int AddString(const QString&) override { return 0; }
    void ClearStrings() override {}

    void SelectDocument();
    bool CanSelectDocument();
    bool IsDocumentSelected();
    // The element shown: the tag editor's while it has the focus, else the
    // designer's current element (null without a designer browser).
    THTMLElement* GetElement();
    // The element's tag name; without a designer browser, the name of the
    // tag at the code editor's caret.
    QString GetTagName();
    IPtr<IOTAMLTag> GetMLTag() const { return FTag; }

protected:
    virtual bool SupportsLayoutProperty();
    virtual void FilterProperties(QList<IPtr<IInterface>>& List);
    virtual IPtr<IProperty> CreateHTMLProperty(THTMLElement* Element, const IPtr<IOTAMLTag>& Tag,
                                               const IPtr<IOTAMLTagAttribute>& Attribute);

private:
    QList<IPtr<IInterface>> FAttrList; // schema attributes and the layout property
    TInspArrangeMode FArrangeMode = iamByCategory;
    QString FActiveItem;
    IPtr<IOTAMLTag> FTag;
    int FOptionsCookie = 0;
};

// One attribute of the element (or of the caret's tag) as an inspector row.
class WEBPAGEDESIGNER_EXPORT THTMLProperty : public webpagedesigner::TStubIDispatch,
                                             public IPropertyDescription,
                                             public IWideProperty10,
                                             public IProperty80 {
public:
    KX_INTERFACES(IPropertyDescription, IWideProperty10, IProperty80, ISupportErrorInfo, IDispatch)
    THTMLProperty(THTMLElement* Element, const IPtr<IOTAMLTag>& Tag, const IPtr<IOTAMLTagAttribute>& Attribute);
    ~THTMLProperty() override;

    QString GetDescription() override { return {}; }
    QString GetWideValue() override;
    void SetWideValue(const QString& Value) override;
    bool GetWideEditValue(QString& Value) override;

    void Activate() override {}
    bool AllEqual() override { return true; }
    bool AutoFill() override { return true; }
    void Edit() override {}
    void Edit(const IPtr<IPropertyHost>& Host, bool DblClick) override;
    bool HasInstance(TPersistent*) override { return false; }
    TPropertyAttributes GetAttributes() override;
    int GetEditLimit() override { return -1; }
    bool GetEditValue(QString& Value) override { return GetWideEditValue(Value); }
    QString GetName() override;
    void GetProperties(const TGetPropProc&) override {}
    const TPropInfo* GetPropInfo() override { return nullptr; }
    QString GetPropType() override { return {}; }
    QString GetValue() override { return GetWideValue(); }
    void GetValues(const TGetStrProc& Proc) override;
    void Revert() override {}
    void SetValue(const QString& Value) override { SetWideValue(Value); }
    bool ValueAvailable() override { return true; }
    bool GetIsDefault() override { return true; }

    THTMLElement* Element() const;

protected:
    virtual void SetAttributeValue(const QString& Value);

private:
    bool isReadOnly();
    std::shared_ptr<THTMLElement> FElement;
    IPtr<IOTAMLTag> FTag;
    IPtr<IOTAMLTagAttribute> FAttribute;
};

// The body's "PageLayout": flow or grid positioning.
class WEBPAGEDESIGNER_EXPORT THTMLLayoutProperty : public webpagedesigner::TStubIDispatch,
                                                   public IPropertyDescription,
                                                   public IProperty80 {
public:
    KX_INTERFACES(IPropertyDescription, IProperty80, ISupportErrorInfo, IDispatch)
    explicit THTMLLayoutProperty(THTMLElement* Element);
    ~THTMLLayoutProperty() override;

    QString GetDescription() override { return {}; }
    void Activate() override {}
    bool AllEqual() override { return true; }
    bool AutoFill() override { return true; }
    void Edit() override {}
    void Edit(const IPtr<IPropertyHost>& Host, bool DblClick) override;
    bool HasInstance(TPersistent*) override { return false; }
    TPropertyAttributes GetAttributes() override { return {paValueList}; }
    int GetEditLimit() override { return -1; }
    bool GetEditValue(QString& Value) override
    {
        Value = GetValue();
        return true;
    }
    QString GetName() override { return FPropertyName; }
    void GetProperties(const TGetPropProc&) override {}
    const TPropInfo* GetPropInfo() override { return nullptr; }
    QString GetPropType() override { return {}; }
    QString GetValue() override;
    void GetValues(const TGetStrProc& Proc) override;
    void Revert() override {}
    void SetValue(const QString& Value) override;
    bool ValueAvailable() override { return true; }
    bool GetIsDefault() override { return true; }

private:
    std::shared_ptr<THTMLElement> FElement;
    QString FAttributeName;
    QString FPropertyName;
    QString FDefaultValue;
    QStringList FValues;
};

// A selection notifier that does nothing (made once, never registered).
class WEBPAGEDESIGNER_EXPORT THTMLPropInspService : public TInterfacedObject, public IOTASelectionNotifier {
public:
    KX_INTERFACES(IOTASelectionNotifier)
    void AfterSave() override {}
    void BeforeSave() override {}
    void Destroyed() override {}
    void Modified() override {}
    void SelectionChanged(const IPtr<IDesigner>&, const IPtr<IDesignerSelections>&) override {}
    void UpdateState() override {}
};
