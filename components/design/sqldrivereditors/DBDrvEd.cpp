// The driver list (DBDrvEd.h).
#include "sqldrivereditors/DBDrvEd.h"

#include "sqldrivereditors/SqlPropertyEditors.h"

#include "loom/Dialogs.h"
#include "vevizeriv/ConnectionAdmin.h"
#include "vevizeriv/Registry.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace DBDrvEd {

namespace {

// Looks up one value in Name=Value lines, ignoring the case of the name and any blanks around it.
// The first match wins, and an unknown name gives an empty string. The test eq > 0 skips a line
// without '=' (-1) or with nothing before it (0). For VendorLib=a.dll, eq is 9 and mid(10) returns
// a.dll.
QString valueOf(const QStringList& lines, const QString& name)
{
    for (const QString& line : lines) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq > 0 && line.left(eq).trimmed().compare(name, Qt::CaseInsensitive) == 0) return line.mid(eq + 1);
    }
    return {};
}

} // namespace

void EditDriverSettings(QWidget* owner)
{
    QStringList drivers;
    QList<QStringList> params;
    // The registry is read in full before any widget is made, so a failure ends in one message and
    // no half-filled dialog.
    try {
        IPtr<IConnectionAdmin> admin = GetConnectionAdmin(GetConnectionRegistryFile(true), GetDriverRegistryFile(true));
        drivers = admin->GetDriverNames();
        // One entry is appended per driver, so params[i] belongs to drivers[i] when the list is
        // filled below.
        for (const QString& driver : std::as_const(drivers)) params << admin->GetDriverParams(driver);
    } catch (const Exception& e) {
        MessageDlg(e.Message(), mtError, mbOK);
        return;
    }

    // The form lives on the stack and owns its child widgets, which are destroyed with it on
    // return.
    QDialog form(owner);
    form.setObjectName(QStringLiteral("DriverSettingsForm"));
    form.setWindowTitle(SDriverFormCaption + GetDriverRegistryFile(true));
    form.setMinimumSize(250, 180);
    auto* layout = new QVBoxLayout(&form);
    auto* list = new QTreeWidget(&form);
    list->setObjectName(QStringLiteral("DriverList"));
    list->setRootIsDecorated(false);
    list->setHeaderLabels(
        {QStringLiteral("Driver Name"), QStringLiteral("Library Name"), QStringLiteral("Vendor Library")});
    list->setColumnWidth(0, 100);
    list->setColumnWidth(1, 120);
    list->setColumnWidth(2, 120);
    for (qsizetype i = 0; i < drivers.size(); ++i)
        list->addTopLevelItem(
            new QTreeWidgetItem(QStringList{drivers[i], valueOf(params[i], QStringLiteral("LibraryName")),
                                            valueOf(params[i], QStringLiteral("VendorLib"))}));
    layout->addWidget(list);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* ok = new QPushButton(QStringLiteral("OK"), &form);
    ok->setObjectName(QStringLiteral("OKBtn"));
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), &form);
    cancel->setObjectName(QStringLiteral("CancelBtn"));
    auto* help = new QPushButton(QStringLiteral("&Help"), &form);
    help->setObjectName(QStringLiteral("HelpBtn"));
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(help);
    layout->addLayout(buttons);
    // Both buttons just end the modal loop. The dialog displays settings and writes none back, so
    // its result is not read.
    QObject::connect(ok, &QPushButton::clicked, &form, [&form] { form.done(mrOk); });
    QObject::connect(cancel, &QPushButton::clicked, &form, [&form] { form.done(mrCancel); });
    // An owner at (200, 100) puts the form at (330, 150).
    if (owner) form.move(owner->pos() + QPoint(130, 50));
    ShowModalForm(&form, 6502);
}

} // namespace DBDrvEd
