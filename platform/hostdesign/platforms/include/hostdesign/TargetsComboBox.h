// The host's targets combo box: the build targets of one project, each a
// configuration with a platform.  Every configuration of the project (the
// base first) is listed once for all platforms and then once for each
// platform of the project's platform list, in that list's order:
//
//     "Debug configuration - All Platforms"
//     "Debug configuration - Linux 64-bit platform"
//
// The all-platforms target has an empty platform.  Populate lists the
// targets again, keeping the selection where it is still listed, and sends
// no change while it does.
#pragma once

#include "hostdesign/ProjectAPI.h"
#include "rtl/Export.h"

#include <QComboBox>
#include <QString>

class HOSTDESIGN_EXPORT TTargetsComboBox : public QComboBox {
public:
    explicit TTargetsComboBox(QWidget* Parent = nullptr);

    // Lists the project's targets (none for a null project) and selects
    // its active one.
    void SetProject(const IPtr<IOTAProject>& Project);
    IPtr<IOTAProject> Project() const { return project_; }
    void Populate();

    // Selects a target (Platform empty: all platforms; names compared
    // without regard to case); false, selection unchanged, when it is not
    // listed.
    bool SelectTarget(const QString& Configuration, const QString& Platform);
    // The project's current configuration and platform.
    bool SelectActiveTarget();

    // The selected target; empty when nothing is selected.
    QString SelectedConfiguration() const;
    QString SelectedPlatform() const;
    // The item of a target; -1 when it is not listed.
    int IndexOfTarget(const QString& Configuration, const QString& Platform) const;

private:
    IPtr<IOTAProject> project_;
};
