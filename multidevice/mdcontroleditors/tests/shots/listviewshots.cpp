// A list view in design mode on a real X display (the tests' Xvfb), for a
// person and for the screenshot test's pixel checks: the form with the
// list view's prototype items and their shims is shown in a window, and
// the screen's picture of the window is saved.
//     mdcontroleditorsshots <picture file>
// prints "<picture file> <x> <y> <#aarrggbb>": a point of the plain item's
// sample picture and the colour it must show.
#include "mdcontroleditors/ZuvDesignListView.h"

#include "zuv/Forms.h"

#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: mdcontroleditorsshots <picture file>\n");
        return 2;
    }
    ZuvDesignListView::initialization();
    int rc = 1;
    {
        Zuv::TForm form;
        form.SetClientSize(320, 200);
        auto* lv = new Zuv::TListView(&form);
        lv->SetName(QStringLiteral("ListView1"));
        lv->SetParent(&form);
        lv->SetDesign(true);
        lv->SetBounds(0, 0, 320, 200);
        lv->ItemAppearance.SetItemAppearance(QStringLiteral("ImageListItem"));
        auto& manager = ZuvDesignListView::TListViewDesignPresentationManager::Instance();
        manager.ToggleVerb(lv);
        Zuv::TBitmap bitmap(320, 200);
        form.PaintToBitmap(bitmap);
        QLabel window;
        window.setWindowTitle(QStringLiteral("ListView1 in design mode"));
        window.setPixmap(QPixmap::fromImage(bitmap.Image()));
        window.setFixedSize(320, 200);
        window.show();
        QEventLoop wait;
        QTimer::singleShot(700, &wait, &QEventLoop::quit);
        wait.exec();
        const QImage shot = window.screen()->grabWindow(window.winId()).toImage();
        if (!shot.isNull() && shot.save(QString::fromLocal8Bit(argv[1]))) {
            std::printf("%s 24 56 #%08x\n", argv[1], ZuvDesignListView::SampleColor(QStringLiteral("Image")));
            rc = 0;
        }
        manager.ToggleVerb(lv);
    }
    ZuvDesignListView::finalization();
    return rc;
}
