// The Featured Files dialog: the features of the list as a tree with
// tri-state check boxes (feature, platform, file), built from what the
// project deploys in every configuration but the base one; OK removes the
// unchecked files and adds the checked ones for those configurations.
//
// TFeatureTreeModel is the tree without any widget (a Qt item model whose
// check states follow their children); TFeatureFileForm shows it in a
// tree view.  Tests drive the form through the dialog service
// (kx::DialogAnswer::onForm) and the model.
#pragma once

#include "shipmentmanager/DeployFeatures.h"
#include "shipmentmanager/Export.h"

#include "loom/Dialogs.h"
#include "rtl/Interfaces.h"

#include <QAbstractItemModel>
#include <QDialog>

#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QTreeView;

// The seven strings of a node.
struct SHIPMENTMANAGER_EXPORT TFeatureNodeData {
    QString Title, FeatureClasses, LocalName, DeployClass, Platform, Configuration, RemoteDir;
    // The first non-empty of title, local name, platform, remote folder,
    // configuration.
    QString Text() const;
};

class SHIPMENTMANAGER_EXPORT TFeatureTreeModel : public QAbstractItemModel {
public:
    struct Node {
        TFeatureNodeData Data;
        Qt::CheckState State = Qt::Unchecked;
        Node* Parent = nullptr;
        std::vector<std::unique_ptr<Node>> Children;
    };

    explicit TFeatureTreeModel(QObject* parent = nullptr);
    ~TFeatureTreeModel() override;

    Node* Root() { return &root_; }
    // Building (outside any view's notice; the form builds before showing).
    Node* AddNode(Node* parent, const TFeatureNodeData& data);
    void Clear();
    // From the leaves up: a node with children takes its first child's
    // state, or the mixed state when its children differ.
    void UpdateParentStates();
    // What a click does: the node and everything below it take the state
    // (a mixed click counts as checked); the nodes above follow.
    void SetCheckState(Node* node, Qt::CheckState state);
    // Every node, parents before children.
    void Walk(const std::function<void(Node&)>& visit);
    // The node whose text path (texts from the top, "/"-joined) is that.
    Node* Find(const QString& textPath);
    QModelIndex IndexOf(Node* node) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override { return 1; }
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    Node* nodeOf(const QModelIndex& index) const;
    void emitChanged(Node* node);
    Node root_;
};

class SHIPMENTMANAGER_EXPORT TFeatureFileForm : public QDialog {
public:
    static constexpr int kHelpContext = 13602;

    // The tree is built at once (FormCreate) when the project has a
    // deployment list.
    TFeatureFileForm(const TFeatures& Features, const IPtr<IInterface>& Project, QWidget* parent = nullptr);
    ~TFeatureFileForm() override;

    // Builds the tree; an empty tree without a deployment list.
    void FormCreate();
    // What closing with OK does: the unchecked files go, the checked ones
    // are added, for every configuration but the base one.
    void FormClose();
    // The feature classes of the last file added; with an extension, the
    // entries naming known classes that do not list it are left out.
    QString GetAddedFiles(const QString& Extension) const;

    TFeatureTreeModel* Model() const { return model_; }
    QTreeView* vtFiles() const { return tree_; }
    QCheckBox* cbShowAuto() const { return showAuto_; }

private:
    const TFeatures& features_;
    IPtr<IInterface> project_;
    TFeatureTreeModel* model_;
    QTreeView* tree_;
    QCheckBox* showAuto_;
    QString addedClasses_;
};
