// The host's experts project wizards and creators: the gallery's project
// wizard that runs a procedure (TExpertsRepositoryProjectWizardWithProc),
// and the creators module base (TCustomExpertsProject) that makes a project
// and its modules from templates with properties.
#pragma once

#include "hostwizardcreators/Export.h"

#include "hostdesign/ExpertFilter.h"
#include "hostdesign/ProjectAPI.h"
#include "hostdesign/ToolsAPI.h"
#include "loom/Component.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>

// A gallery project wizard whose Execute runs a procedure.
class HOSTWIZARDCREATORS_EXPORT TExpertsRepositoryProjectWizardWithProc : public TInterfacedObject,
                                                                          public IOTAProjectWizard,
                                                                          public IOTARepositoryWizard160 {
public:
    KX_INTERFACES(IOTAProjectWizard, IOTARepositoryWizard160)
    struct Info {
        QString Personality, Comment, Name, IDString, GalleryCategory, Author;
        std::function<void()> Execute;
        // Loads the item's icon; answers its resource name.
        std::function<QString()> LoadIcon;
        QStringList Platforms, Frameworks;
    };
    explicit TExpertsRepositoryProjectWizardWithProc(Info info) : info_(std::move(info)) {}
    const Info& WizardInfo() const { return info_; }

    void AfterSave() override {}
    void BeforeSave() override {}
    void Destroyed() override {}
    void Modified() override {}
    QString GetIDString() override { return info_.IDString; }
    QString GetName() override { return info_.Name; }
    TWizardState GetState() override { return wsEnabled; }
    void Execute() override
    {
        if (info_.Execute) info_.Execute();
    }
    QString GetAuthor() override { return info_.Author; }
    QString GetComment() override { return info_.Comment; }
    QString GetPage() override { return info_.GalleryCategory; }
    QString GetGlyph() override { return info_.LoadIcon ? info_.LoadIcon() : QString(); }
    QString GetDesigner() override { return QStringLiteral("ofm"); }
    QString GetGalleryCategory() override { return info_.GalleryCategory; }
    QString GetPersonality() override { return info_.Personality; }
    QStringList GetFrameworkTypes() override { return info_.Frameworks; }
    QStringList GetPlatforms() override { return info_.Platforms; }

private:
    Info info_;
};

// Which template a property belongs to.
enum TExpertsTemplate { etProject, etForm, etIntf, etSource };

// The creators module base: the project's settings the UI module hands
// over, the properties of each template, and the project it makes.
// CreateProject makes the project (a new project file, numbered, in the
// project location or the start-up folder), opens it, then runs
// CreateModules.  Every step is written to Calls, which the project
// wizards' tests read.
class HOSTWIZARDCREATORS_EXPORT TCustomExpertsProject : public TComponent {
public:
    explicit TCustomExpertsProject(TComponent* owner = nullptr) : TComponent(owner) {}

    QStringList PlatformTypes;
    QString FrameworkType, Personality, ProjectLocation;
    // The host's kind of the project made (0: none given).
    int ProjectKind = 0;
    QStringList Calls;

    void SetProperty(TExpertsTemplate which, const QString& name, const QString& value)
    {
        properties_[which][name] = value;
    }
    QString Property(TExpertsTemplate which, const QString& name) const { return properties_.value(which).value(name); }
    QMap<QString, QString> Properties(TExpertsTemplate which) const { return properties_.value(which); }
    // A template filter holding a template's properties.
    IPtr<IExpertFilter> FilterFor(TExpertsTemplate which) const;

    // The project file name for a personality: "Project<n>" with the
    // personality's extension, the first that is not taken.
    QString NewProjectFileName(const QString& personality) const;
    virtual IPtr<IOTAProject> CreateProject(const QString& personality);
    // Sets the templates' properties before modules are made.
    virtual void UpdateProperties() {}
    // Makes the project's modules (UpdateProperties first).
    virtual void CreateModules() { UpdateProperties(); }
    IPtr<IOTAProject> Project() const { return project_; }

private:
    QMap<int, QMap<QString, QString>> properties_;
    IPtr<IOTAProject> project_;
};
