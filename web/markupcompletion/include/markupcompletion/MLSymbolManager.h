// The markup symbol manager: the vocabulary of the markup being edited (the
// elements of the active schema in a registry of 256 chains by name hash, a
// hidden root whose children may open a document, the character entities
// and the attribute editors bound to attributes), the completion mode chosen
// from the file name, the tag case, and the close-tag entries that
// completion shows among an element's children.  It owns its markup parser.
//
// Parsed DTD and XSD files are cached for the whole process, keyed by file
// name without case, under one lock that is held while a file is parsed: two
// managers parse a file once, and managers on several threads may load at
// once.  A load that failed is cached as far as it got.  Elements built from
// an XSD file are kept with the cached reader and shared by later loads.
#pragma once

#include "markupcompletion/MLEditors.h"
#include "markupcompletion/MLParserUtils.h"

#include <QHash>
#include <QList>
#include <QString>

#include <array>
#include <memory>

class THTMLTag;
class TMLParser;
class TMLSymbolManager;
class TAsciiCharList;

// The process-wide mapper from file extensions to schema files.  A
// registration is never replaced; an empty name removes one.
struct IFileToSchemaMapperService : IInterface {
    KX_INTERFACE(IFileToSchemaMapperService, IInterface, "{A1BEAA00-20F7-480C-9C36-1D52FD766AFC}");
    virtual bool RegisterXMLFileSchema(const QString& Extension, const QString& SchemaName) = 0;
    virtual bool RegisterASPFileSchema(const QString& Extension, const QString& SchemaName) = 0;
    virtual bool IsASPFile(const QString& FileName) = 0;
    virtual QString GetASPFileSchema(const QString& FileName) = 0;
    virtual bool HasSchemaForFile(const QString& FileName) = 0;
    virtual QString GetXMLFileSchema(const QString& FileName) = 0;
};
MARKUPCOMPLETION_EXPORT IFileToSchemaMapperService* GetFileToSchemaMapperService();

// The registered elements of a manager in registration order (read live;
// the manager must outlive the iterator).
struct ISymbolManagerIterator : IInterface {
    KX_INTERFACE(ISymbolManagerIterator, IInterface, "{89453CEE-6C8B-49F9-9F19-75255952F06C}");
    virtual int TagCount() = 0;
    // Null out of range.
    virtual IPtr<IOTAMLTag> GetTag(int Index) = 0;
};

// The tags of the parser's caret stack when the iterator was made,
// innermost first.
struct ITagStackIterator : IInterface {
    KX_INTERFACE(ITagStackIterator, IInterface, "{DEF5FB1C-21B1-4C94-8688-F3C4A3233D6E}");
    virtual bool HasMore() = 0;
    // Null after the last.
    virtual IPtr<IOTAMLTag> NextTag() = 0;
};

MARKUPCOMPLETION_EXPORT IPtr<ISymbolManagerIterator> GetSymbolManagerIterator(TMLSymbolManager* Manager);
MARKUPCOMPLETION_EXPORT IPtr<ITagStackIterator> GetTagStackIterator(TMLSymbolManager* Manager);

namespace MLSymbolManager {
// Frees the schema caches (XSD readers first, then DTD parsers) and the
// mapper.
MARKUPCOMPLETION_EXPORT void finalization();
} // namespace MLSymbolManager

namespace kx::markup {
// How many times a schema file was parsed by the caches (for tests).
MARKUPCOMPLETION_EXPORT int schemaParseCount(const QString& FileName);
} // namespace kx::markup

class MARKUPCOMPLETION_EXPORT TMLSymbolManager {
public:
    TMLSymbolManager();
    virtual ~TMLSymbolManager();
    TMLSymbolManager(const TMLSymbolManager&) = delete;
    TMLSymbolManager& operator=(const TMLSymbolManager&) = delete;

    // The parser this manager owns.
    TMLParser* Parser() const { return FMLParser.get(); }
    // The parser whose parse the manager serves (set by Parse).
    TMLParser* CurrentParser() const { return FCurrentParser; }
    void SetCurrentParser(TMLParser* Parser) { FCurrentParser = Parser; }

    // Chooses the completion mode and the server-page mode from the file's
    // extension (called by Parse).
    virtual void InitParse(const QString& FileName);
    TKibitzMode GetKibitzMode() const { return FKibitzMode; }
    void SetKibitzMode(TKibitzMode Value) { FKibitzMode = Value; }
    bool GetIsASPEnabled() const { return FIsASPEnabled; }
    void SetIsASPEnabled(bool Value);
    const QString& FileName() const { return FFileName; }
    QString GetSchemaFile() const { return FSchemaFile; }
    // Makes the schema of a doctype, file name or (when empty) the mode's
    // default the active one.
    virtual void SetSchemaFile(const QString& Name);
    // Whether a schema change parses the host's top edit view again, so
    // that the parse state of the text being edited matches the new schema
    // (on by default).  A manager that parses other text than the editor's
    // (the designer's formatter) turns it off: the top view's doctype would
    // otherwise replace the schema of the text it just parsed.
    void SetFollowsTopView(bool Value) { FFollowsTopView = Value; }
    bool FollowsTopView() const { return FFollowsTopView; }

    // The element registry.
    void RegisterTag(const IPtr<IOTAMLTag>& Tag);
    IPtr<IOTAMLTag> GetTagFromHashList(const QString& Name) const;
    // Clears every element's children and attributes, then the registry
    // and the hidden root's children and attributes.
    void ClearTags();
    IPtr<IOTAMLTag> GetHiddenRootNode() const { return FHiddenRootNode; }
    void SetHiddenRootNode(const IPtr<IOTAMLTag>& Root) { FHiddenRootNode = Root; }

    // Reports a message as a tool message of the message view (main thread
    // only; dropped elsewhere).
    virtual void Error(const QString& FileName, const QString& Msg, const QString& Title, int Line, int Column);
    void LoadDTD(const IPtr<IOTAMLTag>& Root, const QString& FileName);
    void LoadXSD(const IPtr<IOTAMLTag>& Root, const QStringList& ParentTags, const QString& FileName);
    // Loads a schema through the class library's XML-schema model; its
    // includes and imports are read from local files below the schema
    // folder or the referring schema's folder only (others are reported and
    // skipped).
    void LoadXSDEx(const IPtr<IOTAMLTag>& Root, const QStringList& ParentTags, const QString& SchemaFile);
    static QStringList GetASPParentTags();
    // The character entities of the schema.
    TAsciiCharList& AsciiCharList() { return *FAsciiCharList; }
    // The editor of an id, from the editor registry.
    IPtr<IOTAMLEditor> GetAttributeEditor(const QString& EditorId);
    void RegisterAttributeEditor(const IPtr<IOTAMLTagAttribute>& Attr, const IPtr<IOTAMLEditor>& Editor);
    void UnRegisterAttributeEditor(const IPtr<IOTAMLEditor>& Editor);
    // The editor bound to attribute AName of element ATagName; Attr becomes
    // that attribute.  Null when any step fails.
    IPtr<IOTAMLEditor> GetAttributeEditorFromHashList(const QString& AName, IPtr<IOTAMLTagAttribute>& Attr,
                                                      const QString& ATagName);
    int TagCount() const { return int(FTagListLinear.size()); }
    IPtr<IOTAMLTag> GetTag(int Index) const { return FTagListLinear.value(Index); }

    // The fix-ups around a parse: the children of children whose start tag
    // may be left out (wrapped), the other kind's elements in XSL, and the
    // attributes the current tag already has taken out (hidden) and put back.
    virtual void InsertFixupElements(const IPtr<IOTAMLTag>& Tag, const IPtr<IOTAMLTag>& AdditionalSource);
    virtual void RemoveFixupElements(const IPtr<IOTAMLTag>& Tag);
    void InsertOptionalElements(const IPtr<IOTAMLTag>& Tag, const IPtr<IOTAMLTag>& AdditionalSource);
    void RemoveOptionalElements(const IPtr<IOTAMLTag>& Tag);
    void InsertXSLElements(const IPtr<IOTAMLTag>& Tag);
    void RemoveXSLElements(const IPtr<IOTAMLTag>& Tag);
    void RemoveAlreadyExistingAttrs(const IPtr<IOTAMLTag>& Tag);
    void RepopulateAttrs(const IPtr<IOTAMLTag>& Tag);
    int GetHiddenAttrCount() const { return int(FRemovedAttrs.size()); }
    IPtr<IOTAMLTagAttribute> GetHiddenAttrs(int Index) const { return FRemovedAttrs.value(Index); }
    IPtr<IOTAMLTagAttribute> FindHiddenAttr(const QString& Name) const;

    void SetTagCase(TTagCase Value) { FTagCase = Value; }
    TTagCase GetTagCase() const { return FTagCase; }
    // The case CaseTag gives names: the tag case, tcNormal for XML.
    TTagCase NameCase() const;
    // The name in the tag case.
    QString CaseTag(const QString& S) const;
    // The close-tag entries made by the last parse.
    QList<IPtr<IOTAMLTag>>& ClosedTags() { return FClosedTags; }
    // Inserts each close-tag entry in turn at Tag's window start (so they
    // end up in reverse order); answers how many.
    virtual int InsertCustomElements(QList<IPtr<IOTAMLTag>>& List, THTMLTag* Tag);
    // Deletes every close-tag entry from List; answers the close-tag count.
    virtual int RemoveCustomElements(QList<IPtr<IOTAMLTag>>& List);

    // What completion reads after a parse.  The current element: the
    // parser's, else the hidden root (also for an element the schema does
    // not know when the parser has no previous current element).
    IPtr<IOTAMLTag> GetCurrentTag() const;
    // The element whose children completion lists: null without a current
    // element; the previous current element for an unknown current element
    // that has one; else the next outer element when set; else the current.
    IPtr<IOTAMLTag> GetElementBelow() const;
    // Child Index of that element, and its line when it is a close-tag
    // entry (0 otherwise).
    IPtr<IOTAMLTag> GetMLTag(int Index) const;
    int GetLineNumber(int Index) const;
    IPtr<IOTAMLTag> GetCloseTags(int Index) const { return FClosedTags.value(Index); }
    int GetClosedTagsCount() const { return int(FClosedTags.size()); }
    // Ignored out of range.
    void DeleteClosedTag(int Index);
    // Whether the attribute object is among the current tag's written ones.
    bool FindTagAttr(const IPtr<IOTAMLTagAttribute>& Attr) const;
    // The editors of whole elements (by name, without case).
    void RegisterEditor(const IPtr<IOTAMLTag>& Tag, const IPtr<IOTAMLEditor>& Editor);
    void UnRegisterEditor(const IPtr<IOTAMLEditor>& Editor);
    IPtr<IOTAMLEditor> GetTagEditorFromHashList(const QString& Name) const;

protected:
    std::unique_ptr<TMLParser> FMLParser;
    QHash<QString, IPtr<IOTAMLEditor>> FTagEditors; // by lower-case name
    TMLParser* FCurrentParser = nullptr;
    QList<IPtr<IOTAMLTag>> FTagListLinear;
    std::array<QList<IPtr<IOTAMLTag>>, 256> FTagList; // newest first in each chain
    IPtr<IOTAMLTag> FHiddenRootNode;
    QString FFileName;
    QString FSchemaFile;
    TKibitzMode FKibitzMode = kmHTML;
    TTagCase FTagCase = tcNormal;
    QList<IPtr<IOTAMLTag>> FClosedTags;
    bool FIsASPEnabled = false;
    bool FASPModeChanged = false;
    bool FSchemaASPMode = false; // the server-page mode the schema was loaded in
    QString FChildDTD;
    std::unique_ptr<TAsciiCharList> FAsciiCharList;
    struct AttributeBucket {
        IPtr<IOTAMLTagAttribute> Attribute;
        IPtr<IOTAMLEditor> Editor;
    };
    std::array<QList<AttributeBucket>, 256> FTagAttributeList; // newest first in each chain
    QList<IPtr<IOTAMLTagAttribute>> FRemovedAttrs;
    bool FReparsePending = false;
    bool FReparsing = false;
    bool FFollowsTopView = true;

private:
    bool StartReload(const QString& Name, const QString& Message);
    void ReparseTopView();
    friend class TMLParser;
};
