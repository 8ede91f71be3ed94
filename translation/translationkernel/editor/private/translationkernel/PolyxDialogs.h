// Small dialogs of the translation tools, shown through the dialog service
// (scripted in tests, never blocking without a person): the workspace's
// about box, the one-value input dialog, the pick-one-text dialog and the
// message box of pieces in several fonts.
#pragma once

#include "translationkernel/Export.h"
#include "translationkernel/PolyxTypes.h"

#include "loom/Dialogs.h"
#include "rtl/StringList.h"

#include <QDialog>
#include <QFont>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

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
QString PolyxProgramVersionValue(const QString& name);
TRANSLATIONKERNEL_EXPORT void ShowPolyxAbout();

// ---- input dialog (unit PolyxInputQueryDlg) ----

class TfrmPolyxInputQuery : public QDialog {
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

// ---- message with pieces in fonts (unit PolyxDialogs) ----

// A message box whose one line is made of pieces, each in its own font (the
// lines of a list and their TFont objects, as BuildStringFont makes them),
// after the icon of its type, with one "OK" button.
class TRANSLATIONKERNEL_EXPORT TPolyxMessageForm : public QDialog {
public:
    explicit TPolyxMessageForm(QWidget* parent = nullptr);
    // Shows the pieces modally with that caption and icon; the modal result.
    int Execute(const TStringList& pieces, const QString& caption, TMsgDlgType type);
    // Where each piece is drawn (left edge, top 20, its size) and the icon's
    // left edge (-1 for the custom type); empty without pieces.
    struct Layout {
        int iconLeft = -1;
        QList<QRect> pieces;
    };
    Layout PieceLayout() const;
    // The width the pieces need: icon, each piece plus 3 (2 less for a
    // leading piece without icon), twice the margin.
    int PiecesWidth() const;
    QPushButton* OKButton = nullptr;

protected:
    void paintEvent(QPaintEvent* event) override;
    // The OK button is also the cancel button: Escape closes with OK.
    void reject() override { done(mrOk); }

private:
    QStringList texts_;
    std::vector<QFont> fonts_;
    TMsgDlgType type_ = mtCustom;
    bool hasList_ = false;
};

TRANSLATIONKERNEL_EXPORT void PolyxShowInformation(const TStringList& pieces);
TRANSLATIONKERNEL_EXPORT void PolyxShowError(const TStringList& pieces);

namespace PolyxListSelection {
void finalization();
} // namespace PolyxListSelection
