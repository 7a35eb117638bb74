// kirn-artwork: writes the program's built-in desktop picture as a BMP file, so that an installed
// copy ships it beside the help page and the operator can choose it again after another picture.

#include "mainwindow/Themes.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>

#include <cstdio>

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: kirn-artwork OUTPUT.bmp\n");
        return 2;
    }
    // The desktop picture must be a BMP; without an alpha channel it is written with 24 bits.
    const QImage picture = kirn::themes::defaultDesktopPicture().toImage().convertToFormat(QImage::Format_RGB32);
    if (!picture.save(args.at(1), "BMP")) {
        std::fprintf(stderr, "kirn-artwork: cannot write %s\n", qPrintable(args.at(1)));
        return 1;
    }
    return 0;
}
