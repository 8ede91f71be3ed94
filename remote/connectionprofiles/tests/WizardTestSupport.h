// Helpers of the wizard and options-page tests: the wizard, page and
// choose-profile units started around each test, typing into widgets, and
// scripting the wizard's form.
#pragma once

#include "RemoteOpsTestSupport.h"

#include "../RemoteProfileWizard.h"

#include "hostcontrols/HistoryComboBox.h"
#include "hostdesign/PlatformsComboBox.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace wizardtest {

using namespace remoteops;

// Key presses as a person types them.
inline void typeInto(QWidget* w, const QString& text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(w, &press);
    }
}

inline void pressKey(QWidget* w, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &press);
}

inline TSimpleWizardForm* wizardForm(QWidget* form) { return dynamic_cast<TSimpleWizardForm*>(form); }

// Queues the wizard's form: `steps` acts in it as a person would; the
// form then ends as the person left it (OK only after Finish).
inline void scriptWizard(std::function<void(TSimpleWizardForm*)> steps)
{
    kx::DialogAnswer a;
    a.onForm = [steps = std::move(steps)](QWidget* form) {
        TSimpleWizardForm* f = wizardForm(form);
        ASSERT_TRUE(f);
        steps(f);
    };
    // The result the form ended with: Finish answers OK, else Cancel.
    a.result = mrOk;
    kx::DialogScript::push(a);
}

inline TRemoteProfileWizardNew* newPage(TSimpleWizardForm* f)
{
    return dynamic_cast<TRemoteProfileWizardNew*>(f->CurrentPage());
}
inline TRemoteProfileWizardHost* hostPage(TSimpleWizardForm* f)
{
    return dynamic_cast<TRemoteProfileWizardHost*>(f->CurrentPage());
}

// Dialog records of one kind.
inline QList<kx::DialogRecord> asked(kx::DialogKind kind)
{
    QList<kx::DialogRecord> r;
    for (const kx::DialogRecord& d : kx::DialogScript::asked())
        if (d.kind == kind) r << d;
    return r;
}

class WizardFixture : public RemoteOpsTest {
protected:
    void SetUp() override
    {
        RemoteOpsTest::SetUp();
        // History lists of earlier tests of this process stay out.
        AppIniFile()->EraseSection(QStringLiteral("History Lists"));
        EnvironmentHistory().SetItems(QStringLiteral("hlRemoteProfileHostName"), {});
        EnvironmentHistory().SetItems(QStringLiteral("hlRemoteProfilePortNumber"), {});
        RemoteProfileWizard::initialization();
    }
    void TearDown() override
    {
        RemoteProfileWizard::finalization();
        RemoteOpsTest::TearDown();
    }
};

} // namespace wizardtest
