// SPDX-License-Identifier: MIT
#include "dialogs/DialogUses.h"
#include "dialogs/mCommonDialog.h"
#include "support/ScriptedDialogs.h"

#include <QTest>

using namespace mCommonDialog;

namespace {

const QChar kNul(u'\0');

QString withNuls(const char *text)
{
    QString result = QString::fromLatin1(text);
    result.replace(u'|', kNul);
    return result;
}

// The arguments the program passes, with an owner handle that names no window.
constexpr qintptr kOwner = 4242;

OpenDialogArguments openLogArguments()
{
    return Veltrane::DialogUses::openLog(QString(), kOwner);
}

SaveDialogArguments snapshotArguments()
{
    return Veltrane::DialogUses::saveSnapshot(kOwner);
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
        QTest::newRow("empty") << "" << withNuls("||");
    }

    void filterListReplacesSeparatorsWithNuls()
    {
        QFETCH(QString, filter);
        QFETCH(QString, list);
        QCOMPARE(FilterList(filter), list);
        if (filter.startsWith("LOG")) {
            QCOMPARE(FilterList(filter).size(), 25);
        }
    }

    void filterItemPicksOnePair_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("pair");
        const QString two = FilterList("LOG Files (*.LOG)|*.log|All Files (*.*)|*.*");
        QTest::newRow("first") << two << 1 << withNuls("LOG Files (*.LOG)|*.log");
        QTest::newRow("second") << two << 2 << withNuls("All Files (*.*)|*.*");
        QTest::newRow("past the last") << two << 3 << "";
        QTest::newRow("zero") << two << 0 << "";
        QTest::newRow("empty list") << "" << 1 << "";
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
            QCOMPARE(FilterItem(list, index).size(), 23);
        }
    }

    void trimAtNullCutsAtTheFirstNul_data()
    {
        QTest::addColumn<QString>("buffer");
        QTest::addColumn<QString>("trimmed");
        QTest::newRow("no NUL") << "/logs/a.log"
                                << "/logs/a.log";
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

    void openDialogFlagsAndOutputs()
    {
        ScriptedDialogs dialogs;
        dialogs.confirm("/logs/drive.LOG");
        OpenDialogArguments arguments = openLogArguments();
        arguments.Flags = OFN_ENABLEHOOK | OFN_ENABLETEMPLATE;
        QVERIFY(ShowOpenDialog(dialogs, arguments));
        const Veltrane::DialogRecord &record = dialogs.requests.last();
        QCOMPARE(record.Flags, 0x1000u);
        QCOMPARE(record.lpstrFilter, FilterList("LOG Files (*.LOG)|*.log"));
        QCOMPARE(record.nFilterIndex, 1);
        QCOMPARE(record.hwndOwner, kOwner);
        QCOMPARE(record.lpstrDefExt.value(), ".log");
        QVERIFY(!record.lpstrInitialDir && !record.lpstrTitle);

        QCOMPARE(arguments.FileName, "/logs/drive.LOG");
        QCOMPARE(arguments.Filter, withNuls("LOG Files (*.LOG)|*.log"));
        QCOMPARE(arguments.FilterIndex, 1);
        QCOMPARE(arguments.Flags, 0x1000);
        QVERIFY(!arguments.ReadOnly);
        QCOMPARE(LastDialogResult, 1);
        QCOMPARE(LastDialogError, 0);
    }

    void saveDialogFlags()
    {
        ScriptedDialogs dialogs;
        dialogs.confirm("/shots/window.bmp");
        SaveDialogArguments arguments = snapshotArguments();
        QVERIFY(ShowSaveDialog(dialogs, arguments));
        QCOMPARE(dialogs.requests.last().Flags, 0x6u);
        QCOMPARE(arguments.FileName, "/shots/window.bmp");
    }

    void optionsBecomeFlagBits_data()
    {
        QTest::addColumn<bool>("mustExist");
        QTest::addColumn<bool>("multi");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<bool>("hideReadOnly");
        QTest::addColumn<quint32>("flags");
        QTest::newRow("none") << false << false << false << false << 0x0u;
        QTest::newRow("read-only") << false << false << true << false << 0x1u;
        QTest::newRow("hide read-only") << false << false << false << true << 0x4u;
        QTest::newRow("multiple") << false << true << false << false << 0x200u;
        QTest::newRow("all") << true << true << true << true << 0x1205u;
    }

    void optionsBecomeFlagBits()
    {
        QFETCH(bool, mustExist);
        QFETCH(bool, multi);
        QFETCH(bool, readOnly);
        QFETCH(bool, hideReadOnly);
        QFETCH(quint32, flags);
        ScriptedDialogs dialogs;
        OpenDialogArguments arguments;
        arguments.FileMustExist = mustExist;
        arguments.MultiSelect = multi;
        arguments.ReadOnly = readOnly;
        arguments.HideReadOnly = hideReadOnly;
        ShowOpenDialog(dialogs, arguments);
        QCOMPARE(dialogs.requests.last().Flags, flags);
    }

    void cancelClearsTheOutputs()
    {
        ScriptedDialogs dialogs;
        dialogs.cancel();
        dialogs.cancel();
        OpenDialogArguments open = openLogArguments();
        open.FileName = "/logs/last.log";
        open.ReadOnly = true;
        QVERIFY(!ShowOpenDialog(dialogs, open));
        QCOMPARE(open.FileName, "");
        QCOMPARE(open.FileTitle.value(), "");
        QCOMPARE(open.Flags, 0);
        QCOMPARE(open.FilterIndex, -1);
        QCOMPARE(open.Filter, "");
        QVERIFY(open.ReadOnly);
        QCOMPARE(LastDialogResult, 0);
        QCOMPARE(LastDialogError, 0);

        SaveDialogArguments save = snapshotArguments();
        QVERIFY(!ShowSaveDialog(dialogs, save));
        QCOMPARE(save.FilterIndex, 0);
        QCOMPARE(save.FileName, "");
    }

    void ownerMinusOneOrZeroMeansNone_data()
    {
        QTest::addColumn<qintptr>("owner");
        QTest::newRow("-1") << qintptr(-1);
        QTest::newRow("0") << qintptr(0);
    }

    void ownerMinusOneOrZeroMeansNone()
    {
        QFETCH(qintptr, owner);
        ScriptedDialogs dialogs;
        OpenDialogArguments arguments;
        arguments.OwnerWindow = owner;
        ShowOpenDialog(dialogs, arguments);
        QCOMPARE(dialogs.requests.last().hwndOwner, qintptr(0));
    }

    void readOnlyComesBackFromTheFlags()
    {
        // A backend that ticks the read-only box.
        struct Ticking final : Veltrane::FileDialogBackend {
            qint32 run(Veltrane::DialogRecord &record) override
            {
                record.lpstrFile = "/logs/a.log";
                record.Flags |= OFN_READONLY;
                return 1;
            }
            qint32 extendedError() const override { return 0; }
        } ticking;
        OpenDialogArguments arguments = openLogArguments();
        QVERIFY(ShowOpenDialog(ticking, arguments));
        QVERIFY(arguments.ReadOnly);
        QCOMPARE(arguments.Flags & OFN_READONLY, OFN_READONLY);
    }
};

QTEST_GUILESS_MAIN(TestCommonDialog)
#include "tst_commondialog.moc"
