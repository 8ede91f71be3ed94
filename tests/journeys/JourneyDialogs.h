// The real dialogs of the host, answered on their widgets: while an
// answerer lives, the dialog service shows every dialog that has no
// scripted answer as the real Qt dialog, the offscreen platform included
// (KPX_REAL_DIALOGS), and the answerer answers each modal dialog that
// shows with the next answer given, in order, as a person would: choosing
// in its lists, typing a file name, pressing its buttons.  A dialog that
// shows with no answer left, or that an answer leaves open, is a failure
// of the journey (and is closed, so the journey goes on).
#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

#include <deque>
#include <functional>

namespace journeys {

class DialogAnswerer {
public:
    DialogAnswerer()
    {
        hadRealDialogs_ = qEnvironmentVariableIsSet("KPX_REAL_DIALOGS");
        saved_ = qgetenv("KPX_REAL_DIALOGS");
        qputenv("KPX_REAL_DIALOGS", "1");
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] { look(); });
        timer_.start();
    }
    ~DialogAnswerer()
    {
        timer_.stop();
        if (hadRealDialogs_) qputenv("KPX_REAL_DIALOGS", saved_);
        else qunsetenv("KPX_REAL_DIALOGS");
        EXPECT_TRUE(answers_.empty()) << answers_.size() << " dialog(s) expected did not show, the first: "
                                      << (answers_.empty() ? "" : answers_.front().what.toStdString());
    }
    DialogAnswerer(const DialogAnswerer&) = delete;
    DialogAnswerer& operator=(const DialogAnswerer&) = delete;

    // The next modal dialog that shows is answered by Answer; What names it
    // in failures.
    void expect(const QString& What, std::function<void(QWidget* Dialog)> Answer)
    {
        answers_.push_back({What, std::move(Answer)});
    }
    int pending() const { return int(answers_.size()); }
    // The titles of the dialogs that showed with no answer left.
    QStringList unexpected;

private:
    struct Answer {
        QString what;
        std::function<void(QWidget*)> answer;
    };
    void look()
    {
        QWidget* w = QApplication::activeModalWidget();
        if (!w || !w->isVisible() || w == handled_) return;
        handled_ = w;
        if (answers_.empty()) {
            unexpected << w->windowTitle();
            ADD_FAILURE() << "a dialog nobody expected: \"" << w->windowTitle().toStdString() << '"';
            close(w);
            return;
        }
        const Answer a = answers_.front();
        answers_.pop_front();
        try {
            a.answer(w);
        } catch (const std::exception& e) {
            ADD_FAILURE() << "answering " << a.what.toStdString() << ": " << e.what();
        }
        if (handled_ && handled_->isVisible()) {
            ADD_FAILURE() << "the answer left " << a.what.toStdString() << " open";
            close(handled_);
        }
    }
    static void close(QWidget* w)
    {
        if (auto* d = qobject_cast<QDialog*>(w)) d->reject();
        else w->close();
    }
    QTimer timer_;
    QPointer<QWidget> handled_;
    std::deque<Answer> answers_;
    bool hadRealDialogs_ = false;
    QByteArray saved_;
};

// Clicks the dialog's button with that caption (without "&"); false when
// it has none or it is disabled.
inline bool pressButton(QWidget* Dialog, const QString& Caption)
{
    for (auto* b : Dialog->findChildren<QAbstractButton*>())
        if (QString(b->text()).remove(QLatin1Char('&')) == Caption && b->isEnabled() && b->isVisible()) {
            b->click();
            return true;
        }
    return false;
}

// Types the file's name into the file dialog and accepts it.
// The file chosen as a person types its whole path into the dialog's file
// name field: what the dialog returns does not depend on how far its view
// has read the folder (it reads it on a thread of its own).
inline void typeFileName(QFileDialog* Dialog, const QString& FileName)
{
    Dialog->selectFile(FileName);
    if (auto* view = Dialog->findChild<QAbstractItemView*>(QStringLiteral("listView"))) view->clearSelection();
    if (auto* edit = Dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        edit->setText(QFileInfo(FileName).absoluteFilePath());
}

inline void chooseFile(QWidget* Dialog, const QString& FileName)
{
    auto* d = qobject_cast<QFileDialog*>(Dialog);
    ASSERT_TRUE(d) << "not a file dialog: " << Dialog->windowTitle().toStdString();
    typeFileName(d, FileName);
    // What the dialog's Open button does.
    QMetaObject::invokeMethod(d, "accept");
}

} // namespace journeys
