// The gallery wizard base of the web-service design packages
// (TGenericWizard), and the queries on the active project they share.
#pragma once

#include "webserviceeditors/Export.h"

#include "hostdesign/ProjectModelIntf.h"
#include "hostdesign/ToolsIntf.h"

#include <QString>
#include <QStringList>

#include <optional>

struct IGenericWizard : IInterface {
    KX_INTERFACE(IGenericWizard, IInterface, "{464803D2-28D8-4872-B6F5-71597149B88C}");
    virtual class TGenericWizard* GetGenericWizard() = 0;
};

// A gallery wizard whose answers are its fields.  The id the host sees is
// the personality, a full stop and IDString.  A derived wizard that serves
// the framework-aware gallery answers IOTARepositoryWizard160 by setting
// OffersFrameworks in its constructor.
class WEBSERVICEEDITORS_EXPORT TGenericWizard : public TInterfacedObject,
                                                public IOTARepositoryWizard160,
                                                public IOTAFormWizard,
                                                public IGenericWizard {
public:
    explicit TGenericWizard(const QString& personality);
    ~TGenericWizard() override;
    HResult QueryInterface(const TGUID& iid, void** obj) override;
    std::int32_t _AddRef() override { return addRefImpl(); }
    std::int32_t _Release() override { return releaseImpl(); }

    QString Name, Author, Comment, IconResource, IDString, Page, Personality, FrameWorkType;

    // IOTANotifier: nothing.
    void AfterSave() override {}
    void BeforeSave() override {}
    void Destroyed() override {}
    void Modified() override {}
    // IOTAWizard
    QString GetIDString() override { return Personality + QLatin1Char('.') + IDString; }
    QString GetName() override { return Name; }
    TWizardState GetState() override { return wsEnabled; }
    // Nothing in the base.
    void Execute() override {}
    // IOTARepositoryWizard and its later versions
    QString GetAuthor() override { return Author; }
    QString GetComment() override { return Comment; }
    QString GetPage() override { return Page; }
    QString GetGlyph() override { return IconResource; }
    QString GetDesigner() override { return QStringLiteral("ofm"); }
    // None: the host places the item by its page.
    QString GetGalleryCategory() override { return {}; }
    QString GetPersonality() override { return Personality; }
    QStringList GetFrameworkTypes() override { return {}; }
    QStringList GetPlatforms() override { return {}; }
    // IGenericWizard
    TGenericWizard* GetGenericWizard() override { return this; }

protected:
    bool OffersFrameworks = false;
};

// Whether the host reports the active designer type "xfm" (ignoring case);
// false without the host's services.
WEBSERVICEEDITORS_EXPORT bool IsCLXProject();
// Whether a module of the active project has that file name, compared by
// the file-name part only and ignoring case (paths of either form); false
// without an active project.
WEBSERVICEEDITORS_EXPORT bool FileExistInActiveProject(const QString& fileName);
// The active project's module entry for that file (the same comparison);
// none without one.
WEBSERVICEEDITORS_EXPORT std::optional<TOTAModuleInfo> GetModuleFromActiveProject(const QString& fileName);
// The active project of the host's module services; null when none.
WEBSERVICEEDITORS_EXPORT IPtr<IOTAProject> ActiveProject();
