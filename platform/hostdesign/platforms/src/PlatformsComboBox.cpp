// The host's platforms combo box over the platform manager.
#include "hostdesign/PlatformsComboBox.h"

#include "hostdesign/PlatformAPI.h"

#include <QSignalBlocker>

#include <algorithm>

namespace {

// Fills a combo box with the platform manager's platforms, less a set of hidden ones, and handles
// selection by platform id rather than by row. Each item shows the display name and carries the id
// as its data, so lookups depend neither on the text nor on the sort order. A change of the hidden
// set or of sorting rebuilds the list through Populate.
struct EnumName {
    const char* name;
    TPlatformEnum member;
};
constexpr EnumName kEnumNames[] = {
    {"Win32", peWin32},
    {"Win64", peWin64},
    {"iOSSimulator", peiOSSimulator},
    {"iOSDevice32", peiOSDevice32},
    {"Android", peAndroid},
    {"OSX32", peOSX32},
    {"OSX64", peOSX64},
    {"iOSDevice64", peiOSDevice64},
    {"Linux32", peLinux32},
    {"Linux64", peLinux64},
};

} // namespace

int PlatformEnumOf(const QString& PlatformName)
{
    for (const EnumName& e : kEnumNames)
        if (PlatformName == QLatin1String(e.name)) return e.member;
    return -1;
}

TPlatformsComboBox::TPlatformsComboBox(QWidget* Parent)
    : QComboBox(Parent), hidden_{peLinux32, peAndroid, peiOSSimulator, peiOSDevice32, peiOSDevice64, peOSX64}
{
    setEditable(false);
    Populate();
}

void TPlatformsComboBox::SetHiddenPlatforms(const QSet<int>& Hidden)
{
    hidden_ = Hidden;
    Populate();
}

void TPlatformsComboBox::SetSorted(bool Value)
{
    sorted_ = Value;
    Populate();
}

void TPlatformsComboBox::Populate()
{
    const QString selected = SelectedPlatform();
    QList<std::pair<QString, QString>> items; // display name, id
    for (const QString& name : PlatformManager().AllPlatforms()) {
        const int member = PlatformEnumOf(name);
        // A name missing from kEnumNames gives -1 and is shown whatever the hidden set holds.
        if (member >= 0 && hidden_.contains(member)) continue;
        const IPtr<IOTAPlatform> platform = PlatformManager().GetPlatform(name);
        QString display = platform ? platform->GetDisplayName() : QString();
        if (display.isEmpty()) display = name;
        items.append({display, name});
    }
    // Stable, so platforms whose display names differ only in case keep the manager's order.
    if (sorted_)
        std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) {
            return QString::compare(a.first, b.first, Qt::CaseInsensitive) < 0;
        });
    const QSignalBlocker block(this);
    clear();
    for (const auto& [display, name] : items) addItem(display, name);
    // Needed even for -1, since adding to an empty combo box selects its first row. A platform
    // that is now hidden leaves no selection, and the blocker keeps listeners from hearing of it.
    setCurrentIndex(IndexOfPlatform(selected));
}

QString TPlatformsComboBox::SelectedPlatform() const { return PlatformAt(currentIndex()); }

int TPlatformsComboBox::IndexOfPlatform(const QString& PlatformName) const
{
    if (PlatformName.isEmpty()) return -1;
    for (int i = 0; i < count(); ++i)
        if (itemData(i).toString() == PlatformName) return i;
    return -1;
}

QString TPlatformsComboBox::PlatformAt(int Index) const
{
    return Index >= 0 && Index < count() ? itemData(Index).toString() : QString();
}

bool TPlatformsComboBox::SelectPlatform(const QString& PlatformName)
{
    const int index = IndexOfPlatform(PlatformName);
    if (index < 0) return false;
    setCurrentIndex(index);
    return true;
}
