/*
 * Builds a modal colour picker on the stack: a list of named web colours with swatches feeds a
 * line edit, and the text of that edit is the only result read afterwards. A typed text and a
 * picked name therefore take the same path. Cancel and a blank text both return false before
 * SelectedColor is written or OnAccept is called.
 */
#include "hostcontrols/WebColorDlg.h"

#include "loom/Dialogs.h"
#include "loom/WebColors.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QVBoxLayout>

bool TWebColorDlg::Execute()
{
    QDialog form(FParent);
    form.setObjectName(QStringLiteral("WebColorDlg"));
    form.setWindowTitle(QStringLiteral("Web Colors"));
    if (StayOnTop) form.setWindowFlag(Qt::WindowStaysOnTopHint);
    auto* layout = new QVBoxLayout(&form);
    auto* list = new QListWidget(&form);
    list->setObjectName(QStringLiteral("ColorList"));
    auto* edit = new QLineEdit(SelectedColor, &form);
    edit->setObjectName(QStringLiteral("ColorEdit"));
    for (int i = 0; i < WebNamedColorsCount; ++i) {
        const TWebColorEntry& e = WebNamedColor(i);
        QPixmap swatch(16, 16);
        swatch.fill(ColorToQColor(e.Value));
        // Five characters, the length of the "clWeb" prefix, are cut off: "clWebRed" is listed as
        // "Red". The list owns the item.
        auto* item = new QListWidgetItem(QIcon(swatch), e.Name.mid(5), list);
        if (e.Name.mid(5).compare(SelectedColor, Qt::CaseInsensitive) == 0) list->setCurrentItem(item);
    }
    // Connected after the fill, so preselecting an item above does not rewrite the text the edit
    // was given.
    QObject::connect(list, &QListWidget::currentTextChanged, edit, &QLineEdit::setText);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &form);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &form, [&form] { form.done(mrOk); });
    QObject::connect(buttons, &QDialogButtonBox::rejected, &form, [&form] { form.done(mrCancel); });
    layout->addWidget(list);
    layout->addWidget(edit);
    layout->addWidget(buttons);
    if (ShowModalForm(&form) != mrOk) return false;
    QString chosen = edit->text().trimmed();
    if (chosen.isEmpty()) return false;
    // A name becomes its "#RRGGBB"; a text that names no colour stays as
    // typed (it never silently becomes black), for the receiver to refuse.
    if (!AllowColorNames && !chosen.startsWith(QLatin1Char('#'))) {
        // Fixed before the loop, which may overwrite chosen; "red" and "clWebRed" both find the
        // entry clWebRed.
        const QString name =
            chosen.startsWith(QLatin1String("clWeb"), Qt::CaseInsensitive) ? chosen : QLatin1String("clWeb") + chosen;
        for (int i = 0; i < WebNamedColorsCount; ++i)
            if (WebNamedColor(i).Name.compare(name, Qt::CaseInsensitive) == 0)
                chosen = ColorToWebColorStr(WebNamedColor(i).Value);
    }
    SelectedColor = chosen;
    if (OnAccept) OnAccept(this);
    return true;
}
