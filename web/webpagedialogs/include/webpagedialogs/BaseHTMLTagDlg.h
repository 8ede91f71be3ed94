// The base of the element dialogs: a modal form bound to the browser
// control and to one element of its document, either one handed in
// (SetElement) or one it creates and inserts at once (SetHTMLTag).  Every
// change of an attribute control is written straight into the element, and
// one undo unit spans the whole run, so Cancel takes back the whole edit.
//
// Attribute controls are the widgets whose object name begins with "_":
// "_width" stands for the width attribute, "_class" and "_style" for the
// class name and the inline style.  One takes part while it is visible and
// enabled (a widget hidden only because its page of the page control is not
// the current one still counts).  Line edits and combo boxes carry the
// value as their text, check boxes the attribute's presence; a combo item
// "<default>" means the attribute is absent.
//
// The run: FormShow, the modal form through loom's dialog service
// (ShowModalForm, so tests answer it with scripts), FormClose.  ShowModal
// does the three; ExecHTMLDlg creates, binds, inserts, runs and frees.
#pragma once

#include "webpagedialogs/Export.h"

#include "loom/Dialogs.h"
#include "webbrowser/WebBrowserEx.h"

#include <QDialog>
#include <QIcon>
#include <QPointer>

#include <functional>

class QAction;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;

// An up-down bound to a digits field: Position is the field's number,
// clamped to Min..Max when set (the class library's default range 0-100).
class WEBPAGEDIALOGS_EXPORT TUpDown : public QWidget {
public:
    TUpDown(QLineEdit* Associate, QWidget* Parent, const QString& Name, int Min = 0, int Max = 100);
    QLineEdit* Associate() const { return FAssociate; }
    int Min = 0;
    int Max = 100;
    // The number in the field (leading digits), clamped; Min when none.
    int Position() const;
    // Writes the clamped value into the field (a change of the field).
    void SetPosition(int Value);
    void SetRange(int AMin, int AMax);
    // A click on an arrow: the position one up or down, then the field gets the focus.
    void Click(bool Up);

private:
    QLineEdit* FAssociate;
};

// The number a numeric attribute starts with ("2px" gives 2); Default when
// it starts with no digit ("auto", "").
WEBPAGEDIALOGS_EXPORT int LeadingNumber(const QString& Value, int Default);

class WEBPAGEDIALOGS_EXPORT TBaseHTMLTagDialog : public QDialog {
public:
    explicit TBaseHTMLTagDialog(QWidget* AOwner = nullptr);
    ~TBaseHTMLTagDialog() override;

    bool AttributesLoaded() const { return FAttributesLoaded; }
    THTMLElement* Element() const { return FElement.get(); }
    QString HTMLTag() const { return FHTMLTag; }
    // The folder of the page's file: the image chooser's first folder and
    // the base of relative paths.
    QString Path;
    TWebBrowserEx* WebBrowser() const { return FWebBrowser.data(); }
    // Binds the control; the dialog learns when it is destroyed (the element
    // is then dropped and nothing more is written).
    void SetWebBrowser(TWebBrowserEx* AWebBrowser);
    // The markup the dialog describes: the attributes of the controls with
    // a value, each quoted with its quote escaped, and GetInnerHTML.
    QString HTML();
    int HelpContext = 0;

    std::function<void(TBaseHTMLTagDialog* Sender)> OnChange;
    std::function<void(TBaseHTMLTagDialog* Sender, TMarkupPointer* StartPos, bool& Handled)> OnGetInsertionPoint;

    virtual void AddColor(const QString& Name, int ImageIndex);
    virtual void ElementCreated();
    virtual QString GetAttribute(QWidget* Control);
    virtual QString GetDefaultAttributes();
    virtual QString GetInnerHTML();
    virtual void LoadAttributes();
    // Edits an existing element (raises without a bound browser control, or
    // when the control is in user mode).
    virtual void SetElement(THTMLElement* AElement);
    // Creates the element of Tag at the insertion point, replacing one made
    // before.  A failure is shown through ShowElementCreateError, the undo
    // unit is closed with nothing left in the document, and EAbort is raised.
    virtual void SetHTMLTag(const QString& Tag);
    virtual void RemoveAttribute(const QString& Name);
    virtual void UpdateAttribute(QWidget* Control, const QString& Value);

    // Stored only.
    void SetInsertionPoint(THTMLElement* ParentElement, int OffsetX, int OffsetY);
    // Puts Value into the control and handles it as a change of the control.
    void UpdateControl(QWidget* Control, const QString& Value);
    // Takes the element with what it holds out of the document.
    void DeleteElement();
    // FormShow, the modal form, FormClose; the modal result.
    int ShowModal();

    // The attribute controls of the form, in creation order; the name of
    // the attribute one stands for.
    QList<QWidget*> AttributeControls() const;
    static QString AttributeName(const QWidget* Control);
    // Visible (its own state and its parents', pages of the page control
    // excepted) and enabled.
    bool IsActiveControl(const QWidget* Control) const;
    // Visible as IsActiveControl says and on the current page.
    bool IsOnScreen(const QWidget* Control) const;
    bool ElementChanged() const { return FElementChanged; }

    // Handlers of the form.
    void ControlChange(QWidget* Sender);
    void ColorComboEnter(QComboBox* Combo);
    void LoadColorValue(QComboBox* Combo);
    // Digits and Backspace pass; anything else is dropped.
    static bool CheckKeyPress(QChar Key);
    void HelpButtonClick();
    void BrowseImageActionBeforeExecute();
    virtual void FormShow();
    virtual void FormClose(int ModalResult);

    // The colour swatches of the 138 web colours, in the table's order.
    const QList<QIcon>& ImageList1() const { return FImageList1; }
    const QList<QImage>& SwatchImages() const { return FSwatches; }

    QPushButton* OkButton = nullptr;
    QPushButton* CancelButton = nullptr;
    QPushButton* HelpButton = nullptr;
    QGroupBox* AttrGroupBox = nullptr;
    QStackedWidget* PageControl1 = nullptr;
    QWidget* FirstTab = nullptr;
    // The image chooser (Ctrl+O) and the open dialog it runs.
    QAction* BrowseImageAction = nullptr;
    TOpenDialog BrowseImageDialog;
    // Run when the image chooser accepts a file.
    std::function<void(const QString& FileName)> OnBrowseImageAccept;

protected:
    // For the forms of the subclasses: a field of digits with its up-down,
    // an attribute control connected to ControlChange (call ConnectControls
    // once every control is made), a colour box.
    QLineEdit* AddDigitEdit(const QString& Name, QWidget* Parent);
    QComboBox* AddColorCombo(const QString& Name, QWidget* Parent);
    static QLineEdit* AddEdit(const QString& Name, QWidget* Parent);
    // A combo box of free text (its list filled by the caller).
    static QComboBox* AddTextCombo(const QString& Name, QWidget* Parent);
    static QComboBox* AddListCombo(const QString& Name, const QStringList& Items, QWidget* Parent);
    // A field with the controls beside it, as one row of a form.
    static QWidget* FieldRow(QWidget* Field, QWidget* Extra1, QWidget* Extra2 = nullptr);
    // A value in double quotes, the quote inside escaped.
    static QString QuoteValue(const QString& Value);
    void ConnectControls();
    // Runs the image chooser (the action's handler).
    void BrowseImage();
    void MarkChanged() { FElementChanged = true; }
    void MarkUnchanged() { FElementChanged = false; }
    void FireChange();
    // The browser's markup services and document; null when unbound.
    THTMLMarkupServices* Services() const;
    bool EditableBrowser() const;

    bool FLoadAttributes = false;
    bool FAttributesLoaded = false;
    QString FHTMLTag;
    QPointer<TWebBrowserEx> FWebBrowser;
    THTMLElement::Ptr FElement;
    THTMLElement* FParentElement = nullptr;
    int FOffsetX = 0;
    int FOffsetY = 0;
    bool FNeedsUndoUnit = true;
    bool FElementChanged = false;

private:
    void browserDestroyed();
    void openUnit(const QString& Title);
    void closeUnit();
    QList<QIcon> FImageList1;
    QList<QImage> FSwatches;
    QObject* FFieldFilter = nullptr;
    bool FUnitOpen = false;
    int FUndoCountAtOpen = 0;
    QMetaObject::Connection FDestroyedConnection;
};

using TBaseHTMLDlgClass = TBaseHTMLTagDialog* (*)(QWidget* AOwner);
template <class T>
TBaseHTMLTagDialog* HTMLDialogClass(QWidget* AOwner)
{
    return new T(AOwner);
}

// Creates a dialog of the class, binds the control, creates and inserts the
// element of HTMLTag, runs the dialog and frees it; the modal result
// (mrCancel when the element could not be made).
WEBPAGEDIALOGS_EXPORT int ExecHTMLDlg(TBaseHTMLDlgClass DialogClass, QWidget* Owner, TWebBrowserEx* WebBrowser,
                                      const QString& HTMLTag);

WEBPAGEDIALOGS_EXPORT extern const QString sDefaultItem;      // "<default>"
WEBPAGEDIALOGS_EXPORT extern const QString sSelectImageTitle; // "Select Image"
WEBPAGEDIALOGS_EXPORT extern const QString sSelectImageFilter;
WEBPAGEDIALOGS_EXPORT extern const QString sNoWebBrowser;
WEBPAGEDIALOGS_EXPORT extern const QString sNotEditable;
