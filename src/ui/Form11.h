// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include "log/file/LogRecord.h"
#include "log/formats/SpanExport.h"
#include "log/player/LogPlayer.h"
#include "log/player/RecordFinder.h"
#include "log/query/MarkBook.h"
#include "ui/BackgroundProgress.h"
#include "ui/ExportFlow.h"
#include "ui/FindFlow.h"
#include "ui/ImportFlow.h"
#include "ui/LabelSizeCache.h"
#include "ui/MarkFlow.h"
#include "ui/OpenLogDialog.h"
#include "ui/ProgressDialogWait.h"
#include "ui/RecordPictures.h"
#include "ui/SaveAsChooser.h"
#include "ui/StatisticsFlow.h"
#include "ui/WindowActions.h"
#include "ui/drive/DriveWindow.h"

#include <QMainWindow>

#include <array>
#include <functional>
#include <optional>

class QLabel;
class QMenu;
class QLineEdit;
class QPushButton;

namespace Veltrane {

class BarGauge;
class DriveWindow;
class FileDialogBackend;
class MessageSink;
class PictureBox;

// The one window of the program. It lays out every control under its design-time name, binds the
// buttons, the menu and the labels to the playback core, and keeps the gauges following the
// value labels.
class Form11 final : public QMainWindow {
    Q_OBJECT
public:
    static constexpr int LoadWidthTwips = 11355;
    static constexpr int LoadHeightTwips = 5760;
    // How long a tip at the date/time line stays ("Marked record 1,234").
    static constexpr int SaidMs = 2500;
    static constexpr int WrittenSaidMs = 8000;

    Form11(MessageSink &messages, FileDialogBackend &dialogs, QWidget *parent = nullptr);
    ~Form11() override;
    Q_DISABLE_COPY_MOVE(Form11)

    static QString caption() { return QStringLiteral("Veltrane Log Player"); }

    // Opens Filename and shows its first record; the caller has closed the log that was open.
    void OpenLogFileNow(const QString &Filename);

    LogPlayer &player() { return m_player; }
    RecordFinder &finder() { return m_finder; }
    MarkBook &marks() { return m_marks; }
    // The member index (14 to 27) of the Label1 array.
    QLabel *Label1(int index) const;
    // The gauge that follows Label1 member labelIndex (14 to 26).
    BarGauge *gaugeFor(int labelIndex) const;
    PictureBox &Picture1() const { return *m_Picture1; }
    // Makes condition the last search, as the command line's --find does.
    void rememberFind(const QString &condition);
    // What the last export said it wrote, and where ("Wrote 12 records to ...").
    const QString &lastWritten() const { return m_lastWritten; }
    // The Drive window, once it was shown.
    DriveWindow *driveWindow() const { return m_driveWindow; }
    // The window's commands as its right-click menu groups them, from the actions table.
    std::vector<ActionMenu> actionMenus() const;
    // The right-click menu, made again each time from the actions.
    std::unique_ptr<QMenu> contextMenu() const;

public Q_SLOTS:
    // The Snapshot button: the picture first, then the Save As dialog.
    void snapshot();
    // File > Exit.
    void exitProgram();
    // The Keys dialog (F1): every key of the window and what it does.
    void showKeys();
    // The Go to dialog (Ctrl+G).
    void showGoTo();
    // The Find dialog (Ctrl+F), holding the last condition searched with.
    void showFind();
    // F3 and Shift+F3: the last search again, without the dialog; with none yet, the dialog.
    // Without a hit, a beep, and a tip at the date/time line says so.
    void findAgain(bool forward);
    // M: marks the record shown, or unmarks it, and says which at the date/time line.
    void toggleMark();
    // N and Shift+N: the next or the previous mark; with none that way, a beep.
    void goToMark(bool forward);
    // The Marks dialog (Ctrl+M).
    void showMarks();
    // The Statistics dialog (Ctrl+I): over the span of two marks selected in the Marks dialog, or
    // the whole log.
    void showStatistics();
    // The Export dialog (Ctrl+E): the records and the form, then the target in a Save As dialog.
    void showExport();
    // Writes span of the log in use in form to a file the user chooses in a Save As dialog, with
    // progress and Cancel; what cannot be written is said in a message.
    void exportSpan(SpanExport::Span span, SpanExport::Form form);
    // Writes a picture of each record of span, as Snapshot would save it, into a folder the user
    // chooses, with progress and Cancel.
    void exportPictures(SpanExport::Span span, RecordPictures::Format format);
    // Another logger's log (a CSV, TSV, .msl or .mlg): the Import dialog, then a Save As dialog
    // for the log to write (beside the source by default), and the log written is opened;
    // whenOpened runs then, and only then.
    void importLog(const QString &source, std::function<void()> whenOpened = {});
    // Empties every gauge, for a log opened anew.
    void emptyGauges();
    // Sets every gauge again from the thirteen value labels; a caption that does not convert
    // leaves only its own gauge as it was.
    void refreshGauges();
    // The Drive window (Ctrl+D), made the first time, beside this one.
    void showDriveWindow();
    // Import (Ctrl+Shift+O): another logger's log chosen in an Open dialog, then brought in.
    void chooseImport();

Q_SIGNALS:
    // An export or an import that ran on a thread of its own has ended; written says whether
    // it wrote its file.
    void backgroundWorkEnded(bool written);

protected:
    void closeEvent(QCloseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    // A log dropped from a file manager opens as a confirmed choice in Load File does.
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    // Asks for the log the Drive window compares with, bringing another logger's in first.
    void chooseReference(const std::function<void(const QString &)> &take);
    void createRecordControls(QWidget &client);
    void createButtons(QWidget &client);
    void createPathControls(QWidget &client);
    void createHiddenControls(QWidget &client);
    void createMenu();
    void orderTabStops();
    void createShortcuts();
    void onCaptionChanged(int index, const QString &caption);
    // A short-lived tip under the date/time line, where the user looks: the window itself
    // gains no control or message for it.
    void sayAtTheDateLine(const QString &text, int ms = SaidMs);
    // Where an export wrote and how much, said at the date/time line for longer.
    void sayWritten(const QString &text);
    // The date/time line's tooltip: where the record shown lies, and whether it is marked.
    QString dateLineTooltip();
    // The span Statistics and Export take: the one selected in the Drive window, or the one
    // between two marks selected in the Marks dialog.
    std::optional<std::pair<qint64, qint64>> chosenSpan() const;
    // Whether that span is the one selected in the Drive window.
    bool spanInChart() const;
    QPushButton *button(QWidget &client, const char *name, const QString &caption, int left,
                        int top);

    MessageSink &m_messages;
    FileDialogBackend &m_dialogs;
    LogPlayer m_player;
    // Find and Find next, from the Find dialog, F3 and the command line.
    RecordFinder m_finder{m_player};
    MarkBook m_marks;
    QString m_lastWritten;
    OpenLogDialog m_openLogDialog;
    ProgressDialogWait m_progressWait;
    // The flows the window's commands start, each in an object of its own.
    BackgroundProgress m_background{*this, m_messages};
    SaveAsChooser m_saveAs{*this, m_dialogs, m_messages, m_player.shownLog()};
    ExportFlow m_exportFlow{*this,        m_player,
                            m_dialogs,    m_saveAs,
                            m_background, [this](const QString &text) { sayWritten(text); }};
    ImportFlow m_importFlow{*this, m_player, m_dialogs, m_messages, m_saveAs, m_background};
    FindFlow m_findFlow{*this, m_player, m_finder,
                        [this](const QString &text) { sayAtTheDateLine(text); }};
    MarkFlow m_markFlow{*this, m_player, m_marks, m_messages,
                        [this](const QString &text) { sayAtTheDateLine(text); }};
    StatisticsFlow m_statisticsFlow{*this, m_player, m_messages};

    std::array<QLabel *, LogRecord::LabelCount> m_Label1{};
    std::array<BarGauge *, LogRecord::ValueLabelCount> m_gauges{};
    // Each value label's caption as a number, or none where it does not convert: converted once
    // per caption write, not thirteen times per write as the refresh would.
    std::array<std::optional<qint32>, LogRecord::ValueLabelCount> m_readings{};
    std::array<LabelSizeCache, LogRecord::ValueLabelCount> m_valueLabelSizes;
    QLineEdit *m_Text1 = nullptr;
    QLineEdit *m_Text14 = nullptr;
    QLineEdit *m_Text15 = nullptr;
    PictureBox *m_Picture1 = nullptr;
    QObject *m_returnClicksButton = nullptr;
    QObject *m_wheelSteps = nullptr;
    std::vector<std::pair<WindowMenu, QAction *>> m_actions;
    DriveWindow *m_driveWindow = nullptr;
};

} // namespace Veltrane
