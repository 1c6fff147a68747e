// SPDX-License-Identifier: MIT
// Export from the window: Ctrl+E's choices, the Save As dialog it asks, what it writes, and the
// targets it refuses.
#include "support/Fixtures.h"
#include "support/WindowRig.h"
#include "ui/ExportDialog.h"
#include "ui/Fonts.h"

#include <QApplication>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using Veltrane::SpanExport;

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
        rig.window.exportSpan({2, 3}, SpanExport::Form::Csv);
        QCOMPARE(rig.dialogs.requests.size(), 2); // the Open dialog, then Save As
        const Veltrane::FileDialogRequest &request = rig.dialogs.requests.back();
        QCOMPARE(request.acceptMode, QFileDialog::AcceptSave);
        QCOMPARE(request.fileName, QStringLiteral("five-export.csv"));
        QCOMPARE(request.nameFilters, QStringList{QStringLiteral("CSV files (*.csv)")});
        QCOMPARE(readFileBytes(target),
                 QByteArray("Time,Speed,RPM,TPS,MAF,O2(L),O2(R),INJ,Timing,IACV,Water,Fuel,"
                            "Battery,A/F\r\nL15,L16,L17,L18,L19,L20,L21,L22,L23,L24,L25,L26,L27,"
                            "L28\r\nL29,L30,L31,L32,L33,L34,L35,L36,L37,L38,L39,L40,L41,L42\r\n"));
        QCOMPARE(rig.messages.take(), QStringList());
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
        rig.show();
        QApplication::setActiveWindow(&rig.window);
        QVERIFY(QTest::qWaitForWindowActive(&rig.window));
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
        QTest::keyClick(&rig.window, Qt::Key_E, Qt::ControlModifier);
        QVERIFY(chosen);
        QCOMPARE(readFileBytes(target),
                 numberedLines(56, "\n").mid(numberedLines(28, "\n").size()));
        QCOMPARE(rig.messages.take(), QStringList());
    }
};

QTEST_MAIN(TestExport)
#include "tst_export.moc"
