// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "dialogs/DialogUses.h"
#include "dialogs/QtFileDialogBackend.h"
#include "dialogs/mCommonDialog.h"
#include "support/Fixtures.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace mCommonDialog;

namespace {

// Polls for up to 5000 ms until the active modal widget is a T, returning nullptr if none appears.
// The callers then skip their steps.
template <typename T> T *waitForModal()
{
    T *widget = nullptr;
    (void)QTest::qWaitFor(
        [&] {
            widget = qobject_cast<T *>(QApplication::activeModalWidget());
            return widget != nullptr;
        },
        5000);
    return widget;
}

// Runs steps on the file dialog once it is open, from inside its modal loop.
void whenDialogOpens(QObject *context, std::function<void(QFileDialog &)> steps)
{
    // A zero timer scheduled before the dialog is shown fires inside the dialog's own modal loop.
    // This is the only point where the test can act while ShowOpenDialog or ShowSaveDialog is
    // blocked. Tying it to context drops the timer if that object is destroyed first.
    QTimer::singleShot(0, context, [steps = std::move(steps)] {
        if (QFileDialog *dialog = waitForModal<QFileDialog>()) {
            steps(*dialog);
        }
    });
}

// Answers the message box that the next step opens, and keeps its text.
void answerNextMessageBox(QObject *context, QMessageBox::StandardButton answer, QString &text)
{
    // This is scheduled before the step that opens the box, because that step blocks in the box's
    // modal loop until it is answered. The text is written through a reference, so the string must
    // outlive the dialog call, as the tests' locals do.
    QTimer::singleShot(0, context, [answer, &text] {
        if (QMessageBox *box = waitForModal<QMessageBox>()) {
            text = box->text();
            box->button(answer)->click();
        }
    });
}

void typeAndConfirm(QFileDialog &dialog, const QString &name)
{
    // fileNameEdit is the object name of the name field in Qt's widget-based QFileDialog. A failed
    // QVERIFY here only returns from this helper.
    auto *edit = dialog.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    QVERIFY(edit != nullptr);
    edit->setText(name);
    // Return triggers the dialog's accept. That may open a message box and block until the box is
    // answered.
    QTest::keyClick(edit, Qt::Key_Return);
}

QStringList listedNames(QFileDialog &dialog)
{
    auto *view = dialog.findChild<QAbstractItemView *>(QStringLiteral("listView"));
    QStringList names;
    (void)QTest::qWaitFor([&] { return view->model()->rowCount(view->rootIndex()) >= 2; }, 5000);
    for (int row = 0; row < view->model()->rowCount(view->rootIndex()); ++row) {
        names.append(view->model()->index(row, 0, view->rootIndex()).data().toString());
    }
    // Sorted, so the comparison does not depend on the model's row order.
    names.sort();
    return names;
}

} // namespace

class TestQtFileDialog final : public QObject {
    Q_OBJECT
private:
    // A folder of its own that is removed with the test object, so no test depends on the user's
    // files.
    QTemporaryDir m_dir;
    Veltrane::QtFileDialogBackend m_backend;

    QString path(const char *name) const { return m_dir.filePath(QLatin1String(name)); }

    // The program's own arguments, starting in the test's folder and owned by no window.
    OpenDialogArguments openLog() const
    {
        OpenDialogArguments arguments = Veltrane::DialogUses::openLog(QString(), nullptr);
        // Starting in the test folder makes the listing and the confirmed names resolve to the
        // files made in initTestCase.
        arguments.InitialDir = m_dir.path();
        return arguments;
    }

    SaveDialogArguments saveSnapshot() const
    {
        SaveDialogArguments arguments = Veltrane::DialogUses::saveSnapshot(nullptr);
        arguments.InitialDir = m_dir.path();
        return arguments;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Two log names differing only in case, plus two files the log filter must hide; shot.bmp
        // is also the existing target of the overwrite test.
        for (const char *name : {"upper.LOG", "lower.log", "notes.txt", "shot.bmp"}) {
            QVERIFY(writeFile(path(name), "x\n"));
        }
    }

    void openListsLogFilesAndConfirmsOne()
    {
        QStringList listed;
        QString title;
        bool readOnlyBoxShown = false;
        whenDialogOpens(this, [&](QFileDialog &dialog) {
            title = dialog.windowTitle();
            listed = listedNames(dialog);
            auto *box = dialog.findChild<QCheckBox *>(QStringLiteral("readOnlyBox"));
            readOnlyBoxShown =
                box != nullptr && box->isVisible() && box->text() == "Open as read-only";
            typeAndConfirm(dialog, "upper.LOG");
        });
        OpenDialogArguments arguments = openLog();
        QVERIFY(ShowOpenDialog(m_backend, arguments));
        QCOMPARE(title, "Open");
        // Both cases are listed, so the "*.log" pattern matches "upper.LOG" too.
        QCOMPARE(listed, (QStringList{"lower.log", "upper.LOG"}));
        QVERIFY(readOnlyBoxShown);
        QCOMPARE(arguments.FileName, path("upper.LOG"));
        QCOMPARE(arguments.FileTitle.value(), "upper.LOG");
        QCOMPARE(arguments.FilterIndex, 1);
        QVERIFY(!arguments.ReadOnly);
        QCOMPARE(arguments.Flags, OFN_FILEMUSTEXIST);
    }

    void openStartsWithTheGivenName()
    {
        QString shownName;
        whenDialogOpens(this, [&](QFileDialog &dialog) {
            shownName = dialog.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->text();
            dialog.reject();
        });
        OpenDialogArguments arguments = openLog();
        // Without an InitialDir, the dialog takes its folder from FileName. The name field then
        // shows only the last part.
        arguments.InitialDir.reset();
        arguments.FileName = path("lower.log");
        QVERIFY(!ShowOpenDialog(m_backend, arguments));
        QCOMPARE(shownName, "lower.log");
        QCOMPARE(arguments.FileName, "");
        QCOMPARE(arguments.FilterIndex, -1);
    }

    void readOnlyBoxTickedComesBack()
    {
        whenDialogOpens(this, [&](QFileDialog &dialog) {
            dialog.findChild<QCheckBox *>(QStringLiteral("readOnlyBox"))->setChecked(true);
            typeAndConfirm(dialog, "lower.log");
        });
        OpenDialogArguments arguments = openLog();
        QVERIFY(ShowOpenDialog(m_backend, arguments));
        QVERIFY(arguments.ReadOnly);
        QCOMPARE(arguments.Flags, OFN_FILEMUSTEXIST | OFN_READONLY);
    }

    void missingFileIsRefused()
    {
        QString warning;
        bool stillOpen = false;
        whenDialogOpens(this, [&](QFileDialog &dialog) {
            answerNextMessageBox(this, QMessageBox::Ok, warning);
            typeAndConfirm(dialog, "missing.log");
            // This is read after the warning was answered, while the rejected confirm left the
            // dialog open.
            stillOpen = dialog.isVisible();
            dialog.reject();
        });
        OpenDialogArguments arguments = openLog();
        QVERIFY(!ShowOpenDialog(m_backend, arguments));
        QVERIFY(!warning.isEmpty());
        QVERIFY(stillOpen);
    }

    void overwriteIsAskedFirst()
    {
        QString firstQuestion;
        QString secondQuestion;
        bool openAfterNo = false;
        whenDialogOpens(this, [&](QFileDialog &dialog) {
            answerNextMessageBox(this, QMessageBox::No, firstQuestion);
            typeAndConfirm(dialog, "shot.bmp");
            // Answering No leaves the dialog open for a second try; the second box is scheduled
            // only then, so each answer reaches its own box.
            openAfterNo = dialog.isVisible();
            answerNextMessageBox(this, QMessageBox::Yes, secondQuestion);
            typeAndConfirm(dialog, "shot.bmp");
        });
        SaveDialogArguments arguments = saveSnapshot();
        QVERIFY(ShowSaveDialog(m_backend, arguments));
        QVERIFY(firstQuestion.contains("shot.bmp"));
        QVERIFY(openAfterNo);
        QVERIFY(!secondQuestion.isEmpty());
        QCOMPARE(arguments.FileName, path("shot.bmp"));
    }

    void bareNameGetsTheDefaultExtension()
    {
        QString title;
        whenDialogOpens(this, [&](QFileDialog &dialog) {
            title = dialog.windowTitle();
            typeAndConfirm(dialog, "window");
        });
        SaveDialogArguments arguments = saveSnapshot();
        QVERIFY(ShowSaveDialog(m_backend, arguments));
        QCOMPARE(title, "Save As");
        // A name without an extension gets the snapshot's default suffix before being returned.
        QCOMPARE(arguments.FileName, path("window.bmp"));
        QCOMPARE(arguments.Flags, OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY);
    }

    void saveCancelled()
    {
        whenDialogOpens(this, [](QFileDialog &dialog) { dialog.reject(); });
        SaveDialogArguments arguments = saveSnapshot();
        QVERIFY(!ShowSaveDialog(m_backend, arguments));
        // A cancelled save reports FilterIndex 0, unlike the -1 of a cancelled open.
        QCOMPARE(arguments.FilterIndex, 0);
    }
};

QTEST_MAIN(TestQtFileDialog)
#include "tst_qtfiledialog.moc"
