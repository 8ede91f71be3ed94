// What the two unit-test wizards share: the frame around their pages (the
// left picture, the bevel, the button row), a labelled row of a page, the
// caption of a step, and the modal run through the dialog service.
#pragma once

#include <QString>

class QDialog;
class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;
class QWidget;

namespace WizardLayout {

struct Frame {
    QStackedWidget* pages = nullptr;
    QPushButton* prev = nullptr;
    QPushButton* next = nullptr;
    QPushButton* finish = nullptr;
    QPushButton* cancel = nullptr;
    QPushButton* help = nullptr;
};

// Builds the frame into the form (client size w by h); the left picture is
// the package's bitmap "TESTWIZARD" (left empty when it cannot be read).
Frame buildFrame(QDialog* Form, int Width, int Height);
// The host's help for a help context (nothing without help services).
void showHelp(int Context);
// A page with its bold title and text; its rows go into *Rows.
QWidget* addPage(QStackedWidget* Pages, const QString& Name, const QString& Title, const QString& Text,
                 QVBoxLayout** Rows);
// A label with its buddy below it.
void addRow(QVBoxLayout* Rows, const QString& Label, QWidget* Field, const QString& Hint = QString());
// "Test <what> Wizard - Step n of m", the finish button the default one
// on the last page only, Back enabled after the first.
void showStep(QDialog* Form, const Frame& F, const QString& What);

} // namespace WizardLayout
