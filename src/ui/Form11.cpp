// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "ui/Form11.h"

#include "base/BackgroundTask.h"
#include "base/LocalFileUrl.h"
#include "dialogs/DialogUses.h"
#include "dialogs/FileDialogBackend.h"
#include "dialogs/mCommonDialog.h"
#include "log/formats/LogImport.h"
#include "log/player/MessageSink.h"
#include "log/query/FindCondition.h"
#include "snapshot/PictureBox.h"
#include "snapshot/Twips.h"
#include "ui/BarGauge.h"
#include "ui/ChannelTable.h"
#include "ui/ExportFlow.h"
#include "ui/FindFlow.h"
#include "ui/Fonts.h"
#include "ui/GoToDialog.h"
#include "ui/ImportFlow.h"
#include "ui/KeysDialog.h"
#include "ui/MarkFlow.h"
#include "ui/NumberConversion.h"
#include "ui/WindowActions.h"
#include "ui/WindowIcon.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QDir>
#include <QDropEvent>
#include <QFileInfo>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QMetaProperty>
#include <QMimeData>
#include <QPushButton>
#include <QTimer>
#include <QToolTip>
#include <QWheelEvent>

namespace Veltrane {
namespace {

int px(int twips)
{
    return static_cast<int>(Twips::toPixels(twips));
}

QRect designRect(int left, int top, int width, int height)
{
    return {px(left), px(top), px(width), px(height)};
}

constexpr int kValueLabelTop = 720;
constexpr int kGaugeTop = 1125;
constexpr int kChannelNameTop = 3015;
constexpr int kLabelHeight = 240;

// A gauge's size is stored in hundredths of a millimetre.
int pixelsFromHimetric(int himetric)
{
    return (himetric * 96 + 1270) / 2540;
}

// The settings every gauge is created with; the comments give the control's own keys.
void applyStoredSettings(BarGauge &gauge, const Channel &channel)
{
    gauge.resize(pixelsFromHimetric(423), pixelsFromHimetric(3122)); // _extentx, _extenty
    gauge.setBorderStyle(BarGauge::BorderStyle::FixedSingle);        // borderstyle
    gauge.setCaptionType(BarGauge::CaptionType::None);               // captiontype
    gauge.setSmooth(true);                                           // smooth
    gauge.setBarDirection(BarGauge::Direction::Up);                  // bardirection
    const QColor blue = BarGauge::colorFromStored(0x00FF0000);
    gauge.setBarStartColor(blue); // barstartcolor
    gauge.setBarEndColor(blue);   // barendcolor
    gauge.setFont(msSansSerif(8.25, QFont::Normal));
    if (channel.max) {
        gauge.setMaximum(*channel.max); // max
    }
    // Only the MAF gauge has a text colour of its own.
    if (qstrcmp(channel.gaugeName, "MAFbar") == 0) {
        gauge.setTextColor(BarGauge::colorFromStored(0x00FFFFFF)); // textcolor
    }
}

QLabel *dashboardLabel(QWidget &parent, const QString &objectName, const QString &text,
                       Qt::Alignment alignment, const QRect &geometry)
{
    auto *label = new QLabel(text, &parent);
    label->setObjectName(objectName);
    label->setFont(dashboardLabelFont());
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(alignment | Qt::AlignVCenter);
    label->setGeometry(geometry);
    return label;
}

// A label shows at most this many characters of its caption: far more than the window can show,
// and few enough that laying out a line of a binary file costs no noticeable time.
constexpr qsizetype kLongestShownCaption = 1000;

QString shownText(const QString &caption)
{
    if (caption.size() <= kLongestShownCaption) {
        return caption;
    }
    return caption.left(kLongestShownCaption) + QChar(0x2026);
}

// Return and Enter click the focused button, as Space does; Qt keeps that to dialogs' buttons.
class ReturnClicksButton final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const auto *key = static_cast<QKeyEvent *>(event);
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
                (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
                static_cast<QAbstractButton *>(watched)->click();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

// The wheel over any part of the window steps through the log: a record a notch, towards the
// user forward, ten with Ctrl. Watching every control, rather than waiting for the event to
// reach the window, also takes the wheel from a control that would keep it.
class WheelSteps final : public QObject {
public:
    WheelSteps(LogPlayer &player, QObject *parent) : QObject(parent), m_player(player) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Wheel) {
            return QObject::eventFilter(watched, event);
        }
        constexpr int NotchAngle = 120;
        const auto *wheel = static_cast<QWheelEvent *>(event);
        // Fine wheels and touchpads send parts of a notch; they add up.
        m_angle -= wheel->angleDelta().y();
        const int notches = m_angle / NotchAngle;
        m_angle %= NotchAngle;
        if (notches != 0) {
            const int perNotch = wheel->modifiers().testFlag(Qt::ControlModifier) ? 10 : 1;
            m_player.jumpBy(qint64(notches) * perNotch);
        }
        return true;
    }

private:
    LogPlayer &m_player;
    int m_angle = 0;
};

// The date/time line's tooltip says where the shown record lies in the drive, worked out only
// when the tooltip is asked for.
class WhereTooltip final : public QObject {
public:
    WhereTooltip(std::function<QString()> text, QObject *parent)
        : QObject(parent), m_text(std::move(text))
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::ToolTip) {
            return QObject::eventFilter(watched, event);
        }
        const QString where = m_text();
        if (where.isEmpty()) {
            QToolTip::hideText();
            event->ignore();
        } else {
            QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(), where,
                               static_cast<QWidget *>(watched));
        }
        return true;
    }

private:
    std::function<QString()> m_text;
};

// The first local file among the dropped URLs; empty when there is none (a web address, text).
QString droppedLogPath(const QMimeData *data)
{
    if (data == nullptr || !data->hasUrls()) {
        return {};
    }
    for (const QUrl &url : data->urls()) {
        if (const std::optional<QString> path = localPathOfUrl(url)) {
            return *path;
        }
    }
    return {};
}

} // namespace

Form11::Form11(MessageSink &messages, FileDialogBackend &dialogs, QWidget *parent)
    : QMainWindow(parent), m_messages(messages), m_dialogs(dialogs), m_player(messages),
      m_openLogDialog(dialogs, *this)
{
    installBarGaugeAccessibility();
    m_returnClicksButton = new ReturnClicksButton(this);
    m_wheelSteps = new WheelSteps(m_player, this);
    setObjectName(QStringLiteral("Form11"));
    setWindowTitle(caption());
    setWindowIcon(applicationIcon());
    setFont(msSansSerif(8.25, QFont::Normal));
    m_player.setLogFileChooser(&m_openLogDialog);
    m_player.setForeignLogHandler([this](const QString &path) {
        if (!LogImport::isForeignLog(path)) {
            return false;
        }
        importLog(path);
        return true;
    });
    m_progressWait.setOwner(this);
    m_player.setProgressWait(&m_progressWait);
    connect(&m_background, &BackgroundProgress::ended, this, &Form11::backgroundWorkEnded);
    connect(&m_findFlow, &FindFlow::remembered, this, [this](const QString &condition) {
        if (m_driveWindow != nullptr) {
            m_driveWindow->setFindCondition(condition);
        }
    });

    auto *client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    setCentralWidget(client);
    createRecordControls(*client);
    createButtons(*client);
    createPathControls(*client);
    createHiddenControls(*client);
    createMenu();
    orderTabStops();
    createShortcuts();
    setAcceptDrops(true);
    Label1(LogRecord::DateTimeLabel)
        ->installEventFilter(new WhereTooltip([this] { return dateLineTooltip(); }, this));
    // Every part of the window is one of its controls, the menu bar and the client included.
    for (QWidget *control : findChildren<QWidget *>()) {
        control->installEventFilter(m_wheelSteps);
    }

    connect(&m_player, &LogPlayer::captionChanged, this, &Form11::onCaptionChanged);
    connect(&m_player, &LogPlayer::logOpening, this, &Form11::emptyGauges);
    connect(&m_player, &LogPlayer::logOpened, this,
            [this](const QString &path) { m_marks.load(path, m_markFlow.dateLinesOfLog()); });
    connect(&m_player, &LogPlayer::text1Changed, m_Text1, &QLineEdit::setText);
    connect(&m_player, &LogPlayer::text14Changed, m_Text14, &QLineEdit::setText);
    connect(&m_player, &LogPlayer::text15Changed, m_Text15, &QLineEdit::setText);

    // The window keeps the size it takes when it loads, menu bar included.
    setFixedSize(px(LoadWidthTwips), px(LoadHeightTwips));
}

Form11::~Form11() = default;

void Form11::createRecordControls(QWidget &client)
{
    dashboardLabel(client, QStringLiteral("Label16"), QStringLiteral("Logged Time :"),
                   Qt::AlignHCenter, designRect(3780, 180, 1545, 240));
    m_Label1.back() =
        dashboardLabel(client, QStringLiteral("Label1"), m_player.caption(LogRecord::DateTimeLabel),
                       Qt::AlignLeft, designRect(5400, 180, 3405, 240));

    for (std::size_t i = 0; i < Channels.size(); ++i) {
        const Channel &channel = Channels[i];
        m_Label1[i] = dashboardLabel(
            client, QStringLiteral("Label1"), m_player.caption(channel.labelIndex),
            Qt::AlignHCenter, designRect(channel.valueLeft, kValueLabelTop, 165, kLabelHeight));

        auto *gauge = new BarGauge(&client);
        gauge->setObjectName(QLatin1String(channel.gaugeName));
        gauge->setAccessibleName(QLatin1String(channel.caption));
        applyStoredSettings(*gauge, channel);
        gauge->move(px(channel.gaugeLeft), px(kGaugeTop));
        m_gauges[i] = gauge;

        dashboardLabel(
            client, QLatin1String(channel.nameLabel), QLatin1String(channel.caption),
            Qt::AlignHCenter,
            designRect(channel.nameLeft, kChannelNameTop, channel.nameWidth, kLabelHeight));
    }
    for (std::size_t i = 0; i < m_readings.size(); ++i) {
        m_readings[i] = captionToLong(m_player.caption(Channels[i].labelIndex));
    }
    // The members of the Label1 array are told apart by their index, 14 to 27.
    for (std::size_t i = 0; i < m_Label1.size(); ++i) {
        m_Label1[i]->setProperty("Index", LogRecord::FirstValueLabel + static_cast<int>(i));
    }
}

QPushButton *Form11::button(QWidget &client, const char *name, const QString &text, int left,
                            int top)
{
    auto *pushButton = new QPushButton(text, &client);
    pushButton->setObjectName(QLatin1String(name));
    pushButton->setAutoDefault(false);
    pushButton->setDefault(false);
    pushButton->setGeometry(designRect(left, top, 1230, 375));
    pushButton->installEventFilter(m_returnClicksButton);
    return pushButton;
}

void Form11::createButtons(QWidget &client)
{
    struct Command {
        const char *name;
        const char *caption;
        int left;
        int top;
        void (LogPlayer::*run)();
    };
    static constexpr int kRow = 3600;
    static constexpr std::array kCommands = {
        Command{"Command9", QT_TR_NOOP("Reload"), 225, kRow, &LogPlayer::reload},
        Command{"Command12", QT_TR_NOOP("Fast Reverse"), 1575, kRow, &LogPlayer::fastReverse},
        Command{"Command5", QT_TR_NOOP("Read previous"), 2925, kRow, &LogPlayer::readPrevious},
        Command{"Command6", QT_TR_NOOP("Pause"), 4275, kRow, &LogPlayer::pause},
        Command{"Command7", QT_TR_NOOP("Play"), 5625, kRow, &LogPlayer::play},
        Command{"Command4", QT_TR_NOOP("Read next"), 6975, kRow, &LogPlayer::readNext},
        Command{"Command11", QT_TR_NOOP("Fast Forward"), 8325, kRow, &LogPlayer::fastForward},
        Command{"Command10", QT_TR_NOOP("Load File"), 9675, 4275, &LogPlayer::loadFile},
    };
    for (const Command &command : kCommands) {
        connect(button(client, command.name, tr(command.caption), command.left, command.top),
                &QPushButton::clicked, &m_player, command.run);
    }
    connect(button(client, "Command8", tr("Snapshot"), 9675, kRow), &QPushButton::clicked, this,
            &Form11::snapshot);
}

void Form11::createPathControls(QWidget &client)
{
    m_Text1 = new QLineEdit(m_player.text1(), &client);
    m_Text1->setObjectName(QStringLiteral("Text1"));
    m_Text1->setAccessibleName(tr("File"));
    // Read-only, so that its text always tells whether a log was chosen.
    m_Text1->setReadOnly(true);
    // A log dropped on the path box opens like one dropped anywhere else on the window.
    m_Text1->setAcceptDrops(false);
    m_Text1->setGeometry(designRect(630, 4320, 8790, 285));

    auto *label2 = new QLabel(tr("File :"), &client);
    label2->setObjectName(QStringLiteral("Label2"));
    label2->move(px(225), px(4365));
    label2->adjustSize();
}

void Form11::createHiddenControls(QWidget &client)
{
    m_Picture1 = new PictureBox(&client);
    m_Picture1->setObjectName(QStringLiteral("Picture1"));
    m_Picture1->setGeometry(designRect(8820, 5445, 1410, 690));

    const auto counterBox = [&client](const QString &name, const QString &text,
                                      const QRect &geometry) {
        auto *box = new QLineEdit(text, &client);
        box->setObjectName(name);
        box->setGeometry(geometry);
        box->setFocusPolicy(Qt::NoFocus);
        box->setReadOnly(true);
        return box;
    };
    m_Text14 =
        counterBox(QStringLiteral("Text14"), m_player.text14(), designRect(360, 5715, 960, 285));
    m_Text15 =
        counterBox(QStringLiteral("Text15"), m_player.text15(), designRect(1845, 5715, 915, 285));

    // Below the client area at the load-time size, and hidden so that no size can reveal them.
    for (QWidget *hidden : {static_cast<QWidget *>(m_Picture1), static_cast<QWidget *>(m_Text14),
                            static_cast<QWidget *>(m_Text15)}) {
        hidden->hide();
    }
}

void Form11::createMenu()
{
    menuBar()->setNativeMenuBar(false);
    QMenu *file = menuBar()->addMenu(tr("File"));
    file->setObjectName(QStringLiteral("File"));
    QAction *openLogFile = file->addAction(tr("Open Log File"));
    openLogFile->setObjectName(QStringLiteral("OpenLogFile"));
    connect(openLogFile, &QAction::triggered, &m_player, &LogPlayer::openLogFile);
    QAction *exit = file->addAction(tr("Exit"));
    exit->setObjectName(QStringLiteral("Exit"));
    connect(exit, &QAction::triggered, this, &Form11::exitProgram);
}

void Form11::orderTabStops()
{
    static constexpr std::array kTabOrder = {"Command10", "Command9", "Command5", "Command6",
                                             "Command7",  "Command4", "Command8", "Text1",
                                             "Command11", "Command12"};
    QWidget *previous = nullptr;
    for (const char *name : kTabOrder) {
        auto *widget = centralWidget()->findChild<QWidget *>(QLatin1String(name));
        Q_ASSERT(widget != nullptr);
        if (previous != nullptr) {
            QWidget::setTabOrder(previous, widget);
        }
        previous = widget;
    }
    centralWidget()->findChild<QWidget *>(QStringLiteral("Command10"))->setFocus();
}

void Form11::createShortcuts()
{
    // Window-wide keys that no menu item or caption shows, all from the one table. The path box
    // keeps its own editing keys: a focused line edit claims Left, Right, Home and End before a
    // window's shortcut sees them.
    for (const WindowAction &entry : windowActions()) {
        auto *action = new QAction(entry.text(), this);
        action->setObjectName(QLatin1String(entry.name));
        action->setShortcuts(QList<QKeySequence>(entry.keys.begin(), entry.keys.end()));
        action->setShortcutContext(Qt::WindowShortcut);
        const auto run = entry.run;
        connect(action, &QAction::triggered, this, [this, run] { run(*this); });
        addAction(action);
        m_actions.emplace_back(entry.menu, action);
    }
}

std::vector<ActionMenu> Form11::actionMenus() const
{
    std::vector<ActionMenu> menus;
    for (const WindowMenu menu : {WindowMenu::File, WindowMenu::Move, WindowMenu::Find,
                                  WindowMenu::Play, WindowMenu::Tools}) {
        ActionMenu group{windowMenuTitle(menu), {}};
        for (const auto &[of, action] : m_actions) {
            if (of == menu) {
                group.actions.append(action);
            }
        }
        menus.push_back(std::move(group));
    }
    return menus;
}

std::unique_ptr<QMenu> Form11::contextMenu() const
{
    // The tools a person looks for first lie open; moving, playing and the files in submenus.
    auto menu = std::make_unique<QMenu>();
    menu->setObjectName(QStringLiteral("contextMenu"));
    for (const ActionMenu &group : actionMenus()) {
        const bool open = group.title == windowMenuTitle(WindowMenu::Find) ||
                          group.title == windowMenuTitle(WindowMenu::Tools);
        if (open) {
            menu->addSeparator();
            menu->addActions(group.actions);
        } else {
            menu->addMenu(group.title)->addActions(group.actions);
        }
    }
    return menu;
}

void Form11::contextMenuEvent(QContextMenuEvent *event)
{
    const std::unique_ptr<QMenu> menu = contextMenu();
    menu->exec(event->globalPos());
}

void Form11::showDriveWindow()
{
    if (m_driveWindow == nullptr) {
        m_driveWindow = new DriveWindow(
            m_player, m_marks, m_messages, actionMenus(),
            [this](const QString &title, const QString &filter, const QString &suggested,
                   const QString &suffix) {
                return m_saveAs.ask(title, filter, suggested, suffix);
            },
            this);
        m_driveWindow->setFindCondition(m_findFlow.lastCondition());
        m_driveWindow->setChooseReference(
            [this](std::function<void(const QString &)> take) { chooseReference(take); });
        // A cell of the table: its records are found as Find finds them, F3 walks them.
        connect(m_driveWindow, &DriveWindow::findConditionChosen, this,
                [this](const QString &condition) {
                    rememberFind(condition);
                    findAgain(true);
                });
    }
    m_driveWindow->show();
    m_driveWindow->raise();
    m_driveWindow->activateWindow();
}

void Form11::chooseReference(const std::function<void(const QString &)> &take)
{
    FileDialogRequest request;
    request.acceptMode = QFileDialog::AcceptOpen;
    request.fileMode = QFileDialog::ExistingFile;
    request.owner = m_driveWindow != nullptr ? static_cast<QWidget *>(m_driveWindow) : this;
    request.title = tr("Compare with");
    request.nameFilters = {tr("Logs and other loggers' logs (*.log *.txt *.csv *.tsv *.msl *.mlg)"),
                           tr("All files (*)")};
    request.selectedNameFilter = 0;
    request.directory = QFileInfo(m_player.LogPath()).absolutePath();
    const std::optional<FileDialogAnswer> answer = m_dialogs.run(request);
    if (!answer || answer->selectedFiles.isEmpty()) {
        return;
    }
    const QString chosen = answer->selectedFiles.constFirst();
    // Another logger's log is brought in through the Import dialog first, and compared with as
    // the log it becomes; the player goes on showing its own.
    static const QStringList Foreign = {QStringLiteral("csv"), QStringLiteral("tsv"),
                                        QStringLiteral("msl"), QStringLiteral("mlg")};
    if (Foreign.contains(QFileInfo(chosen).suffix(), Qt::CaseInsensitive)) {
        m_importFlow.importWithout(chosen, take);
        return;
    }
    take(chosen);
}

void Form11::chooseImport()
{
    m_importFlow.choose();
}

void Form11::rememberFind(const QString &condition)
{
    m_findFlow.remember(condition);
}

bool Form11::spanInChart() const
{
    return m_driveWindow != nullptr && m_driveWindow->selection().has_value();
}

std::optional<std::pair<qint64, qint64>> Form11::chosenSpan() const
{
    if (m_driveWindow != nullptr && m_driveWindow->selection()) {
        return m_driveWindow->selection();
    }
    return m_marks.selectedSpan();
}

void Form11::showGoTo()
{
    // Made again each time, so that it says where the log stands now; it goes when it closes.
    auto *dialog = new GoToDialog(m_player, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

void Form11::showFind()
{
    m_findFlow.show();
}

void Form11::findAgain(bool forward)
{
    m_findFlow.findAgain(forward);
}

void Form11::sayWritten(const QString &text)
{
    m_lastWritten = text;
    sayAtTheDateLine(text, WrittenSaidMs);
}

void Form11::sayAtTheDateLine(const QString &text, int ms)
{
    QLabel *const line = Label1(LogRecord::DateTimeLabel);
    QToolTip::showText(line->mapToGlobal(QPoint(0, line->height())), text, line, QRect(), ms);
}

QString Form11::dateLineTooltip()
{
    const QString where = m_player.shownLog().whereShownRecordLies();
    const qint64 shown = m_player.shownRecord();
    if (where.isEmpty() || shown < 1) {
        return where;
    }
    return where + u'\n' + m_markFlow.markText(shown);
}

void Form11::toggleMark()
{
    m_markFlow.toggle();
}

void Form11::goToMark(bool forward)
{
    m_markFlow.goTo(forward);
}

void Form11::showMarks()
{
    m_markFlow.show();
}

void Form11::showStatistics()
{
    // While the Drive window compares a second drive, its figures stand beside.
    const std::optional<std::pair<qint64, qint64>> span = chosenSpan();
    m_statisticsFlow.show(span, spanInChart(),
                          m_driveWindow != nullptr ? m_driveWindow->referenceSpanOf(span)
                                                   : std::nullopt);
}

void Form11::showExport()
{
    m_exportFlow.show(chosenSpan(), spanInChart());
}

void Form11::exportSpan(SpanExport::Span span, SpanExport::Form form)
{
    m_exportFlow.exportSpan(span, form);
}

void Form11::exportPictures(SpanExport::Span span, RecordPictures::Format format)
{
    m_exportFlow.exportPictures(span, format);
}

void Form11::importLog(const QString &source, std::function<void()> whenOpened)
{
    m_importFlow.importLog(source, std::move(whenOpened));
}

void Form11::showKeys()
{
    auto *dialog = findChild<KeysDialog *>(QString(), Qt::FindDirectChildrenOnly);
    if (dialog == nullptr) {
        dialog = new KeysDialog(this);
    }
    dialog->showPlaySettings(m_player.playSettings());
    dialog->open();
}

QLabel *Form11::Label1(int index) const
{
    Q_ASSERT(LogRecord::isLabelIndex(index));
    return m_Label1.at(static_cast<std::size_t>(index - LogRecord::FirstValueLabel));
}

BarGauge *Form11::gaugeFor(int labelIndex) const
{
    return m_gauges.at(static_cast<std::size_t>(labelIndex - LogRecord::FirstValueLabel));
}

void Form11::OpenLogFileNow(const QString &Filename)
{
    m_player.OpenLogFileNow(Filename);
}

void Form11::onCaptionChanged(int index, const QString &caption)
{
    QLabel *const label = Label1(index);
    label->setText(shownText(caption));
    if (index != LogRecord::DateTimeLabel) {
        const auto valueLabel = static_cast<std::size_t>(index - LogRecord::FirstValueLabel);
        m_readings.at(valueLabel) = captionToLong(caption);
        // A value label follows its caption's size and stays centred over its gauge.
        const QWidget *const gauge = gaugeFor(index);
        const QSize size = m_valueLabelSizes.at(valueLabel).sizeHint(*label);
        label->setGeometry(gauge->geometry().center().x() - (size.width() - 1) / 2,
                           px(kValueLabelTop), size.width(), size.height());
    }
    refreshGauges();
}

void Form11::emptyGauges()
{
    // A reading the new log does not have must not show the old log's value under its "-".
    static const QMetaProperty gaugeValue = BarGauge::staticMetaObject.userProperty();
    for (std::size_t i = 0; i < m_gauges.size(); ++i) {
        m_readings[i].reset();
        gaugeValue.write(m_gauges[i], m_gauges[i]->minimum());
    }
}

void Form11::refreshGauges()
{
    static const QMetaProperty gaugeValue = BarGauge::staticMetaObject.userProperty();
    for (std::size_t i = 0; i < m_gauges.size(); ++i) {
        // A gauge already showing the reading would ignore it; writing only the ones that differ
        // spares a late-bound write per gauge at each of a record's fourteen caption writes.
        if (m_readings[i] && *m_readings[i] != m_gauges[i]->value()) {
            gaugeValue.write(m_gauges[i], *m_readings[i]);
        }
    }
}

void Form11::snapshot()
{
    m_Picture1->setPicture(Module3::CaptureFormImage(*this));
    auto arguments = DialogUses::saveSnapshot(this);
    if (!mCommonDialog::ShowSaveDialog(m_dialogs, arguments)) {
        return;
    }
    // Saving over the log would lose it, and the player would read the picture as records.
    if (const Result<> allowed = m_player.shownLog().checkSaveTarget(arguments.FileName);
        !allowed) {
        m_messages.showMessage(allowed.error());
        return;
    }
    // A bitmap, unless the name asks for another format Qt writes; never one the name belies.
    const Result<const char *> format = Module3::PictureFormatOfName(arguments.FileName);
    const Result<> saved =
        format ? Module3::SavePicture(m_Picture1->picture(), arguments.FileName, *format)
               : Result<>{format.failure()};
    if (!saved) {
        m_messages.showMessage(tr("The snapshot could not be saved as \"%1\".\n%2")
                                   .arg(arguments.FileName, saved.error()));
    }
}

void Form11::exitProgram()
{
    m_player.shutDown();
    close();
}

void Form11::dragEnterEvent(QDragEnterEvent *event)
{
    dragMoveEvent(event);
}

void Form11::dragMoveEvent(QDragMoveEvent *event)
{
    if (!droppedLogPath(event->mimeData()).isEmpty()) {
        event->acceptProposedAction();
    }
}

void Form11::dropEvent(QDropEvent *event)
{
    const QString path = droppedLogPath(event->mimeData());
    if (path.isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // Opened once the drop is over, so that the file manager is not kept waiting by a message.
    QMetaObject::invokeMethod(
        &m_player,
        [this, path] {
            // Another logger's log, by its name or, whatever its name, by its first line.
            if (LogImport::isForeignLog(path) || LogImport::startsLikeForeignLog(path)) {
                importLog(path);
            } else {
                m_player.openChosenLog(path);
            }
        },
        Qt::QueuedConnection);
}

void Form11::closeEvent(QCloseEvent *event)
{
    m_player.shutDown();
    event->accept();
}

} // namespace Veltrane
