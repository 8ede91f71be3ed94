// Small dialogs of the translation tools, shown through the dialog service
// (scripted in tests, never blocking without a person): the workspace's
// about box, the one-value input dialog and the pick-one-text dialog.
#pragma once

#include "translationkernel/Export.h"
#include "translationkernel/PolyxTypes.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <cstdint>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

// ---- about box (unit PolyxAbout) ----

class TRANSLATIONKERNEL_EXPORT TfrmPolyxAbout : public QDialog {
public:
    explicit TfrmPolyxAbout(QWidget* parent = nullptr);
    QLabel* ProductName = nullptr;
    QLabel* Version = nullptr; // "Version %s"
    QLabel* Copyright = nullptr;
};
// The running program's version and copyright texts (empty when it has
// none): the application's version and its "LegalCopyright" property.
TRANSLATIONKERNEL_EXPORT QString PolyxProgramVersionValue(const QString& name);
TRANSLATIONKERNEL_EXPORT void ShowPolyxAbout();

// ---- input dialog (unit PolyxInputQueryDlg) ----

class TRANSLATIONKERNEL_EXPORT TfrmPolyxInputQuery : public QDialog {
public:
    explicit TfrmPolyxInputQuery(QWidget* parent = nullptr);
    QLabel* Prompt;
    QComboBox* Combo;
    QLineEdit* Edit;
    QPushButton* ButtonOk;
    QPushButton* ButtonCancel;
};

// Asks for one value, edited as `editType` says (etComboBox: one of
// `list`, the first when `value` is not among them), in the grid font of
// `lcid`; true with `value` set on OK.
TRANSLATIONKERNEL_EXPORT bool PolyxInputQuery(const QString& caption, const QString& subCaption,
                                              const QString& promptText, QString& value, TEditType editType,
                                              const QStringList& list, std::uint32_t lcid);

// ---- list selection (unit PolyxListSelection) ----

class TRANSLATIONKERNEL_EXPORT TfrmList : public QDialog {
public:
    explicit TfrmList(QWidget* parent = nullptr);
    // Labels "Text for language: %s" with the two language names, the
    // original read-only, the lines sorted in the list, the first chosen.
    void SetData(const QString& origText, std::uint32_t origLCID, const QStringList& list, std::uint32_t xlatLCID);
    // The chosen line, empty when none.
    QString GetData() const;
    QLabel* lblOrigText;
    QLabel* lblXlatText;
    QLineEdit* ebOrigText;
    QListWidget* lbItems;
};

// The one selection dialog, made on first use and kept until the unit ends.
TRANSLATIONKERNEL_EXPORT TfrmList* frmList();

namespace PolyxListSelection {
void finalization();
} // namespace PolyxListSelection
