// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "dialogs/DialogUses.h"
#include "dialogs/mCommonDialog.h"
#include "support/ScriptedDialogs.h"

#include <QTest>
#include <QWidget>

using namespace mCommonDialog;

namespace {

// Written in place of a literal NUL, because a QString literal built from a C string ends at its
// first NUL.
const QChar kNul(u'\0');

// Builds expected lists with a '|' wherever a NUL belongs. Every '|' in the text is replaced, so
// it cannot express a real '|'.
QString withNuls(const char *text)
{
    QString result = QString::fromLatin1(text);
    result.replace(u'|', kNul);
    return result;
}

// The arguments the program passes, without an owner window.
OpenDialogArguments openLogArguments()
{
    return Veltrane::DialogUses::openLog(QString(), nullptr);
}

SaveDialogArguments snapshotArguments()
{
    return Veltrane::DialogUses::saveSnapshot(nullptr);
}

} // namespace

class TestCommonDialog final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void filterListReplacesSeparatorsWithNuls_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("list");
        QTest::newRow("one pair") << "LOG Files (*.LOG)|*.log"
                                  << withNuls("LOG Files (*.LOG)|*.log||");
        QTest::newRow("colon separates too") << "Logs: all|*.log" << withNuls("Logs| all|*.log||");
        // An empty filter still gains the two closing NULs that end the list.
        QTest::newRow("empty") << "" << withNuls("||");
    }

    // FilterList turns each '|' and each ':' into a NUL and appends two more.
    void filterListReplacesSeparatorsWithNuls()
    {
        QFETCH(QString, filter);
        QFETCH(QString, list);
        QCOMPARE(FilterList(filter), list);
        if (filter.startsWith("LOG")) {
            // 25 is 17 for "LOG Files (*.LOG)", 1 NUL, 5 for "*.log", and the 2 closing NULs.
            QCOMPARE(FilterList(filter).size(), 25);
        }
    }

    // FilterItem counts pairs from 1, where a pair is a description and its pattern.
    void filterItemPicksOnePair_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("pair");
        const QString two = FilterList("LOG Files (*.LOG)|*.log|All Files (*.*)|*.*");
        QTest::newRow("first") << two << 1 << withNuls("LOG Files (*.LOG)|*.log");
        QTest::newRow("second") << two << 2 << withNuls("All Files (*.*)|*.*");
        // Index 0, an index past the last pair and an empty list all give an empty string rather
        // than failing.
        QTest::newRow("past the last") << two << 3 << "";
        QTest::newRow("zero") << two << 0 << "";
        QTest::newRow("empty list") << "" << 1 << "";
        // The colon became a NUL, so the first pair is "Logs" and " all", and "*.log" starts an
        // unfinished second pair.
        QTest::newRow("colon shifts the pairs")
            << FilterList("Logs: all|*.log") << 1 << withNuls("Logs| all");
    }

    void filterItemPicksOnePair()
    {
        QFETCH(QString, list);
        QFETCH(int, index);
        QFETCH(QString, pair);
        QCOMPARE(FilterItem(list, index), pair);
        if (index == 1 && list.startsWith("LOG")) {
            // 23 is the 25 of the whole one-pair list without its two closing NULs, so a picked
            // pair carries no terminator.
            QCOMPARE(FilterItem(list, index).size(), 23);
        }
    }

    void trimAtNullCutsAtTheFirstNul_data()
    {
        QTest::addColumn<QString>("buffer");
        QTest::addColumn<QString>("trimmed");
        QTest::newRow("no NUL") << "/logs/a.log"
                                << "/logs/a.log";
        // Everything from the first NUL on is dropped, so padding left behind in a fixed-size
        // buffer vanishes.
        QTest::newRow("padded") << "/logs/a.log" + QString(5, kNul) << "/logs/a.log";
        QTest::newRow("NUL first") << withNuls("|rest") << "";
        QTest::newRow("empty") << ""
                               << "";
    }

    void trimAtNullCutsAtTheFirstNul()
    {
        QFETCH(QString, buffer);
        QFETCH(QString, trimmed);
        QCOMPARE(TrimAtNull(buffer), trimmed);
    }

    void openDialogRequestAndOutputs()
    {
        ScriptedDialogs dialogs;
        dialogs.confirm("/logs/drive.LOG");
        OpenDialogArguments arguments = openLogArguments();
        // These two bits are set only to show that ShowOpenDialog does not hand them back in
        // Flags.
        arguments.Flags = OFN_ENABLEHOOK | OFN_ENABLETEMPLATE;
        QVERIFY(ShowOpenDialog(dialogs, arguments));
        const Veltrane::FileDialogRequest &request = dialogs.requests.last();
        QCOMPARE(request.acceptMode, QFileDialog::AcceptOpen);
        QCOMPARE(request.fileMode, QFileDialog::ExistingFile);
        QCOMPARE(request.title, "Open");
        QCOMPARE(request.nameFilters, QStringList{"LOG Files (*.LOG)"});
        QCOMPARE(request.selectedNameFilter, 0);
        QCOMPARE(request.owner, nullptr);
        // The default suffix is the pattern's extension without "*.", and it is lower case
        // although the description shows "*.LOG".
        QCOMPARE(request.defaultSuffix, "log");
        QCOMPARE(request.directory, "");
        // A value of false, rather than an empty optional, means the read-only box is shown but
        // unticked.
        QCOMPARE(request.readOnly, std::optional<bool>(false));

        QCOMPARE(arguments.FileName, "/logs/drive.LOG");
        // FileTitle is the name without its folder.
        QCOMPARE(arguments.FileTitle.value(), "drive.LOG");
        // On success Filter is narrowed to the chosen pair alone, in NUL form.
        QCOMPARE(arguments.Filter, withNuls("LOG Files (*.LOG)|*.log"));
        QCOMPARE(arguments.FilterIndex, 1);
        // Only 0x1000 survives. That is the bit that the "must exist" row below pairs with
        // FileMustExist, and both the hook and template bits are gone.
        QCOMPARE(arguments.Flags, 0x1000);
        QVERIFY(!arguments.ReadOnly);
        QCOMPARE(LastDialogResult, 1);
    }

    void saveDialogRequestAndFlags()
    {
        ScriptedDialogs dialogs;
        dialogs.confirm("/shots/window.bmp");
        SaveDialogArguments arguments = snapshotArguments();
        QVERIFY(ShowSaveDialog(dialogs, arguments));
        const Veltrane::FileDialogRequest &request = dialogs.requests.last();
        QCOMPARE(request.acceptMode, QFileDialog::AcceptSave);
        QCOMPARE(request.title, "Save As");
        QVERIFY(request.confirmOverwrite);
        // An empty optional: a save dialog shows no read-only box.
        QVERIFY(!request.readOnly);
        // Together with the other test's check by name, this shows 0x6 is the overwrite-prompt and
        // hide-read-only bits.
        QCOMPARE(arguments.Flags, 0x6);
        QCOMPARE(arguments.FileName, "/shots/window.bmp");
    }

    // The options, and the same bits passed in Flags, shape the request alike.
    void optionsShapeTheRequest_data()
    {
        QTest::addColumn<bool>("mustExist");
        QTest::addColumn<bool>("multi");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<bool>("hideReadOnly");
        QTest::addColumn<QFileDialog::FileMode>("fileMode");
        QTest::addColumn<std::optional<bool>>("box");
        QTest::addColumn<qint32>("flags");
        // An empty optional means the read-only box is hidden, which wins over ticking it, as the
        // "all" row shows.
        const std::optional<bool> hidden;
        QTest::newRow("none") << false << false << false << false << QFileDialog::AnyFile
                              << std::optional(false) << 0x0;
        QTest::newRow("must exist") << true << false << false << false << QFileDialog::ExistingFile
                                    << std::optional(false) << 0x1000;
        QTest::newRow("read-only") << false << false << true << false << QFileDialog::AnyFile
                                   << std::optional(true) << 0x1;
        QTest::newRow("hide read-only")
            << false << false << false << true << QFileDialog::AnyFile << hidden << 0x4;
        QTest::newRow("multiple") << false << true << false << false << QFileDialog::ExistingFiles
                                  << std::optional(false) << 0x200;
        // 0x1205 is the rows' bits combined: 0x1000 | 0x200 | 0x4 | 0x1. Multiple selection makes
        // the mode ExistingFiles even though the file must exist.
        QTest::newRow("all") << true << true << true << true << QFileDialog::ExistingFiles << hidden
                             << 0x1205;
    }

    void optionsShapeTheRequest()
    {
        QFETCH(bool, mustExist);
        QFETCH(bool, multi);
        QFETCH(bool, readOnly);
        QFETCH(bool, hideReadOnly);
        QFETCH(QFileDialog::FileMode, fileMode);
        QFETCH(std::optional<bool>, box);
        QFETCH(qint32, flags);
        // The first pass sets the options, the second only Flags. Both must shape the same request
        // and give back the same Flags, with ReadOnly derived from bit 0x1 in the second pass.
        for (const bool asFlags : {false, true}) {
            ScriptedDialogs dialogs;
            dialogs.confirm("/logs/a.log");
            OpenDialogArguments arguments;
            if (asFlags) {
                arguments.Flags = flags;
            } else {
                arguments.FileMustExist = mustExist;
                arguments.MultiSelect = multi;
                arguments.ReadOnly = readOnly;
                arguments.HideReadOnly = hideReadOnly;
            }
            QVERIFY(ShowOpenDialog(dialogs, arguments));
            QCOMPARE(dialogs.requests.last().fileMode, fileMode);
            QCOMPARE(dialogs.requests.last().readOnly, box);
            QCOMPARE(arguments.Flags, flags);
            QCOMPARE(arguments.ReadOnly, readOnly);
        }
    }

    void cancelClearsTheOutputs()
    {
        ScriptedDialogs dialogs;
        // The script holds one cancel for each of the two dialogs shown below.
        dialogs.cancel();
        dialogs.cancel();
        OpenDialogArguments open = openLogArguments();
        open.FileName = "/logs/last.log";
        open.ReadOnly = true;
        QVERIFY(!ShowOpenDialog(dialogs, open));
        QCOMPARE(open.FileName, "");
        QCOMPARE(open.FileTitle.value(), "");
        QCOMPARE(open.Flags, 0);
        // A cancelled open reports -1 here, while a cancelled save reports 0 (see 497).
        QCOMPARE(open.FilterIndex, -1);
        QCOMPARE(open.Filter, "");
        // ReadOnly keeps what was passed in, since a cancel gives no answer to read it from.
        QVERIFY(open.ReadOnly);
        QCOMPARE(LastDialogResult, 0);

        SaveDialogArguments save = snapshotArguments();
        QVERIFY(!ShowSaveDialog(dialogs, save));
        QCOMPARE(save.FilterIndex, 0);
        QCOMPARE(save.FileName, "");
    }

    // What the dialog answers comes back in the shape of the classic record.
    void answerComesBackThroughTheArguments()
    {
        struct Answering final : Veltrane::FileDialogBackend {
            std::optional<Veltrane::FileDialogAnswer>
            run(const Veltrane::FileDialogRequest & /*request*/) override
            {
                // The backend's filter index counts from 0 and the third field is the ticked
                // read-only box. That is why FilterIndex comes back as 2 and ReadOnly as true.
                return Veltrane::FileDialogAnswer{{"/logs/a.log", "/logs/b.log"}, 1, true};
            }
        } answering;
        OpenDialogArguments arguments = openLogArguments();
        arguments.MultiSelect = true;
        arguments.Filter = "LOG Files (*.LOG)|*.log|All Files (*.*)|*.*";
        QVERIFY(ShowOpenDialog(answering, arguments));
        // FileName holds the folder, while FileTitle holds the first file's name.
        QCOMPARE(arguments.FileName, "/logs"); // a multiple selection gives its folder
        QCOMPARE(arguments.FileTitle.value(), "a.log");
        QCOMPARE(arguments.FilterIndex, 2);
        QCOMPARE(arguments.Filter, withNuls("All Files (*.*)|*.*"));
        QVERIFY(arguments.ReadOnly);
        QCOMPARE(arguments.Flags & OFN_READONLY, OFN_READONLY);
    }
};

// QTEST_MAIN rather than the GUI-less form, since QFileDialog and QWidget need a QApplication.
QTEST_MAIN(TestCommonDialog)
#include "tst_commondialog.moc"
