// A person who takes every default: File > New's New Items dialog answered
// with one item, then each dialog that item's wizard shows answered with
// its defaults on its widgets (Finish, else Next, else OK, Create, Save or
// Yes; a file dialog with the name it proposes), offscreen as under a
// display (KPX_REAL_DIALOGS while the answerer lives).  A dialog with no
// way on is a failure of the journey (and is closed), and so is an error
// box (answered with OK; every dialog after it is closed, so a wizard that
// stays on its page ends).  A button is pressed after the answerer's look
// ends, as a person's click comes from the event loop: a dialog that the
// button's handler shows is answered too.
#pragma once

#include "JourneyDialogs.h"

#include "hostdesign/NewItemsDialog.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <functional>

namespace journeys {

// Answers every modal dialog that shows, as above; a file dialog that
// File > Open shows (openNext) gets openFile.
class DefaultsAnswerer {
public:
    DefaultsAnswerer(QString Category, QString Item) : category_(std::move(Category)), item_(std::move(Item))
    {
        saved_ = qgetenv("KPX_REAL_DIALOGS");
        had_ = qEnvironmentVariableIsSet("KPX_REAL_DIALOGS");
        qputenv("KPX_REAL_DIALOGS", "1");
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] { look(); });
        timer_.start();
    }
    ~DefaultsAnswerer()
    {
        timer_.stop();
        if (had_) qputenv("KPX_REAL_DIALOGS", saved_);
        else qunsetenv("KPX_REAL_DIALOGS");
    }
    DefaultsAnswerer(const DefaultsAnswerer&) = delete;
    DefaultsAnswerer& operator=(const DefaultsAnswerer&) = delete;

    bool chose = false;    // the New Items dialog showed and the item was chosen
    QStringList answered;  // the titles of the other dialogs answered
    QStringList errors;    // the texts of the error boxes that showed
    bool openNext = false; // the next file dialog is File > Open's
    QString openFile;      // ... and gets this file
    // What a person gives a dialog of the item before its defaults (a
    // location, a server's port): called on every look at a dialog other
    // than the New Items dialog and the file dialogs, so it must only set
    // what differs.
    std::function<void(QWidget*)> prepare;

private:
    void look()
    {
        if (busy_) return;
        QWidget* w = QApplication::activeModalWidget();
        // A dialog whose button's handler still runs (it showed another
        // dialog and waits for it) is not pressed again.
        if (!w || !w->isVisible() || pressing_.contains(w)) return;
        if (auto* d = dynamic_cast<TNewItemsDialog*>(w)) {
            if (chose) {
                ADD_FAILURE() << "the New Items dialog showed twice";
                d->reject();
                return;
            }
            chose = true;
            EXPECT_TRUE(d->SelectCategory(category_))
                << category_.toStdString() << " among " << d->CategoryIds().join(u", ").toStdString();
            EXPECT_TRUE(d->Browser->SelectItem(item_))
                << item_.toStdString() << " among " << d->Browser->ItemIds().join(u", ").toStdString();
            if (!press(d, QStringLiteral("OK"))) d->reject();
            return;
        }
        if (auto* f = qobject_cast<QFileDialog*>(w)) {
            // File > Open's dialog gets its file on every look until it goes.
            if (openNext || f == opening_) {
                openNext = false;
                opening_ = f;
                typeFileName(f, openFile);
            } else {
                answered << f->windowTitle();
            }
            later(f, [f] { QMetaObject::invokeMethod(f, "accept"); });
            return;
        }
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->icon() == QMessageBox::Critical) {
            errors << box->text();
            ADD_FAILURE() << "an error box: " << box->text().toStdString();
            gaveUp_ = true;
            if (!press(box, QStringLiteral("OK"))) box->reject();
            return;
        }
        if (gaveUp_) {
            if (auto* d = qobject_cast<QDialog*>(w)) d->reject();
            else w->close();
            return;
        }
        // A wizard's page or a question: its default way on.
        if (w != last_) {
            last_ = w;
            answered << w->windowTitle();
        }
        if (prepare) prepare(w);
        if (pressDefault(w)) return;
        // A field the dialog wants filled before it goes on (a class or
        // service name): a name typed, as a person gives one.
        if (!filled_.contains(w)) {
            filled_ << w;
            bool typed = false;
            for (auto* e : w->findChildren<QLineEdit*>())
                if (e->isVisible() && e->isEnabled() && !e->isReadOnly() && e->text().isEmpty()) {
                    e->setText(QStringLiteral("Journey1"));
                    typed = true;
                }
            if (typed && pressDefault(w)) return;
        }
        QStringList buttons;
        for (auto* b : w->findChildren<QAbstractButton*>())
            buttons << QStringLiteral("%1%2").arg(b->text(),
                                                  b->isEnabled() ? QString() : QStringLiteral(" (disabled)"));
        ADD_FAILURE() << "no way on in \"" << w->windowTitle().toStdString()
                      << "\": " << buttons.join(u", ").toStdString();
        if (auto* d = qobject_cast<QDialog*>(w)) d->reject();
        else w->close();
    }
    // Runs Step after this look, from the event loop (a modal loop the step
    // starts leaves the answerer's timer free to look again), unless the
    // widget is gone by then; no look happens before it.
    void later(QObject* Context, std::function<void()> Step)
    {
        busy_ = true;
        QTimer::singleShot(0, &timer_, [this, context = QPointer<QObject>(Context), Step = std::move(Step)] {
            busy_ = false;
            if (context) Step();
        });
    }
    // Presses the dialog's enabled button with that caption (without "&")
    // after this look; false when it has none.
    bool press(QWidget* Dialog, const QString& Caption)
    {
        for (auto* b : Dialog->findChildren<QAbstractButton*>())
            if (QString(b->text()).remove(QLatin1Char('&')) == Caption && b->isEnabled() && b->isVisible()) {
                later(b, [this, b, dialog = QPointer<QWidget>(Dialog)] {
                    pressing_ << dialog;
                    b->click();
                    pressing_.removeOne(dialog);
                });
                return true;
            }
        return false;
    }
    // Finish, else Next, else OK, Create, Save or Yes; false when none is
    // enabled.
    bool pressDefault(QWidget* w)
    {
        for (const QString& caption :
             {QStringLiteral("Finish"), QStringLiteral("Next >"), QStringLiteral("Next >>"), QStringLiteral("Next"),
              QStringLiteral("OK"), QStringLiteral("Create"), QStringLiteral("Save"), QStringLiteral("Yes")})
            if (press(w, caption)) return true;
        return false;
    }
    QString category_, item_;
    QList<QPointer<QWidget>> filled_;
    QTimer timer_;
    QPointer<QWidget> last_;
    QPointer<QFileDialog> opening_; // File > Open's dialog
    QByteArray saved_;
    bool had_ = false;
    QList<QPointer<QWidget>> pressing_; // dialogs whose pressed button's handler runs
    bool busy_ = false;                 // a step waits for the event loop
    bool gaveUp_ = false;               // an error box showed
};

} // namespace journeys
