// The host's page-graph wizards: the page kinds and the host wizard that
// runs a package's wizard on the simple wizard form.
#include "hostdesign/KestrixWizards.h"

#include "loom/Dialogs.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace mrwizards {

// Declared early because the page frames keep a pointer to it; their methods that call into it are
// defined below the class.
class TMrHostWizard;

// The frame of a page: its texts and image, shown by the host wizard that
// took it.
class TMrPageFrame : public TWizardFrame {
public:
    TMrPageFrame() : TWizardFrame(nullptr, nullptr) {}
    QString GetTitle() override { return Title; }
    QString GetDescription() override { return Description; }
    void Show(bool GoingBack) override;
    QString Name, Title, Description;
    QPixmap Image;
    // Null until the host wizard's take() accepts the frame, so the code that uses it has to check
    // first.
    TMrHostWizard* Host = nullptr;
};

// IWizardPage over a frame of type F; the frame is freed with the page
// unless a host wizard's form took it (the form frees it then).
template <class Intf, class F>
class TPage : public TInterfacedObject, public Intf {
public:
    KX_INTERFACES(Intf)
    TPage() : frame_(new F) {}
    ~TPage() override
    {
        // A frame that was already deleted reads as null here, and one with a parent is left to
        // that parent, so neither is deleted twice.
        if (frame_ && !frame_->parent()) delete frame_.data();
    }
    QString GetName() override { return frame_ ? frame_->Name : QString(); }
    void SetName(const QString& v) override
    {
        if (frame_) frame_->Name = v;
    }
    QString GetTitle() override { return frame_ ? frame_->Title : QString(); }
    void SetTitle(const QString& v) override
    {
        if (frame_) frame_->Title = v;
    }
    QString GetDescription() override { return frame_ ? frame_->Description : QString(); }
    void SetDescription(const QString& v) override
    {
        if (frame_) frame_->Description = v;
    }
    QPixmap GetImage() override { return frame_ ? frame_->Image : QPixmap(); }
    void SetImage(const QPixmap& v) override
    {
        if (frame_) frame_->Image = v;
    }
    TWizardFrame* GetFrame() override { return frame_; }

protected:
    // Turns null by itself when the frame is deleted. A page that outlives its frame then returns
    // empty values and ignores setters instead of touching freed memory.
    QPointer<F> frame_;
};

class TChoiceFrame : public TMrPageFrame {
public:
    TChoiceFrame()
    {
        setObjectName(QStringLiteral("ChoicePage"));
        layout_ = new QVBoxLayout(this);
        // The stretch stays the last layout item and keeps the buttons at the top; AddChoice
        // relies on it being there.
        layout_->addStretch();
        group_ = new QButtonGroup(this);
    }
    QVBoxLayout* layout_;
    QButtonGroup* group_;
    // The index here is also the button's id in group_, so both have to be filled and cleared
    // together.
    QList<QVariant> values_;
};

class TChoicePage : public TPage<IChoicePage, TChoiceFrame> {
public:
    void Clear() override
    {
        if (!frame_) return;
        // buttons() returns a list of its own, so the loop can go on while each deleted button
        // drops out of the group and the layout.
        for (QAbstractButton* b : frame_->group_->buttons()) delete b;
        frame_->values_.clear();
    }
    void AddChoice(const QString& caption, const QVariant& value) override
    {
        if (!frame_) return;
        auto* b = new QRadioButton(caption, frame_);
        b->setObjectName(QStringLiteral("Choice%1").arg(frame_->values_.size()));
        // The id is the number of values before this one is added: 0 for the first choice, 1 for
        // the second. The value must therefore be appended after this line.
        frame_->group_->addButton(b, int(frame_->values_.size()));
        // Inserts just above the stretch: with two buttons the layout counts 3 items, so the third
        // button goes in at 2.
        frame_->layout_->insertWidget(frame_->layout_->count() - 1, b);
        frame_->values_ << value;
        // The first choice starts checked, so a page with choices has a selection from the start.
        if (frame_->values_.size() == 1) b->setChecked(true);
    }
    QStringList GetChoices() override
    {
        QStringList r;
        if (frame_)
            for (QAbstractButton* b : frame_->group_->buttons()) r << b->text();
        return r;
    }
    void SetSelectedIndex(int index) override
    {
        if (!frame_) return;
        // An index without a button leaves the selection as it is.
        if (QAbstractButton* b = frame_->group_->button(index)) b->setChecked(true);
    }
    // The group also reports -1 when nothing is checked, so callers see one value for no selection
    // and for no frame.
    int GetSelectedIndex() override { return frame_ ? frame_->group_->checkedId() : -1; }
    QVariant GetSelectedValue() override
    {
        const int i = GetSelectedIndex();
        // An index of 0 or more proves that the frame still exists, so no second check is needed.
        return i < 0 ? QVariant() : frame_->values_.value(i);
    }
};

class TOptionsFrame : public TMrPageFrame {
public:
    TOptionsFrame()
    {
        setObjectName(QStringLiteral("OptionsPage"));
        list_ = new QListWidget(this);
        list_->setObjectName(QStringLiteral("Options"));
        (new QVBoxLayout(this))->addWidget(list_);
    }
    // Finds an option by the value stored with it, not by its row. If two options share a value,
    // the first one is found.
    QListWidgetItem* item(int value) const
    {
        for (int i = 0; i < list_->count(); ++i)
            if (list_->item(i)->data(Qt::UserRole).toInt() == value) return list_->item(i);
        return nullptr;
    }
    QListWidget* list_;
};

class TOptionsPage : public TPage<IOptionsPage, TOptionsFrame> {
public:
    void Clear() override
    {
        if (frame_) frame_->list_->clear();
    }
    void AddOption(const QString& caption, int value, bool ticked) override
    {
        if (!frame_) return;
        // Passing the list to the constructor appends the item and makes the list its owner, so
        // Clear frees it.
        auto* item = new QListWidgetItem(caption, frame_->list_);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setData(Qt::UserRole, value);
        item->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
    }
    QStringList GetOptions() override
    {
        QStringList r;
        if (frame_)
            for (int i = 0; i < frame_->list_->count(); ++i) r << frame_->list_->item(i)->text();
        return r;
    }
    // Returns 0 for a ticked option, 1 for an unticked one and -1 when no option has this value or
    // the frame is gone.
    int GetOptionState(int value) override
    {
        QListWidgetItem* item = frame_ ? frame_->item(value) : nullptr;
        if (!item) return -1;
        return item->checkState() == Qt::Checked ? 0 : 1;
    }
    void SetOptionState(int value, bool ticked) override
    {
        if (QListWidgetItem* item = frame_ ? frame_->item(value) : nullptr)
            item->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
    }
};

class TLocationFrame : public TMrPageFrame {
public:
    TLocationFrame();
    void Show(bool GoingBack) override
    {
        // The base call comes first because on the way back it restores the saved button states;
        // updateNext then sets Next from the text that is in the box now.
        TMrPageFrame::Show(GoingBack);
        updateNext();
    }
    bool Hide(bool GoingBack) override
    {
        // The history takes in the typed location only when the user moves forward; going back
        // leaves it unchanged.
        if (!GoingBack) {
            History = currentHistory();
            const QString location = Location->currentText();
            // Clearing and refilling the box would emit currentTextChanged and switch Next off and
            // on, so its signals are held. The text is saved above because clear() empties the
            // edit field too.
            const QSignalBlocker block(Location);
            Location->clear();
            Location->addItems(History);
            Location->setCurrentText(location);
        }
        return true;
    }
    // The history with the location typed first.
    QStringList currentHistory() const
    {
        QStringList history = History;
        const QString location = Location->currentText().trimmed();
        // Moves the location to the front without duplicates: a, b, c with b typed becomes b, a,
        // c. Blank text returns the history unchanged.
        if (!location.isEmpty()) {
            history.removeAll(location);
            history.prepend(location);
        }
        return history;
    }
    void updateNext();
    void browse()
    {
        TOpenDialog dialog;
        dialog.Filter = QStringLiteral("WSDL files (*.wsdl)|*.wsdl|XML files (*.xml)|*.xml");
        dialog.InitialDir = LastDirectory;
        // A cancelled dialog leaves the typed location alone. A chosen file goes through the text
        // change signal, which updates Next.
        if (dialog.Execute()) Location->setCurrentText(dialog.FileName);
    }

    QComboBox* Location;
    QPushButton* Browse;
    QLineEdit* UserName;
    QLineEdit* Password;
    QLineEdit* Proxy;
    QStringList History;
    QString LastDirectory;
};

class TLocationPage : public TPage<IWSDLImporterWizardLocationPage, TLocationFrame> {
public:
    QString GetWSDLLocation() override { return frame_ ? frame_->Location->currentText() : QString(); }
    void SetWSDLLocation(const QString& v) override
    {
        if (frame_) frame_->Location->setCurrentText(v);
    }
    QString GetUserName() override { return frame_ ? frame_->UserName->text() : QString(); }
    void SetUserName(const QString& v) override
    {
        if (frame_) frame_->UserName->setText(v);
    }
    QString GetPassword() override { return frame_ ? frame_->Password->text() : QString(); }
    void SetPassword(const QString& v) override
    {
        if (frame_) frame_->Password->setText(v);
    }
    QString GetProxy() override { return frame_ ? frame_->Proxy->text() : QString(); }
    void SetProxy(const QString& v) override
    {
        if (frame_) frame_->Proxy->setText(v);
    }
    // Includes the text now in the box, even if the page hasn't been left yet, so it can differ
    // from the list passed to SetHistory.
    QStringList GetHistory() override { return frame_ ? frame_->currentHistory() : QStringList(); }
    void SetHistory(const QStringList& v) override
    {
        if (!frame_) return;
        frame_->History = v;
        // Kept aside because clear() would lose what the user or the package has already entered.
        const QString current = frame_->Location->currentText();
        const QSignalBlocker block(frame_->Location);
        frame_->Location->clear();
        frame_->Location->addItems(v);
        frame_->Location->setCurrentText(current);
    }
    void SetLastDirectory(const QString& v) override
    {
        if (frame_) frame_->LastDirectory = v;
    }
    QString GetCurrentDirectory() override
    {
        if (!frame_) return {};
        const QString location = frame_->Location->currentText().trimmed();
        // Text with "://" is taken as a URL and has no directory. An absolute path such as
        // /work/a.wsdl gives /work; a relative path falls through to LastDirectory.
        if (!location.isEmpty() && !location.contains(QStringLiteral("://"))) {
            const QFileInfo info(location);
            if (info.isAbsolute()) return info.absolutePath();
        }
        return frame_->LastDirectory;
    }
};

// The defaults apply when a frame has no saved entry: Next and Cancel on, Back and Finish off.
struct TButtonStates {
    bool back = false, next = true, finish = false, cancel = true;
};

// Runs a package's IMrWizard as a page graph. The package registers a handler under a page's name,
// and that handler returns the page that follows; take() records every page on its way to the
// form.
class TMrHostWizard : public TWizard, public IMrHostWizard {
public:
    KX_INTERFACES(IWizard, IMrHostWizard)
    explicit TMrHostWizard(const IPtr<IMrWizard>& wizard) : mr_(wizard) {}

    // IWizard: the page graph.
    TWizardFrame* GetFirstPage() override { return take(mr_ ? mr_->FirstPage() : IPtr<IWizardPage>()); }
    // Goes from the frame to its page, from the page's name to its handler, and from the handler
    // to the next page. An unknown frame, a missing handler or an empty result gives null.
    TWizardFrame* GetNextPage(TWizardFrame* frame) override
    {
        const IPtr<IWizardPage> page = pages_.value(frame);
        if (!page) return nullptr;
        // The name is read at each step, so a page renamed after AddPage no longer finds its
        // handler.
        const auto handler = handlers_.constFind(page->GetName());
        if (handler == handlers_.constEnd() || !*handler) return nullptr;
        return take((*handler)(page));
    }
    QString GetTitle() override { return mr_ ? mr_->Caption() : QString(); }
    void Cancel() override
    {
        if (mr_) mr_->Cancel();
    }

    // IMrHostWizard
    void AddPage(const QString& name, const TWizardPageHandler& handler) override { handlers_.insert(name, handler); }
    // The base class must be named here, or the function would call itself without end.
    // SetBackButtonEnabled needs no such prefix because the base function has another name.
    void SetNextButtonEnabled(bool v) override { TWizard::SetNextButtonEnabled(v); }
    void SetBackButtonEnabled(bool v) override { SetPrevButtonEnabled(v); }
    void SetFinishButtonEnabled(bool v) override { TWizard::SetFinishButtonEnabled(v); }
    void SetCancelButtonEnabled(bool v) override { TWizard::SetCancelButtonEnabled(v); }
    bool GetNextButtonEnabled() override { return Form()->NextButton->isEnabled(); }
    bool GetBackButtonEnabled() override { return Form()->BackButton->isEnabled(); }
    bool GetFinishButtonEnabled() override { return Form()->FinishButton->isEnabled(); }
    bool GetCancelButtonEnabled() override { return Form()->CancelButton->isEnabled(); }
    QRect GetBounds() override { return Form()->geometry(); }
    void SetBounds(const QRect& r) override { Form()->setGeometry(r); }
    // Gives an empty pointer when the form's current frame didn't come through take().
    IPtr<IWizardPage> GetCurrentPage() override { return pages_.value(Form()->CurrentPage()); }
    TSimpleWizardForm* GetForm() override { return Form(); }
    // Runs the package's wizard once: Start, the form, the last page's handler, then Finish. A run
    // that ends with false skips the last two. Since mr_ is dropped at the end, a second call
    // returns false.
    bool Execute() override
    {
        if (!mr_) return false;
        // The package's wizard holds this one; let go of it when the run ends.
        struct Release {
            TMrHostWizard* self;
            // Runs on every return below, after Finish as well. CreateWizard made the two wizards
            // hold each other, and dropping mr_ breaks that circle so that both can be freed.
            ~Release()
            {
                self->pages_.clear();
                self->handlers_.clear();
                self->mr_ = nullptr;
            }
        } release{this};
        HelpContext = mr_->GetHelpContext();
        mr_->Start();
        if (!TWizard::Execute()) return false;
        // Leaving the last page by Finish runs its handler too.
        if (const IPtr<IWizardPage> page = GetCurrentPage()) {
            const auto handler = handlers_.constFind(page->GetName());
            // The run is over, so the page the handler returns is dropped and not passed to
            // take().
            if (handler != handlers_.constEnd() && *handler) (*handler)(page);
        }
        mr_->Finish();
        return true;
    }

    // Called by a page frame each time it is shown. The image is set in both directions, the
    // buttons only on the way back, since going forward they should stay as the handler left them.
    void showing(TMrPageFrame* frame, bool goingBack)
    {
        SetImage(frame->Image);
        if (!goingBack) return;
        const TButtonStates s = states_.value(frame);
        SetPrevButtonEnabled(s.back);
        TWizard::SetNextButtonEnabled(s.next);
        TWizard::SetFinishButtonEnabled(s.finish);
        TWizard::SetCancelButtonEnabled(s.cancel);
    }

private:
    // Every page enters the graph here. It returns null for an empty page or one without a frame,
    // and then records nothing.
    TWizardFrame* take(const IPtr<IWizardPage>& page)
    {
        TWizardFrame* frame = page ? page->GetFrame() : nullptr;
        if (!frame) return nullptr;
        // Holding the page keeps it alive while its frame is in the form, even if the package lets
        // go of it.
        pages_.insert(frame, page);
        // A frame of another type is still accepted, but it has no Host and so never calls
        // showing().
        if (auto* f = dynamic_cast<TMrPageFrame*>(frame)) f->Host = this;
        // The handler has already run, so button changes it made while creating the page are saved
        // too. Changes made later, while the page is shown, are not.
        states_.insert(frame, {GetBackButtonEnabled(), GetNextButtonEnabled(), GetFinishButtonEnabled(),
                               GetCancelButtonEnabled()});
        return frame;
    }

    IPtr<IMrWizard> mr_;
    QHash<QString, TWizardPageHandler> handlers_;
    QHash<TWizardFrame*, IPtr<IWizardPage>> pages_;
    QHash<TWizardFrame*, TButtonStates> states_;
};

void TMrPageFrame::Show(bool GoingBack)
{
    TWizardFrame::Show(GoingBack);
    if (Host) Host->showing(this, GoingBack);
}

TLocationFrame::TLocationFrame()
{
    setObjectName(QStringLiteral("WSDLLocationPage"));
    Location = new QComboBox(this);
    Location->setObjectName(QStringLiteral("WSDLLocation"));
    Location->setEditable(true);
    Browse = new QPushButton(QStringLiteral("&Browse..."), this);
    Browse->setObjectName(QStringLiteral("Browse"));
    UserName = new QLineEdit(this);
    UserName->setObjectName(QStringLiteral("UserName"));
    Password = new QLineEdit(this);
    Password->setObjectName(QStringLiteral("Password"));
    Password->setEchoMode(QLineEdit::Password);
    Proxy = new QLineEdit(this);
    Proxy->setObjectName(QStringLiteral("Proxy"));
    auto* row = new QHBoxLayout;
    row->addWidget(Location, 1);
    row->addWidget(Browse);
    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("WSDL &Source:"), row);
    form->addRow(QStringLiteral("&User Name:"), UserName);
    form->addRow(QStringLiteral("&Password:"), Password);
    form->addRow(QStringLiteral("Pro&xy:"), Proxy);
    // With the frame as context object, the connection ends when the frame is destroyed.
    connect(Location, &QComboBox::currentTextChanged, this, [this] { updateNext(); });
    connect(Browse, &QPushButton::clicked, this, [this] { browse(); });
}

void TLocationFrame::updateNext()
{
    // The package can set the location before this page is on screen. Without the check, that
    // would change the Next button of whichever page is showing.
    if (Host && Host->Form()->CurrentPage() == this)
        Host->SetNextButtonEnabled(!Location->currentText().trimmed().isEmpty());
}

class TKestrixWizards : public TInterfacedObject, public IKestrixWizards {
public:
    KX_INTERFACES(IKestrixWizards)
    IPtr<IWizardPage> CreatePage(TWizardPageKind kind) override
    {
        switch (kind) {
        // A page object has two bases, so the cast picks the interface base that the returned
        // pointer refers to.
        case TWizardPageKind::Choice: return IPtr<IWizardPage>(static_cast<IChoicePage*>(new TChoicePage));
        case TWizardPageKind::Options: return IPtr<IWizardPage>(static_cast<IOptionsPage*>(new TOptionsPage));
        case TWizardPageKind::WSDLLocation:
            return IPtr<IWizardPage>(static_cast<IWSDLImporterWizardLocationPage*>(new TLocationPage));
        }
        // Reached only for a value outside the listed kinds; the caller then gets an empty
        // pointer.
        return {};
    }
    IPtr<IMrHostWizard> CreateWizard(const IPtr<IMrWizard>& wizard) override
    {
        if (!wizard) return {};
        // The host is held by a counted pointer before the package sees it, so a reference taken
        // and released inside SetWizard can't destroy it.
        IPtr<IMrHostWizard> host(new TMrHostWizard(wizard));
        wizard->SetWizard(host);
        return host;
    }
};

bool gAvailable = true;

} // namespace mrwizards

using namespace mrwizards;

IPtr<IKestrixWizards> KestrixWizards()
{
    // Checked on every call, before the shared object. Switching availability off hides an object
    // that already exists, and switching it on again returns the same one.
    if (!mrwizards::gAvailable) return {};
    static IPtr<IKestrixWizards> wizards(new TKestrixWizards);
    return wizards;
}

void kx::setKestrixWizardsAvailable(bool Available) { mrwizards::gAvailable = Available; }
