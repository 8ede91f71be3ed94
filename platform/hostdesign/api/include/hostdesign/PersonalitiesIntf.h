// The interfaces of the personality services.  Header-only; the
// PersonalityServices() accessor and the registration of personalities are
// in hostdesign/Personalities.h (hostdesignproject).
#pragma once

#include "hostcore/RegistrationList.h"
#include "rtl/Interfaces.h"

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

// A personality's project initialization: what it sets up in a project a
// wizard has just made (handed the project's module).
struct IOTAProjectInitializationTrait : IInterface {
    KX_INTERFACE(IOTAProjectInitializationTrait, IInterface, "{6420C4CB-96FA-4BBC-9459-450C62C3D526}");
    virtual void InitializeProject(const IPtr<IInterface>& Module) = 0;
};

struct IOTAPersonalityServices : IInterface {
    KX_INTERFACE(IOTAPersonalityServices, IInterface, "{0A6C2E81-5B3D-4F79-8C12-E4D7A9B03F61}");
    // Adds a personality (once; a second call does nothing).
    virtual void AddPersonality(const QString& Personality) = 0;
    // Compared without regard to case.
    virtual bool PersonalityExists(const QString& Personality) = 0;
    virtual QStringList Personalities() = 0;
    // Registers the object under the trait id; a second registration under
    // the same pair replaces the first; a null object takes the pair away.
    virtual void AddPersonalityTrait(const QString& Personality, const TGUID& TraitId,
                                     const IPtr<IInterface>& Trait) = 0;
    // The object registered for the pair; null when there is none.
    virtual IPtr<IInterface> GetTrait(const QString& Personality, const TGUID& TraitId) = 0;
    // The trait ids of a personality in the order registered.
    virtual QList<TGUID> TraitIds(const QString& Personality) = 0;
    // Takes the personality away with its traits.
    virtual void RemovePersonality(const QString& Personality) = 0;
    // As AddPersonalityTrait, for the editor's option set EditOptions (the
    // editor asks the trait of the set its file uses).
    virtual void AddPersonalityTraitForEditOptions(const QString& Personality, const QString& EditOptions,
                                                   const TGUID& TraitId, const IPtr<IInterface>& Trait) = 0;
    // The option set a trait was registered for; empty when none.
    virtual QString GetTraitEditOptions(const QString& Personality, const TGUID& TraitId) = 0;
    // The trait registered under TraitId for the option set; null when none.
    virtual IPtr<IInterface> GetEditOptionsTrait(const QString& EditOptions, const TGUID& TraitId) = 0;
};

// The about box: one entry per product or add-in.
struct IOTAAboutBoxServices : IInterface {
    KX_INTERFACE(IOTAAboutBoxServices, IInterface, "{62A2F7FD-16F1-45B9-9417-A2D293D07A22}");
    // Answers the entry's index.
    virtual int AddPluginInfo(const QString& Title, const QString& Description, const QImage& Image,
                              bool IsUnregistered = false, const QString& LicenseStatus = QString(),
                              const QString& SKUName = QString()) = 0;
    // An unknown index does nothing.
    virtual void RemovePluginInfo(int Index) = 0;
};

// The command-search service: a personality hands it an object that adds
// the option pages that can be searched; the answered value removes them.
struct IOTACommandSearchServices : IInterface {
    KX_INTERFACE(IOTACommandSearchServices, IInterface, "{D1258D2C-DE95-4A0A-9A7E-8C6167F48B31}");
    virtual int AddOptionPages(const IPtr<IInterface>& PageManager) = 0;
    virtual void RemoveOptionPages(int Handle) = 0;
};
