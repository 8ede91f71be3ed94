// The two decision dialogs of the repository service: "Add a Translation"
// (the repository holds other translations of an original) and "Get a
// Translation" (the repository offers several).  Each exists once per
// process, made on first use and kept until its unit ends.
#pragma once

#include "translationkernel/Export.h"
#include "translationkernel/PolyxRepositoryService.h"
#include "translationkernel/PolyxTypes.h"
#include "translationkernel/PolyxUtils.h"

#include <QDialog>
#include <QString>
#include <cstdint>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;

enum TSelectedAction { saAdd, saReplace };

// Modal results of the "&Skip" buttons.
inline constexpr int PolyxSkipResult = 5; // mrIgnore

class TfrmAddTranslationDlg : public QDialog {
public:
    explicit TfrmAddTranslationDlg(QWidget* parent = nullptr);
    std::uint32_t OrigLCID = 0;
    std::uint32_t XlatLCID = 0;
    TTransactionResult TransResult() const { return FTransResult; }
    TSelectedAction SelectedAction() const;

    QLabel* lblPrompt;
    QLabel* lblOrig;
    QLineEdit* ebOrig;
    QLabel* lblAction;
    QRadioButton* rbAdd;
    QRadioButton* rbReplace;
    QStackedWidget* Pages;
    QLabel* lblXlat;
    QLineEdit* ebXlat;
    QLabel* lblReplace;
    QComboBox* cbReplace;
    QLabel* lblWith;
    QLineEdit* ebWith;
    QPushButton* btnOK;
    QPushButton* btnSkip;
    QPushButton* btnCancel;

private:
    friend TTransactionResult ShowAddTranslationDlg(const QString&, std::uint32_t, const IPtr<IPolyxWideStrings>&,
                                                    const QString&, QString&, std::uint32_t, TAddDlgButtons);
    TTransactionResult FTransResult = trNone;
};

class TRANSLATIONKERNEL_EXPORT TfrmGetTransaltionDlg : public QDialog {
public:
    explicit TfrmGetTransaltionDlg(QWidget* parent = nullptr);
    ~TfrmGetTransaltionDlg() override;
    std::uint32_t OrigLCID = 0;
    std::uint32_t XlatLCID = 0;
    QString Translation() const;
    TTransactionResult TransResult() const { return FTransResult; }
    void ApplyFonts();

    QLabel* lblPrompt;
    QLabel* lblOrig;
    QLineEdit* ebOrig;
    QLabel* lblXlat;
    QComboBox* cbXlat;
    QLabel* lblComment;
    QLineEdit* ebComment;
    QPushButton* btnOK;
    QPushButton* btnSkip;
    QPushButton* btnCancel;

private:
    friend TTransactionResult ShowGetTranslationDlg();
    TTransactionResult FTransResult = trNone;
};

// Asks what to do with `xlatStr` when the repository holds `list` for
// `origStr`: trAdd, trReplace (with `stringToReplace` naming the stored
// text), trSkip or trCancel.
TRANSLATIONKERNEL_EXPORT TTransactionResult ShowAddTranslationDlg(const QString& origStr, std::uint32_t origLCID,
                                                                  const IPtr<IPolyxWideStrings>& list,
                                                                  const QString& xlatStr, QString& stringToReplace,
                                                                  std::uint32_t xlatLCID, TAddDlgButtons buttons);
// Offers the service's stored translations of its current original:
// trOK (the choice in the service's XlatStr), trSkip, trCancel; trNone
// without a service.
TRANSLATIONKERNEL_EXPORT TTransactionResult ShowGetTranslationDlg();

// The dialogs as they stand (null before first use).
TfrmAddTranslationDlg* frmAddTranslationDlg();
TfrmGetTransaltionDlg* frmGetTranslationDlg();

// The unit's initialization makes the two dialogs the answers to the
// repository service's questions (PolyxRepositoryQuestions); its
// finalization takes them back.
namespace PolyxTranslationDlgs {
void initialization();
void finalization();
} // namespace PolyxTranslationDlgs
