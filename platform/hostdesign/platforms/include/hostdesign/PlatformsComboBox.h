// The host's platforms combo box: the known platforms by display name (the
// item data is the platform id), without those of its hidden set, in the
// host's order or sorted by text.
//
// The hidden set names members of the host's platform enumeration below;
// a new box hides Linux32, Android, the three iOS platforms and OSX64.
// Platforms that are not members of the enumeration are always listed.
#pragma once

#include "rtl/Export.h"

#include <QComboBox>
#include <QSet>
#include <QString>

// The host's platform enumeration (positions matter: callers adjust the
// hidden set by position).
enum TPlatformEnum : int {
    peWin32 = 0,
    peWin64 = 1,
    peiOSSimulator = 2,
    peiOSDevice32 = 3,
    peAndroid = 4,
    peOSX32 = 5,
    peOSX64 = 6,
    peiOSDevice64 = 7,
    peLinux32 = 8,
    peLinux64 = 9,
};

// The member for a platform id; -1 when the id is not a member.
HOSTDESIGN_EXPORT int PlatformEnumOf(const QString& PlatformName);

class HOSTDESIGN_EXPORT TPlatformsComboBox : public QComboBox {
public:
    explicit TPlatformsComboBox(QWidget* Parent = nullptr);

    QSet<int> HiddenPlatforms() const { return hidden_; }
    // Lists the platforms again, keeping the selected one when still listed.
    void SetHiddenPlatforms(const QSet<int>& Hidden);
    void SetSorted(bool Value);
    // Fills the list from the host's platform manager.
    void Populate();

    // The selected platform's id; empty when none is selected.
    QString SelectedPlatform() const;
    // The index of that platform's item; -1 when it is not listed.
    int IndexOfPlatform(const QString& PlatformName) const;
    QString PlatformAt(int Index) const;
    // Selects the platform's item; false (selection unchanged) when it is
    // not listed.
    bool SelectPlatform(const QString& PlatformName);

private:
    QSet<int> hidden_;
    bool sorted_ = false;
};
