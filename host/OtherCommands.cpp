// The Edit, Search, Component, Tools and Help menus' host commands, and the
// check that every offered item does something.
#include "HostCommands.h"

#include "hostcore/PackageLoader.h"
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

#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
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
    if (TMenuItem* item = HostMainMenu()->FindItem(QString::fromLatin1(Name)); item && !item->OnClick && !item->Action())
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
        const QString title = Application()->Title.isEmpty() ? QCoreApplication::applicationName() : Application()->Title;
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
        setWindowTitle(State.dialogName.compare(ProjectOptionsDialog, Qt::CaseInsensitive) == 0 ? QStringLiteral("Project Options")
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

bool hasHandler(TMenuItem* Item) { return Item->OnClick || Item->Action() || Item->OnPopup; }

void collectUnanswered(TMenuItem* Item, QStringList& Names)
{
    for (int i = 0; i < Item->Count(); ++i) {
        TMenuItem* sub = Item->Items(i);
        if (!sub->Visible() || sub->IsLine()) continue;
        if (sub->Count() > 0)
            collectUnanswered(sub, Names);
        else if (sub->Enabled() && !hasHandler(sub))
            Names << sub->Name();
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
            if (hideUnanswered(sub) || hasHandler(sub))
                shown = true;
            else
                sub->SetVisible(false);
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
    const std::pair<const char*, int> editItems[] = {{"EditUndoItem", eaUndo}, {"EditRedoItem", eaRedo}, {"EditCutItem", eaCut}, {"EditCopyItem", eaCopy}, {"EditPasteItem", eaPaste}, {"EditDeleteItem", eaDelete}, {"EditSelectAllItem", eaSelectAll}};
    for (const auto& [name, action] : editItems) bind(name, [a = action] { EditMenuAction(a); });
    bind("SearchFindItem", find);
    bind("SearchGotoItem", gotoLine);
    bind("ComponentInstallItem", [] {
        if (!PackageLoader::host()) return;
        TInstallPackagesDlg dlg(*PackageLoader::host());
        ShowModalForm(&dlg);
    });
    bind("HelpContentsItem", [] {
        if (const auto help = Supports<IOTAHelpServices>(KestrixIDEServices())) help->ShowKeywordHelp(QStringLiteral("Contents"));
    });
    bind("HelpAboutItem", [] {
        if (!PackageLoader::host()) return;
        TAboutDlg dlg(*PackageLoader::host());
        ShowModalForm(&dlg);
    });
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
