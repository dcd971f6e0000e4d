// Writes the gamut picture that the screen representation of colours scales
// its white pictures from: rgbgamut <output.png>
#include "zqcolorpicker/gamutimage.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    if (argc != 2) {
        err << "usage: rgbgamut <output.png>\n";
        return 2;
    }
    QString error;
    if (!ZqColorPickerLib::GamutImage::createAndSave(QString::fromLocal8Bit(argv[1]), &error)) {
        err << "rgbgamut: cannot write " << argv[1] << ": " << error << "\n";
        return 1;
    }
    return 0;
}
