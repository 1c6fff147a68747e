// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
// Export from the window: Ctrl+E's choices, the Save As dialog it asks, what it writes, and the
// targets it refuses.
#include "support/Fixtures.h"
#include "support/WindowRig.h"
#include "ui/ExportDialog.h"
#include "ui/Fonts.h"
#include "ui/ImportDialog.h"
#include "ui/RecordPictures.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using Veltrane::SpanExport;
using Veltrane::LogRecord::FirstValueLabel;

class TestExport final : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;

    QString freshLog() { return copyOfFixture("five-records.log", m_dir.filePath("five.log")); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        Veltrane::installFontSubstitutions();
    }

    // Records 2 and 3 as CSV, through the Save As dialog the export asks for.
    void writesTheSpanChosen()
    {
        const QString log = freshLog();
        WindowRig rig;
        rig.load(log);
        rig.window.player().jumpTo(2);
        const QString target = m_dir.filePath(QStringLiteral("pull.csv"));
        rig.dialogs.confirm(target);
        QSignalSpy ended(&rig.window, &Veltrane::Form11::backgroundWorkEnded);
        rig.window.exportSpan({2, 3}, SpanExport::Form::Csv);
        // Written on a thread of its own while the window answers.
        QVERIFY(ended.wait());
        QCOMPARE(ended.constFirst().constFirst().toBool(), true);
        QCOMPARE(rig.dialogs.requests.size(), 2); // the Open dialog, then Save As
        QCOMPARE(rig.dialogs.requests.front().owner, &rig.window);
        const Veltrane::FileDialogRequest &request = rig.dialogs.requests.back();
        QCOMPARE(request.owner, &rig.window);
        QCOMPARE(request.acceptMode, QFileDialog::AcceptSave);
        QCOMPARE(request.fileName, QStringLiteral("five-export.csv"));
        QCOMPARE(request.nameFilters, QStringList{QStringLiteral("CSV files (*.csv)")});
        QCOMPARE(readFileBytes(target),
                 QByteArray("Time,Speed,RPM,TPS,MAF,O2(L),O2(R),INJ,Timing,IACV,Water,Fuel,"
                            "Battery,A/F\r\nL15,L16,L17,L18,L19,L20,L21,L22,L23,L24,L25,L26,L27,"
                            "L28\r\nL29,L30,L31,L32,L33,L34,L35,L36,L37,L38,L39,L40,L41,L42\r\n"));
        QCOMPARE(rig.messages.take(), QStringList());
        // It says where it wrote and how much.
        QVERIFY2(rig.window.lastWritten().startsWith(QStringLiteral("Wrote 2 records to \"%1\" (")
                                                         .arg(QDir::toNativeSeparators(target))),
                 qPrintable(rig.window.lastWritten()));
    }

    // The log itself is refused with a message and stays as it was; a cancelled Save As writes
    // nothing and says nothing.
    void refusesTheLogAndHonoursACancel()
    {
        const QString log = freshLog();
        WindowRig rig;
        rig.load(log);
        const QByteArray before = readFileBytes(log);
        rig.dialogs.confirm(log);
        rig.window.exportSpan({}, SpanExport::Form::Log);
        const QStringList said = rig.messages.take();
        QCOMPARE(said.size(), 1);
        QVERIFY2(said.front().contains(QStringLiteral("log being played")),
                 qPrintable(said.front()));
        QCOMPARE(readFileBytes(log), before);

        rig.dialogs.cancel();
        rig.window.exportSpan({}, SpanExport::Form::Log);
        QCOMPARE(rig.messages.take(), QStringList());
        QCOMPARE(QDir(m_dir.path()).entryList({QStringLiteral("*export*")}), QStringList());
    }

    // Ctrl+E: the record shown and one after it, as a shortened log.
    void ctrlEExportsTheRecordShownAndTheNext()
    {
        const QString log = freshLog();
        WindowRig rig;
        QVERIFY(rig.showActive());
        rig.load(log);
        rig.window.player().jumpTo(3);
        const QString target = m_dir.filePath(QStringLiteral("short.log"));
        rig.dialogs.confirm(target);
        bool chosen = false;
        QTimer::singleShot(0, &rig.window, [&] {
            auto *dialog = rig.window.findChild<Veltrane::ExportDialog *>();
            if (dialog == nullptr) {
                return;
            }
            dialog->findChild<QRadioButton *>(QStringLiteral("fromShown"))->setChecked(true);
            dialog->findChild<QSpinBox *>(QStringLiteral("after"))->setValue(1);
            dialog->findChild<QRadioButton *>(QStringLiteral("log"))->setChecked(true);
            chosen = true;
            dialog->accept();
        });
        QSignalSpy ended(&rig.window, &Veltrane::Form11::backgroundWorkEnded);
        QTest::keyClick(&rig.window, Qt::Key_E, Qt::ControlModifier);
        QVERIFY(chosen);
        QVERIFY(ended.wait());
        QCOMPARE(readFileBytes(target),
                 numberedLines(56, "\n").mid(numberedLines(28, "\n").size()));
        QCOMPARE(rig.messages.take(), QStringList());
    }

    // A picture of each record of the span, named after the record, each what Snapshot saves with
    // that record shown; the record shown before comes back.
    void writesAPictureOfEachRecord()
    {
        const QString log = freshLog();
        WindowRig rig;
        rig.show();
        rig.load(log);
        rig.window.player().jumpTo(4);
        QTemporaryDir pictures;
        rig.dialogs.confirm(pictures.path());
        rig.window.exportPictures({2, 3}, Veltrane::RecordPictures::Format::Bmp);
        QCOMPARE(rig.dialogs.requests.back().fileMode, QFileDialog::Directory);
        QCOMPARE(rig.messages.take(), QStringList());
        QCOMPARE(rig.window.player().shownRecord(), 4);
        QCOMPARE(QDir(pictures.path()).entryList(QDir::Files),
                 (QStringList{"five-000002.bmp", "five-000003.bmp"}));
        for (const int record : {2, 3}) {
            rig.window.player().jumpTo(record);
            const QString snapshot = m_dir.filePath(QStringLiteral("snapshot.bmp"));
            rig.dialogs.confirm(snapshot);
            rig.window.snapshot();
            QCOMPARE(readFileBytes(pictures.filePath(Veltrane::RecordPictures::fileName(
                         log, record, Veltrane::RecordPictures::Format::Bmp))),
                     readFileBytes(snapshot));
        }
    }

    // A cancel, or a target that is no folder, leaves no picture behind; a picture that was there
    // before is kept.
    void picturesLeaveNothingWhenStopped()
    {
        const QString log = freshLog();
        WindowRig rig;
        rig.load(log);
        QTemporaryDir pictures;
        const QString before = pictures.filePath(QStringLiteral("five-000003.png"));
        QVERIFY(writeFile(before, "kept"));
        int calls = 0;
        const auto written = Veltrane::RecordPictures::write(rig.window, {2, 4}, pictures.path(),
                                                             Veltrane::RecordPictures::Format::Png,
                                                             [&calls](int) { return ++calls < 2; });
        QVERIFY(!written);
        QCOMPARE(QDir(pictures.path()).entryList(QDir::Files), QStringList{"five-000003.png"});
        QCOMPARE(rig.window.player().shownRecord(), 1);

        rig.dialogs.confirm(log); // a file, not a folder
        rig.window.exportPictures({}, Veltrane::RecordPictures::Format::Bmp);
        const QStringList said = rig.messages.take();
        QCOMPARE(said.size(), 1);
        QVERIFY2(said.front().contains(QStringLiteral("no folder")), qPrintable(said.front()));
    }

    // A CSV dropped on the window, or chosen in the Open dialog, opens the Import dialog; once it
    // is accepted and the log named, the log is written and its first record shown.
    // The Import dialog shows the mapping before anything is written: each reading's column,
    // the unit found and what it is written as, each changeable, and a preview of the first
    // records; Save as map writes a map file that brings the log in the same way.
    void theImportDialogShowsTheMappingFirst()
    {
        QTemporaryDir folder;
        const QString csv = folder.filePath(QStringLiteral("pull.csv"));
        QVERIFY(writeFile(csv, "Time,RPM,Speed (mph),Coolant\n0.0,3000,50,80\n0.5,3100,51,81\n"));
        Veltrane::Result<Veltrane::LogImport::Plan> plan = Veltrane::LogImport::inspect(csv);
        QVERIFY(plan);
        const QString map = folder.filePath(QStringLiteral("pull.map"));
        Veltrane::ImportDialog dialog(*plan, nullptr, [&map](const QString &) { return map; });
        QCOMPARE(dialog.conversionLabel(0)->text(), QStringLiteral("mph to km/h"));
        QCOMPARE(dialog.conversionLabel(9)->text(), QStringLiteral("°C"));
        QCOMPARE(dialog.conversionLabel(2)->text(), QStringLiteral("-"));
        // The preview: the first records as the log will hold them.
        QTableWidget &preview = dialog.preview();
        QCOMPARE(preview.columnCount(), 2);
        QCOMPARE(preview.item(0, 0)->text(), QStringLiteral("80.5"));
        QCOMPARE(preview.item(9, 1)->text(), QStringLiteral("81"));
        // Coolant taken as °F: converted, in the preview too.
        QComboBox *water = dialog.unitBox(9);
        const int fahrenheit = water->findText(QStringLiteral("°F"));
        QVERIFY(fahrenheit > 0);
        water->setCurrentIndex(fahrenheit);
        Q_EMIT water->activated(fahrenheit);
        QCOMPARE(dialog.conversionLabel(9)->text(), QStringLiteral("°F to °C"));
        QCOMPARE(preview.item(9, 0)->text(), QStringLiteral("26.7"));
        // Saved as a map, it brings the log in the same way.
        auto *save = dialog.findChild<QPushButton *>(QStringLiteral("saveMap"));
        QVERIFY(save != nullptr);
        save->click();
        Veltrane::Result<Veltrane::LogImport::Plan> again = Veltrane::LogImport::inspect(csv, map);
        QVERIFY2(again, qPrintable(again.error()));
        QCOMPARE(again->map.conversionNotes(), plan->map.conversionNotes());
    }

    // The Import dialog says why each column was not taken, and says it again as the columns
    // are changed by hand.
    void theImportDialogSaysWhyAColumnIsNotTaken()
    {
        Veltrane::Result<Veltrane::LogImport::Plan> plan =
            Veltrane::LogImport::inspect(fixture("loggers/numbered-sensors.csv"));
        QVERIFY2(plan, qPrintable(plan.error()));
        Veltrane::ImportDialog dialog(*plan, nullptr, {});
        auto *list = dialog.findChild<QListWidget *>(QStringLiteral("notTaken"));
        QVERIFY(list != nullptr);
        const auto said = [list] {
            QStringList items;
            for (int i = 0; i < list->count(); ++i) {
                items << list->item(i)->text();
            }
            return items;
        };
        QVERIFY2(said().contains(QStringLiteral(
                     "\"sensors/tps2\": TPS's sensor 2; TPS is from \"sensors/tps1\"")),
                 qPrintable(said().join(u'|')));
        QComboBox *tps = dialog.columnBox(2);
        tps->setCurrentIndex(tps->findText(QStringLiteral("sensors/tps2")));
        QVERIFY2(said().contains(QStringLiteral(
                     "\"sensors/tps1\": TPS's sensor 1; TPS is from \"sensors/tps2\"")),
                 qPrintable(said().join(u'|')));
        QVERIFY(!said().join(u'|').contains(QLatin1String("\"sensors/tps2\":")));
    }

    // A source nothing can be brought in from says so in the Import dialog, whose OK then asks
    // for no log to write.
    void theImportDialogSaysWhatCannotComeIn_data()
    {
        QTest::addColumn<QByteArray>("csv");
        QTest::addColumn<bool>("canComeIn");
        QTest::newRow("rows") << QByteArray("Time,RPM\n0.0,3000\n") << true;
        QTest::newRow("a header and no row") << QByteArray("Time,RPM\n") << false;
        QTest::newRow("a time that is not one")
            << QByteArray("Time,RPM\n0.0,3000\nsoon,3100\n") << false;
    }

    void theImportDialogSaysWhatCannotComeIn()
    {
        QFETCH(QByteArray, csv);
        QFETCH(bool, canComeIn);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("source.csv"));
        QVERIFY(writeFile(path, csv));
        Veltrane::Result<Veltrane::LogImport::Plan> plan = Veltrane::LogImport::inspect(path);
        QVERIFY2(plan, qPrintable(plan.error()));
        Veltrane::ImportDialog dialog(*plan, nullptr, {});
        auto *buttons = dialog.findChild<QDialogButtonBox *>();
        QVERIFY(buttons != nullptr);
        QCOMPARE(buttons->button(QDialogButtonBox::Ok)->isEnabled(), canComeIn);
        const QString note = dialog.findChild<QLabel *>(QStringLiteral("previewNote"))->text();
        QCOMPARE(note.startsWith(QLatin1String("Nothing can be brought in")), !canComeIn);
    }

    // Another logger's log named .log is told by its first line when dropped, and brought in
    // beside itself under a name of its own.
    void aDroppedOrChosenCsvIsBroughtIn_data()
    {
        QTest::addColumn<bool>("dropped");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("offered");
        QTest::newRow("dropped") << true << "pull.csv"
                                 << "pull.log";
        QTest::newRow("chosen in the Open dialog") << false << "pull.csv"
                                                   << "pull.log";
        QTest::newRow("dropped, named .log") << true << "pull.log"
                                             << "pull-imported.log";
    }

    void aDroppedOrChosenCsvIsBroughtIn()
    {
        QFETCH(bool, dropped);
        QFETCH(QString, name);
        QFETCH(QString, offered);
        QTemporaryDir folder;
        const QString csv = folder.filePath(name);
        QVERIFY(writeFile(csv, "Time,RPM,Speed (mph)\n0.0,3000,50\n0.5,3100,51\n"));
        WindowRig rig;
        rig.show();
        const QString target = folder.filePath(QStringLiteral("pull-in.log"));
        rig.dialogs.confirm(target);
        QString conversions;
        QString rpmColumn;
        QString timeTaken;
        QSignalSpy ended(&rig.window, &Veltrane::Form11::backgroundWorkEnded);
        // Looks for the dialog at each turn of the event loop until it shows.
        QTimer watch;
        connect(&watch, &QTimer::timeout, &rig.window, [&] {
            auto *dialog = rig.window.findChild<Veltrane::ImportDialog *>();
            if (dialog == nullptr || !dialog->isVisible()) {
                return;
            }
            watch.stop();
            conversions = dialog->conversionsText();
            rpmColumn = dialog->columnBox(1)->currentText();
            timeTaken = dialog->findChild<QLabel *>(QStringLiteral("time"))->text();
            dialog->accept();
        });
        watch.start(0);
        if (dropped) {
            QMimeData data;
            data.setUrls({QUrl::fromLocalFile(csv)});
            QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &data, Qt::LeftButton,
                                  Qt::NoModifier);
            QApplication::sendEvent(&rig.window, &enter);
            QVERIFY(enter.isAccepted());
            QDropEvent drop(QPointF(100, 100), Qt::CopyAction, &data, Qt::LeftButton,
                            Qt::NoModifier);
            QApplication::sendEvent(&rig.window, &drop);
            QVERIFY(drop.isAccepted());
            QTRY_VERIFY2(!conversions.isEmpty(), qPrintable(rig.messages.take().join(u'|')));
        } else {
            rig.dialogs.answers.push_front(csv);
            rig.click("Command10");
        }
        QVERIFY(!ended.isEmpty() || ended.wait());
        QCOMPARE(conversions, QStringLiteral("Converted: Speed: mph to km/h."));
        QCOMPARE(rpmColumn, QStringLiteral("RPM"));
        QCOMPARE(timeTaken, QStringLiteral("Time from \"Time\"."));
        QCOMPARE(rig.dialogs.requests.back().fileName, offered);
        QCOMPARE(rig.messages.take(), QStringList());
        QCOMPARE(rig.window.player().LogPath(), target);
        QCOMPARE(rig.window.Label1(15)->text(), QStringLiteral("3000"));
        QCOMPARE(rig.window.Label1(FirstValueLabel)->text(), QStringLiteral("80.5"));
        QCOMPARE(readFileBytes(csv),
                 QByteArray("Time,RPM,Speed (mph)\n0.0,3000,50\n0.5,3100,51\n"));
    }

    // A failed import says why with no progress dialog left over its message: the message's OK
    // is what the user answers next.
    void aFailedImportsMessageStandsAlone()
    {
        QTemporaryDir folder;
        const QString csv = folder.filePath(QStringLiteral("soon.csv"));
        // Past the rows the Import dialog's preview reads, so that only the import finds it.
        QVERIFY(writeFile(csv, "Time,RPM\n0.0,3000\n0.5,3000\n1.0,3000\n1.5,3000\n2.0,3000\n"
                               "2.5,3000\n3.0,3000\nsoon,3100\n"));
        WindowRig rig;
        rig.show();
        rig.dialogs.confirm(folder.filePath(QStringLiteral("soon.log")));
        QSignalSpy ended(&rig.window, &Veltrane::Form11::backgroundWorkEnded);
        QTimer watch;
        bool dialogSeen = false;
        connect(&watch, &QTimer::timeout, &rig.window, [&] {
            auto *dialog = rig.window.findChild<Veltrane::ImportDialog *>();
            if (dialog != nullptr && dialog->isVisible()) {
                watch.stop();
                dialogSeen = true;
                dialog->accept();
            }
        });
        watch.start(0);
        // The message box's own event loop would let a progress dialog left behind show
        // itself over it.
        QStringList progressLeft;
        rig.messages.onMessage = [&](const QString &) {
            for (const QProgressDialog *progress : rig.window.findChildren<QProgressDialog *>()) {
                progressLeft.append(progress->labelText());
            }
        };
        rig.window.importLog(csv);
        // The source is looked at on a worker: the window is back at its events before the
        // Import dialog opens.
        QVERIFY(!dialogSeen);
        QVERIFY(!ended.isEmpty() || ended.wait());
        QVERIFY(dialogSeen);
        const QStringList messages = rig.messages.take();
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages.front().contains(QLatin1String("soon")), qPrintable(messages.front()));
        QCOMPARE(progressLeft, QStringList());
        QVERIFY(!QFileInfo::exists(folder.filePath(QStringLiteral("soon.log"))));
    }
};

QTEST_MAIN(TestExport)
#include "tst_export.moc"
