// SPDX-License-Identifier: MIT
#include "app/CommandLine.h"

#include "log/LocalFileUrl.h"

#include <QDir>
#include <QUrl>

#include <algorithm>
#include <array>
#include <optional>

namespace Veltrane {
namespace {

// The options QGuiApplication and QApplication take for themselves; they reach QApplication
// untouched, so a user can still say -platform or -style.
constexpr std::array kQtOptionsWithValue = {
    "platform",    "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry",
    "qwindowicon", "qwindowtitle",       "session",       "style",  "stylesheet",
    "display",     "geometry",           "title",         "name",   "qmljsdebugger"};
constexpr std::array kQtFlags = {"reverse", "widgetcount", "nograb", "dograb", "sync"};

bool isOneOf(const auto &names, const QString &name)
{
    return std::any_of(names.begin(), names.end(),
                       [&name](const char *known) { return name == QLatin1String(known); });
}

QString helpText()
{
    return QStringLiteral(
               "Usage: %1 [options] [log]\n"
               "Replays a log of engine readings, one record at a time, as text and as gauges.\n"
               "\n"
               "  log            the log to open at start-up, as if chosen in the Open dialog\n"
               "  -h, --help     show this help and exit\n"
               "  -v, --version  show the version and exit\n"
               "\n"
               "Qt's own options, such as -platform and -style, are also understood.\n")
        .arg(QLatin1String(ProgramName));
}

QString complaint(const QString &what)
{
    return QStringLiteral("%1: %2 (see %1 --help)").arg(QLatin1String(ProgramName), what);
}

// The log's absolute path; nothing for a file: URL of another host.
std::optional<QString> absoluteLogPath(const QString &argument, const QString &workingFolder)
{
    QString path = argument;
    if (argument.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) {
        const std::optional<QString> local = localPathOfUrl(QUrl(argument));
        if (!local) {
            return std::nullopt;
        }
        path = *local;
    }
    return QDir::cleanPath(QDir(workingFolder).absoluteFilePath(path));
}

} // namespace

CommandLineRequest parseCommandLine(const QStringList &arguments, const QString &workingFolder,
                                    const QString &version)
{
    bool help = false;
    bool showVersion = false;
    bool optionsEnded = false;
    QStringList logs;
    const auto fail = [](const QString &what) {
        return CommandLineRequest{CommandLineRequest::Action::Fail, {}, complaint(what)};
    };

    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (optionsEnded || argument == u"-" || !argument.startsWith(u'-')) {
            logs.append(argument);
            continue;
        }
        if (argument == u"--") {
            optionsEnded = true;
            continue;
        }
        // Qt spells its options with one dash or two; so do we.
        QString name = argument.mid(argument.startsWith(u"--") ? 2 : 1);
        const qsizetype equals = name.indexOf(u'=');
        const bool valueAttached = equals >= 0;
        name.truncate(valueAttached ? equals : name.size());

        if (name == u"h" || name == u"help" || name == u"?") {
            help = true;
        } else if (name == u"v" || name == u"version") {
            showVersion = true;
        } else if (isOneOf(kQtOptionsWithValue, name)) {
            if (!valueAttached && ++i >= arguments.size()) {
                return fail(QStringLiteral("option '%1' needs a value").arg(argument));
            }
        } else if (!isOneOf(kQtFlags, name)) {
            return fail(QStringLiteral("unknown option '%1'").arg(argument));
        }
    }

    if (help) {
        return {CommandLineRequest::Action::ShowHelp, {}, helpText()};
    }
    if (showVersion) {
        return {CommandLineRequest::Action::ShowVersion,
                {},
                QStringLiteral("%1 %2\n").arg(QLatin1String(ProgramName), version)};
    }
    if (logs.size() > 1) {
        return fail(QStringLiteral("one log at a time, but %1 were given").arg(logs.size()));
    }
    CommandLineRequest request;
    if (!logs.isEmpty()) {
        // An empty name would otherwise become the working folder.
        if (logs.constFirst().isEmpty()) {
            return fail(QStringLiteral("no file name given"));
        }
        const std::optional<QString> path = absoluteLogPath(logs.constFirst(), workingFolder);
        if (!path) {
            return fail(QStringLiteral("'%1' is not a local file").arg(logs.constFirst()));
        }
        request.logPath = *path;
    }
    return request;
}

} // namespace Veltrane
