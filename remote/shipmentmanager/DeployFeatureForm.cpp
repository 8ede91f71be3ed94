// The Featured Files dialog and its tri-state tree model.
#include "shipmentmanager/DeployFeatureForm.h"

#include "hostdesign/DeploymentIntf.h"
#include "hostdesign/ProjectModel.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHash>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTreeView>
#include <QVBoxLayout>

// Shows the featured files as a checkable tree of feature, platform and file, and writes the
// choice into the project's deployment. The form's constructor runs FormCreate, which sets the
// file leaves from the deployment and lets UpdateParentStates derive the levels above. A click
// passes from the view through the sorting proxy to setData and SetCheckState, which spreads the
// state down and then up. After OK the caller runs FormClose, and only then GetAddedFiles, which
// reads the class text that FormClose leaves. A row's label is its first non-empty field, so a
// file shows its local name, not its platform.
QString TFeatureNodeData::Text() const
{
    for (const QString* s : {&Title, &LocalName, &Platform, &RemoteDir, &Configuration})
        if (!s->isEmpty()) return *s;
    return {};
}

TFeatureTreeModel::TFeatureTreeModel(QObject* parent) : QAbstractItemModel(parent) {}
TFeatureTreeModel::~TFeatureTreeModel() = default;

// A null parent means the hidden root. The model owns the node; the returned pointer survives
// later additions because the children are held by unique_ptr, but it dies with Clear.
TFeatureTreeModel::Node* TFeatureTreeModel::AddNode(Node* parent, const TFeatureNodeData& data)
{
    if (!parent) parent = &root_;
    auto node = std::make_unique<Node>();
    node->Data = data;
    node->Parent = parent;
    const int row = int(parent->Children.size());
    // Qt must hear of the new row before the vector grows. The root has no index of its own, so
    // its children are announced under an invalid one.
    beginInsertRows(parent == &root_ ? QModelIndex() : IndexOf(parent), row, row);
    parent->Children.push_back(std::move(node));
    endInsertRows();
    return parent->Children.back().get();
}

// Frees every node, so pointers from AddNode or Find must not be used afterwards. The reset makes
// views drop indexes that carry such pointers.
void TFeatureTreeModel::Clear()
{
    beginResetModel();
    root_.Children.clear();
    endResetModel();
}

namespace {
// Works from the bottom up: the children are settled first, then the node takes their common
// state. Leaves return at once and keep their own state.
void updateFromLeaves(TFeatureTreeModel::Node& n)
{
    if (n.Children.empty()) return;
    for (auto& c : n.Children) updateFromLeaves(*c);
    // One differing child is enough: Checked, Unchecked, Checked turns partial at the second
    // child, and the third cannot turn it back.
    Qt::CheckState s = n.Children.front()->State;
    for (auto& c : n.Children)
        if (c->State != s) s = Qt::PartiallyChecked;
    n.State = s;
}

void setBelow(TFeatureTreeModel::Node& n, Qt::CheckState s)
{
    n.State = s;
    for (auto& c : n.Children) setBelow(*c, s);
}
} // namespace

void TFeatureTreeModel::UpdateParentStates()
{
    for (auto& c : root_.Children) updateFromLeaves(*c);
    // An empty tree has no last row to name; the size less one would give row -1.
    if (!root_.Children.empty())
        emit dataChanged(index(0, 0), index(int(root_.Children.size()) - 1, 0), {Qt::CheckStateRole});
}

// Sets a node with its whole subtree, then recomputes its ancestors. Null and the root are
// ignored.
void TFeatureTreeModel::SetCheckState(Node* node, Qt::CheckState state)
{
    if (!node || node == &root_) return;
    // A request for the partial state counts as checked, since partial is only ever derived from
    // children. Leaves are therefore either checked or unchecked after this.
    setBelow(*node, state == Qt::Unchecked ? Qt::Unchecked : Qt::Checked);
    // Goes upwards because each parent is computed from children that must already be final.
    for (Node* p = node->Parent; p && p != &root_; p = p->Parent) {
        Qt::CheckState s = p->Children.front()->State;
        for (auto& c : p->Children)
            if (c->State != s) s = Qt::PartiallyChecked;
        p->State = s;
    }
    emitChanged(node);
}

void TFeatureTreeModel::emitChanged(Node* node)
{
    // The whole branch of the top node changed.
    Node* top = node;
    while (top->Parent && top->Parent != &root_) top = top->Parent;
    std::function<void(Node*)> tell = [&](Node* n) {
        const QModelIndex i = IndexOf(n);
        // A dataChanged range can only cover siblings under one parent, so each node of the branch
        // gets its own signal.
        emit dataChanged(i, i, {Qt::CheckStateRole});
        for (auto& c : n->Children) tell(c.get());
    };
    tell(top);
}

// Visits parents before their children, in insertion order, and leaves out the root. The callback
// must not add or remove nodes, because the loops run over the live child vectors.
void TFeatureTreeModel::Walk(const std::function<void(Node&)>& visit)
{
    std::function<void(Node&)> walk = [&](Node& n) {
        for (auto& c : n.Children) {
            visit(*c);
            walk(*c);
        }
    };
    walk(root_);
}

// Follows display texts from the top, as in "Title/Win32/name", taking the first match on each
// level. A label that itself contains a slash cannot be reached, since the path is split there.
TFeatureTreeModel::Node* TFeatureTreeModel::Find(const QString& textPath)
{
    Node* n = &root_;
    for (const QString& part : textPath.split(QLatin1Char('/'))) {
        Node* next = nullptr;
        for (auto& c : n->Children)
            if (c->Data.Text() == part) {
                next = c.get();
                break;
            }
        if (!next) return nullptr;
        n = next;
    }
    return n == &root_ ? nullptr : n;
}

TFeatureTreeModel::Node* TFeatureTreeModel::nodeOf(const QModelIndex& index) const
{
    // An invalid index stands for the root, by Qt's convention. The const_cast lets the const
    // queries and setData share this one lookup.
    return index.isValid() ? static_cast<Node*>(index.internalPointer()) : const_cast<Node*>(&root_);
}

// The row is not stored in the node but searched among its siblings, so the cost grows with their
// number. The root and null give an invalid index.
QModelIndex TFeatureTreeModel::IndexOf(Node* node) const
{
    if (!node || node == &root_ || !node->Parent) return {};
    const auto& siblings = node->Parent->Children;
    for (std::size_t i = 0; i < siblings.size(); ++i)
        if (siblings[i].get() == node) return createIndex(int(i), 0, node);
    return {};
}

QModelIndex TFeatureTreeModel::index(int row, int column, const QModelIndex& parent) const
{
    Node* p = nodeOf(parent);
    if (column != 0 || row < 0 || row >= int(p->Children.size())) return {};
    return createIndex(row, 0, p->Children[std::size_t(row)].get());
}

QModelIndex TFeatureTreeModel::parent(const QModelIndex& child) const
{
    // For a top-level node the parent is the root, which IndexOf turns into the invalid index Qt
    // expects.
    Node* n = nodeOf(child);
    return child.isValid() ? IndexOf(n->Parent) : QModelIndex();
}

int TFeatureTreeModel::rowCount(const QModelIndex& parent) const
{
    // Only column 0 has children, as Qt's tree models require.
    if (parent.column() > 0) return 0;
    return int(nodeOf(parent)->Children.size());
}

QVariant TFeatureTreeModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid()) return {};
    const Node* n = nodeOf(index);
    if (role == Qt::DisplayRole) return n->Data.Text();
    if (role == Qt::CheckStateRole) return int(n->State);
    return {};
}

bool TFeatureTreeModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != Qt::CheckStateRole) return false;
    // SetCheckState sends dataChanged itself, for this row and its relatives.
    SetCheckState(nodeOf(index), Qt::CheckState(value.toInt()));
    return true;
}

Qt::ItemFlags TFeatureTreeModel::flags(const QModelIndex& index) const
{
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable;
}

// ---- the form ------------------------------------------------------------------

TFeatureFileForm::TFeatureFileForm(const TFeatures& Features, const IPtr<IInterface>& Project, QWidget* parent)
    : QDialog(parent), features_(Features), project_(Project), model_(new TFeatureTreeModel(this))
{
    setObjectName(QStringLiteral("FeatureFileForm"));
    setWindowTitle(QStringLiteral("Featured Files"));
    setSizeGripEnabled(true);
    resize(527, 337);
    // The view sees the proxy, so its rows are in sorted order while the model keeps insertion
    // order. Indexes taken from the view must be mapped before the model can use them.
    auto* sorted = new QSortFilterProxyModel(this);
    sorted->setSourceModel(model_);
    sorted->setSortCaseSensitivity(Qt::CaseInsensitive);
    tree_ = new QTreeView(this);
    tree_->setObjectName(QStringLiteral("vtFiles"));
    tree_->setHeaderHidden(true);
    tree_->setModel(sorted);
    tree_->setSortingEnabled(true);
    tree_->sortByColumn(0, Qt::AscendingOrder);
    tree_->setMinimumSize(525, 286);
    showAuto_ = new QCheckBox(QStringLiteral("Show automatically when required"), this);
    showAuto_->setObjectName(QStringLiteral("cbShowAuto"));
    showAuto_->setChecked(true);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    QPushButton* cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    // The host offers no help viewer here; the button stays for the
    // dialog's shape.
    buttons->addButton(QStringLiteral("&Help"), QDialogButtonBox::HelpRole);
    connect(ok, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(cancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(showAuto_);
    bottom->addStretch();
    bottom->addWidget(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tree_);
    layout->addLayout(bottom);
    // Has to come last: FormCreate ends with expandAll, which needs the view and its model in
    // place.
    FormCreate();
}

TFeatureFileForm::~TFeatureFileForm() = default;

namespace {
// The configurations of the project but the base one.
QList<TBuildConfiguration*> deployConfigurations(const IPtr<IInterface>& project)
{
    QList<TBuildConfiguration*> r;
    const auto configs = Supports<IProjectBuildConfigurations>(project);
    if (!configs) return r;
    TBuildConfiguration* base = configs->BaseConfiguration();
    for (TBuildConfiguration* c : configs->Configurations())
        if (c != base) r.append(c);
    return r;
}
} // namespace

// Clears the model first, so running it again does not double the rows. Without deployment support
// the tree stays empty.
void TFeatureFileForm::FormCreate()
{
    model_->Clear();
    const auto deployment = Supports<IProjectDeployment>(project_);
    if (!deployment) return;
    const QList<TBuildConfiguration*> configurations = deployConfigurations(project_);
    for (const TFeature& feature : features_.List) {
        TFeatureNodeData top;
        top.Title = feature.Title;
        top.FeatureClasses = feature.FeatureClassText;
        TFeatureTreeModel::Node* featureNode = model_->AddNode(nullptr, top);
        // The map is made anew for each feature, so two features that share a platform each get
        // their own platform node.
        QHash<QString, TFeatureTreeModel::Node*> platforms;
        for (const TDeployFile& file : feature.DeployFile)
            for (const QString& platform : file.Platforms) {
                // Looking up a missing platform inserts a null pointer, and the reference lets the
                // new node be stored in that slot. The map must not gain another key while the
                // reference is in use.
                TFeatureTreeModel::Node*& platformNode = platforms[platform];
                if (!platformNode) {
                    TFeatureNodeData p;
                    p.Platform = platform;
                    platformNode = model_->AddNode(featureNode, p);
                }
                TFeatureNodeData d;
                d.LocalName = file.LocalName;
                d.DeployClass = file.ClassDesc;
                d.Platform = platform;
                d.RemoteDir = file.GetRemoteDir(platform);
                d.FeatureClasses = feature.FeatureClassText;
                TFeatureTreeModel::Node* node = model_->AddNode(platformNode, d);
                for (TBuildConfiguration* c : configurations) {
                    const auto f = deployment->GetFile(c->Name(), platform, file.LocalName);
                    // One leaf stands for all configurations but the base one, and a single
                    // enabled entry checks it. A file enabled in one of two configurations thus
                    // shows checked, and FormClose then enables it in both.
                    if (f && f->GetEnabled(platform)) node->State = Qt::Checked;
                    node->Data.Configuration = c->Name();
                }
            }
    }
    model_->UpdateParentStates();
    tree_->expandAll();
}

void TFeatureFileForm::FormClose()
{
    const auto deployment = Supports<IProjectDeployment>(project_);
    if (!deployment) return;
    const QList<TBuildConfiguration*> configurations = deployConfigurations(project_);
    // Removal runs before addition. When the same file and platform occur under two features, one
    // unchecked and one checked, the file therefore ends up deployed.
    model_->Walk([&](TFeatureTreeModel::Node& n) {
        // Feature and platform nodes have no local name, so this test leaves just the file leaves.
        if (n.Data.LocalName.isEmpty() || n.State != Qt::Unchecked) return;
        for (TBuildConfiguration* c : configurations)
            deployment->RemoveFile(c->Name(), n.Data.Platform, n.Data.LocalName);
    });
    model_->Walk([&](TFeatureTreeModel::Node& n) {
        if (n.Data.LocalName.isEmpty() || n.State != Qt::Checked) return;
        for (TBuildConfiguration* c : configurations) {
            const QString platform = n.Data.Platform;
            // An entry is created and filled for each configuration even when the file was
            // deployed before, so these settings are written again on every OK.
            const auto f = deployment->CreateFile(c->Name(), platform, n.Data.LocalName);
            f->SetEnabled(platform, true);
            f->SetDeploymentClass(QStringLiteral("File"));
            f->SetFilePlatform(platform);
            f->SetConfiguration(c->Name());
            f->SetRemoteDir(platform, n.Data.RemoteDir);
            deployment->AddFile(c->Name(), platform, f);
        }
        addedClasses_ = n.Data.FeatureClasses;
    });
}

QString TFeatureFileForm::GetAddedFiles(const QString& Extension) const
{
    // Without an extension the text is returned unfiltered.
    if (Extension.isEmpty()) return addedClasses_;
    const QString ext = Extension.trimmed().toLower();
    QStringList entries = addedClasses_.split(QLatin1Char(';'));
    // Runs backwards so that removeAt does not shift entries still to be looked at.
    for (qsizetype i = entries.size() - 1; i >= 0; --i) {
        const auto it = features_.FeaturesClasses.constFind(entries[i].trimmed().toLower());
        // Only a known class that does not list the extension is dropped; an unknown name stays.
        // If A lists .x and B only .y, then "A;B" becomes "A" for .x.
        if (it != features_.FeaturesClasses.constEnd() && !it->Extensions.contains(ext)) entries.removeAt(i);
    }
    return entries.join(QLatin1Char(';'));
}
