// The "Event Log" page of the debugger options: log length, the message
// kinds, the colours per entry kind; loaded (102), saved (103) and checked
// (110) by the host's property-sheet broadcasts, for the global options or,
// with a process as parameter, that process's own options.
#pragma once

#include "workbenchextras/Export.h"

#include "hostdebugkernel/DebugMgrOptions.h"
#include "hostdesign/OptionsDialog.h"

#include <QList>
#include <QString>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QWidget;

inline constexpr int cmPropertySheetLoad = 102;
inline constexpr int cmPropertySheetSave = 103;

namespace DebuggerLogOptions {

class WORKBENCHEXTRAS_EXPORT TDebuggerLogOptionsPage : public TPropertySheet {
public:
    explicit TDebuggerLogOptionsPage(TComponent* Owner = nullptr);
    ~TDebuggerLogOptionsPage() override;

    static inline const QString ClassName = QStringLiteral("TDebuggerLogOptionsPage");
    static inline const QString Caption = QStringLiteral("Event Log");
    static inline const QString Area = QStringLiteral("Debugger Options");
    static constexpr int HelpContext = 2091;

    qintptr PropertySheetBroadcast(int Msg, qintptr Param) override;
    void EnableDebugControls(bool Global);
    void cbUnlimitedClick();
    void lstbxColorsClick();
    void clrbxForegroundColorSelect(const QColor& Color);
    void clrbxBackgroundColorSelect(const QColor& Color);
    void chkbxUseLogColorsClick();

    QWidget* Form() const { return FForm; }
    const TLogColors& LocalLogColors() const { return FLocalLogColors; }
    bool LogColorsChanged() const { return FLogColorsChanged; }

    // The controls, by their names on the form.
    QCheckBox* cbClearOnStartup = nullptr;
    QCheckBox* cbUnlimited = nullptr;
    QLabel* lbLogLength = nullptr;
    QLineEdit* ecLogLength = nullptr;
    QCheckBox* cbAutoScroll = nullptr;
    QCheckBox* cbIncludeProcessInfo = nullptr;
    QListWidget* clbMessageTypes = nullptr;
    QGroupBox* LogColorGroupBox = nullptr;
    QCheckBox* chkbxUseLogColors = nullptr;
    QListWidget* lstbxColors = nullptr;
    QLabel* lblForeground = nullptr;
    QComboBox* clrbxForegroundColor = nullptr;
    QLabel* lblBackground = nullptr;
    QComboBox* clrbxBackgroundColor = nullptr;

private:
    TDebugMgrOptions& optionsFor(qintptr Param);
    void load(qintptr Param);
    void save(qintptr Param);
    bool validate();
    // The colour pair the selected colour entry edits (null when none).
    TLogColorPair* selectedPair();
    static void showColor(QComboBox* Box, const QColor& Color);

    QWidget* FForm = nullptr;
    bool FLogColorsChanged = false;
    TLogColors FLocalLogColors;
    // The colour entries as listed: a kind of FLocalLogColors, or an extra entry.
    struct TColorEntry {
        QString Name;
        int Kind = -1;
        std::shared_ptr<TLogColorPair> Extra;
    };
    QList<TColorEntry> FColorEntries;
};

// The host's integer check of an edit: false (with a message) when the text
// is not a whole number from Min to Max; Max 0 means no upper bound.
bool CheckIntegerEdit(QLineEdit* Edit, int Min, int Max, const QString& FieldName);

WORKBENCHEXTRAS_EXPORT void initialization();
WORKBENCHEXTRAS_EXPORT void finalization();

} // namespace DebuggerLogOptions
