// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "log/query/FindCondition.h"

#include <QRegularExpression>
#include <QScopeGuard>

#include <cmath>

namespace Veltrane {

// A recursive descent over the text, one token of look-ahead; tokens are found where they start,
// so that a reading's name may hold parentheses and a slash ("O2(L)", "A/F").
class FindCondition::Parser {
public:
    // The condition gets a LoggerValues over the channels' columns; holds reads logger channels
    // through it.
    Parser(const QString &text, const LogChannels &channels) : m_text(text), m_channels(channels)
    {
        m_condition.m_logger = LoggerValues(channels.columns());
    }

    Result<FindCondition> run()
    {
        skipBlanks();
        if (m_at == m_text.size()) {
            return fail(tr("The condition is empty."));
        }
        const int root = orExpression();
        // Parse steps do not stop on an error: they record it in m_error, return -1 or 0 and let
        // their callers return.
        if (!m_error.isEmpty()) {
            return Failure{m_error};
        }
        skipBlanks();
        // Any text left after a whole expression fails, so "rpm > 3000 x" points at 'x'. Positions
        // are 1-based.
        if (m_at < m_text.size()) {
            return fail(tr("unexpected '%1' at %2").arg(wordAt(m_at), QString::number(m_at + 1)));
        }
        m_condition.m_root = root;
        return m_condition;
    }

private:
    Failure fail(const QString &error)
    {
        // Only the first error is kept, since later ones follow from it.
        if (m_error.isEmpty()) {
            m_error = error;
        }
        return Failure{m_error};
    }
    bool failed() const { return !m_error.isEmpty(); }

    void skipBlanks()
    {
        while (m_at < m_text.size() && m_text[m_at].isSpace()) {
            ++m_at;
        }
    }

    // The word or sign that starts at, for a message.
    QString wordAt(qsizetype at) const
    {
        qsizetype end = at;
        // Up to 20 characters up to a blank, and at least one character even at a blank or the
        // end.
        while (end < m_text.size() && !m_text[end].isSpace() && end - at < 20) {
            ++end;
        }
        return m_text.mid(at, std::max<qsizetype>(1, end - at));
    }

    // Takes a keyword ("and", "or", "not", "between") when it stands next, as a whole word.
    bool keyword(QLatin1StringView word)
    {
        skipBlanks();
        const qsizetype end = m_at + word.size();
        // A whole word in any case: "OR" is taken, but the "or" of "order" is not, because a
        // letter follows it.
        if (end > m_text.size() ||
            QStringView(m_text).mid(m_at, word.size()).compare(word, Qt::CaseInsensitive) != 0 ||
            (end < m_text.size() && m_text[end].isLetterOrNumber())) {
            return false;
        }
        m_at = end;
        return true;
    }

    bool symbol(QLatin1StringView sign)
    {
        skipBlanks();
        // A sign is matched exactly; unlike keyword, it needs no break after it.
        if (!QStringView(m_text).mid(m_at).startsWith(sign)) {
            return false;
        }
        m_at += sign.size();
        return true;
    }

    int add(Node node)
    {
        m_condition.m_nodes.push_back(node);
        // Nodes lie in one flat vector and refer to their operands by index. Operands are added
        // before the nodes that use them, so the root comes last.
        return int(m_condition.m_nodes.size()) - 1;
    }

    int orExpression()
    {
        // "and" binds tighter than "or", and both group to the left: "a or b and c" is a or (b and
        // c).
        int left = andExpression();
        while (!failed() && keyword(QLatin1StringView("or"))) {
            const int right = andExpression();
            left = add({Kind::Or, 0, 0, 0, left, right});
        }
        return left;
    }

    int andExpression()
    {
        int left = unary();
        while (!failed() && keyword(QLatin1StringView("and"))) {
            const int right = unary();
            left = add({Kind::And, 0, 0, 0, left, right});
        }
        return left;
    }

    int unary()
    {
        // Each level is a call of its own: a bound keeps pasted nonsense from using up the stack.
        if (++m_depth > MaxDepth) {
            skipBlanks();
            fail(tr("nested too deeply at %1").arg(m_at + 1));
            return -1;
        }
        // The guard undoes the count on every way out, the error returns too.
        const auto leave = qScopeGuard([this] { --m_depth; });
        if (keyword(QLatin1StringView("not"))) {
            const int operand = unary();
            // "not" takes only what follows it: "not a and b" is (not a) and b.
            return add({Kind::Not, 0, 0, 0, operand, -1});
        }
        skipBlanks();
        const qsizetype open = m_at;
        if (symbol(QLatin1StringView("("))) {
            // A parenthesis starts again at the "or" level and adds no node of its own.
            const int inner = orExpression();
            if (!failed() && !symbol(QLatin1StringView(")"))) {
                fail(tr("no ')' for the '(' at %1").arg(open + 1));
            }
            return inner;
        }
        return comparison();
    }

    // The channel whose name starts at start: a name in brackets, a reading, or a logger
    // channel's one-word name; what cannot be named is said.
    std::optional<int> channelAt(qsizetype start, qsizetype &length)
    {
        if (m_text[start] == u'[') {
            const qsizetype close = m_text.indexOf(u']', start);
            if (close < 0) {
                fail(tr("no ']' for the '[' at %1").arg(start + 1));
                return std::nullopt;
            }
            length = close + 1 - start;
            // The bracketed text, brackets included, goes to resolve.
            const Result<int> named = m_channels.resolve(QStringView(m_text).mid(start, length));
            if (!named) {
                fail(tr("unknown channel '%1' at %2")
                         .arg(m_text.mid(start, length), QString::number(start + 1)));
                return std::nullopt;
            }
            return *named;
        }
        if (const std::optional<int> reading = LogChannels::readingNamedAt(m_text, start, length)) {
            return reading;
        }
        // The message shows a word with parentheses, slashes and dots. The logger lookup uses only
        // letters, digits, underscores and dots, and only when there are logger channels.
        static const QRegularExpression word(QStringLiteral("^[\\w()/.]+"));
        const QString unknown = word.match(QStringView(m_text).mid(start)).captured();
        if (m_channels.loggerCount() > 0 && !unknown.isEmpty()) {
            static const QRegularExpression plain(QStringLiteral("^[\\w.]+"));
            const QString name = plain.match(QStringView(m_text).mid(start)).captured();
            if (const Result<int> named = m_channels.resolve(name); named) {
                length = name.size();
                return *named;
            }
        }
        // One arg() for both: a '%1' in the user's text is not a place to fill.
        const QString what = m_channels.loggerCount() > 0 ? tr("unknown channel '%1' at %2")
                                                          : tr("unknown reading '%1' at %2");
        fail(what.arg(unknown.isEmpty() ? wordAt(start) : unknown, QString::number(start + 1)));
        return std::nullopt;
    }

    int comparison()
    {
        skipBlanks();
        const qsizetype start = m_at;
        if (start == m_text.size()) {
            fail(tr("a reading is missing at the end"));
            return -1;
        }
        qsizetype length = 0;
        const std::optional<int> channel = channelAt(start, length);
        if (!channel) {
            return -1;
        }
        m_at = start + length;
        // Less stands in as the kind until a sign or "between" is read.
        Node node{Kind::Less, *channel};
        if (keyword(QLatin1StringView("between"))) {
            node.kind = Kind::Between;
            // "rpm between 2000 and 3000" includes both ends. This "and" is taken here, so
            // "between 1 and 2 and b" still joins b with a logical "and".
            node.low = number();
            if (!failed() && !keyword(QLatin1StringView("and"))) {
                skipBlanks();
                fail(tr("'and' is missing at %1").arg(m_at + 1));
            }
            // The high end is not read after an error.
            node.high = failed() ? 0 : number();
            return add(node);
        }
        // Two-character signs come before their one-character starts, so "<=" is not read as "<"
        // followed by "=".
        static constexpr std::pair<const char *, Kind> Signs[] = {
            {"<=", Kind::LessOrEqual}, {">=", Kind::GreaterOrEqual}, {"!=", Kind::NotEqual},
            {"<", Kind::Less},         {">", Kind::Greater},         {"=", Kind::Equal}};
        for (const auto &[sign, kind] : Signs) {
            if (symbol(QLatin1StringView(sign))) {
                node.kind = kind;
                node.low = number();
                return add(node);
            }
        }
        skipBlanks();
        fail(
            m_at == m_text.size()
                ? tr("a comparison is missing after '%1' at the end").arg(m_text.mid(start, length))
                : tr("expected <, <=, >, >=, =, != or 'between' at %1").arg(m_at + 1));
        return -1;
    }

    // sign? digits [. digits] [(e|E) sign? digits], as the gauges read their readings.
    double number()
    {
        skipBlanks();
        // Accepts "3", "-2.5", ".5", "5." and "1e3"; hex, "inf" and "nan" fail.
        static const QRegularExpression form(
            QStringLiteral("^[+-]?(?:\\d+(?:\\.\\d*)?|\\.\\d+)(?:[eE][+-]?\\d+)?"));
        const QRegularExpressionMatch match = form.match(QStringView(m_text).mid(m_at));
        if (!match.hasMatch()) {
            fail(m_at == m_text.size() ? tr("a number is missing at the end")
                                       : tr("expected a number at %1").arg(m_at + 1));
            return 0;
        }
        m_at += match.capturedLength();
        return match.captured().toDouble();
    }

    static constexpr int MaxDepth = 64;

    const QString &m_text;
    const LogChannels &m_channels;
    qsizetype m_at = 0;
    int m_depth = 0;
    QString m_error;
    FindCondition m_condition;
};

Result<FindCondition> FindCondition::parse(const QString &text, const LogChannels &channels)
{
    return Parser(text, channels).run();
}

quint32 FindCondition::readingsUsed() const
{
    // Example: comparisons on readings 0 and 3 give 0b1001, that is 9. Logger channels, at
    // ReadingCount and above, set no bit.
    quint32 used = 0;
    for (const Node &node : m_nodes) {
        if (node.kind != Kind::And && node.kind != Kind::Or && node.kind != Kind::Not) {
            if (node.channel < LogRecord::ReadingCount) {
                used |= 1u << node.channel;
            }
        }
    }
    return used;
}

bool FindCondition::matches(const ReadingValues &readings, qint64 record) const
{
    // A condition without a root matches no record.
    return m_root >= 0 && holds(m_root, readings, record);
}

bool FindCondition::holds(int index, const ReadingValues &readings, qint64 record) const
{
    const Node &node = m_nodes[std::size_t(index)];
    switch (node.kind) {
    case Kind::And:
        // The right side is only evaluated where the left does not already decide the result.
        return holds(node.left, readings, record) && holds(node.right, readings, record);
    case Kind::Or:
        return holds(node.left, readings, record) || holds(node.right, readings, record);
    case Kind::Not:
        return !holds(node.left, readings, record);
    default:
        break;
    }
    std::optional<double> value;
    if (node.channel < LogRecord::ReadingCount) {
        value = readings[std::size_t(node.channel)];
    } else if (const double logged = m_logger.at(node.channel, record); !std::isnan(logged)) {
        value = logged;
    }
    if (!value) {
        // With no value every comparison fails, "!=" too; so "not rpm < 5" holds where rpm is
        // missing.
        return false;
    }
    switch (node.kind) {
    case Kind::Less:
        return *value < node.low;
    case Kind::LessOrEqual:
        return *value <= node.low;
    case Kind::Greater:
        return *value > node.low;
    case Kind::GreaterOrEqual:
        return *value >= node.low;
    case Kind::Equal:
        return *value == node.low;
    case Kind::NotEqual:
        return *value != node.low;
    case Kind::Between:
        return *value >= node.low && *value <= node.high;
    default:
        return false;
    }
}

} // namespace Veltrane
