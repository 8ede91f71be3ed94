// The markup completion provider: the completion manager the host's editor
// consults for markup files (HTML and XHTML pages, server pages and user
// controls, XSL, WML, resource files and XML files with a mapped schema).
// It opens its list after "<", "&" and "=" and on request, lists the
// elements allowed at the caret, the attributes of the current element,
// the values of the current attribute or the character entities, writes
// the accepted entry, types the end tag after ">", quotes after "=" and
// " /" into XML empty elements, and writes attribute values chosen in
// value editors or the designer's inspector back into the source.
//
// One provider and one symbol manager serve the process:
//
//     const int index = kx::GlobalKibitzManager().Add(MarkupLanguageManager());
//     SharedMLSymbolManager()->GetSchemaFile();  // the shared symbol manager
//     ... the host's completion loop drives it (hostdesign/HintwiseLoop.h) ...
#pragma once

#include "markupcompletion/Export.h"
#include "markupcompletion/MLEditors.h"
#include "markupcompletion/MLParserUtils.h"

#include "hostdesign/HintwiseLoop.h"

class TMLSymbolManager;

struct ISymbolManagerAccessor : IInterface {
    KX_INTERFACE(ISymbolManagerAccessor, IInterface, "{0D7CE495-E156-439D-986E-F3B914AE6E6D}");
    virtual TMLSymbolManager* GetSymbolManager() = 0;
};

struct IOTAMLHintwiseManager : IOTAHintwiseManager140 {
    KX_INTERFACE(IOTAMLHintwiseManager, IOTAHintwiseManager140, "{5BDC5730-ABDE-486E-B794-EFF2D8696022}");
    virtual IPtr<IOTAMLTag> GetCurrentTag() = 0;
    virtual bool GetReplaceAttributeValue() = 0;
    virtual void SetReplaceAttributeValue(bool Value) = 0;
    virtual bool GetIsASPEnabled() = 0;
    virtual void SetIsASPEnabled(bool Value) = 0;
    virtual bool GetIsASPUserControl() = 0;
    virtual IPtr<IOTAMLTag> LookupTag(const QString& Name) = 0;
    virtual TTagCase GetTagCase() = 0;
    // Writes an attribute value into a view; offsets are byte offsets into
    // the UTF-8 text of its buffer.  True when it wrote.
    virtual bool CompleteAttributeInView(const QString& AttrName, const QString& NewVal, const QString& OldVal,
                                         int AttrOffsetStart, int AttrOffsetEnd, int TagOffsetEnd,
                                         int AttrValueOffsetStart, const IPtr<IOTAEditView>& AView, char StrType,
                                         char StrTypeEnd, TParserContext Context, bool AdjustForFilter,
                                         bool PositionInView) = 0;
    // Runs the value editor of an attribute and writes its value.
    virtual bool InvokeTagAttributeEditor(const QString& AttrName, const IPtr<IOTAEditView>& EditView, int Index,
                                          const QString& ATagName, const QString& OldVal, char StrType, char StrTypeEnd,
                                          int TagOffsetEnd, TParserContext Context, bool AdjustForFilter,
                                          bool PositionInView) = 0;
    virtual void SetTagCase(TTagCase Value) = 0;
    virtual IPtr<IOTAMLTag> GetStartingInvocationTag() = 0;
    virtual void SetStartingInvocationTag(const IPtr<IOTAMLTag>& Value) = 0;
    virtual bool GetQuoteAttributeValues() = 0;
    virtual void SetQuoteAttributeValues(bool Value) = 0;
    virtual int GetHiddenAttrCount() = 0;
    virtual IPtr<IOTAMLTagAttribute> GetHiddenAttrs(int Index) = 0;
    virtual int GetCurrentTagAttrCount() = 0;
    virtual QString GetCurrentTagAttrValue(int Index) = 0;
    virtual QString GetCurrentTagAttrName(int Index) = 0;
    virtual QString GetCurrentTagAttrValueByName(const QString& Name) = 0;
    virtual void Reparse(const TOTAEditPos& StartEditPos, const IPtr<IMLBufferProducer>& Producer,
                         const IPtr<IOTAMLTag>& StartingTag) = 0;
};

// The completion-context values the provider reports (GetContext).
enum : int { kcMarkup = 14, kcInTag = 15, kcInAttribute = 16 };

class MARKUPCOMPLETION_EXPORT TMLKibitzManager : public TStubIDispatch,
                                                 public ISymbolManagerAccessor,
                                                 public IOTAPrimaryHintwiseManager,
                                                 public IOTAMLHintwiseManager,
                                                 public INTACustomDrawHintwiseViewer,
                                                 public IOTAHintwiseSymbolList {
public:
    KX_INTERFACES(ISymbolManagerAccessor, IOTAPrimaryHintwiseManager, IOTAMLHintwiseManager,
                  INTACustomDrawHintwiseViewer, IOTAHintwiseSymbolList)
    KX_STUB_IDISPATCH
    explicit TMLKibitzManager(TMLSymbolManager* SymbolManager);

    // ISymbolManagerAccessor, IOTAPrimaryHintwiseManager
    TMLSymbolManager* GetSymbolManager() override { return FMLSymbolManager; }
    int GetContext() override { return FCodeContext; }

    // The host's manager operations
    QString GetName() override { return QStringLiteral("Markup Language"); }
    QString GetIDString() override { return QStringLiteral("Kestrix.Hintwise.HTML"); }
    QString GetOptionSetName() override { return QStringLiteral("Kestrix.EditOptions.HTML"); }
    QString GetHelpwiseHtml() override { return {}; }
    bool GetEnabled() override { return FActive; }
    void SetEnabled(bool Value) override { FActive = Value; }
    THintwiseCharSet EditorTokenValidChars(bool PreValidating) override;
    void AllowHintwise(bool&, QChar) override {}
    bool PreValidateHintwise(const QString&) override { return true; }
    bool IsViewerBrowsable(int Index) override;
    bool GetMultiSelect() override { return false; }
    void GetSymbolList(IPtr<IOTAHintwiseSymbolList>& SymbolList) override;
    void OnEditorKey(QChar Key, bool& CloseViewer, bool& Accept) override;
    bool HandlesFile(const QString& AFileName) override;
    QString GetLongestItem() override;
    void GetParameterList(IPtr<IInterface>& ParameterList) override { ParameterList = nullptr; }
    void GetHintwiseType(QChar AChar, int AElement, int& HintwiseType, int& InvokeType) override;
    bool InvokeCodeCompletion(int HowInvoked, QString& Str) override;
    bool InvokeParameterHintwise(int, int&) override { return false; }
    void ParameterHintwiseAnchorPos(TOTAEditPos&) override {}
    int ParameterHintwiseParamIndex(const TOTAEditPos&) override { return -1; }
    QString GetHintText(int, int) override { return {}; }
    bool GotoDefinition(QString& AFileName, int& ALineNum, int Index) override;
    void Done(bool Accepted, bool& DisplayParams) override;

    // The symbol list
    void Clear() override { SetFilter(QString()); }
    int GetCount() override;
    bool GetSymbolIsReadWrite(int) override { return false; }
    bool GetSymbolIsAbstract(int Index) override;
    TOTAViewerSymbolFlags GetViewerSymbolFlags(int Index) override;
    TOTAViewerVisibilityFlags GetViewerVisibilityFlags(int) override { return 2; }
    TOTAProcDispatchFlags GetProcDispatchFlags(int) override { return 0; }
    void SetSortOrder(TOTASortOrder) override {}
    TOTASortOrder GetSortOrder() override { return TOTASortOrder(0); }
    int FindIdent(const QString& AnIdent) override;
    bool FindSymIndex(const QString& Ident, int& Index) override;
    void SetFilter(const QString& FilterText) override;
    // The filter of the list source (empty without a current element).
    QString GetFilter();
    QString GetSymbolText(int Index) override;
    QString GetSymbolTypeText(int Index) override;
    QString GetSymbolClassText(int Index) override;

    // INTACustomDrawHintwiseViewer
    void DrawLine(int Index, QPainter* Canvas, QRect& Rect, bool DrawingHintText, bool DoDraw,
                  bool& DefaultDraw) override;

    // IOTAMLHintwiseManager
    IPtr<IOTAMLTag> GetCurrentTag() override;
    bool GetReplaceAttributeValue() override { return FReplaceAttributeValue; }
    void SetReplaceAttributeValue(bool Value) override { FReplaceAttributeValue = Value; }
    bool GetIsASPEnabled() override;
    void SetIsASPEnabled(bool Value) override;
    bool GetIsASPUserControl() override;
    IPtr<IOTAMLTag> LookupTag(const QString& Name) override;
    TTagCase GetTagCase() override;
    bool CompleteAttributeInView(const QString& AttrName, const QString& NewVal, const QString& OldVal,
                                 int AttrOffsetStart, int AttrOffsetEnd, int TagOffsetEnd, int AttrValueOffsetStart,
                                 const IPtr<IOTAEditView>& AView, char StrType, char StrTypeEnd, TParserContext Context,
                                 bool AdjustForFilter, bool PositionInView) override;
    bool InvokeTagAttributeEditor(const QString& AttrName, const IPtr<IOTAEditView>& EditView, int Index,
                                  const QString& ATagName, const QString& OldVal, char StrType, char StrTypeEnd,
                                  int TagOffsetEnd, TParserContext Context, bool AdjustForFilter,
                                  bool PositionInView) override;
    void SetTagCase(TTagCase Value) override;
    IPtr<IOTAMLTag> GetStartingInvocationTag() override { return FStartingInvocationTag; }
    void SetStartingInvocationTag(const IPtr<IOTAMLTag>& Value) override { FStartingInvocationTag = Value; }
    bool GetQuoteAttributeValues() override { return FQuoteAttributeValues; }
    void SetQuoteAttributeValues(bool Value) override { FQuoteAttributeValues = Value; }
    int GetHiddenAttrCount() override;
    IPtr<IOTAMLTagAttribute> GetHiddenAttrs(int Index) override;
    int GetCurrentTagAttrCount() override;
    QString GetCurrentTagAttrValue(int Index) override;
    QString GetCurrentTagAttrName(int Index) override;
    QString GetCurrentTagAttrValueByName(const QString& Name) override;
    void Reparse(const TOTAEditPos& StartEditPos, const IPtr<IMLBufferProducer>& Producer,
                 const IPtr<IOTAMLTag>& StartingTag) override;

    // State a test reads.
    bool ShowEntities() const { return FShowEntities; }
    bool AutoComplete() const { return FAutoComplete; }
    QChar KibitzChar() const { return FKibitzChar; }
    QChar CloseWithLiteral() const { return FCloseWithLiteral; }

private:
    enum class Source { Entities, Values, Attributes, Elements };
    Source ListSource();
    IPtr<IOTAMLTag> ElementBelow();
    void ReadSettings();
    // The steps of an invocation past the parse.
    bool QuoteAfterEquals(const IPtr<IOTAEditView>& View, QString& Text);
    void CloseEmptyElements(const IPtr<IOTAEditView>& View);
    void InsertEndTag(const IPtr<IOTAEditView>& View);
    // The parts of accepting (Done).
    void AcceptClosingLiteral(const IPtr<IOTAEditView>& View, const QString& Selected);
    void AcceptEntity(const IPtr<IOTAEditView>& View, int Index);
    void AcceptValue(const IPtr<IOTAEditView>& View, int Index);
    void AcceptElement(const IPtr<IOTAEditView>& View, int Index, const QString& Selected);
    void AcceptAttribute(const IPtr<IOTAEditView>& View, int Index);
    bool RunTagEditor(const IPtr<IOTAEditView>& View, const IPtr<IOTAMLTag>& Tag, bool WholeElement);
    void InsertWhileCompleting(const IPtr<IOTAEditView>& View, const QString& Text);

    bool FActive = true;
    QChar FCloseWithLiteral;
    QChar FKibitzChar;
    bool FQuoteAttributeValues = false;
    bool FShowEntities = false;
    bool FAutoComplete = false;
    bool FCompletingWithWhiteSpace = false;
    IPtr<IOTAMLTag> FStartingInvocationTag;
    QString FOrgFilter;
    bool FReplaceAttributeValue = false;
    int FCodeContext = kcMarkup;
    TMLSymbolManager* FMLSymbolManager; // shared, not owned
};

// The process-wide symbol manager and provider, made on first call.
MARKUPCOMPLETION_EXPORT TMLSymbolManager* SharedMLSymbolManager();
MARKUPCOMPLETION_EXPORT IPtr<IOTAMLHintwiseManager> MarkupLanguageManager();

namespace HTMLCodCmplt {
// Releases the provider and frees the symbol manager (after HTMReg has
// taken the provider out of the host's completion managers).
MARKUPCOMPLETION_EXPORT void finalization();
} // namespace HTMLCodCmplt
