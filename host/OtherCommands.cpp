// The Edit, Search, Component, Tools and Help menus' host commands, and the
// check that every offered item does something.
#include "HostCommands.h"

#include "hostcore/PackageLoader.h"
#include "hostdesign/DesktopForms.h"
#include "hostdesign/EditorAPI.h"
#include "hostdesign/EditorSubViews.h"
#include "hostdesign/EditorViews.h"
#include "hostdesign/EditorWidget.h"
#include "hostdesign/HelpAPI.h"
#include "hostdesign/MainMenu.h"
#include "hostdesign/OptionsDialog.h"
#include "hostdesign/ToolsAPI.h"
#include "loom/Dialogs.h"
#include "loom/Menus.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace kx {

namespace {

void bind(const char* Name, std::function<void()> Command)
{
    if (TMenuItem* item = HostMainMenu()->FindItem(QString::fromLatin1(Name));
        item && !item->OnClick && !item->Action())
        item->OnClick = [Command = std::move(Command)](TComponent*) { Command(); };
}

TEditorWidget* needEditor()
{
    TEditorWidget* editor = frontEditorWidget();
    if (!editor || !editor->View()) MessageDlg(QStringLiteral("No file is open in the editor."), mtInformation, mbOK);
    return editor && editor->View() ? editor : nullptr;
}

// Search > Find...: the text searched from the caret on; the caret goes to
// the match.
void find()
{
    TEditorWidget* editor = needEditor();
    if (!editor) return;
    static QString last;
    QString text = last;
    if (!InputQuery(QStringLiteral("Find Text"), QStringLiteral("&Text to find:"), text) || text.isEmpty()) return;
    last = text;
    const TOTAEditPos from = editor->View()->GetCursorPos();
    const QTextDocument* doc = editor->document();
    const QTextBlock block = doc->findBlockByNumber(from.Line - 1);
    const int start = block.isValid() ? block.position() + qMin(from.Col - 1, block.length() - 1) : 0;
    QTextCursor found = doc->find(text, start);
    if (found.isNull()) found = doc->find(text, 0);
    if (found.isNull()) {
        MessageDlg(QStringLiteral("Search string '%1' not found").arg(text), mtInformation, mbOK);
        return;
    }
    // The caret after the match, as a search leaves it.
    editor->View()->SetCursorPos({found.positionInBlock() + 1, found.blockNumber() + 1});
    editor->Refresh();
}

// The sub-view frame of the page in front (null for the code view).
TViewFrame* frontFrame()
{
    QTabWidget* area = editorArea();
    auto* tabs = area ? dynamic_cast<TEditorViewTabs*>(area->currentWidget()) : nullptr;
    return tabs && tabs->currentIndex() > 0 ? tabs->Frame(tabs->currentIndex()) : nullptr;
}

// Selects Length characters at Offset of the view's buffer, the caret
// after them.
void selectInView(TEditorWidget* Editor, qsizetype Offset, qsizetype Length)
{
    const IPtr<TEditView> view = Editor->View();
    const TOTAEditPos from = view->OffsetToEditPos(Offset);
    const TOTAEditPos to = view->OffsetToEditPos(Offset + Length);
    view->Select(from, to);
    view->SetCursorPos(to);
    Editor->Refresh();
}

// Search > Replace...: the text to find, its replacement and whether case
// counts; OK replaces the next occurrence from the caret on, Replace All
// every one, in one step that Undo takes back.
class TReplaceDlg : public QDialog {
public:
    TReplaceDlg()
    {
        setWindowTitle(QStringLiteral("Replace Text"));
        setObjectName(QStringLiteral("ReplaceDialog"));
        auto* layout = new QFormLayout(this);
        FindEdit = new QLineEdit(this);
        FindEdit->setObjectName(QStringLiteral("FindText"));
        ReplaceEdit = new QLineEdit(this);
        ReplaceEdit->setObjectName(QStringLiteral("ReplaceText"));
        CaseSensitive = new QCheckBox(QStringLiteral("&Case sensitive"), this);
        CaseSensitive->setObjectName(QStringLiteral("CaseSensitive"));
        layout->addRow(QStringLiteral("&Text to find:"), FindEdit);
        layout->addRow(QStringLiteral("&Replace with:"), ReplaceEdit);
        layout->addRow(CaseSensitive);
        // Help is answered as every dialog's Help is (the help services).
        auto* buttons =
            new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
        buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("OKButton"));
        buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("CancelButton"));
        buttons->button(QDialogButtonBox::Help)->setObjectName(QStringLiteral("HelpButton"));
        auto* all = buttons->addButton(QStringLiteral("Replace &All"), QDialogButtonBox::ActionRole);
        all->setObjectName(QStringLiteral("ReplaceAllButton"));
        layout->addRow(buttons);
        connect(buttons, &QDialogButtonBox::accepted, this, [this] { done(mrOk); });
        connect(buttons, &QDialogButtonBox::rejected, this, [this] { done(mrCancel); });
        connect(all, &QPushButton::clicked, this, [this] { done(mrAll); });
    }
    QLineEdit* FindEdit;
    QLineEdit* ReplaceEdit;
    QCheckBox* CaseSensitive;
};

void replace()
{
    if (TViewFrame* frame = frontFrame(); frame && frame->OnSearchReplace && (frame->SearchState() & ssCanReplace)) {
        frame->SearchReplace();
        return;
    }
    TEditorWidget* editor = needEditor();
    if (!editor) return;
    static QString lastFind, lastReplace;
    static bool lastCase = false;
    TReplaceDlg dlg;
    dlg.FindEdit->setText(lastFind);
    dlg.ReplaceEdit->setText(lastReplace);
    dlg.CaseSensitive->setChecked(lastCase);
    const TModalResult result = ShowModalForm(&dlg);
    if (result != mrOk && result != mrAll) return;
    const QString text = dlg.FindEdit->text();
    if (text.isEmpty()) return;
    lastFind = text;
    lastReplace = dlg.ReplaceEdit->text();
    lastCase = dlg.CaseSensitive->isChecked();
    const Qt::CaseSensitivity cs = lastCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    const IPtr<TEditView> view = editor->View();
    TEditBuffer* buffer = view->Buffer();
    if (buffer->GetIsReadOnly()) {
        MessageDlg(QStringLiteral("%1 is read-only.").arg(buffer->GetFileName()), mtError, mbOK);
        return;
    }
    if (result == mrAll) {
        QList<qsizetype> at;
        for (qsizetype i = buffer->Text().indexOf(text, 0, cs); i >= 0;
             i = buffer->Text().indexOf(text, i + text.size(), cs))
            at << i;
        if (at.isEmpty()) {
            MessageDlg(QStringLiteral("Search string '%1' not found").arg(text), mtInformation, mbOK);
            return;
        }
        // From the end, so the offsets before stay true.
        buffer->BeginUndoGroup();
        for (auto it = at.crbegin(); it != at.crend(); ++it) buffer->Replace(*it, text.size(), lastReplace);
        buffer->EndUndoGroup();
        selectInView(editor, at.last() + (lastReplace.size() - text.size()) * (at.size() - 1), lastReplace.size());
        return;
    }
    // The next occurrence from the caret on, else from the top.
    const qsizetype from = qBound<qsizetype>(0, view->PosToOffset(view->GetCursorPos()), buffer->Text().size());
    qsizetype found = buffer->Text().indexOf(text, from, cs);
    if (found < 0) found = buffer->Text().indexOf(text, 0, cs);
    if (found < 0) {
        MessageDlg(QStringLiteral("Search string '%1' not found").arg(text), mtInformation, mbOK);
        return;
    }
    buffer->Replace(found, text.size(), lastReplace);
    selectInView(editor, found, lastReplace.size());
}

// Search > Incremental Search: what is typed next into the edit view is
// searched as it grows, from the caret on; the match is selected.
// Backspace takes the last character back; Enter, Escape, another key
// or leaving the view ends the search (another key then acts as usual).
class TIncrementalSearch : public QObject {
public:
    explicit TIncrementalSearch(TEditorWidget* Editor) : QObject(Editor), editor_(Editor)
    {
        const IPtr<TEditView> view = Editor->View();
        start_ = view->PosToOffset(view->GetCursorPos());
        Editor->installEventFilter(this);
        status();
    }
    static TIncrementalSearch* of(TEditorWidget* Editor)
    {
        for (QObject* child : Editor->children())
            if (auto* search = dynamic_cast<TIncrementalSearch*>(child)) return search;
        return nullptr;
    }

protected:
    bool eventFilter(QObject*, QEvent* Event) override
    {
        if (Event->type() == QEvent::FocusOut) {
            end();
            return false;
        }
        if (Event->type() != QEvent::KeyPress) return false;
        auto* key = static_cast<QKeyEvent*>(Event);
        if (key->key() == Qt::Key_Escape || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            end();
            return true;
        }
        if (key->key() == Qt::Key_Backspace) {
            pattern_.chop(1);
            search();
            return true;
        }
        const QString typed = key->text();
        if (typed.isEmpty() || !typed.at(0).isPrint() || (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            end();
            return false;
        }
        pattern_ += typed;
        search();
        return true;
    }

private:
    void search()
    {
        const QString& text = editor_->View()->Buffer()->Text();
        if (pattern_.isEmpty()) {
            selectInView(editor_, qMin(start_, text.size()), 0);
        } else {
            qsizetype found = text.indexOf(pattern_, qMin(start_, text.size()), Qt::CaseInsensitive);
            if (found < 0) found = text.indexOf(pattern_, 0, Qt::CaseInsensitive);
            failed_ = found < 0;
            if (!failed_) selectInView(editor_, found, pattern_.size());
        }
        status();
    }
    void status()
    {
        if (QMainWindow* w = hostMainWindow())
            w->statusBar()->showMessage(failed_ ? QStringLiteral("Search for '%1' failed").arg(pattern_)
                                                : QStringLiteral("Searching for: %1").arg(pattern_));
    }
    void end()
    {
        editor_->removeEventFilter(this);
        if (QMainWindow* w = hostMainWindow()) w->statusBar()->clearMessage();
        deleteLater();
    }
    TEditorWidget* editor_;
    qsizetype start_ = 0;
    QString pattern_;
    bool failed_ = false;
};

void incrementalSearch()
{
    if (TViewFrame* frame = frontFrame();
        frame && frame->OnSearchIncremental && (frame->SearchState() & ssCanIncremental)) {
        frame->SearchIncremental();
        return;
    }
    TEditorWidget* editor = needEditor();
    if (!editor || TIncrementalSearch::of(editor)) return;
    new TIncrementalSearch(editor);
    editor->setFocus();
}

// Search > Go to Line Number...
void gotoLine()
{
    TEditorWidget* editor = needEditor();
    if (!editor) return;
    QString text = QString::number(editor->View()->GetCursorPos().Line);
    if (!InputQuery(QStringLiteral("Go to Line Number"), QStringLiteral("&Enter new line number:"), text)) return;
    bool ok = false;
    const int line = text.trimmed().toInt(&ok);
    const int lines = editor->document()->blockCount();
    if (!ok || line < 1 || line > lines) {
        MessageDlg(QStringLiteral("Line number must be between 1 and %1").arg(lines), mtError, mbOK);
        return;
    }
    editor->View()->SetCursorPos({1, line});
    editor->Refresh();
}

QString packageLine(const PackageStatus& p)
{
    QString line = p.info.name;
    if (!p.info.description.isEmpty()) line += QStringLiteral(" - ") + p.info.description;
    if (p.state == PackageState::Failed) line += QStringLiteral(" (failed: %1)").arg(p.error);
    return line;
}

// Component > Install Packages...: the loaded packages; Add... loads one
// more through the loader.
class TInstallPackagesDlg : public QDialog {
public:
    explicit TInstallPackagesDlg(PackageLoader& Loader) : loader_(Loader)
    {
        setWindowTitle(QStringLiteral("Install Packages"));
        setObjectName(QStringLiteral("InstallPackagesDlg"));
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(new QLabel(QStringLiteral("Design &packages:"), this));
        list_ = new QListWidget(this);
        list_->setObjectName(QStringLiteral("PackageList"));
        layout->addWidget(list_, 1);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
        auto* add = buttons->addButton(QStringLiteral("&Add..."), QDialogButtonBox::ActionRole);
        add->setObjectName(QStringLiteral("AddButton"));
        buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("OKButton"));
        buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("CancelButton"));
        layout->addWidget(buttons);
        connect(buttons, &QDialogButtonBox::accepted, this, [this] { done(mrOk); });
        connect(buttons, &QDialogButtonBox::rejected, this, [this] { done(mrCancel); });
        connect(add, &QPushButton::clicked, this, [this] { Add(); });
        Fill();
    }
    void Fill()
    {
        list_->clear();
        for (const PackageStatus& p : loader_.packages())
            if (p.state != PackageState::Unloaded) {
                auto* item = new QListWidgetItem(packageLine(p), list_);
                item->setData(Qt::UserRole, p.info.name);
            }
    }
    void Add()
    {
        TOpenDialog dlg;
        dlg.Title = QStringLiteral("Add Design Package");
        dlg.Filter = QStringLiteral("Packages (*.so;*.kpl)|*.so;*.kpl|All files|*");
        if (!dlg.Execute()) return;
        QString error;
        if (!loader_.loadPackage(dlg.FileName, &error)) {
            MessageDlg(error, mtError, mbOK);
            return;
        }
        runIdleHandlers();
        Fill();
    }

private:
    PackageLoader& loader_;
    QListWidget* list_;
};

// Help > About...: the host's name and the packages it loaded.
class TAboutDlg : public QDialog {
public:
    explicit TAboutDlg(PackageLoader& Loader)
    {
        const QString title =
            Application()->Title.isEmpty() ? QCoreApplication::applicationName() : Application()->Title;
        setWindowTitle(QStringLiteral("About %1").arg(title));
        setObjectName(QStringLiteral("AboutBox"));
        auto* layout = new QVBoxLayout(this);
        auto* name = new QLabel(title, this);
        name->setObjectName(QStringLiteral("ProductName"));
        QFont f = name->font();
        f.setBold(true);
        f.setPointSize(f.pointSize() + 4);
        name->setFont(f);
        layout->addWidget(name);
        layout->addWidget(new QLabel(QStringLiteral("Installed packages:"), this));
        auto* list = new QListWidget(this);
        list->setObjectName(QStringLiteral("PackageList"));
        for (const PackageStatus& p : Loader.packages())
            if (p.state != PackageState::Unloaded) list->addItem(packageLine(p));
        layout->addWidget(list, 1);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
        buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("OKButton"));
        layout->addWidget(buttons);
        connect(buttons, &QDialogButtonBox::accepted, this, [this] { done(mrOk); });
    }
};

// The environment (and project) options dialog as a person sees it: the
// page tree on the left, the page in front on the right, OK and Cancel.
class TOptionsDlg : public QDialog {
public:
    explicit TOptionsDlg(OptionsDialogState& State) : state_(State)
    {
        setWindowTitle(State.dialogName.compare(ProjectOptionsDialog, Qt::CaseInsensitive) == 0
                           ? QStringLiteral("Project Options")
                           : QStringLiteral("Options"));
        setObjectName(QStringLiteral("OptionsDialog"));
        auto* layout = new QVBoxLayout(this);
        auto* row = new QHBoxLayout;
        tree_ = new QTreeWidget(this);
        tree_->setObjectName(QStringLiteral("PageTree"));
        tree_->setHeaderHidden(true);
        stack_ = new QStackedWidget(this);
        empty_ = new QLabel(this);
        empty_->setAlignment(Qt::AlignCenter);
        stack_->addWidget(empty_);
        row->addWidget(tree_, 1);
        row->addWidget(stack_, 3);
        layout->addLayout(row, 1);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
        buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("OKButton"));
        buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("CancelButton"));
        layout->addWidget(buttons);
        connect(buttons, &QDialogButtonBox::accepted, this, [this] { done(mrOk); });
        connect(buttons, &QDialogButtonBox::rejected, this, [this] { done(mrCancel); });
        // The page tree: "Deployment.Connection Profile Manager" under "Deployment".
        QHash<QString, QTreeWidgetItem*> nodes;
        for (const QString& path : State.pagePaths) {
            QTreeWidgetItem* parent = nullptr;
            QString sofar;
            for (const QString& part : path.split(QLatin1Char('.'))) {
                sofar = sofar.isEmpty() ? part : sofar + QLatin1Char('.') + part;
                QTreeWidgetItem*& node = nodes[sofar.toLower()];
                if (!node) {
                    node = parent ? new QTreeWidgetItem(parent, {part}) : new QTreeWidgetItem(tree_, {part});
                    node->setData(0, Qt::UserRole, sofar);
                }
                parent = node;
            }
        }
        tree_->expandAll();
        connect(tree_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
            if (item) Show(item->data(0, Qt::UserRole).toString());
        });
        if (State.selected) ShowSelected();
        else if (!State.pagePath.isEmpty()) Show(State.pagePath);
        else if (!State.pagePaths.isEmpty()) Show(State.pagePaths.first());
    }
    // The page widgets stay their pages'.
    ~TOptionsDlg() override
    {
        for (QWidget* w : shown_)
            if (w) {
                stack_->removeWidget(w);
                w->setParent(nullptr);
                w->hide();
            }
    }
    void Show(const QString& Path)
    {
        if (state_.ShowPage(Path)) ShowSelected();
    }

private:
    void ShowSelected()
    {
        TPropertySheet* page = state_.selected;
        QWidget* w = page ? page->PageWidget() : nullptr;
        if (!w) {
            empty_->setText(page ? (page->Caption().isEmpty() ? page->AreaPath() : page->Caption()) : QString());
            stack_->setCurrentWidget(empty_);
            return;
        }
        if (stack_->indexOf(w) < 0) {
            stack_->addWidget(w);
            shown_ << w;
        }
        stack_->setCurrentWidget(w);
    }

    OptionsDialogState& state_;
    QTreeWidget* tree_;
    QStackedWidget* stack_;
    QLabel* empty_;
    QList<QPointer<QWidget>> shown_;
};

// How many connections a signal of an object has (QObject's count is
// protected; a member pointer formed through a subclass reaches it).
struct SignalReceivers : QObject {
    static int count(const QObject* Object, const char* Signal)
    {
        return (Object->*(&SignalReceivers::receivers))(Signal);
    }
};

// Whether a Help button already does something: a handler of its own, or
// (in a button box) a handler of the box's help request.
bool helpButtonAnswered(QAbstractButton* Button)
{
    const int own = SignalReceivers::count(Button, SIGNAL(clicked(bool)));
    auto* box = qobject_cast<QDialogButtonBox*>(Button->parentWidget());
    if (!box || !box->buttons().contains(Button)) return own > 0;
    // The box listens to its buttons itself; a help-role button asks
    // through the box's help request, another through the box's click.
    if (own > 1) return true;
    if (box->buttonRole(Button) == QDialogButtonBox::HelpRole)
        return SignalReceivers::count(box, SIGNAL(helpRequested())) > 0;
    return SignalReceivers::count(box, SIGNAL(clicked(QAbstractButton*))) > 0;
}

// The help of the window a widget is in: the help context of the nearest
// widget that names one ("helpContext"), else the window's title as the
// keyword.
void showHelpFor(QWidget* Widget)
{
    const auto help = Supports<IOTAHelpServices>(KestrixIDEServices());
    if (!help) return;
    for (QWidget* w = Widget; w; w = w->parentWidget()) {
        if (const int context = w->property("helpContext").toInt(); context > 0) {
            help->ShowContextHelp(context);
            return;
        }
        if (w->isWindow()) break;
    }
    QWidget* window = Widget->window();
    help->ShowKeywordHelp(window->windowTitle().isEmpty() ? window->objectName() : window->windowTitle());
}

// The Help button of every window that shows (a page shown later too)
// goes to the host's help services, unless the window answers it itself.
// A message box's Help ends the box, as its other buttons do.
class THelpButtons : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        if (Event->type() != QEvent::Show) return false;
        auto* button = qobject_cast<QAbstractButton*>(Watched);
        if (!button || button->property("kxHelpAnswered").toBool()) return false;
        if (QString(button->text())
                .remove(QLatin1Char('&'))
                .trimmed()
                .compare(QLatin1String("Help"), Qt::CaseInsensitive)
            != 0)
            return false;
        button->setProperty("kxHelpAnswered", true);
        if (qobject_cast<QMessageBox*>(button->window()) || helpButtonAnswered(button)) return false;
        QObject::connect(button, &QAbstractButton::clicked, button, [button] { showHelpFor(button); });
        return false;
    }
};

bool hasHandler(TMenuItem* Item) { return Item->OnClick || Item->Action() || Item->OnPopup; }

void collectUnanswered(TMenuItem* Item, QStringList& Names)
{
    for (int i = 0; i < Item->Count(); ++i) {
        TMenuItem* sub = Item->Items(i);
        if (!sub->Visible() || sub->IsLine()) continue;
        if (sub->Count() > 0) collectUnanswered(sub, Names);
        else if (sub->Enabled() && !hasHandler(sub)) Names << sub->Name();
    }
}

// Hides what does nothing; answers whether anything of the item is still
// shown.
bool hideUnanswered(TMenuItem* Item)
{
    bool shown = false;
    for (int i = 0; i < Item->Count(); ++i) {
        TMenuItem* sub = Item->Items(i);
        if (!sub->Visible() || sub->IsLine()) continue;
        if (sub->Count() > 0) {
            if (hideUnanswered(sub) || hasHandler(sub)) shown = true;
            else sub->SetVisible(false);
        } else if (sub->Enabled() && !hasHandler(sub)) {
            sub->SetVisible(false);
        } else {
            shown = true;
        }
    }
    return shown;
}

} // namespace

TEditorWidget* frontEditorWidget()
{
    QTabWidget* area = editorArea();
    QWidget* page = area ? area->currentWidget() : nullptr;
    if (!page) return nullptr;
    if (auto* editor = dynamic_cast<TEditorWidget*>(page)) return editor;
    for (QPlainTextEdit* edit : page->findChildren<QPlainTextEdit*>())
        if (auto* editor = dynamic_cast<TEditorWidget*>(edit)) return editor;
    return nullptr;
}

void installOtherCommands()
{
    // The Edit menu acts on the focused window's edit handler, else on the
    // view in front (the main window binds them too; this holds without it).
    const std::pair<const char*, int> editItems[] = {
        {"EditUndoItem", eaUndo},          {"EditRedoItem", eaRedo},   {"EditCutItem", eaCut},
        {"EditCopyItem", eaCopy},          {"EditPasteItem", eaPaste}, {"EditDeleteItem", eaDelete},
        {"EditSelectAllItem", eaSelectAll}};
    for (const auto& [name, action] : editItems) bind(name, [a = action] { EditMenuAction(a); });
    bind("SearchFindItem", find);
    bind("SearchReplaceItem", replace);
    bind("SearchIncrementalItem", incrementalSearch);
    bind("SearchGotoItem", gotoLine);
    bind("ComponentInstallItem", [] {
        if (!PackageLoader::host()) return;
        TInstallPackagesDlg dlg(*PackageLoader::host());
        ShowModalForm(&dlg);
    });
    bind("HelpContentsItem", [] {
        if (const auto help = Supports<IOTAHelpServices>(KestrixIDEServices()))
            help->ShowKeywordHelp(QStringLiteral("Contents"));
    });
    bind("HelpAboutItem", [] {
        if (!PackageLoader::host()) return;
        TAboutDlg dlg(*PackageLoader::host());
        ShowModalForm(&dlg);
    });
    // Help buttons that nothing answers go to the help services (the
    // filter sees every widget's events; it acts on a button's first show).
    static QPointer<THelpButtons> helpButtons;
    if (!helpButtons && qApp) {
        helpButtons = new THelpButtons(qApp);
        qApp->installEventFilter(helpButtons);
    }
    // Tools > Options (and the project options) show their pages in a dialog.
    setOptionsDialogRunner([](OptionsDialogState& State) -> TModalResult {
        TOptionsDlg dlg(State);
        return ShowModalForm(&dlg) == mrOk ? mrOk : mrCancel;
    });
}

QStringList unansweredMenuItems()
{
    QStringList names;
    if (TMainMenu* menu = HostMainMenu()) collectUnanswered(menu->Items(), names);
    return names;
}

void hideUnansweredMenuItems()
{
    TMainMenu* menu = HostMainMenu();
    if (!menu) return;
    TMenuItem* root = menu->Items();
    for (int i = 0; i < root->Count(); ++i) {
        TMenuItem* top = root->Items(i);
        if (top->Visible() && !hideUnanswered(top) && !hasHandler(top)) top->SetVisible(false);
    }
}

} // namespace kx
