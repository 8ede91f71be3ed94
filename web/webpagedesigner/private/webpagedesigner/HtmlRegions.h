// The region parser: folding regions and live error marks of a markup file,
// read from the file's code editor with a markup parser of its own (an own
// symbol manager on the HTML 4.01 Transitional schema).
//
//     IPtr<IHtmlRegionParser> p = HtmlRegionParser();   // the shared one
//     TOTARegions folds = p->GetRegions("/site/index.html");
//     TOTAErrors marks = p->GetErrors("/site/index.html");
//
// Regions run from just after an element's start tag to just before its
// end tag (names compared without case; a stray end tag is ignored; an
// element never closed gives none); a comment is a region named "Comment".
// Regions whose start and stop are the same position are left out.  Errors
// are the document builder's reports with warnings on, each underlining the
// tag name; the parse stops once the designer option MaxFaultwiseErrors
// (HTMLDesigner\General) is reached.  A parse that ends inside a quoted
// string or a tag gives one whole-file error instead.  Nothing is parsed
// while the palette's active context holds "HTMLDesignerActive", or when
// the file has no code editor with a view.
#pragma once

#include "webpagedesigner/Export.h"
#include "webpagedesigner/MLDOMBuilder.h"

#include "hostdesign/ModuleRegionsIntf.h"
#include "markupcompletion/MLSymbolManager.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

struct IHtmlRegionParser : IInterface {
    KX_INTERFACE(IHtmlRegionParser, IInterface, "{8F234BA7-5582-4559-8C14-10FDB279E96B}");
    virtual TOTARegions GetRegions(const QString& FileName) = 0;
    virtual TOTAErrors GetErrors(const QString& FileName) = 0;
};

inline const QString sRegionComment = QStringLiteral("Comment");
inline const QString sUnterminatedStringHalted = QStringLiteral("Unterminated string found parsing halted");
inline const QString sIncompleteTag = QStringLiteral("Incomplete tag found");
// The palette state set while the Design view shows.
inline const QString sHTMLDesignerActive = QStringLiteral("HTMLDesignerActive");
// Whether that state is raised: the explorer and the regions leave the
// page's text alone meanwhile.
WEBPAGEDESIGNER_EXPORT bool HTMLDesignerActive();

// The designer option MaxFaultwiseErrors: 100 unless the settings store
// holds an integer.
WEBPAGEDESIGNER_EXPORT int DesignerMaxFaultwiseErrors();

class WEBPAGEDESIGNER_EXPORT THtmlRegionParser : public TInterfacedObject,
                                                 public IOTAMLElementCallback,
                                                 public IHtmlRegionParser {
public:
    KX_INTERFACES(IOTAMLElementCallback, IHtmlRegionParser)
    THtmlRegionParser();
    ~THtmlRegionParser() override;

    TOTARegions GetRegions(const QString& FileName) override;
    TOTAErrors GetErrors(const QString& FileName) override;

    void OnElement(TMLParser* Sender, const IPtr<IOTAMLMarkupPos>& MLElement, TTagType TagType, int OffsetStart,
                   int OffsetEnd, bool& StopParsing) override;
    void InvalidateElements() override;

    TMLSymbolManager& MLSymbolManager() { return *FMLSymbolManager; }

protected:
    // The source offset of a node for its error position.
    virtual int GetNodeOffset(const IPtr<IDOMNode>& Node);
    // Finds the file's code editor and parses its first view (parse()).
    virtual void ParseFile(const QString& FileName);
    // Parses the view's whole text from its start: with the region parser
    // as the parser's callback for regions, through the builder for errors.
    void parse(const IPtr<IOTAEditView>& View);
    // The same for errors only, the text parsed as if it stood inside
    // StartTag (null: at the top of a document).
    void parseErrors(const IPtr<IOTAEditView>& View, const IPtr<IOTAMLTag>& StartTag);
    TMLDOMBuilder& DOMBuilder() { return *FMLDOMBuilder; }
    // The character position of a byte offset of the parsed text.
    TOTACharPos charPos(int Offset) const;

private:
    struct TTagInfo {
        QString Name;
        int RegionIndex = -1;
        TTagInfo* Next = nullptr;
    };
    TTagInfo* push(const QString& Name, int RegionIndex);
    void pop(const QString& Name, int Offset);
    void release(TTagInfo* Entry);
    void clearStack();
    void addRegion(int StartOffset, int StopOffset, const QString& Name);
    void addError(const QString& Msg, const IPtr<IDOMNode>& Node);
    TOTARegions pack() const;

    std::unique_ptr<TMLSymbolManager> FMLSymbolManager;
    std::unique_ptr<TMLDOMBuilder> FMLDOMBuilder;
    TOTARegions FRegions;
    int RegionCount = 0;
    IPtr<IOTAEditView> FEditView;
    TTagInfo* TagInfoList = nullptr;
    TTagInfo* FreeList = nullptr;
    TOTAErrors FErrors;
    bool FForErrors = false;
    int FMaxErrors = 100;
    // The parsed text's line starts (byte offsets).
    std::vector<int> FLineStarts;
};

// The shared region parser, made on first use.
WEBPAGEDESIGNER_EXPORT IPtr<IHtmlRegionParser> HtmlRegionParser();

namespace HtmlRegions {
WEBPAGEDESIGNER_EXPORT void finalization();
}
