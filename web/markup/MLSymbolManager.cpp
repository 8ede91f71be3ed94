// The markup symbol manager (see MLSymbolManager.h).
#include "markupcompletion/MLSymbolManager.h"

#include "markupcompletion/MLParser.h"

#include "MarkupText.h"

#include <QFileInfo>

// Keeps the registry of markup elements and picks the modes that follow from a file's extension.
// RegisterTag enters an element in a linear list and in one hash chain; lookups walk that chain,
// and ClearTags goes through the linear list to unlink the elements before dropping them.
TMLSymbolManager::TMLSymbolManager() : FMLParser(std::make_unique<TMLParser>(this)) {}

TMLSymbolManager::~TMLSymbolManager()
{
    // The parser was given a pointer to this manager, so it goes first, while the tag lists still
    // exist.
    FMLParser.reset();
    ClearTags();
}

// Elements refer to each other as children: clearing every element's
// children and attributes breaks those cycles.
void TMLSymbolManager::ClearTags()
{
    for (const IPtr<IOTAMLTag>& t : std::as_const(FTagListLinear)) {
        t->ClearTags();
        t->ClearAttrs();
    }
    FTagListLinear.clear();
    for (auto& chain : FTagList) chain.clear();
    if (FHiddenRootNode) {
        FHiddenRootNode->ClearTags();
        FHiddenRootNode->ClearAttrs();
    }
}

void TMLSymbolManager::SetIsASPEnabled(bool Value)
{
    if (Value != FIsASPEnabled) FASPModeChanged = true;
    FIsASPEnabled = Value;
}

void TMLSymbolManager::InitParse(const QString& FileName)
{
    // Only the last suffix counts, in lower case: "a.master.ASPX" gives "aspx", hence kmHTML with
    // the server-page mode on.
    const QString ext = QFileInfo(FileName).suffix().toLower();
    if (ext == u"xsl" || ext == u"xslt") FKibitzMode = kmXSL;
    else if (ext == u"wml") FKibitzMode = kmWML;
    else if (ext == u"resx") FKibitzMode = kmResX;
    else FKibitzMode = kmHTML;
    FFileName = FileName;
    SetIsASPEnabled(ext == u"aspx" || ext == u"ascx" || ext == u"master");
}

void TMLSymbolManager::SetSchemaFile(const QString& Name)
{
    Q_UNUSED(Name);
}

void TMLSymbolManager::RegisterTag(const IPtr<IOTAMLTag>& Tag)
{
    // A name already registered is ignored, so the first registration wins.
    if (!Tag || GetTagFromHashList(Tag->GetName())) return;
    FTagListLinear.append(Tag);
    FTagList[size_t(Hash(Tag->GetName()))].prepend(Tag);
}

IPtr<IOTAMLTag> TMLSymbolManager::GetTagFromHashList(const QString& Name) const
{
    // Only one chain is searched, so names that compareText finds equal must have the same Hash,
    // below 256.
    for (const IPtr<IOTAMLTag>& t : FTagList[size_t(Hash(Name))])
        if (kx::markup::compareText(t->GetName(), Name) == 0) return t;
    return nullptr;
}

void TMLSymbolManager::InsertFixupElements(const IPtr<IOTAMLTag>&, const IPtr<IOTAMLTag>&) {}

void TMLSymbolManager::RemoveFixupElements(const IPtr<IOTAMLTag>&) {}
