// A status bar with panels (text, width and alignment), shown through a
// QStatusBar when one is bound.
#pragma once

#include "loom/Component.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QtCore/qnamespace.h>

class QLabel;
class QStatusBar;

class LOOM_EXPORT TStatusPanel {
public:
    QString Text;
    int Width = 50;
    Qt::Alignment Alignment = Qt::AlignLeft | Qt::AlignVCenter;
};

class LOOM_EXPORT TStatusBar : public TComponent {
public:
    explicit TStatusBar(TComponent* owner = nullptr);
    ~TStatusBar() override;
    int PanelCount() const { return static_cast<int>(panels_.size()); }
    // Adds a panel; answers its index.
    int AddPanel(const QString& text = QString(), int width = 50);
    // Index out of range raises EListError.
    const TStatusPanel& Panel(int index) const;
    void SetPanelText(int index, const QString& text);
    void SetPanelWidth(int index, int width);
    // Text, width and alignment at once.
    void SetPanel(int index, const TStatusPanel& panel);
    // Takes every panel away.
    void ClearPanels();
    // Shows the panels as labels of `bar` (null unbinds).
    void Bind(QStatusBar* bar);

private:
    void sync(int index);
    QList<TStatusPanel> panels_;
    QPointer<QStatusBar> bar_;
    QList<QPointer<QLabel>> labels_;
};
