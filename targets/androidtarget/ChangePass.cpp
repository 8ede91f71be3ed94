// The change-password dialog (ChangePass.h).
#include "ChangePass.h"

#include "loom/Dialogs.h"
#include "rtl/Format.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace ChangePass {

namespace {
// Runs a small modal dialog that accepts a new password only when it differs from the old one, is
// long enough and is typed twice alike. Execute stores the minimum length, seeds the old password
// and shows the form. Each text change then reaches EditChange, which sets the state of the OK
// button and has PlaceWarning mark one row. OKClick copies the edits into FOldPass and FNewPass,
// which callers read after a result of 1; cancelling leaves both as they were.
constexpr int kLabelX = 12, kEditX = 130, kEditWidth = 220, kRowHeight = 24, kTop = 14, kRowGap = 34;
constexpr int kIconSize = 16, kIconGap = 10;
} // namespace

TChangePassFrm::TChangePassFrm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ChangePassFrm"));
    setFixedSize(kEditX + kEditWidth + 40, kTop + 3 * kRowGap + 50);
    // The connection is made before imgWarning and btnOK exist, and EditChange uses both, so no
    // edit may be given text until the constructor has created them.
    auto row = [this](int i, const QString& caption, const QString& name, QLabel*& label, QLineEdit*& edit) {
        label = new QLabel(caption, this);
        label->setGeometry(kLabelX, kTop + i * kRowGap + 4, kEditX - kLabelX - 4, kRowHeight - 4);
        edit = new QLineEdit(this);
        edit->setObjectName(name);
        edit->setEchoMode(QLineEdit::Password);
        edit->setGeometry(kEditX, kTop + i * kRowGap, kEditWidth, kRowHeight);
        label->setBuddy(edit);
        connect(edit, &QLineEdit::textChanged, this, [this] { EditChange(); });
    };
    row(0, QStringLiteral("Old Password:"), QStringLiteral("edOldPassword"), lblOldPassword, edOldPassword);
    row(1, QStringLiteral("New Password:"), QStringLiteral("edNewPassword"), lblNewPassword, edNewPassword);
    row(2, QStringLiteral("Confirm Password:"), QStringLiteral("edConfirmPassword"), lblConfirmPassword,
        edConfirmPassword);
    imgWarning = new QLabel(this);
    imgWarning->setObjectName(QStringLiteral("imgWarning"));
    imgWarning->resize(kIconSize, kIconSize);
    imgWarning->setScaledContents(true);
    imgWarning->hide();
    btnOK = new QPushButton(QStringLiteral("&OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnOK->setEnabled(false);
    btnCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    const int buttonsY = kTop + 3 * kRowGap + 8;
    // With the width of 390 set above, OK spans 198 to 282 and Cancel 294 to 378.
    btnOK->setGeometry(width() - 2 * 90 - 12, buttonsY, 84, 26);
    btnCancel->setGeometry(width() - 90 - 6, buttonsY, 84, 26);
    connect(btnOK, &QPushButton::clicked, this, [this] { OKClick(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
}

TChangePassFrm::~TChangePassFrm() = default;

int TChangePassFrm::Execute(const QString& ChangePassFor, const QString& OldPass, int MinSize, const QPixmap& WarnPict)
{
    setWindowTitle(Format(sChangePassCaption, {ChangePassFor}));
    // Must precede setText, whose textChanged signal runs EditChange and so reads FMinSize.
    FMinSize = MinSize;
    imgWarning->setPixmap(WarnPict);
    edOldPassword->setText(OldPass);
    // setText emits nothing when the text stays the same, such as an empty OldPass on a fresh
    // form, so the checks are run explicitly.
    EditChange();
    return ShowModalForm(this);
}

void TChangePassFrm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    QLineEdit* target = edOldPassword->text().isEmpty() ? edOldPassword : edNewPassword;
    target->setFocus();
    // A shown dialog takes its focus once the window is active.
    QTimer::singleShot(0, target, [target] { target->setFocus(); });
}

void TChangePassFrm::PlaceWarning(QLineEdit* row, const QString& hint)
{
    // Every edit regains its full width first, so at most one row is ever narrowed for the icon.
    for (QLineEdit* e : {edOldPassword, edNewPassword, edConfirmPassword}) e->resize(kEditWidth, kRowHeight);
    if (!row) {
        imgWarning->hide();
        imgWarning->setToolTip(QString());
        return;
    }
    // The icon takes the right end of the row: x is 130 + 220 - 16 = 334, and the edit shrinks to
    // 334 - 10 - 130 = 194.
    const int iconX = kEditX + kEditWidth - kIconSize;
    imgWarning->move(iconX, row->y() + (kRowHeight - kIconSize) / 2);
    row->resize(iconX - kIconGap - kEditX, kRowHeight);
    imgWarning->setToolTip(hint);
    imgWarning->show();
}

void TChangePassFrm::EditChange()
{
    const QString oldPass = edOldPassword->text();
    const QString newPass = edNewPassword->text();
    const bool same = oldPass == newPass;
    const bool longEnough = newPass.size() >= FMinSize;
    const bool match = newPass == edConfirmPassword->text();
    // MinSize has to be at least 1 for OK to become available. The first failing check picks the
    // hint: old "abc", new "abcd" and a minimum of 6 reports the length, whatever the confirmation
    // holds.
    const bool ok = !same && FMinSize > 0 && longEnough && match;
    btnOK->setEnabled(ok);
    if (ok) PlaceWarning(nullptr, QString());
    else if (same) PlaceWarning(edNewPassword, sSameAsOld);
    else if (!longEnough) PlaceWarning(edNewPassword, Format(sTooShort, {FMinSize}));
    else PlaceWarning(edConfirmPassword, sNoMatch);
}

void TChangePassFrm::OKClick()
{
    // The method is public, so a direct call has to pass the same checks as a click.
    if (!btnOK->isEnabled()) return;
    FOldPass = edOldPassword->text();
    FNewPass = edNewPassword->text();
    done(1);
}

} // namespace ChangePass
