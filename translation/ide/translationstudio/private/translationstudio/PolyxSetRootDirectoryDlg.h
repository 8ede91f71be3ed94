// The dialog that asks for a project's root directory when its
// resource-module projects are not found under the stored one.
#pragma once

#include "translationstudio/Export.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

class TfrmSetRootDirectory : public QDialog {
public:
    explicit TfrmSetRootDirectory(QWidget* parent = nullptr);
    QLineEdit* ebProject = nullptr; // read-only: the project
    QLineEdit* ebRootDir = nullptr;
    QPushButton* Button1 = nullptr; // "..."
    // Asks for a folder; a chosen one goes into ebRootDir.
    void Button1Click();
};
