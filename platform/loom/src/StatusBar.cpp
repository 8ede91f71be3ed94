// Status-bar panels and their Qt labels.
#include "loom/StatusBar.h"

#include "rtl/Exceptions.h"

#include <QLabel>
#include <QStatusBar>

TStatusBar::TStatusBar(TComponent* owner) : TComponent(owner) {}
TStatusBar::~TStatusBar() = default;

int TStatusBar::AddPanel(const QString& text, int width)
{
    TStatusPanel panel;
    panel.Text = text;
    panel.Width = width;
    panels_.append(panel);
    // labels_ and panels_ run in step by index; a null entry marks a panel that has no label yet.
    labels_.append(nullptr);
    const int index = PanelCount() - 1;
    // Only the new panel gets a label; the others keep theirs.
    if (bar_) {
        labels_[index] = new QLabel(bar_);
        bar_->addWidget(labels_[index]);
        sync(index);
    }
    return index;
}

const TStatusPanel& TStatusBar::Panel(int index) const
{
    if (index < 0 || index >= PanelCount())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return panels_[index];
}

void TStatusBar::SetPanelText(int index, const QString& text)
{
    // Called for its bounds check alone, which throws EListError before anything is written.
    Panel(index);
    panels_[index].Text = text;
    sync(index);
}

void TStatusBar::SetPanelWidth(int index, int width)
{
    Panel(index);
    panels_[index].Width = width;
    sync(index);
}

void TStatusBar::SetPanel(int index, const TStatusPanel& panel)
{
    Panel(index);
    panels_[index] = panel;
    sync(index);
}

void TStatusBar::ClearPanels()
{
    for (auto& l : labels_)
        if (l) delete l.data();
    labels_.clear();
    panels_.clear();
}

void TStatusBar::sync(int index)
{
    // Without a label the panel just keeps its values, and Bind() applies them later.
    if (QLabel* l = labels_.value(index)) {
        l->setText(panels_[index].Text);
        l->setFixedWidth(panels_[index].Width);
        l->setAlignment(panels_[index].Alignment);
        // A panel of width 0 keeps its place and text but is hidden.
        l->setVisible(panels_[index].Width > 0);
    }
}

void TStatusBar::Bind(QStatusBar* bar)
{
    // Labels of the earlier bar are dropped, but their null entries stay, so the loop below finds
    // one slot for each panel. Binding null only unbinds and keeps the panels.
    for (auto& l : labels_) {
        if (l) l->deleteLater();
        l = nullptr;
    }
    bar_ = bar;
    if (!bar) return;
    for (int i = 0; i < PanelCount(); ++i) {
        labels_[i] = new QLabel(bar);
        bar->addWidget(labels_[i]);
        sync(i);
    }
}
