// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "snapshot/Module3.h"

#include "base/TargetFile.h"

#include "snapshot/Twips.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFileInfo>
#include <QImageWriter>
#include <QMainWindow>
#include <QPixmap>

namespace Module3 {
namespace {

// The texts of the save's failures.
struct Texts {
    // Gives Texts a tr() whose strings are looked up under the translation context "Module3".
    Q_DECLARE_TR_FUNCTIONS(Module3)
};

} // namespace

Picture BitmapToPicture(const QImage &Bitmap)
{
    return Picture(Bitmap);
}

Picture CaptureWindowImage(QWidget *SourceWindow, bool ClientOnly, int SourceLeft, int SourceTop,
                           int ImageWidth, int ImageHeight)
{
    if (SourceWindow == nullptr || ImageWidth <= 0 || ImageHeight <= 0) {
        return {};
    }
    QPoint origin;
    // The offset applies only to a QMainWindow that has a central widget. Any other widget is
    // grabbed from its own top-left, as if ClientOnly were false.
    if (ClientOnly) {
        if (const auto *mainWindow = qobject_cast<const QMainWindow *>(SourceWindow);
            mainWindow != nullptr && mainWindow->centralWidget() != nullptr) {
            origin = mainWindow->centralWidget()->geometry().topLeft();
        }
    }
    // Rendered by the toolkit rather than copied from the screen, so a covered window is right too.
    const QPixmap pixels = SourceWindow->grab(
        QRect(origin + QPoint(SourceLeft, SourceTop), QSize(ImageWidth, ImageHeight)));
    return BitmapToPicture(pixels.toImage());
}

Picture CaptureFormImage(QWidget &SourceForm)
{
    namespace Twips = Veltrane::Twips;
    // At the default 96 dots per inch the round trip gives back the same size: 800 pixels is 12000
    // twips, and 12000 twips is 800 pixels.
    const qint64 widthTwips = Twips::fromPixels(SourceForm.width());
    const qint64 heightTwips = Twips::fromPixels(SourceForm.height());
    return CaptureWindowImage(&SourceForm, false, 0, 0,
                              static_cast<int>(Twips::toPixels(widthTwips)),
                              static_cast<int>(Twips::toPixels(heightTwips)));
}

Veltrane::Result<const char *> PictureFormatOfName(const QString &path)
{
    // The suffix is lowercased, so "shot.PNG" is PNG; a name with no suffix gets BMP.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix.isEmpty() || suffix == QLatin1String("bmp")) {
        return "BMP";
    }
    if (suffix == QLatin1String("png")) {
        return "PNG";
    }
    if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg")) {
        return "JPEG";
    }
    // The message shows the suffix as the user typed it, not lowercased.
    return Veltrane::Failure{
        Texts::tr("\".%1\" is not a picture format this program writes; end the name in .bmp, "
                  ".png or .jpg.")
            .arg(QFileInfo(path).suffix()),
        Veltrane::FailureKind::NotWritten};
}

Veltrane::Result<> SavePicture(const Picture &Picture, const QString &path, const char *format,
                               Veltrane::TargetNaming naming)
{
    // A null picture fails before any file is opened, so nothing at path is touched.
    if (Picture.isNull()) {
        return Veltrane::Failure{Texts::tr("There is no picture to save.")};
    }
    // Drawn into memory first: a picture is small, and the file then sees one write whose
    // failure says why.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    // A format the writer cannot encode fails here, also before any file is opened.
    if (!writer.write(Picture.image())) {
        return Veltrane::Failure{writer.errorString()};
    }
    auto target = Veltrane::TargetFile::open(path, naming);
    if (!target) {
        return target.failure();
    }
    if (!(*target)->write(bytes)) {
        return Veltrane::Failure{(*target)->errorString()};
    }
    // The save's result is the commit's; an earlier failure returns without committing.
    return (*target)->commit();
}

} // namespace Module3
