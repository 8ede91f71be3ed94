// The multi-tier server's design registrations: the "Server Module" item of
// the New gallery for both personalities with its module creator, the
// custom module of the server module, the property editors of transport
// filter items, and the stand-alone server project wizard.
#pragma once

#include "tierserverwizards/Export.h"

#include "hostdesign/PropertyEditors.h"
#include "hosttierserverdesign/TierServerExperts.h"

namespace DSStandAloneReg {

// The server module's creator: a form module whose form is not shown; the
// source from the host's multi-tier template 0, and for the C++
// personality the header from template 1, each formatted with the module,
// form and ancestor identifiers.
class TIERSERVERWIZARDS_EXPORT TDSServerModuleCreator : public TModuleCreator {
public:
    // An empty ancestor name becomes "DSServerModule".
    TDSServerModuleCreator(const QString& APersonality, const QString& APrefix, const QString& AAncestorName,
                           const TSourceFlags& ASourceFlags);
    QString GetAncestorName() override { return FAncestorName; }
    bool GetShowForm() override { return false; }
    IPtr<IOTAFile> NewImplFile(const QString& ModuleIdent, const QString& FormIdent,
                               const QString& AncestorIdent) override;
    IPtr<IOTAFile> NewIntfSource(const QString& ModuleIdent, const QString& FormIdent,
                                 const QString& AncestorIdent) override;
    QString Prefix() const { return FPrefix; }

private:
    QString FPrefix, FPersonality, FAncestorName;
    TSourceFlags FSourceFlags;
};

// The gallery's "Server Module" item of one personality.
class TIERSERVERWIZARDS_EXPORT TDSServerModuleWizard : public TInterfacedObject,
                                                       public IOTARepositoryWizard160,
                                                       public IOTAFormWizard {
public:
    KX_INTERFACES(IOTARepositoryWizard160, IOTAFormWizard)
    explicit TDSServerModuleWizard(const QString& personality) : FPersonality(personality) {}
    void AfterSave() override {}
    void BeforeSave() override {}
    void Destroyed() override {}
    void Modified() override {}
    QString GetIDString() override { return QStringLiteral("RezaVeza.ServerModule.") + FPersonality; }
    QString GetName() override { return sServerModuleName; }
    TWizardState GetState() override { return 0; }
    // Creates a server module through the host's module services.
    void Execute() override;
    QString GetAuthor() override { return QStringLiteral("Vantrel"); }
    QString GetComment() override { return sServerModuleComment; }
    QString GetPage() override;
    QString GetGlyph() override { return QStringLiteral("SERVERDMICON"); }
    QString GetDesigner() override { return QStringLiteral("ofm"); }
    QString GetGalleryCategory() override { return {}; }
    QString GetPersonality() override { return FPersonality; }
    QStringList GetFrameworkTypes() override { return {}; }
    QStringList GetPlatforms() override { return {QStringLiteral("Win32"), QStringLiteral("Win64")}; }

private:
    QString FPersonality;
};

// A string-list property shown as the list's delimited text, edited as
// that text.
class TIERSERVERWIZARDS_EXPORT TDSCustomFilterItemProperty : public TClassProperty {
public:
    using TClassProperty::TClassProperty;
    static const TPropertyEditorClassInfo Class;
    TPropertyAttributes GetAttributes() override;
    QString GetValue() override;
    bool GetEditValue(QString& value) override;
    void SetValue(const QString& value) override;
    // The host's value-list editing: the text in an input prompt.
    void Edit() override;
};

// The ids of the registered transport filters, in registry order.
class TIERSERVERWIZARDS_EXPORT TDSFilterIdProperty : public TStringProperty {
public:
    using TStringProperty::TStringProperty;
    static const TPropertyEditorClassInfo Class;
    TPropertyAttributes GetAttributes() override;
    void GetValues(const TGetStrProc& proc) override;
};

// A string list as delimited text ("," between items; an item with a
// comma, a quote, a blank or nothing in it is quoted with doubled quotes),
// and back.
TIERSERVERWIZARDS_EXPORT QString DelimitedText(const QStringList& lines);
TIERSERVERWIZARDS_EXPORT QStringList FromDelimitedText(const QString& text);

// The stand-alone server project wizard's procedure for a personality.
TIERSERVERWIZARDS_EXPORT void ExecuteStandAloneWizard(const QString& personality);

TIERSERVERWIZARDS_EXPORT void initialization();
TIERSERVERWIZARDS_EXPORT void Register();
TIERSERVERWIZARDS_EXPORT void finalization();

} // namespace DSStandAloneReg
