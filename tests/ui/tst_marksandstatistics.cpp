// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
// Marks and statistics as the user reaches them: the keys M, N and Shift+N, the Marks dialog,
// marks coming back when the log is opened again, and the Statistics dialog over the whole log
// and over the span of two marks.
#include "log/file/LogRecord.h"
#include "log/query/MarkBook.h"
#include "support/Fixtures.h"
#include "support/WindowRig.h"
#include "ui/Fonts.h"
#include "ui/MarksDialog.h"
#include "ui/StatisticsDialog.h"

#include <QApplication>
#include <QClipboard>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>

using Veltrane::MarkBook;
using Veltrane::MarksDialog;
using Veltrane::StatisticsDialog;
using Veltrane::LogRecord::LineCount;

namespace {

constexpr int Records = 12;

QByteArray dateLine(int record)
{
    return "2026/11/14 08:00:" + QByteArray::number(10 + record) + ".000";
}

// Speed is ten times the record number, RPM 7000 on every third record and 900 on the others,
// TPS no number on record 5; every other reading is the record number.
QByteArray statisticsLog()
{
    QByteArray content;
    for (int record = 1; record <= Records; ++record) {
        content += dateLine(record) + "\r\n";
        content += QByteArray::number(record * 10) + "\r\n";
        content += QByteArray(record % 3 == 0 ? "7000" : "900") + "\r\n";
        content += QByteArray(record == 5 ? "n/a" : QByteArray::number(record)) + "\r\n";
        for (int line = 5; line <= LineCount; ++line) {
            content += QByteArray::number(record) + "\r\n";
        }
    }
    return content;
}

void showActive(WindowRig &rig)
{
    if (!rig.showActive()) {
        qFatal("the window did not become active");
    }
}

template <typename Dialog> Dialog *openDialog(WindowRig &rig, QKeyCombination key)
{
    // The window's keys are the window's: the user comes back to it from a dialog to use them.
    QApplication::setActiveWindow(&rig.window);
    QTest::keyClick(&rig.window, key.key(), key.keyboardModifiers());
    auto *dialog = rig.window.findChild<Dialog *>();
    return dialog != nullptr && QTest::qWaitForWindowExposed(dialog) ? dialog : nullptr;
}

void doubleClick(QTableWidget &table, int row, int column)
{
    const QRect cell = table.visualItemRect(table.item(row, column));
    // A real double-click is a click, then a press that the system reports as a double-click.
    QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(table.viewport(), Qt::LeftButton, {}, cell.center());
}

StatisticsDialog *statisticsRead(WindowRig &rig)
{
    auto *dialog = openDialog<StatisticsDialog>(rig, Qt::CTRL | Qt::Key_I);
    if (dialog != nullptr) {
        while (!dialog->readSlice()) {
        }
    }
    return dialog;
}

QString cell(const StatisticsDialog &dialog, int row, int column)
{
    const QTableWidgetItem *item = dialog.table().item(row, column);
    return item != nullptr ? item->text() : QStringLiteral("(none)");
}

} // namespace

class TestMarksAndStatistics final : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    QTemporaryDir m_data;
    QString m_log;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid() && m_data.isValid());
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_data.path()));
        Veltrane::installFontSubstitutions();
    }

    void init()
    {
        m_log = m_dir.filePath(QStringLiteral("drive.log"));
        QFile::remove(MarkBook::besidePath(m_log));
        QVERIFY(writeFile(m_log, statisticsLog()));
    }

    // M marks and unmarks the record shown, N and Shift+N go from mark to mark and stop at the
    // last; the Marks dialog edits a note and jumps on a double-click; the marks are in the file
    // beside the log at once, and the log itself is never written.
    void marksAreMadeFoundAndKept()
    {
        WindowRig rig;
        showActive(rig);
        rig.load(m_log);
        Veltrane::LogPlayer &player = rig.window.player();
        for (const int record : {3, 8, 10}) {
            player.jumpTo(record);
            QTest::keyClick(&rig.window, Qt::Key_M);
            // Said where the user looks, for a moment.
            QCOMPARE(QToolTip::text(), QStringLiteral("Marked record %1").arg(record));
        }
        QTest::keyClick(&rig.window, Qt::Key_M); // 10 again: unmarked
        QCOMPARE(QToolTip::text(), QStringLiteral("Mark removed"));
        // The date/time line's tooltip says whether the record shown is marked, and the note.
        const auto dateLineTip = [&rig] {
            QLabel *const line = rig.window.Label1(Veltrane::LogRecord::DateTimeLabel);
            QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), line->mapToGlobal(QPoint(2, 2)));
            QApplication::sendEvent(line, &help);
            return QToolTip::text().section(u'\n', -1);
        };
        QCOMPARE(dateLineTip(), QStringLiteral("Not marked (M marks it)."));
        player.jumpTo(8);
        QCOMPARE(dateLineTip(), QStringLiteral("Marked."));
        QVERIFY(rig.window.marks().setNote(8, QStringLiteral("lean here")));
        QCOMPARE(dateLineTip(), QStringLiteral("Marked: lean here"));
        QVERIFY(rig.window.marks().setNote(8, QString()));
        QCOMPARE(readFileBytes(MarkBook::besidePath(m_log)), "Veltrane Log Player marks 1\n3\t" +
                                                                 dateLine(3) + "\t\n8\t" +
                                                                 dateLine(8) + "\t\n");

        player.jumpTo(1);
        const QList<std::pair<QKeyCombination, qint64>> walk = {
            {Qt::Key_N, 3},
            {Qt::Key_N, 8},
            {Qt::Key_N, 8}, // no mark after the last: a beep, nothing moves
            {Qt::SHIFT | Qt::Key_N, 3},
            {Qt::SHIFT | Qt::Key_N, 3},
        };
        for (const auto &[key, record] : walk) {
            QTest::keyClick(&rig.window, key.key(), key.keyboardModifiers());
            QCOMPARE(player.shownRecord(), record);
        }

        auto *dialog = openDialog<MarksDialog>(rig, Qt::CTRL | Qt::Key_M);
        QVERIFY(dialog != nullptr);
        QTableWidget &table = dialog->table();
        QCOMPARE(table.rowCount(), 2);
        QCOMPARE(table.item(1, MarksDialog::RecordColumn)->text(), QStringLiteral("8"));
        QCOMPARE(table.item(1, MarksDialog::TimeColumn)->text(), QString::fromLatin1(dateLine(8)));
        table.item(1, MarksDialog::NoteColumn)->setText(QStringLiteral("lean at full throttle"));
        QVERIFY(readFileBytes(MarkBook::besidePath(m_log))
                    .endsWith("8\t" + dateLine(8) + "\tlean at full throttle\n"));
        dialog->move(rig.window.frameGeometry().topLeft());
        doubleClick(table, 1, MarksDialog::TimeColumn);
        QCOMPARE(player.shownRecord(), qint64(8));
        // The dialog steps aside, so that the record it showed is seen.
        QVERIFY(!dialog->frameGeometry().intersects(rig.window.frameGeometry()));
        auto *place = dialog->findChild<QLabel *>(QStringLiteral("place"));
        QVERIFY(place->text().contains(MarkBook::besidePath(m_log)));

        table.setCurrentCell(0, MarksDialog::RecordColumn);
        table.selectRow(0);
        dialog->deleteSelected();
        QTRY_COMPARE(table.rowCount(), 1);
        QCOMPARE(readFileBytes(m_log), statisticsLog());
        QCOMPARE(rig.messages.take(), QStringList());
    }

    // The Marks dialog's keys: F2 edits the note of the mark whatever cell of it is current,
    // Delete can be undone with Ctrl+Z while the dialog is open, and the window's own keys
    // (Ctrl+I for the statistics) work while the dialog has the focus.
    void theMarksDialogKeys()
    {
        WindowRig rig;
        showActive(rig);
        rig.load(m_log);
        for (const int record : {2, 5}) {
            rig.window.player().jumpTo(record);
            rig.window.toggleMark();
        }
        QVERIFY(rig.window.marks().setNote(5, QStringLiteral("keep me")));
        auto *dialog = openDialog<MarksDialog>(rig, Qt::CTRL | Qt::Key_M);
        QVERIFY(dialog != nullptr);
        QTableWidget &table = dialog->table();
        QTRY_COMPARE(table.rowCount(), 2);
        QApplication::setActiveWindow(dialog);
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        table.setFocus();

        table.setCurrentCell(0, MarksDialog::RecordColumn);
        QTest::keyClick(&table, Qt::Key_F2);
        // An editor is open on the note, not on the record number that was current.
        QVERIFY(table.isPersistentEditorOpen(table.item(0, MarksDialog::NoteColumn)) ||
                qobject_cast<QLineEdit *>(QApplication::focusWidget()) != nullptr);
        QCOMPARE(table.currentColumn(), int(MarksDialog::NoteColumn));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);

        table.setCurrentCell(1, MarksDialog::TimeColumn);
        table.selectRow(1);
        QTest::keyClick(&table, Qt::Key_Delete);
        QTRY_COMPARE(table.rowCount(), 1);
        QCOMPARE(rig.window.marks().find(5), nullptr);
        QTest::keyClick(&table, Qt::Key_Z, Qt::ControlModifier);
        QTRY_COMPARE(table.rowCount(), 2);
        QVERIFY(rig.window.marks().find(5) != nullptr);
        QCOMPARE(rig.window.marks().find(5)->note, QStringLiteral("keep me"));
        QVERIFY(readFileBytes(MarkBook::besidePath(m_log)).contains("\tkeep me\n"));

        QTest::keyClick(&table, Qt::Key_I, Qt::ControlModifier);
        QTRY_VERIFY(rig.window.findChild<StatisticsDialog *>() != nullptr);
        QCOMPARE(rig.messages.take(), QStringList());
    }

    // Opened again, the log's marks come back; a mark whose record changed since is kept where
    // it was and shown as changed.
    void marksComeBackAndChangesShow()
    {
        {
            WindowRig rig;
            rig.load(m_log);
            for (const int record : {4, 9}) {
                rig.window.player().jumpTo(record);
                rig.window.toggleMark();
            }
        }
        QByteArray rewritten = statisticsLog();
        rewritten.replace(dateLine(9), "2026/11/14 09:30:00.000");
        QVERIFY(replaceFile(m_log, rewritten));

        WindowRig rig;
        showActive(rig);
        rig.load(m_log);
        auto *dialog = openDialog<MarksDialog>(rig, Qt::CTRL | Qt::Key_M);
        QVERIFY(dialog != nullptr);
        QTableWidget &table = dialog->table();
        QCOMPARE(table.rowCount(), 2);
        QCOMPARE(table.item(0, MarksDialog::TimeColumn)->text(), QString::fromLatin1(dateLine(4)));
        QCOMPARE(table.item(1, MarksDialog::RecordColumn)->text(), QStringLiteral("9"));
        QCOMPARE(table.item(1, MarksDialog::TimeColumn)->text(),
                 QString::fromLatin1(dateLine(9)) + QStringLiteral(" (changed)"));
        QCOMPARE(rig.messages.take(), QStringList());
    }

    // Statistics over the whole log: the extremes, where each first occurs (a double-click
    // goes there), the mean and the lines that are no number; Ctrl+C copies the table.
    void statisticsOfTheWholeLog()
    {
        WindowRig rig;
        showActive(rig);
        rig.load(m_log);
        StatisticsDialog *dialog = statisticsRead(rig);
        QVERIFY(dialog != nullptr);
        const QStringList speed = {QStringLiteral("Speed"), QStringLiteral("10"),
                                   QStringLiteral("120"), QStringLiteral("65.000"),
                                   QStringLiteral("0")};
        const QStringList rpm = {QStringLiteral("RPM"), QStringLiteral("900"),
                                 QStringLiteral("7000"), QStringLiteral("2933.333"),
                                 QStringLiteral("0")};
        const QStringList tps = {QStringLiteral("TPS"), QStringLiteral("1"), QStringLiteral("12"),
                                 QStringLiteral("6.636"), QStringLiteral("1")};
        for (const auto &[row, wanted] :
             {std::pair(0, speed), std::pair(1, rpm), std::pair(2, tps)}) {
            for (int column = 0; column < wanted.size(); ++column) {
                QCOMPARE(cell(*dialog, row, column), wanted[column]);
            }
        }
        QVERIFY(dialog->findChild<QLabel *>(QStringLiteral("status"))
                    ->text()
                    .contains(QStringLiteral("12 records")));

        // All thirteen readings and every column show at the dialog's own size, without
        // scrolling, once the numbers are in.
        QCoreApplication::processEvents();
        QCOMPARE(dialog->table().verticalScrollBar()->maximum(), 0);
        QCOMPARE(dialog->table().horizontalScrollBar()->maximum(), 0);
        dialog->move(rig.window.frameGeometry().topLeft());
        doubleClick(dialog->table(), 1, StatisticsDialog::MaximumColumn);
        QCOMPARE(rig.window.player().shownRecord(), qint64(3)); // the first 7000
        QVERIFY(!dialog->frameGeometry().intersects(rig.window.frameGeometry()));
        doubleClick(dialog->table(), 0, StatisticsDialog::MinimumColumn);
        QCOMPARE(rig.window.player().shownRecord(), qint64(1));

        const QStringList lines = dialog->tableText().split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), Veltrane::LogRecord::ReadingCount + 2); // a header, a last \n
        QCOMPARE(lines[0], QStringLiteral("Reading\tMinimum\tMaximum\tMean\tNot numbers\tUnit"));
        QCOMPARE(lines[1], speed.join(QLatin1Char('\t')) + QStringLiteral("\tkm/h"));
        dialog->table().setFocus();
        QTest::keyClick(&dialog->table(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), dialog->tableText());
        QCOMPARE(rig.messages.take(), QStringList());
    }

    // With two marks selected in the Marks dialog, the statistics are those of the records from
    // the first mark to the second.
    void statisticsBetweenTwoMarks()
    {
        WindowRig rig;
        showActive(rig);
        rig.load(m_log);
        for (const int record : {4, 6, 11}) {
            rig.window.player().jumpTo(record);
            rig.window.toggleMark();
        }
        auto *marks = openDialog<MarksDialog>(rig, Qt::CTRL | Qt::Key_M);
        QVERIFY(marks != nullptr);
        QTableWidget &table = marks->table();
        table.selectRow(0);
        table.selectionModel()->select(table.model()->index(1, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
        StatisticsDialog *dialog = statisticsRead(rig);
        QVERIFY(dialog != nullptr);
        QVERIFY(dialog->findChild<QLabel *>(QStringLiteral("status"))
                    ->text()
                    .startsWith(QStringLiteral("Records 4 to 6 of drive.log, between two marks")));
        QCOMPARE(cell(*dialog, 0, StatisticsDialog::MinimumColumn), QStringLiteral("40"));
        QCOMPARE(cell(*dialog, 0, StatisticsDialog::MaximumColumn), QStringLiteral("60"));
        QCOMPARE(cell(*dialog, 0, StatisticsDialog::MeanColumn), QStringLiteral("50.000"));
        QCOMPARE(cell(*dialog, 2, StatisticsDialog::NotNumbersColumn), QStringLiteral("1"));
    }
};

QTEST_MAIN(TestMarksAndStatistics)
#include "tst_marksandstatistics.moc"
