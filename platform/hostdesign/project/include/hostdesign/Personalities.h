// The host's personality services (personalities and the trait objects
// each registers under trait ids), the identity images of a personality,
// and the start-up and product-information services a personality fills:
// the splash screen, the about box and the command-search service's
// option pages.
//
//     InitPersonalityServices();
//     PersonalityServices()->AddPersonality(sOrnithPersonality);
//     PersonalityServices()->AddPersonalityTrait(sOrnithPersonality, IMyTrait::IID, traits);
//     auto t = Supports<IMyTrait>(PersonalityServices()->GetTrait(sOrnithPersonality, IMyTrait::IID));
//
// Every personality and trait registration is credited to the package
// that made it (the host's report lists them); the package loader takes
// away what a package leaves.  The about-box and command-search services
// are answered by the IDE services object under the ids below (tests may
// hide them).
#pragma once

#include "hostcore/RegistrationList.h"
#include "hostdesign/PersonalitiesIntf.h"
#include "rtl/Interfaces.h"

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

// The host's splash screen: what it was asked to show (the host's report
// and tests read it back).
class HOSTDESIGN_EXPORT TSplashScreen {
public:
    struct Line {
        QString caption;
        QImage image;
    };
    void SetProductIcon(const QImage& icon) { productIcon_ = icon; }
    void ShowProductSplash(const QImage& splash)
    {
        splash_ = splash;
        ++splashShown_;
    }
    void AddPluginBitmap(const QString& caption, const QImage& image) { lines_.append({caption, image}); }
    QImage ProductIcon() const { return productIcon_; }
    QImage Splash() const { return splash_; }
    int SplashShownCount() const { return splashShown_; }
    QList<Line> Lines() const { return lines_; }
    void Clear() { *this = TSplashScreen(); }

private:
    QImage productIcon_, splash_;
    int splashShown_ = 0;
    QList<Line> lines_;
};

HOSTDESIGN_EXPORT TSplashScreen& SplashScreen();

// Makes the personality services (the host does this once before the
// personalities register; later calls keep what is there).
HOSTDESIGN_EXPORT void InitPersonalityServices();
// Null until InitPersonalityServices ran.
HOSTDESIGN_EXPORT IPtr<IOTAPersonalityServices> PersonalityServices();

// The identity resources of a personality: named images.  Images are
// found without regard to the name's case; a missing one is a null image.
struct HOSTDESIGN_EXPORT TIdentityResources {
    QString personality;
    bool HasImage(const QString& Name) const;
    QImage Image(const QString& Name) const;
};
HOSTDESIGN_EXPORT TIdentityResources Identity(const QString& Personality);

namespace kx {
// The identity images (the host loads them from its resource files; tests
// set them).  A null image takes the name away.
HOSTDESIGN_EXPORT void setIdentityImage(const QString& Personality, const QString& Name, const QImage& Image);
HOSTDESIGN_EXPORT void clearIdentityImages();

// The about box's entries as they stand (index, title).
struct AboutEntry {
    int index = -1;
    QString title;
    QString description;
    QImage image;
};
HOSTDESIGN_EXPORT QList<AboutEntry> aboutBoxEntries();
// The option-page objects handed to the command-search service (handle,
// object).
HOSTDESIGN_EXPORT QList<QPair<int, IPtr<IInterface>>> commandSearchPages();

// Drops the personalities, traits, about entries, option pages and the
// splash screen's state (tests; the host at shutdown).
HOSTDESIGN_EXPORT void resetPersonalityServices();

// The host's own objects behind the ids above, for the IDE services object.
HResult queryPersonalityHostServices(const TGUID& iid, void** obj);
// A trait by id across both ways personalities offer them: the personality
// services first, then the personality's single traits object.
HOSTDESIGN_EXPORT IPtr<IInterface> personalityTraitById(const QString& Personality, const TGUID& TraitId);

// A personality (the personality services made first when needed), taken
// away with its traits.
[[nodiscard]] HOSTDESIGN_EXPORT RegistrationHandle addPersonality(const QString& personality);
// A trait of a personality (for an editor option set, when given), the
// pair taken away again; empty for a null trait.
[[nodiscard]] HOSTDESIGN_EXPORT RegistrationHandle addPersonalityTrait(const QString& personality, const TGUID& traitId,
                                                                       const IPtr<IInterface>& trait,
                                                                       const QString& editOptions = QString());

} // namespace kx
