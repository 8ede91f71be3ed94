// The web file kinds in the host's New gallery, the creators that make new
// files of those kinds from the template folder's "Markup" templates, and
// the project-manager node of pages with its own commands.
//
//     RegisterMarkupGalleryItems();   // "Other" > "Web": the eight items
//     RegisterMarkupContainers();     // THTMLTool and TWebFilesTool
//     CreateNewItem("NewHTMLPage")->Execute();   // Untitled<n>.htm, open in the editor
//     UnRegisterMarkupContainers();
//
// The gallery items and categories stay registered until the package is
// finalized (their registration handles withdraw them then).
//
// The creators answer the host's creator queries; the five the gallery's
// text files differ in, by the host's order: GetExisting (false), the new
// file's content (NewImplFile: the expanded template as a TStringFile
// named with the file name), GetFileSystem (empty), GetUnnamed (true for a
// page, false for the other kinds) and GetShowSource (true).
#pragma once

#include "webpagedesigner/Export.h"

#include "hostdesign/ExpertFilter.h"
#include "hostdesign/ModuleCreationIntf.h"
#include "hostdesign/NewTemplates.h"
#include "hostdesign/ProjectManagerNodes.h"

#include <QString>

class TDocumentModule;

// ---- source creators ------------------------------------------------------------------

class WEBPAGEDESIGNER_EXPORT TMarkupSourceCreator : public TInterfacedObject, public IOTAModuleCreatorFiles {
public:
    KX_INTERFACES(IOTAModuleCreatorFiles)
    TMarkupSourceCreator(QString FileName, IPtr<IInterface> Project)
        : FFileName(std::move(FileName)), FProject(std::move(Project))
    {}

    QString GetCreatorType() override { return {}; }
    bool GetExisting() override { return false; }
    QString GetFileSystem() override { return {}; }
    IPtr<IInterface> GetOwner() override { return FProject; }
    bool GetUnnamed() override { return true; }
    QString GetAncestorName() override { return {}; }
    QString GetImplFileName() override { return FFileName; }
    QString GetIntfFileName() override { return {}; }
    QString GetFormName() override { return {}; }
    QString NewImplSource(const QString&, const QString&, const QString&) override { return Source()->GetSource(); }
    bool GetMainForm() override { return FMainSource; }
    bool GetShowForm() override { return false; }
    bool GetShowSource() override { return true; }
    IPtr<IOTAFile> NewFormFile(const QString&, const QString&) override { return {}; }
    IPtr<IOTAFile> NewImplFile(const QString&, const QString&, const QString&) override { return Source(); }
    IPtr<IOTAFile> NewIntfSource(const QString&, const QString&, const QString&) override { return {}; }
    void FormCreated(const IPtr<IInterface>&) override {}

    // The new file's content: the creator's template through the template
    // filter, with the creator's variables.
    virtual IPtr<IOTAFile> Source();
    // The template's name in the template folder's "Markup".
    virtual QString TemplateFile() const = 0;
    QString FileName() const { return FFileName; }

protected:
    virtual void SetVariables(IExpertFilter& Filter) { Q_UNUSED(Filter); }

private:
    QString FFileName;
    IPtr<IInterface> FProject;
    bool FMainSource = false;
};

class WEBPAGEDESIGNER_EXPORT TSimpleMarkupSourceCreator : public TMarkupSourceCreator {
public:
    using TMarkupSourceCreator::TMarkupSourceCreator;
    bool GetUnnamed() override { return false; }
};

// The page template's variables: "ProductName" and "ProductVersion".
class WEBPAGEDESIGNER_EXPORT THTMLPageSourceCreator : public TMarkupSourceCreator {
public:
    using TMarkupSourceCreator::TMarkupSourceCreator;
    QString TemplateFile() const override { return QStringLiteral("HTMLPageTemplate.htm"); }

protected:
    void SetVariables(IExpertFilter& Filter) override;
};

#define KX_MARKUP_CREATOR(Name, Template)                                                                              \
    class WEBPAGEDESIGNER_EXPORT Name : public TSimpleMarkupSourceCreator {                                            \
    public:                                                                                                            \
        using TSimpleMarkupSourceCreator::TSimpleMarkupSourceCreator;                                                  \
        QString TemplateFile() const override { return QStringLiteral(Template); }                                     \
    };
KX_MARKUP_CREATOR(TXHTMLPageSourceCreator, "XHTMLTemplate.htm")
KX_MARKUP_CREATOR(TStyleSheetCreator, "CSSTemplate.css")
KX_MARKUP_CREATOR(TJavaScriptCreator, "JSTemplate.js")
KX_MARKUP_CREATOR(TXSLTCreator, "XSLTTemplate.xslt")
KX_MARKUP_CREATOR(TSchemaCreator, "XSDTemplate.xsd")
KX_MARKUP_CREATOR(TXMLCreator, "XMLTemplate.xml")
KX_MARKUP_CREATOR(TXSLCreator, "XSLTemplate.xsl")
KX_MARKUP_CREATOR(TWMLCreator, "WMLTemplate.wml")
#undef KX_MARKUP_CREATOR

// ---- gallery items --------------------------------------------------------------------

// The new file's name: Pattern (one %d) numbered 1, 2, ... in the current
// project's folder (else the host's start-up folder), the first that is
// neither a file on disk nor an open module.
WEBPAGEDESIGNER_EXPORT QString NewMarkupFileName(const QString& Pattern);

class WEBPAGEDESIGNER_EXPORT TMarkupTemplateItem : public TNewTemplate {
public:
    bool IsVisible(const IPtr<IOTAProject>&) override { return true; }
    void Selected() override;
    virtual QString BasePageName() = 0;
    virtual IPtr<TMarkupSourceCreator> GetCreator(const QString& FileName, const IPtr<IInterface>& Project) = 0;
    QString FileName() { return NewMarkupFileName(BasePageName()); }
    // The current project's document module when the item was chosen.
    IPtr<IInterface> DocModule() const { return FDocModule; }

private:
    IPtr<IInterface> FDocModule;
};

class WEBPAGEDESIGNER_EXPORT TNewHTMLPage : public TMarkupTemplateItem {
public:
    QString BasePageName() override { return QStringLiteral("Untitled%d.htm"); }
    IPtr<TMarkupSourceCreator> GetCreator(const QString& FileName, const IPtr<IInterface>& Project) override;
};

// Not in the gallery.
class WEBPAGEDESIGNER_EXPORT TNewXHTMLPage : public TNewHTMLPage {
public:
    IPtr<TMarkupSourceCreator> GetCreator(const QString& FileName, const IPtr<IInterface>& Project) override;
};

class WEBPAGEDESIGNER_EXPORT TNewSimpleMarkupPage : public TNewTemplate {
public:
    bool IsVisible(const IPtr<IOTAProject>&) override { return true; }
    void Selected() override;
    virtual IPtr<TMarkupSourceCreator> GetCreator(const QString& FileName, const IPtr<IInterface>& Project) = 0;
    virtual QString Extension() const = 0;

protected:
    // What is done to the new module before it is shown.
    virtual void Prepare(TDocumentModule& Module) { Q_UNUSED(Module); }
};

// Saved through the host's UTF-8 file filter.
class WEBPAGEDESIGNER_EXPORT TNewUTF8MarkupPage : public TNewSimpleMarkupPage {
protected:
    void Prepare(TDocumentModule& Module) override;
};

#define KX_MARKUP_ITEM(Name, Base, Ext, Creator)                                                                       \
    class WEBPAGEDESIGNER_EXPORT Name : public Base {                                                                  \
    public:                                                                                                            \
        QString Extension() const override { return QStringLiteral(Ext); }                                             \
        IPtr<TMarkupSourceCreator> GetCreator(const QString& FileName, const IPtr<IInterface>& Project) override       \
        {                                                                                                              \
            return IPtr<TMarkupSourceCreator>(new Creator(FileName, Project));                                         \
        }                                                                                                              \
    };
KX_MARKUP_ITEM(TNewStyleSheet, TNewSimpleMarkupPage, ".css", TStyleSheetCreator)
KX_MARKUP_ITEM(TNewJavaScript, TNewSimpleMarkupPage, ".js", TJavaScriptCreator)
KX_MARKUP_ITEM(TNewSchema, TNewSimpleMarkupPage, ".xsd", TSchemaCreator)
KX_MARKUP_ITEM(TNewWML, TNewSimpleMarkupPage, ".wml", TWMLCreator)
KX_MARKUP_ITEM(TNewXSLT, TNewUTF8MarkupPage, ".xslt", TXSLTCreator)
KX_MARKUP_ITEM(TNewXML, TNewUTF8MarkupPage, ".xml", TXMLCreator)
KX_MARKUP_ITEM(TNewXSL, TNewUTF8MarkupPage, ".xsl", TXSLCreator)
#undef KX_MARKUP_ITEM

// ---- the project manager's node of a page -------------------------------------------------

class WEBPAGEDESIGNER_EXPORT THTMLContainer : public TStdFileContainer {
public:
    using TStdFileContainer::TStdFileContainer;
    // None of its own (-1) while the file is on disk or open; else the
    // designer's image of a missing page.
    int GetImageIndex() override;
    // The designer's HTML file image.
    int GetAdditionalImageIndex();
    // The host's commands, then Show Markup and Show Designer, then the
    // browser commands when the project offers them.
    QList<std::shared_ptr<TIDEProjectManagerMenuObject>> GetMenuCommands() override;
    // The project's welcome page first, else the host opens the file and
    // shows it.
    bool OpenItem() override;
};

// Places .htm and .html files under THTMLContainer nodes.
class WEBPAGEDESIGNER_EXPORT THTMLTool : public TInterfacedObject, public IItemContainerCreator {
public:
    KX_INTERFACES(IItemContainerCreator)
    bool CanHandle(const QString& fileName) override;
    void DefaultFor(QStringList& extensions) override;
    QString GetContainerId() override { return QStringLiteral("HTMLTool"); }
    QString GetFilters() override { return {}; }
    std::unique_ptr<TCustomFileEntry> CreateFileEntry(const QString& fileName,
                                                      const IPtr<IInterface>& project) override;
    bool HaveAHome(const IPtr<IModelContainer>&) override { return false; }
    IPtr<IModelContainer> ThisIsHome(const IPtr<IModelContainer>&) override { return {}; }
    IPtr<IModelContainer> CreateContainer(const QString& fileName, const QString& path, const IPtr<IInterface>& project,
                                          const IPtr<IModelContainer>& parent, const QString& location) override;
    void Open(const IPtr<IModelContainer>& container) override;
};

// Only announces the other web file kinds (their extensions and the open
// dialog's filter); it places no file.
class WEBPAGEDESIGNER_EXPORT TWebFilesTool : public TInterfacedObject, public IItemContainerCreator {
public:
    KX_INTERFACES(IItemContainerCreator)
    bool CanHandle(const QString&) override { return false; }
    void DefaultFor(QStringList& extensions) override;
    QString GetContainerId() override { return QStringLiteral("WebFile"); }
    QString GetFilters() override;
    std::unique_ptr<TCustomFileEntry> CreateFileEntry(const QString&, const IPtr<IInterface>&) override { return {}; }
    bool HaveAHome(const IPtr<IModelContainer>&) override { return false; }
    IPtr<IModelContainer> ThisIsHome(const IPtr<IModelContainer>&) override { return {}; }
    IPtr<IModelContainer> CreateContainer(const QString&, const QString&, const IPtr<IInterface>&,
                                          const IPtr<IModelContainer>&, const QString&) override
    {
        return {};
    }
    void Open(const IPtr<IModelContainer>&) override {}
};

WEBPAGEDESIGNER_EXPORT void RegisterMarkupGalleryItems();
WEBPAGEDESIGNER_EXPORT void RegisterMarkupContainers();
WEBPAGEDESIGNER_EXPORT void UnRegisterMarkupContainers();

namespace HTMLMarkupCreators {
WEBPAGEDESIGNER_EXPORT void finalization();
} // namespace HTMLMarkupCreators
