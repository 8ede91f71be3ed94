// The path designer's window.
#include "mdcontroleditors/ZuvDesignPath.h"

#include "mdcontroleditors/ZuvDesignModal.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

TPathDataDesigner* PathDataDesigner = nullptr;

// The preview is built from Zuv objects, while the labels, memo and buttons are Qt widgets placed
// on the same window. Positions are fixed for the 420 by 360 client area: Button3 ends at 322 + 90
// = 412, which leaves a margin of 8.
TPathDataDesigner::TPathDataDesigner(TComponent* owner) : TZuvDesignWindow(owner)
{
    Caption = QStringLiteral("Path Designer");
    SetClientSize(420, 360);
    previewLayout = new Zuv::TLayout(this);
    previewLayout->SetName(QStringLiteral("previewLayout"));
    previewLayout->SetBounds(8, 8, 404, 150);
    AddObject(previewLayout);
    PreviewPath = new Zuv::TPath(this);
    PreviewPath->SetName(QStringLiteral("PreviewPath"));
    PreviewPath->SetBounds(60, 8, 280, 134);
    PreviewPath->Fill.Color = 0xFF808080;
    previewLayout->AddObject(PreviewPath);

    QWidget& w = Window();
    auto* preview = new QLabel(QStringLiteral("Preview:"), &w);
    preview->setGeometry(8, 8, 60, 20);
    LabelMemo = new QLabel(QStringLiteral("Type pathData (like SVG or XAML):"), &w);
    LabelMemo->setObjectName(QStringLiteral("LabelMemo"));
    LabelMemo->setGeometry(8, 164, 404, 20);
    PathData = new QPlainTextEdit(&w);
    PathData->setObjectName(QStringLiteral("PathData"));
    PathData->setGeometry(8, 188, 404, 128);
    Button1 = AddZuvButton(*this, QStringLiteral("Button1"), QStringLiteral("Paste"));
    Button1->setGeometry(8, 324, 90, 28);
    QObject::connect(Button1, &QPushButton::clicked, Button1, [this] { Button1Click(); });
    Button2 = AddZuvButton(*this, QStringLiteral("Button2"), QStringLiteral("OK"), mrOk);
    Button2->setGeometry(226, 324, 90, 28);
    Button2->setDefault(true);
    Button3 = AddZuvButton(*this, QStringLiteral("Button3"), QStringLiteral("Cancel"), mrCancel);
    Button3->setGeometry(322, 324, 90, 28);
    QObject::connect(PathData, &QPlainTextEdit::textChanged, PathData, [this] { PathDataChange(); });
}

TPathDataDesigner::~TPathDataDesigner()
{
    // The global may already point to another designer, so it is cleared only when it is this one.
    if (PathDataDesigner == this) PathDataDesigner = nullptr;
}

void TPathDataDesigner::PathDataChange()
{
    if (!PreviewPath || !PreviewPath->Visible || !previewLayout->Visible) return;
    try {
        // Half-typed text is normal here. When SetData throws, Invalidate is skipped too.
        PreviewPath->Data.SetData(PathData->toPlainText());
        Invalidate();
    } catch (const Zuv::EPathDataError&) {
        // The preview keeps the last path that parsed.
    }
}

void TPathDataDesigner::Button1Click()
{
    // textCursor() returns a copy, but edits made through it still change the document. Both the
    // removal and the insertion raise textChanged, so the preview follows through PathDataChange.
    PathData->selectAll();
    PathData->textCursor().removeSelectedText();
    if (QClipboard* cb = QApplication::clipboard()) PathData->insertPlainText(cb->text());
}

TModalResult TPathDataDesigner::ShowModal()
{
    // The global names this designer only while the modal loop runs.
    PathDataDesigner = this;
    const TModalResult r = ShowZuvModal(*this, QStringLiteral("TPathDataDesigner"));
    PathDataDesigner = nullptr;
    return r;
}
