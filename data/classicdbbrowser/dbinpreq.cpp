// The engine's input-request dialog (see dbinpreq.h).
#include "classicdbbrowser/dbinpreq.h"

#include "hostcore/Registrations.h"

#include "loom/Dialogs.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cstring>

namespace {

// Asks the user to answer an input request from the engine and hands the choice back in the same
// request record. initialization creates the one handler and an init procedure that registers it
// with the session; from then on the session's cbInputReq callback leads to Callback, which shows
// the dialog modally. The dialog only reads the request, and Callback writes the answer after OK.
// finalization withdraws the init procedure before it deletes the handler.
QString fixedText(const char* chars, std::size_t size)
{
    // The length stops at the first NUL or at the array's end, so a completely filled array
    // without a terminator is not overrun.
    return QString::fromLatin1(chars, qsizetype(strnlen(chars, size)));
}

TInputReqClass* singleton = nullptr;
kx::RegistrationHandle gInitProc;

} // namespace

TInputReqDialog::TInputReqDialog(const TVQEInputReq& request, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Input Requested"));
    setObjectName(QStringLiteral("InputReqDialog"));
    auto* layout = new QVBoxLayout(this);
    auto* message = new QLabel(fixedText(request.Message, sizeof request.Message), this);
    message->setObjectName(QStringLiteral("MessagePanel"));
    message->setWordWrap(true);
    layout->addWidget(message);
    // At most four entries are shown, even if the record claims more.
    const int count = std::min<int>(request.EntryCount, 4);
    choices_ = new QWidget(this);
    choices_->setObjectName(QStringLiteral("ChoicePanel"));
    choices_->setFixedWidth(360);
    help_ = new QLabel(this);
    help_->setObjectName(QStringLiteral("HelpPanel"));
    help_->setWordWrap(true);
    int height = 0;
    for (int i = 0; i < count; ++i) {
        auto* b = new QRadioButton(fixedText(request.Entries[i].Keyword, sizeof request.Entries[i].Keyword), choices_);
        b->setObjectName(QStringLiteral("Choice%1").arg(i + 1));
        const int h = b->sizeHint().height();
        // The buttons are placed by hand: with a height of 20 their tops are at 7, 29 and 51, so
        // three buttons end at 71 and the panel becomes 78 high.
        b->setGeometry(5, i * (h + 2) + 7, choices_->width() - 10, h);
        const QString help = fixedText(request.Entries[i].Help, sizeof request.Entries[i].Help);
        // The help text is captured by value, so the handler does not depend on the request
        // record.
        connect(b, &QRadioButton::clicked, this, [this, help] { help_->setText(help); });
        buttons_ << b;
        height = i * (h + 2) + 7 + h;
    }
    choices_->setFixedHeight(height + 7);
    layout->addWidget(choices_);
    layout->addWidget(help_);
    save_ = new QCheckBox(QStringLiteral("Don't Prompt Again"), this);
    save_->setObjectName(QStringLiteral("DontPrompt"));
    save_->setChecked(request.Save != 0);
    layout->addWidget(save_);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    box->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("OK"));
    box->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("Cancel"));
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(box);
    if (!buttons_.isEmpty()) {
        // SelectedEntry counts from 1; with three buttons, 0 or 4 falls back to the first.
        const int selected =
            request.SelectedEntry >= 1 && request.SelectedEntry <= buttons_.size() ? request.SelectedEntry : 1;
        QRadioButton* b = buttons_[selected - 1];
        b->setChecked(true);
        b->setFocus();
        // setChecked does not emit clicked, so the initial help has to be set here.
        help_->setText(fixedText(request.Entries[selected - 1].Help, sizeof request.Entries[selected - 1].Help));
    }
}

// Returns the zero-based index of the checked button, or -1 if none is checked; Callback adds 1,
// which turns -1 into entry 0.
int TInputReqDialog::Chosen() const
{
    for (int i = 0; i < buttons_.size(); ++i)
        if (buttons_[i]->isChecked()) return i;
    return -1;
}

bool TInputReqDialog::DontPrompt() const { return save_->isChecked(); }

TInputReqClass::TInputReqClass() = default;

TInputReqClass::~TInputReqClass()
{
    // The remembered session is used only while it is still the current one; otherwise the pointer
    // is compared but not followed.
    if (session_ && CurrentSession() == session_) session_->UnregisterCallback(cbInputReq);
}

void TInputReqClass::Register(TSession& session)
{
    session_ = &session;
    // The callback captures this, so the handler must outlive its registration.
    session.RegisterCallback(cbInputReq, [this](void* buffer) {
        // The engine fills the singleton's buffer; another buffer is copied in.
        if (buffer != &buffer_) std::memcpy(&buffer_, buffer, sizeof buffer_);
        const TCBRType answer = Callback(&buffer_);
        // Carries the user's answer back into the caller's own buffer.
        if (buffer != &buffer_) std::memcpy(buffer, &buffer_, sizeof buffer_);
        return answer;
    });
}

TCBRType TInputReqClass::Callback(void* buffer)
{
    try {
        auto* request = static_cast<TVQEInputReq*>(buffer);
        TInputReqDialog dialog(*request);
        // Anything but OK leaves the request untouched and tells the engine to use its default.
        if (ShowModalForm(&dialog) != mrOk) return cbrUSEDEF;
        request->SelectedEntry = quint16(dialog.Chosen() + 1);
        request->Save = dialog.DontPrompt() ? 1 : 0;
        return cbrCHKINPUT;
    } catch (...) {
        // Exceptions stop here and become the default answer instead of passing into the engine's
        // call.
        return cbrUSEDEF;
    }
}

namespace dbinpreq {

TInputReqClass* InputReq() { return singleton; }

void initialization()
{
    singleton = new TInputReqClass();
    const auto initProc = RegisterVQEInitProc([] {
        if (singleton) singleton->Register(Session());
    });
    gInitProc = kx::RegistrationHandle([initProc] { UnregisterVQEInitProc(initProc); });
}

void finalization()
{
    gInitProc.reset();
    delete singleton;
    singleton = nullptr;
}

} // namespace dbinpreq
