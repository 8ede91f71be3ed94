// The markup symbol manager: the vocabulary of the markup being edited (the
// elements of the active schema in a registry of 256 chains by name hash, a
// hidden root whose children may open a document), the completion mode
// chosen from the file name, the tag case, and the close-tag entries that
// completion shows among an element's children.  It owns its markup parser.
#pragma once

#include "markupcompletion/MLParserUtils.h"

#include <QList>
#include <QString>

#include <array>
#include <memory>

class THTMLTag;
class TMLParser;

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

    // The element registry.
    void RegisterTag(const IPtr<IOTAMLTag>& Tag);
    IPtr<IOTAMLTag> GetTagFromHashList(const QString& Name) const;
    // Clears every element's children and attributes, then the registry
    // and the hidden root's children and attributes.
    void ClearTags();
    IPtr<IOTAMLTag> GetHiddenRootNode() const { return FHiddenRootNode; }
    void SetHiddenRootNode(const IPtr<IOTAMLTag>& Root) { FHiddenRootNode = Root; }

    // The fix-ups around a parse.
    virtual void InsertFixupElements(const IPtr<IOTAMLTag>& Tag, const IPtr<IOTAMLTag>& AdditionalSource);
    virtual void RemoveFixupElements(const IPtr<IOTAMLTag>& Tag);

    void SetTagCase(TTagCase Value) { FTagCase = Value; }
    TTagCase GetTagCase() const { return FTagCase; }
    // The name in the tag case.
    QString CaseTag(const QString& S) const;
    // The close-tag entries made by the last parse.
    QList<IPtr<IOTAMLTag>>& ClosedTags() { return FClosedTags; }
    // Inserts each close-tag entry in turn at Tag's window start (so they
    // end up in reverse order); answers how many.
    virtual int InsertCustomElements(QList<IPtr<IOTAMLTag>>& List, THTMLTag* Tag);
    // Deletes every close-tag entry from List; answers the close-tag count.
    virtual int RemoveCustomElements(QList<IPtr<IOTAMLTag>>& List);

protected:
    std::unique_ptr<TMLParser> FMLParser;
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
};
