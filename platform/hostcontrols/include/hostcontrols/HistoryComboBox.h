// History combo boxes: editable combo boxes whose drop-down list is a named
// history list of the environment (kept in the settings store below
// "History Lists" of the host's key), and the host's checks of a combo
// box's text that report a bad value to the user.
#pragma once

#include "hostcontrols/PropSets.h"

#include <QComboBox>
#include <QString>

#include <functional>

// The environment's history lists, loaded from the settings store.
HOSTCONTROLS_EXPORT THistoryManager& EnvironmentHistory();

class HOSTCONTROLS_EXPORT THistoryComboBox : public QComboBox {
public:
    explicit THistoryComboBox(QWidget* Parent = nullptr);
    // Binds the box to a list of the environment and shows its entries
    // (the text stays).
    void SetHistoryList(const QString& ListName);
    QString HistoryList() const { return listName_; }
    // Puts the box's text first in its list, stores the list and shows it.
    void UpdateHistory();
    // Run before the list drops down, when the box gets the focus and when
    // it loses it.
    std::function<void()> OnDropDown;
    std::function<void()> OnEnter;
    std::function<void()> OnExit;
    void showPopup() override;

protected:
    void focusInEvent(QFocusEvent* Event) override;
    void focusOutEvent(QFocusEvent* Event) override;

private:
    void RefreshItems();
    QString listName_;
};

// True with Value set when the box's text is an integer from Min to Max;
// otherwise shows an error naming the field (its caption without "&" and a
// trailing ":"), focuses the box and answers false.
HOSTCONTROLS_EXPORT bool VerifyIntInPropComboBox(QComboBox* Box, int Min, int Max, const QString& FieldName,
                                                 int& Value);
// True when the box's text is not blank; otherwise the same error way.
HOSTCONTROLS_EXPORT bool VerifyNonBlankPropComboBox(QComboBox* Box, const QString& FieldName);
// A caption as a field name: without accelerator marks and a trailing ":".
HOSTCONTROLS_EXPORT QString FieldNameOfCaption(const QString& Caption);
