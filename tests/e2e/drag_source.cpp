// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
// A stand-in for a file manager in the end-to-end tests: a small window titled "drag source"
// that starts dragging the files named on its command line as soon as a button is pressed in
// it, so that a pointer moved by xdotool drops them on another window through the X server's
// own drag and drop protocol.
//   e2e-drag-source FILE...
#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <QWidget>

namespace {

class DragSource final : public QWidget {
public:
    explicit DragSource(QList<QUrl> urls) : m_urls(std::move(urls))
    {
        setWindowTitle(QStringLiteral("drag source"));
        resize(120, 120);
    }

protected:
    void mousePressEvent(QMouseEvent *) override
    {
        auto *drag = new QDrag(this);
        auto *data = new QMimeData;
        data->setUrls(m_urls);
        drag->setMimeData(data);
        const Qt::DropAction done = drag->exec(Qt::CopyAction);
        std::printf("dropped: %s\n", done == Qt::CopyAction ? "copy" : "none");
        std::fflush(stdout);
    }

private:
    QList<QUrl> m_urls;
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QList<QUrl> urls;
    for (const QString &argument : QApplication::arguments().mid(1)) {
        urls.append(QUrl::fromLocalFile(argument));
    }
    DragSource source(urls);
    source.move(0, 0);
    source.show();
    return QApplication::exec();
}
