// What the wizards' tests share: the real settings handler in the
// gauntlet, personalities whose project-creation trait makes plain host
// projects, the host's default project folder on a temporary folder, and
// the error boxes the wizards showed.
#pragma once

#include "TestWizardsSupport.h"

#include "testwizards/UnitTestModule.h"

#include "hostcore/Registrations.h"
#include "hostdesign/Personalities.h"
#include "hostdesign/ProjectModel.h"
#include "hostdesign/RegistrationHandles.h"
#include "loom/Dialogs.h"
#include "ornithhostcore/ProjectTraits.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace twtest {

// Makes a host project of its personality for each creator it is given.
class TPlainProjects : public TInterfacedObject, public IProjectCreationTrait {
public:
    KX_INTERFACES(IProjectCreationTrait)
    explicit TPlainProjects(QString Personality) : personality_(std::move(Personality)) {}
    IPtr<IInterface> NewProject(const IPtr<IInterface>& Creator, const QString&) override
    {
        const auto project = kx::newProject(Supports<IOTAProjectCreator>(Creator)->GetFileName());
        if (auto* p = dynamic_cast<TConfigurableProject*>(project.get())) p->SetPersonality(personality_);
        return IPtr<IInterface>(project.get());
    }
    IPtr<IInterface> OpenProject(const QString&, const TProjectDocument&, const QString&, const QString&) override
    {
        return {};
    }

private:
    QString personality_;
};

class WizardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qputenv("KPX_PROJECTS_DIR", dir.path().toUtf8());
        InitPersonalityServices();
        UnitTestModule::RegisterModuleGauntletHandler();
        kx::DialogScript::clear();
    }
    void TearDown() override
    {
        kx::DialogScript::clear();
        regs.reset();
        UnitTestModule::UnregisterModuleGauntletHandler();
        kx::closeAllProjects();
        stopUnits();
        qunsetenv("KPX_PROJECTS_DIR");
    }
    // A personality whose projects the host can make.
    void addPersonality(const QString& Personality)
    {
        regs << kx::addPersonality(Personality)
             << kx::addPersonalityTrait(
                    Personality, IProjectCreationTrait::IID,
                    IPtr<IInterface>(static_cast<IProjectCreationTrait*>(new TPlainProjects(Personality))));
    }
    // An open project of the personality (the active one).
    IPtr<IOTAProject> openProject(const QString& Path,
                                  const QString& Personality = QStringLiteral("Ornith.Personality"))
    {
        const auto project = kx::newProject(Path);
        if (auto* p = dynamic_cast<TConfigurableProject*>(project.get())) p->SetPersonality(Personality);
        kx::openProject(project);
        return project;
    }
    // The texts of the error boxes shown since the last call.
    static QStringList errorsShown()
    {
        QStringList texts;
        for (const auto& r : kx::DialogScript::asked())
            if (r.kind == kx::DialogKind::Message && r.type == mtError) texts << r.text;
        kx::DialogScript::clearAsked();
        return texts;
    }
    QTemporaryDir dir;
    kx::RegistrationList regs;
};

} // namespace twtest
