// Prepares a built-in picture at build time: decoded and scaled exactly as the program itself
// would (ui/builtin_pictures.cpp), and written as the decoded pixels, so the program hands them to
// the window without decoding or scaling anything at start-up.
//
//   qiro_prepare_picture IN.png WIDTH OUT
#include "ui/prepared_picture.h"

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <cstdio>

int main(int argc, char *argv[])
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s IN.png WIDTH OUT\n", argv[0]);
        return 2;
    }
    QFile in(QString::fromLocal8Bit(argv[1]));
    if (!in.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[1]);
        return 1;
    }
    bool ok = false;
    const int width = QByteArray(argv[2]).toInt(&ok);
    if (!ok || width <= 0) {
        std::fprintf(stderr, "%s: not a width: %s\n", argv[0], argv[2]);
        return 2;
    }
    const QImage image = qiro::ui::prepared::decode(in, QSize(width, -1));
    if (image.isNull()) {
        std::fprintf(stderr, "%s: not a PNG picture: %s\n", argv[0], argv[1]);
        return 1;
    }
    QFile out(QString::fromLocal8Bit(argv[3]));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        out.write(qiro::ui::prepared::serialise(image)) < 0) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[3]);
        return 1;
    }
    return 0;
}
