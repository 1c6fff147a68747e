// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include "base/Result.h"
#include "base/TargetFile.h"

#include <QImage>
#include <QString>

class QWidget;

// Capture of a window into a picture, and the picture written as a BMP file.
namespace Module3 {

// A captured image, held by value; a null picture holds no image.
class Picture {
public:
    Picture() = default;
    explicit Picture(QImage image) : m_image(std::move(image)) {}

    bool isNull() const { return m_image.isNull(); }
    const QImage &image() const { return m_image; }

private:
    QImage m_image;
};

// Copies a rectangle of SourceWindow: of its client area (below the menu bar) when ClientOnly, else
// of the whole window, menu bar included. Sizes are logical pixels; the picture has the window's
// device pixel ratio. No window, or an empty rectangle, gives a null picture.
Picture CaptureWindowImage(QWidget *SourceWindow, bool ClientOnly, int SourceLeft, int SourceTop,
                           int ImageWidth, int ImageHeight);

// The whole of SourceForm, from its outer size in twips.
Picture CaptureFormImage(QWidget &SourceForm);

// Wraps rendered pixels into a picture that owns them.
Picture BitmapToPicture(const QImage &Bitmap);

// Writes Picture to path as a BMP file (or in another format Qt writes, such as "PNG"). The file
// is written aside and put in place only when complete, so a failed save leaves no partial file
// and an existing file undamaged.
// The picture format a file name asks for: "BMP" for ".bmp" or no suffix, "PNG" for ".png",
// "JPEG" for ".jpg" or ".jpeg"; any other suffix is refused with its reason, rather than a picture
// written in a format its name does not say.
Veltrane::Result<const char *> PictureFormatOfName(const QString &path);

// A name the user chose may be a link, written through; one the program made up never is.
Veltrane::Result<> SavePicture(const Picture &Picture, const QString &path,
                               const char *format = "BMP",
                               Veltrane::TargetNaming naming = Veltrane::TargetNaming::ByUser);

} // namespace Module3
