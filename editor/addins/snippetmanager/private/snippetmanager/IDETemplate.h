// The new-template wizard (unit IDETemplate): the gallery item "Code
// Template" and CreateTemplateFile, which opens a new unnamed file
// "template%d.xml" in the user's template folder and fills it by expanding
// the template "template_template" of the editor options "IDE" with the
// selected text as the argument "selected".
#pragma once

#include "snippetmanager/Export.h"

#include "hostdesign/GalleryIntf.h"
#include "hostdesign/ToolsIntf.h"

#include <QString>

namespace IDETemplate {

inline const QString sTemplateWizardID = QStringLiteral("Kestrix.Wizard.CodeTemplate");
inline const QString sTemplateWizardName = QStringLiteral("Code Template");
inline const QString sTemplateWizardComment = QStringLiteral(
    "Creates a code template that allows macro-style templates to be expanded from a keyword and allows the user to "
    "tab through the parameters to supply replacements one by one.");
inline const QString sTemplateTemplate = QStringLiteral("template_template");
inline const QString sUTF8FileFilter = QStringLiteral("Kestrix.FileFilter.UTF8ToUTF8");

class SNIPPETMANAGER_EXPORT TTemplateWizard : public TInterfacedObject,
                                              public IOTARepositoryWizard80,
                                              public IOTAFormWizard {
public:
    HResult QueryInterface(const TGUID& iid, void** obj) override;
    std::int32_t _AddRef() override { return addRefImpl(); }
    std::int32_t _Release() override { return releaseImpl(); }

    void AfterSave() override {}
    void BeforeSave() override {}
    void Destroyed() override {}
    void Modified() override {}
    QString GetIDString() override { return sTemplateWizardID; }
    QString GetName() override { return sTemplateWizardName; }
    TWizardState GetState() override { return wsEnabled; }
    // CreateTemplateFile with an empty selection.
    void Execute() override;
    QString GetAuthor() override { return QStringLiteral("Vantrel"); }
    QString GetComment() override { return sTemplateWizardComment; }
    QString GetPage() override { return {}; }
    // The icon resource, named on the first call and kept.
    QString GetGlyph() override;
    QString GetDesigner() override { return QStringLiteral("Any"); }
    // "Kestrix.Sextant.Other" of the gallery's category manager; empty
    // without the manager.
    QString GetGalleryCategory() override;
    // The current personality of the personality services.
    QString GetPersonality() override;
    bool IsVisible(const IPtr<IInterface>& Project)
    {
        Q_UNUSED(Project);
        return true;
    }

    static void Register();
    static void Unregister();
    // The registration index; -1 when none.
    static int WizardIndex();

private:
    QString FWizardIcon;
};

// The module creator of a new template file.
class SNIPPETMANAGER_EXPORT TNewCodeTemplate : public TInterfacedObject, public IOTAModuleCreator {
public:
    KX_INTERFACES(IOTAModuleCreator)
    TNewCodeTemplate();
    QString GetCreatorType() override { return QStringLiteral("Text"); }
    bool GetExisting() override { return false; }
    QString GetFileSystem() override { return {}; }
    IPtr<IInterface> GetOwner() override { return {}; }
    bool GetUnnamed() override { return true; }
    QString GetAncestorName() override { return {}; }
    QString GetImplFileName() override { return FFileName; }
    QString GetIntfFileName() override { return {}; }
    QString GetFormName() override { return {}; }
    // The source of a new template file: empty.
    QString NewImplSource(const QString&, const QString&, const QString&) override { return {}; }
    bool GetMainForm() const { return false; }
    bool GetShowForm() const { return false; }
    bool GetShowSource() const { return true; }
    // The folder part of the file name.
    QString GetSaveDirectory() const;

private:
    QString FFileName;
};

// Opens a new template file filled from "template_template" with the
// selected text; nothing without the template service.
SNIPPETMANAGER_EXPORT void CreateTemplateFile(const QString& SelectedText);

SNIPPETMANAGER_EXPORT void initialization();
SNIPPETMANAGER_EXPORT void finalization();

} // namespace IDETemplate
