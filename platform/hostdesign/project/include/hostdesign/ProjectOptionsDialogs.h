// The host's options dialogs made of property-sheet pages: the control
// that holds the pages (each made by its class name), the version-
// information page, the project-options dialog and the base of the
// options forms (with the environment dialog that shows pages of a
// package by class name).
//
// The dialogs talk to their pages by broadcasts (TPropertySheet::
// PropertySheetBroadcast): 100 and 101 load and store the given option
// object, 104 and 105 load and store the given TVersionInfo, and OK asks
// every page first with 110 whether the values may be accepted (a page
// that answers 1 keeps the dialog open, having told the user why).
//
//     TProjectOptionsDialog dialog(Application(), projectFile);
//     dialog.PropertySheetControl1->PropertySheets().Add("TVersionInfoPage");
//     dialog.PropertySheetControl1->Broadcast(cmPropertySheetLoadVersionInfo, qintptr(&info));
//     if (dialog.ShowModal() == mrOk) dialog.PropertySheetControl1->Broadcast(cmPropertySheetStoreVersionInfo, ...);
//
// The dialogs are shown through the dialog service (ShowModalForm), so
// tests script them like every other form.
#pragma once

#include "hostdesign/OptionsDialog.h"
#include "hostdesign/VersionInfo.h"
#include "loom/Dialogs.h"
#include "rtl/Interfaces.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <QTabWidget>

#include <memory>
#include <vector>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

inline constexpr int cmPropertySheetLoadObject = 100;
inline constexpr int cmPropertySheetStoreObject = 101;
inline constexpr int cmPropertySheetLoadVersionInfo = 104;
inline constexpr int cmPropertySheetStoreVersionInfo = 105;

using TInterfaceList = QList<IPtr<IInterface>>;

// A page with a widget of its own.  The control that shows the page takes
// the widget into its tabs.
class HOSTDESIGN_EXPORT TPropertySheetPage : public TPropertySheet {
public:
    TPropertySheetPage(const QString& ClassName, const QString& Caption);
    ~TPropertySheetPage() override;
    QString ClassName() const { return className_; }
    QString Caption() const { return caption_; }
    QWidget* Widget() const { return widget_; }

private:
    QString className_;
    QString caption_;
    QWidget* widget_; // owned by the page until a control takes it
    friend class TPropertySheetCollection;
};

class TPropertySheetCollection;
class TPropertySheetControl;

// The pages of a control, added by class name.  Between BeginUpdate and
// EndUpdate the control does not report page changes.
class HOSTDESIGN_EXPORT TPropertySheetCollection {
public:
    explicit TPropertySheetCollection(TPropertySheetControl* Control) : control_(Control) {}
    void BeginUpdate() { ++updates_; }
    void EndUpdate();
    int UpdateCount() const { return updates_; }
    // A page of that class: the host's own page of the name, else the page
    // a package registered under it (RegisterPropertySheetFactory), else an
    // empty page with the class name as its caption.
    TPropertySheet* Add(const QString& ClassName);
    int Count() const { return int(pages_.size()); }
    TPropertySheet* Items(int Index) const { return pages_.at(size_t(Index)).page.get(); }
    QString ClassNameOf(int Index) const { return pages_.at(size_t(Index)).className; }
    void Clear();

private:
    struct Entry {
        QString className;
        std::unique_ptr<TPropertySheet> page;
    };
    TPropertySheetControl* control_;
    std::vector<Entry> pages_;
    int updates_ = 0;
};

class HOSTDESIGN_EXPORT TPropertySheetControl : public QTabWidget {
public:
    explicit TPropertySheetControl(QWidget* Parent = nullptr);
    ~TPropertySheetControl() override;
    TPropertySheetCollection& PropertySheets() { return sheets_; }
    // Sends the message to every page in order; the first non-zero answer
    // (0 when none).
    qintptr Broadcast(int Msg, qintptr Param);
    // The page shown (null when there is none).
    TPropertySheet* ActivePage() const;

private:
    TPropertySheetCollection sheets_;
};

// The host's version-information page ("TVersionInfoPage").
class HOSTDESIGN_EXPORT TVersionInfoPage : public TPropertySheetPage {
public:
    TVersionInfoPage();
    // 104 loads, 105 stores (the parameter is a TVersionInfo*), 110 checks
    // the values: a version number that is not a whole number from 0 to
    // 65535, a locale that is not a number from 1 to 4294967295 (decimal,
    // or hexadecimal after "$" or "0x"), a value without a key name and a
    // key listed twice are refused with an error box naming the field.
    qintptr PropertySheetBroadcast(int Msg, qintptr Param) override;
    void Load(const TVersionInfo& Info);
    void Store(TVersionInfo& Info) const;
    // An error text for the first refused value; empty when all are fine.
    QString Check() const;

    QCheckBox* IncludeVerInfo;
    QLineEdit* MajorVersion;
    QLineEdit* MinorVersion;
    QLineEdit* Release;
    QLineEdit* Build;
    QCheckBox* AutoIncBuild;
    QLineEdit* LocaleID;
    QTableWidget* KeyList; // columns "Key" and "Value"
};

// The base of the options forms: a property-sheet control above OK,
// Cancel and Help (fixed places, as laid out by the host).  OK asks the
// pages (110) and closes with mrOk only when none refuses.
class HOSTDESIGN_EXPORT TBaseOptionsForm : public QDialog {
public:
    explicit TBaseOptionsForm(TComponent* AOwner, QWidget* Parent = nullptr);
    ~TBaseOptionsForm() override;
    // The page shown changed (or the dialog opens at its first page): that
    // page is told it is shown.
    void PropertySheetControl1Change(const void* Sender);
    TModalResult ShowModal() { return ShowModalForm(this); }
    void OKButtonClick();

    TComponent* Owner() const { return owner_; }
    TPropertySheetControl* PropertySheetControl1;
    QPushButton* OKButton;
    QPushButton* CancelButton;
    QPushButton* HelpButton;
    // The object the last page change was run for.
    const void* LastChangeSender = nullptr;

private:
    TComponent* owner_;
};

// The host's dialog of a package's pages shown by class name.
class HOSTDESIGN_EXPORT TBaseEnvironmentDialog : public TBaseOptionsForm {
public:
    using TBaseOptionsForm::TBaseOptionsForm;
};

// The host's project-options dialog: besides the pages, the "Default" box
// (keep these options for new projects) and the two lists of interfaces
// the dialog keeps for its pages and option objects.
class HOSTDESIGN_EXPORT TProjectOptionsDialog : public TBaseOptionsForm {
public:
    TProjectOptionsDialog(TComponent* AOwner, const QString& AProjName, QWidget* Parent = nullptr);
    QString ProjName;
    QCheckBox* cbDefault;
    std::unique_ptr<TInterfaceList> FSheetInterfaces;
    std::unique_ptr<TInterfaceList> FOptionInterfaces;
};
