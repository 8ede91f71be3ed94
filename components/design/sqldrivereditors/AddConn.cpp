/*
 * Asks for the driver and name of a new connection in a small modal dialog built in code. The two
 * reference parameters are written only when the user confirms with a name; otherwise the function
 * returns false and leaves them as they were. driverName also serves as input, choosing the driver
 * selected at the start.
 */
#include "sqldrivereditors/AddConn.h"

#include "loom/Dialogs.h"

#include <QComboBox>
#include <QDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

namespace AddConn {

bool GetNewConnectionName(QWidget* owner, const QStringList& driverNames, QString& driverName, QString& connectionName)
{
    QDialog form(owner);
    form.setObjectName(QStringLiteral("NewConnectionForm"));
    form.setWindowTitle(QStringLiteral("New Connection"));
    auto* layout = new QFormLayout(&form);
    auto* drivers = new QComboBox(&form);
    drivers->setObjectName(QStringLiteral("DriverList"));
    QStringList offered = driverNames;
    // The first entry is never offered, so callers must pass a list that begins with one not meant
    // for choosing: A, B, C shows B and C.
    if (!offered.isEmpty()) offered.removeFirst();
    drivers->addItems(offered);
    // A driver that is not among those offered gives -1, which leaves the box without a selection.
    drivers->setCurrentIndex(static_cast<int>(offered.indexOf(driverName)));
    auto* name = new QLineEdit(&form);
    name->setObjectName(QStringLiteral("ConnectionName"));
    layout->addRow(QStringLiteral("&Driver Name"), drivers);
    layout->addRow(QStringLiteral("&Connection Name"), name);
    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("OK"), &form);
    ok->setObjectName(QStringLiteral("OKButton"));
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), &form);
    cancel->setObjectName(QStringLiteral("CancelButton"));
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(new QPushButton(QStringLiteral("Help"), &form));
    layout->addRow(buttons);
    QObject::connect(ok, &QPushButton::clicked, &form, [&form] { form.done(mrOk); });
    QObject::connect(cancel, &QPushButton::clicked, &form, [&form] { form.done(mrCancel); });
    if (owner) form.move(owner->pos() + QPoint(130, 50));
    name->setFocus();
    // OK with an empty name counts as a cancel, and no message is shown.
    if (ShowModalForm(&form, 6501) != mrOk || name->text().isEmpty()) return false;
    connectionName = name->text();
    driverName = drivers->currentText();
    return true;
}

} // namespace AddConn
