// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "snapshot/Module3.h"

#include "snapshot/Twips.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QImageWriter>
#include <QMainWindow>
#include <QPixmap>
#include <QSaveFile>

namespace Module3 {
namespace {

// The texts of the save's failures.
struct Texts {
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
    const qint64 widthTwips = Twips::fromPixels(SourceForm.width());
    const qint64 heightTwips = Twips::fromPixels(SourceForm.height());
    return CaptureWindowImage(&SourceForm, false, 0, 0,
                              static_cast<int>(Twips::toPixels(widthTwips)),
                              static_cast<int>(Twips::toPixels(heightTwips)));
}

Veltrane::Result<> SavePicture(const Picture &Picture, const QString &path, const char *format)
{
    if (Picture.isNull()) {
        return Veltrane::Failure{Texts::tr("There is no picture to save.")};
    }
    if (QFileInfo(path).isDir()) {
        return Veltrane::Failure{Texts::tr("It is a folder.")};
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return Veltrane::Failure{file.errorString()};
    }
    QImageWriter writer(&file, format);
    if (!writer.write(Picture.image())) {
        if (file.error() != QFileDevice::NoError) {
            // Only the file knows why its write failed ("No space left on device"), and it says
            // so when it is asked to commit, which it refuses after a failed write: the temporary
            // file goes and the file it was to replace stays as it was.
            file.commit();
            return Veltrane::Failure{file.errorString()};
        }
        file.cancelWriting();
        return Veltrane::Failure{writer.errorString()};
    }
    if (!file.commit()) {
        return Veltrane::Failure{file.errorString()};
    }
    return {};
}

} // namespace Module3
