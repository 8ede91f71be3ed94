// A status bar with panels (text and width), shown through a QStatusBar
// when one is bound.
#pragma once

#include "loom/Component.h"

#include <QList>
#include <QPointer>
#include <QString>

class QLabel;
class QStatusBar;

class LOOM_EXPORT TStatusPanel {
public:
    QString Text;
    int Width = 50;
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
    // Shows the panels as labels of `bar` (null unbinds).
    void Bind(QStatusBar* bar);

private:
    void sync(int index);
    QList<TStatusPanel> panels_;
    QPointer<QStatusBar> bar_;
    QList<QPointer<QLabel>> labels_;
};
