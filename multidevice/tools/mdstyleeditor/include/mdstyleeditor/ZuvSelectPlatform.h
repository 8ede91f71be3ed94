// The dialog that picks a platform to add to a style book.
#pragma once

#include "mdstyleeditor/Export.h"

#include <QDialog>

class QListWidget;
class QPushButton;

class MDSTYLEEDITOR_EXPORT TSelectPlatformFrm : public QDialog {
public:
    explicit TSelectPlatformFrm(QWidget* parent = nullptr);
    QListWidget* PlatformList = nullptr;
    QPushButton* OkButton = nullptr;
    QPushButton* CancelButton = nullptr;
};
