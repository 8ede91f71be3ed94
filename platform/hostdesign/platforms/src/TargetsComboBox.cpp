// The host's targets combo box (see hostdesign/TargetsComboBox.h).
#include "hostdesign/TargetsComboBox.h"

#include "hostdesign/PlatformAPI.h"
#include "hostdesign/ProjectModel.h"

#include <QSignalBlocker>

namespace {

// Lists a project's build targets, one row per configuration and platform, and finds them again by
// these names. Two data roles hold the names of each row; an empty platform marks the "All
// Platforms" row. SetProject fills the list and then turns to the project's active target, whereas
// Populate alone tries to keep the former selection.
constexpr int kConfigurationRole = Qt::UserRole;
constexpr int kPlatformRole = Qt::UserRole + 1;

QString platformText(const QString& name)
{
    const IPtr<IOTAPlatform> platform = PlatformManager().GetPlatform(name);
    const QString display = platform ? platform->GetDisplayName() : QString();
    return (display.isEmpty() ? name : display) + QStringLiteral(" platform");
}

} // namespace

TTargetsComboBox::TTargetsComboBox(QWidget* Parent) : QComboBox(Parent)
{
    setEditable(false);
    setObjectName(QStringLiteral("cbConfig"));
}

void TTargetsComboBox::SetProject(const IPtr<IOTAProject>& Project)
{
    project_ = Project;
    Populate();
    // Comes after the fill because it searches the rows, and outside Populate's signal blocker. If
    // the active target has no row, the selection Populate left remains.
    SelectActiveTarget();
}

void TTargetsComboBox::Populate()
{
    const QSignalBlocker quiet(this);
    const QString configuration = SelectedConfiguration();
    const QString platform = SelectedPlatform();
    // Without a selection both names above are empty, which could match the "All Platforms" row of
    // a nameless configuration; the flag tells the cases apart.
    const bool hadSelection = currentIndex() >= 0;
    clear();
    if (!project_) return;
    QStringList configurations;
    if (const auto configs = Supports<IProjectBuildConfigurations>(project_)) {
        for (TBuildConfiguration* c : configs->Configurations()) configurations << c->Name();
    }
    if (configurations.isEmpty()) configurations << project_->GetCurrentConfiguration();
    const auto platforms = Supports<IOTAProjectPlatforms>(project_);
    const QStringList names =
        platforms ? platforms->GetSupportedPlatforms() : QStringList{project_->GetCurrentPlatform()};
    // Two configurations and three platforms give 2 * (1 + 3) = 8 rows, each configuration led by
    // its "All Platforms" row.
    for (const QString& c : configurations) {
        const QString head = c + QStringLiteral(" configuration - ");
        addItem(head + QStringLiteral("All Platforms"));
        setItemData(count() - 1, c, kConfigurationRole);
        setItemData(count() - 1, QString(), kPlatformRole);
        for (const QString& p : names) {
            addItem(head + platformText(p));
            setItemData(count() - 1, c, kConfigurationRole);
            setItemData(count() - 1, p, kPlatformRole);
        }
    }
    const int keep = hadSelection ? IndexOfTarget(configuration, platform) : -1;
    // Also undoes the selection of row 0 that the first addItem made, when there is nothing to
    // keep.
    setCurrentIndex(keep);
}

int TTargetsComboBox::IndexOfTarget(const QString& Configuration, const QString& Platform) const
{
    for (int i = 0; i < count(); ++i)
        if (itemData(i, kConfigurationRole).toString().compare(Configuration, Qt::CaseInsensitive) == 0
            && itemData(i, kPlatformRole).toString().compare(Platform, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

bool TTargetsComboBox::SelectTarget(const QString& Configuration, const QString& Platform)
{
    const int i = IndexOfTarget(Configuration, Platform);
    if (i < 0) return false;
    setCurrentIndex(i);
    return true;
}

bool TTargetsComboBox::SelectActiveTarget()
{
    // False without a project or without a matching row; the selection is then left as it was.
    return project_ && SelectTarget(project_->GetCurrentConfiguration(), project_->GetCurrentPlatform());
}

QString TTargetsComboBox::SelectedConfiguration() const
{
    return currentIndex() < 0 ? QString() : currentData(kConfigurationRole).toString();
}

QString TTargetsComboBox::SelectedPlatform() const
{
    return currentIndex() < 0 ? QString() : currentData(kPlatformRole).toString();
}
