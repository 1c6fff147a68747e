// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "log/query/Formula.h"

#include "log/file/LogRecord.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace Veltrane {

namespace {

// Stands for a value that is not a number: every comparison with it is false, and it fills a
// column wherever a value cannot be worked out.
constexpr double NoNumber = std::numeric_limits<double>::quiet_NaN();

} // namespace

// A recursive descent that writes the program as it reads: each operation after its operands.
class Formula::Parser {
public:
    // Keeps references to the text and the channels, not copies, so both must outlive the parser;
    // parse runs a temporary one, which they do.
    Parser(const QString &text, const LogChannels &channels) : m_text(text), m_channels(channels) {}

    // Reads the whole text as one expression, and text left over after it is a failure too: "1 2"
    // fails with "unexpected '2' at 3", places counted from 1. Only the first failure recorded is
    // returned.
    Result<Formula> run()
    {
        skipBlanks();
        // Text of blanks alone is reported as empty before anything else is read.
        if (m_at == m_text.size()) {
            return Failure{tr("The formula is empty.")};
        }
        expression();
        skipBlanks();
        if (!failed() && m_at < m_text.size()) {
            fail(tr("unexpected '%1' at %2").arg(wordAt(m_at), QString::number(m_at + 1)));
        }
        if (failed()) {
            return Failure{m_error};
        }
        return m_formula;
    }

private:
    bool failed() const { return !m_error.isEmpty(); }
    // The first failure stands. Callers fail again as the recursion unwinds, and their later words
    // would hide where the text first went wrong. Only the retry in notCondition clears it.
    void fail(const QString &error)
    {
        if (m_error.isEmpty()) {
            m_error = error;
        }
    }
    void skipBlanks()
    {
        while (m_at < m_text.size() && m_text[m_at].isSpace()) {
            ++m_at;
        }
    }
    // Shows at most 20 characters from at, up to the next blank, so a long pasted word does not
    // fill the message.
    QString wordAt(qsizetype at) const
    {
        qsizetype end = at;
        while (end < m_text.size() && !m_text[end].isSpace() && end - at < 20) {
            ++end;
        }
        return m_text.mid(at, std::max<qsizetype>(1, end - at));
    }
    // Matches the sign exactly after blanks and checks nothing after it, so "<" also matches the
    // start of "<="; comparison therefore tries the two-character signs first.
    bool symbol(QLatin1StringView sign)
    {
        skipBlanks();
        if (!QStringView(m_text).mid(m_at).startsWith(sign)) {
            return false;
        }
        m_at += sign.size();
        return true;
    }
    // Any letter case, and only as a whole word: a letter or digit right after it refuses the
    // match, so "or" is not read at the start of "order", nor "s" at the start of "speed".
    bool keyword(QLatin1StringView word)
    {
        skipBlanks();
        const qsizetype end = m_at + word.size();
        if (end > m_text.size() ||
            QStringView(m_text).mid(m_at, word.size()).compare(word, Qt::CaseInsensitive) != 0 ||
            (end < m_text.size() && m_text[end].isLetterOrNumber())) {
            return false;
        }
        m_at = end;
        return true;
    }
    // The program is postfix: operands are emitted before the operation that takes them, so
    // evaluate can run it with a stack of columns.
    void emit(Op op, int channel = 0, double value = 0)
    {
        m_formula.m_program.push_back({op, channel, value});
    }
    // After a failure nothing more is reported. At the end of the text the message says the sign
    // is missing, instead of giving a place past the end.
    void expect(QLatin1StringView sign)
    {
        if (!failed() && !symbol(sign)) {
            skipBlanks();
            fail(m_at == m_text.size() ? tr("'%1' is missing at the end").arg(sign)
                                       : tr("expected '%1' at %2").arg(sign).arg(m_at + 1));
        }
    }

    // Left to right: "a - b - c" emits a, b, Subtract, c, Subtract, that is (a - b) - c. Each
    // operand is a whole term, so "*" and "/" bind tighter than "+" and "-".
    void expression()
    {
        term();
        while (!failed()) {
            if (symbol(QLatin1StringView("+"))) {
                term();
                emit(Op::Add);
            } else if (symbol(QLatin1StringView("-"))) {
                term();
                emit(Op::Subtract);
            } else {
                return;
            }
        }
    }

    // Works as expression does, one level down: "a / b * c" is (a / b) * c.
    void term()
    {
        unary();
        while (!failed()) {
            skipBlanks();
            if (symbol(QLatin1StringView("*"))) {
                unary();
                emit(Op::Multiply);
            } else if (symbol(QLatin1StringView("/"))) {
                unary();
                emit(Op::Divide);
            } else {
                return;
            }
        }
    }

    // A level of nesting, left when it goes. Each level is a call of its own: a bound keeps
    // pasted nonsense from using up the stack.
    class Level {
    public:
        explicit Level(int &depth) : m_depth(&depth) { ++*m_depth; }
        // A moved-from Level holds null, so each level is given back once, whichever object is
        // destroyed last.
        Level(Level &&other) noexcept : m_depth(std::exchange(other.m_depth, nullptr)) {}
        Level(const Level &) = delete;
        Level &operator=(const Level &) = delete;
        Level &operator=(Level &&) = delete;
        ~Level()
        {
            if (m_depth != nullptr) {
                --*m_depth;
            }
        }

    private:
        int *m_depth;
    };
    // One more level, or none and the failure said where the bound is passed.
    std::optional<Level> enterLevel()
    {
        // m_tooDeep marks that the bound, not the form of the text, ended the reading, so
        // notCondition does not clear this failure and read the text again another way.
        if (m_depth >= MaxDepth) {
            skipBlanks();
            fail(tr("nested too deeply at %1").arg(m_at + 1));
            m_tooDeep = true;
            return std::nullopt;
        }
        return std::optional<Level>(std::in_place, m_depth);
    }

    // Each nested call takes a level, and parentheses and function arguments come back here
    // through expression and term. About 64 nested '(' or minus signs therefore reach the bound,
    // the levels of notCondition counting toward the same total.
    void unary()
    {
        const std::optional<Level> level = enterLevel();
        if (!level) {
            return;
        }
        if (symbol(QLatin1StringView("-"))) {
            unary();
            emit(Op::Negate);
            return;
        }
        primary();
    }

    // A number as the gauges read one: sign-less here, a minus being an operation.
    std::optional<double> numberHere()
    {
        skipBlanks();
        // Reads "12", "1.5", "5.", ".5" and "1e3"; "1e" reads only the "1". The '^' anchors the
        // match at m_at, because the view starts there.
        static const QRegularExpression form(
            QStringLiteral("^(?:\\d+(?:\\.\\d*)?|\\.\\d+)(?:[eE][+-]?\\d+)?"));
        const QRegularExpressionMatch match = form.match(QStringView(m_text).mid(m_at));
        if (!match.hasMatch()) {
            return std::nullopt;
        }
        m_at += match.capturedLength();
        return match.captured().toDouble();
    }

    // Tried in order: a number, a parenthesis, a known function, then a channel name. A missing
    // ')' is reported at the place of its '('.
    void primary()
    {
        skipBlanks();
        const qsizetype start = m_at;
        if (start == m_text.size()) {
            fail(tr("a value is missing at the end"));
            return;
        }
        if (const std::optional<double> number = numberHere()) {
            emit(Op::Number, 0, *number);
            return;
        }
        if (symbol(QLatin1StringView("("))) {
            expression();
            if (!failed() && !symbol(QLatin1StringView(")"))) {
                fail(tr("no ')' for the '(' at %1").arg(start + 1));
            }
            return;
        }
        if (function()) {
            return;
        }
        channel();
    }

    // A function by its name, when one stands here followed by '('.
    bool function()
    {
        // The name may be in any case, and blanks may stand before '('. A word that is not one of
        // the known names is left unread for channel to try.
        static const QRegularExpression call(QStringLiteral("^([A-Za-z]+)\\s*\\("));
        const QRegularExpressionMatch match = call.match(QStringView(m_text).mid(m_at));
        if (!match.hasMatch()) {
            return false;
        }
        const QString name = match.captured(1).toLower();
        static const QStringList known = {
            QStringLiteral("abs"),  QStringLiteral("sqrt"),  QStringLiteral("min"),
            QStringLiteral("max"),  QStringLiteral("if"),    QStringLiteral("previous"),
            QStringLiteral("rate"), QStringLiteral("shift"), QStringLiteral("mean")};
        if (!known.contains(name)) {
            return false;
        }
        m_at += match.capturedLength();
        // Steps come out as condition, then-value, else-value, If, and evaluate pops them back in
        // reverse order.
        if (name == u"if") {
            condition();
            expect(QLatin1StringView(","));
            expression();
            expect(QLatin1StringView(","));
            expression();
            emit(Op::If);
        } else if (name == u"min" || name == u"max") {
            expression();
            expect(QLatin1StringView(","));
            expression();
            emit(name == u"min" ? Op::Min : Op::Max);
        } else if (name == u"shift" || name == u"mean") {
            expression();
            expect(QLatin1StringView(","));
            window(name == u"shift");
        } else {
            expression();
            const Op op = name == u"abs"        ? Op::Abs
                          : name == u"sqrt"     ? Op::Sqrt
                          : name == u"previous" ? Op::Previous
                                                : Op::Rate;
            // Previous needs the times too: a gap in logging ends it.
            m_formula.m_usesTimes = m_formula.m_usesTimes || op == Op::Rate || op == Op::Previous;
            emit(op);
        }
        expect(QLatin1StringView(")"));
        return true;
    }

    // A shift's time ("0.2 s", "-200 ms"), or a mean's time or count of records ("10").
    void window(bool shift)
    {
        // A unit makes a time in milliseconds: "0.2 s" gives 200, and "-200 ms" gives -200 for a
        // shift back in time. With no unit, only a mean reads the number, as a whole count of
        // records of at least 1: "mean(x, 10)" reads, while "mean(x, 2.5)" and "shift(x, 2)" fail.
        // A mean with a minus fails whatever unit follows.
        skipBlanks();
        const qsizetype start = m_at;
        const bool negative = symbol(QLatin1StringView("-"));
        const std::optional<double> number = numberHere();
        if (!number) {
            skipBlanks();
            fail(tr("expected a time or a count at %1").arg(m_at + 1));
            return;
        }
        // NaN here marks that no unit followed the number.
        double milliseconds = NoNumber;
        if (keyword(QLatin1StringView("ms"))) {
            milliseconds = *number;
        } else if (keyword(QLatin1StringView("s"))) {
            milliseconds = *number * 1000;
        }
        if (negative && !shift) {
            fail(tr("a mean's window is not negative, at %1").arg(start + 1));
            return;
        }
        if (std::isnan(milliseconds)) {
            if (shift || *number < 1 || *number != std::floor(*number)) {
                fail(shift ? tr("a time is missing after the number at %1 ('0.2 s', '200 ms')")
                                 .arg(start + 1)
                           : tr("a count of records is a whole number, at %1").arg(start + 1));
                return;
            }
            // A gap in logging, found by the times, ends the window too.
            m_formula.m_usesTimes = true;
            emit(Op::MeanOverCount, 0, *number);
            return;
        }
        m_formula.m_usesTimes = true;
        emit(shift ? Op::Shift : Op::MeanOverTime, 0, negative ? -milliseconds : milliseconds);
    }

    // Three forms: a name in brackets, resolved with its brackets; a reading's name, whose length
    // comes back from readingNamedAt; or a word of letters, digits, '_' and '.', resolved among
    // the channels. primary has already made sure that start lies inside the text.
    void channel()
    {
        const qsizetype start = m_at;
        qsizetype length = 0;
        std::optional<int> id;
        // The first ']' closes the name, so a name with ']' in it cannot be written.
        if (m_text[start] == u'[') {
            const qsizetype close = m_text.indexOf(u']', start);
            if (close < 0) {
                fail(tr("no ']' for the '[' at %1").arg(start + 1));
                return;
            }
            length = close + 1 - start;
            if (const Result<int> named =
                    m_channels.resolve(QStringView(m_text).mid(start, length));
                named) {
                id = *named;
            }
        } else if (const std::optional<int> reading =
                       LogChannels::readingNamedAt(m_text, start, length)) {
            id = reading;
        } else {
            static const QRegularExpression word(QStringLiteral("^[\\w.]+"));
            const QString name = word.match(QStringView(m_text).mid(start)).captured();
            length = name.size();
            if (const Result<int> named = m_channels.resolve(name); !name.isEmpty() && named) {
                id = *named;
            }
        }
        // When nothing word-like stands here the message is "unexpected". A word or bracketed name
        // that does not resolve gives "unknown channel", with the text as written.
        if (!id) {
            fail(length == 0
                     ? tr("unexpected '%1' at %2").arg(wordAt(start), QString::number(start + 1))
                     : tr("unknown channel '%1' at %2")
                           .arg(m_text.mid(start, length), QString::number(start + 1)));
            return;
        }
        m_at = start + length;
        // Each channel is listed once, in the order it was first read.
        if (std::find(m_formula.m_used.begin(), m_formula.m_used.end(), *id) ==
            m_formula.m_used.end()) {
            m_formula.m_used.push_back(*id);
        }
        emit(Op::Channel, *id);
    }

    // "or" binds loosest and "not" tightest: "a > 1 or b > 2 and c > 3" reads as a > 1 or (b > 2
    // and c > 3).
    void condition()
    {
        andCondition();
        while (!failed() && keyword(QLatin1StringView("or"))) {
            andCondition();
            emit(Op::Or);
        }
    }

    void andCondition()
    {
        notCondition();
        while (!failed() && keyword(QLatin1StringView("and"))) {
            notCondition();
            emit(Op::And);
        }
    }

    void notCondition()
    {
        // Bounded as the values are: "not not ..." and "(((..." in a condition nest here.
        const std::optional<Level> level = enterLevel();
        if (!level) {
            return;
        }
        if (keyword(QLatin1StringView("not"))) {
            notCondition();
            emit(Op::Not);
            return;
        }
        // "(A > 1 or B > 2)" is a condition in parentheses; "(A + 1) > 2" an expression that
        // starts with one: the first is tried, and the text read again as the second where it
        // does not read so.
        // A place where the first did not read is not tried again: how text reads from a place
        // depends on the text alone, and trying both at every '(' of "if((if((..." would take
        // twice as long for each.
        skipBlanks();
        if (m_at < m_text.size() && m_text[m_at] == u'(' && !m_notACondition.contains(m_at)) {
            const qsizetype at = m_at;
            // The program's length before the try is kept so that whatever the try emitted can be
            // cut off again.
            const std::size_t steps = m_formula.m_program.size();
            ++m_at;
            condition();
            if (!failed() && symbol(QLatin1StringView(")"))) {
                return;
            }
            // The depth failure stands. The levels taken were given back as the calls returned.
            if (m_tooDeep) {
                return;
            }
            // For "(A + 1) > 2", the try reads "A + 1", finds no sign before ')' and fails. The
            // place is then marked, the steps and the failure are dropped, and comparison reads
            // "(A + 1)" as a value.
            m_notACondition.insert(at);
            m_at = at;
            m_formula.m_program.resize(steps);
            m_error.clear();
        }
        comparison();
    }

    // Reads a value, then either "between" or one sign followed by a second value.
    void comparison()
    {
        const std::size_t valueStart = m_formula.m_program.size();
        expression();
        if (failed()) {
            return;
        }
        // "X between 1 and 2" emits X, 1, GreaterOrEqual, X, 2, LessOrEqual, And. The value's
        // steps are copied out first, because inserting a vector's own elements into it is not
        // allowed. The "and" is taken here, so in "X between 1 and 2 and Y > 3" only the second
        // "and" joins conditions.
        if (keyword(QLatin1StringView("between"))) {
            // value between low and high: value >= low and value <= high, the value read twice.
            const std::vector<Step> value(m_formula.m_program.begin() + qsizetype(valueStart),
                                          m_formula.m_program.end());
            expression();
            emit(Op::GreaterOrEqual);
            m_formula.m_program.insert(m_formula.m_program.end(), value.begin(), value.end());
            if (!failed() && !keyword(QLatin1StringView("and"))) {
                skipBlanks();
                fail(tr("'and' is missing at %1").arg(m_at + 1));
            }
            expression();
            emit(Op::LessOrEqual);
            emit(Op::And);
            return;
        }
        // Two-character signs come first, so "<=" is not read as "<" followed by a stray "=".
        static constexpr std::pair<const char *, Op> Signs[] = {
            {"<=", Op::LessOrEqual}, {">=", Op::GreaterOrEqual}, {"!=", Op::NotEqual},
            {"<", Op::Less},         {">", Op::Greater},         {"=", Op::Equal}};
        for (const auto &[sign, op] : Signs) {
            if (symbol(QLatin1StringView(sign))) {
                expression();
                emit(op);
                return;
            }
        }
        skipBlanks();
        fail(m_at == m_text.size() ? tr("a comparison is missing at the end")
                                   : tr("expected <, <=, >, >=, = or != at %1").arg(m_at + 1));
    }

    // One bound shared by the levels of unary and notCondition.
    static constexpr int MaxDepth = 64;

    const QString &m_text;
    const LogChannels &m_channels;
    qsizetype m_at = 0;
    int m_depth = 0;
    // Too deep is said as it is, not read again another way.
    bool m_tooDeep = false;
    // The places of a '(' that does not open a condition in parentheses.
    QSet<qsizetype> m_notACondition;
    QString m_error;
    Formula m_formula;
};

// Adds two reaches field by field; the sum is timed when either reach is.
Formula::Reach &Formula::Reach::operator+=(const Reach &other)
{
    backRecords += other.backRecords;
    aheadRecords += other.aheadRecords;
    backMs += other.backMs;
    aheadMs += other.aheadMs;
    timed = timed || other.timed;
    return *this;
}

// After a good parse the steps are walked once and each window's reach is added. Windows side by
// side are counted as if nested, so the total covers each of them: "previous(a) + previous(b)"
// reaches two records back.
Result<Formula> Formula::parse(const QString &text, const LogChannels &channels)
{
    Result<Formula> parsed = Parser(text, channels).run();
    if (!parsed) {
        return parsed;
    }
    // Windows inside windows reach as far as they add up to.
    Reach &reach = parsed->m_reach;
    for (const Step &step : parsed->m_program) {
        // A rate reaches one record either side. A shift reaches its time back when negative and
        // ahead otherwise, plus a record on that side. A mean by time reaches its time back plus a
        // record, and a mean by count its count of records back.
        switch (step.op) {
        case Op::Previous:
            reach.backRecords += 1;
            break;
        case Op::Rate:
            reach += Reach{1, 1, 0, 0, true};
            break;
        case Op::Shift:
            reach += step.value < 0 ? Reach{1, 0, -step.value, 0, true}
                                    : Reach{0, 1, 0, step.value, true};
            break;
        case Op::MeanOverTime:
            reach += Reach{1, 0, step.value, 0, true};
            break;
        case Op::MeanOverCount:
            // The parser lets only whole counts through, so the cast drops nothing.
            reach.backRecords += qint64(step.value);
            break;
        default:
            break;
        }
    }
    return parsed;
}

namespace {

using Column = std::vector<double>;

// Where each record's run of logging starts: a step in time over 1 s and over five times the
// median step starts a new one. Without times, one run.
std::vector<qsizetype> runStarts(std::span<const double> times, qsizetype records, double median)
{
    // With times 0, 100, 200, 1500, 1600 and a median of 100, the 1300 ms step is over 1000 and
    // over 500, so starts are 0, 0, 0, 3, 3. A NaN step never counts as a gap. Too few times, or
    // fewer than 2 records, gives one run, all 0.
    std::vector<qsizetype> starts(std::size_t(records), 0);
    if (times.size() < std::size_t(records) || records < 2) {
        return starts;
    }
    for (qsizetype i = 1; i < records; ++i) {
        const double step = times[std::size_t(i)] - times[std::size_t(i - 1)];
        const bool gap = step > 1000 && step > 5 * median;
        starts[std::size_t(i)] = gap ? i : starts[std::size_t(i - 1)];
    }
    return starts;
}

// The nearest record of the same run whose time differs from record i's, looking back (or on).
qsizetype differentTime(std::span<const double> times, const std::vector<qsizetype> &starts,
                        qsizetype i, int direction, qsizetype records)
{
    // Walks one record at a time from i, passing over records with i's time. Leaving i's run gives
    // -1. times and starts must cover records.
    for (qsizetype j = i + direction; j >= 0 && j < records; j += direction) {
        if (starts[std::size_t(j)] != starts[std::size_t(i)]) {
            return -1;
        }
        if (times[std::size_t(j)] != times[std::size_t(i)]) {
            return j;
        }
    }
    return -1;
}

} // namespace

double Formula::medianStep(std::span<const double> timesMs)
{
    // NaN steps are left out. With an even count this takes the upper of the two middle steps:
    // 100, 200, 100, 100 partition so that index 2 holds 100.
    std::vector<double> steps;
    steps.reserve(timesMs.size());
    for (std::size_t i = 1; i < timesMs.size(); ++i) {
        const double step = timesMs[i] - timesMs[i - 1];
        if (!std::isnan(step)) {
            steps.push_back(step);
        }
    }
    // Fewer than two times gives 0, and with a median of 0 any step over 1000 ms is a gap.
    if (steps.empty()) {
        return 0;
    }
    // nth_element only partitions, which is enough to put the middle step in place.
    std::nth_element(steps.begin(), steps.begin() + qsizetype(steps.size() / 2), steps.end());
    return steps[steps.size() / 2];
}

// Runs the postfix program over whole columns, one value per record, and returns the last column
// left.
std::vector<double> Formula::evaluate(qsizetype records, const ColumnOf &column,
                                      std::span<const double> timesMs,
                                      std::optional<double> medianStepMs,
                                      Workspace *workspace) const
{
    // A negative count of records evaluates as none.
    const auto n = std::size_t(std::max<qsizetype>(records, 0));
    // Times are used only when they cover every record. Without them, rate and shift give NaN
    // throughout, a mean over time keeps each record's own value, and all records form one run. A
    // median the caller gives is used instead of one worked out from the times.
    const bool timed = timesMs.size() >= n;
    const std::span<const double> times = timed ? timesMs.first(n) : std::span<const double>();
    // Only a window needs to know where the runs of logging start.
    const std::vector<qsizetype> starts =
        m_usesTimes
            ? runStarts(times, records, medianStepMs.value_or(timed ? medianStep(times) : 0))
            : std::vector<qsizetype>();
    // Each entry is a column of n values; the top is the last operand read.
    std::vector<Column> stack;
    // Columns come from the workspace's spares and go back to it, where one is given.
    const auto take = [&](double fill) {
        // Reuses a spare column's storage when there is one; assign makes it n long and filled,
        // whatever it held before.
        if (workspace == nullptr || workspace->spare.empty()) {
            return Column(n, fill);
        }
        Column column = std::move(workspace->spare.back());
        workspace->spare.pop_back();
        column.assign(n, fill);
        return column;
    };
    // Without a workspace the column is simply dropped.
    const auto give = [&](Column &&column) {
        if (workspace != nullptr) {
            workspace->spare.push_back(std::move(column));
        }
    };
    const auto pop = [&stack] {
        Column top = std::move(stack.back());
        stack.pop_back();
        return top;
    };
    // The right operand is on top: in "a - b", b is popped, and a beneath it is overwritten with a
    // - b.
    const auto binary = [&](auto apply) {
        Column right = pop();
        Column &left = stack.back();
        for (std::size_t i = 0; i < n; ++i) {
            left[i] = apply(left[i], right[i]);
        }
        give(std::move(right));
    };
    const auto unaryOp = [&](auto apply) {
        for (double &value : stack.back()) {
            value = apply(value);
        }
    };
    // A comparison is 1 where it holds, 0 where not: a value that is no number holds none.
    const auto truth = [](bool holds) { return holds ? 1.0 : 0.0; };
    for (const Step &step : m_program) {
        switch (step.op) {
        case Op::Channel: {
            // A column shorter than n leaves its last records NaN; a longer one is cut to n.
            const std::span<const double> values = column(step.channel);
            Column copied = take(NoNumber);
            std::copy_n(values.begin(), std::min(values.size(), n), copied.begin());
            stack.push_back(std::move(copied));
            break;
        }
        case Op::Number:
            stack.push_back(take(step.value));
            break;
        case Op::Add:
            binary([](double a, double b) { return a + b; });
            break;
        case Op::Subtract:
            binary([](double a, double b) { return a - b; });
            break;
        case Op::Multiply:
            binary([](double a, double b) { return a * b; });
            break;
        case Op::Divide:
            // Division by zero gives NaN, not an infinity.
            binary([](double a, double b) { return b == 0 ? NoNumber : a / b; });
            break;
        case Op::Negate:
            unaryOp([](double a) { return -a; });
            break;
        case Op::Abs:
            unaryOp([](double a) { return std::abs(a); });
            break;
        case Op::Sqrt:
            // A negative has no root here, so the result is NaN.
            unaryOp([](double a) { return a < 0 ? NoNumber : std::sqrt(a); });
            break;
        case Op::Min:
            // std::min and std::max alone would return one argument or the other when one is NaN,
            // depending on their order; NaN is returned outright instead.
            binary([](double a, double b) {
                return std::isnan(a) || std::isnan(b) ? NoNumber : std::min(a, b);
            });
            break;
        case Op::Max:
            binary([](double a, double b) {
                return std::isnan(a) || std::isnan(b) ? NoNumber : std::max(a, b);
            });
            break;
        case Op::Less:
            binary([&](double a, double b) { return truth(a < b); });
            break;
        case Op::LessOrEqual:
            binary([&](double a, double b) { return truth(a <= b); });
            break;
        case Op::Greater:
            binary([&](double a, double b) { return truth(a > b); });
            break;
        case Op::GreaterOrEqual:
            binary([&](double a, double b) { return truth(a >= b); });
            break;
        case Op::Equal:
            binary([&](double a, double b) { return truth(a == b); });
            break;
        case Op::NotEqual:
            // As Find reads it: a value that is no number is not unequal either.
            binary([&](double a, double b) {
                // In IEEE arithmetic NaN != x holds, so both operands are checked first.
                return truth(!std::isnan(a) && !std::isnan(b) && a != b);
            });
            break;
        case Op::And:
            // Operands come from comparisons, so they are 0 or 1, and any value other than 0
            // counts as true.
            binary([&](double a, double b) { return truth(a != 0 && b != 0); });
            break;
        case Op::Or:
            binary([&](double a, double b) { return truth(a != 0 || b != 0); });
            break;
        case Op::Not:
            unaryOp([&](double a) { return truth(a == 0); });
            break;
        case Op::If: {
            // The else column is on top and the then column beneath it, and the condition column
            // under both is overwritten with the result.
            Column otherwise = pop();
            Column then = pop();
            Column &holds = stack.back();
            for (std::size_t i = 0; i < n; ++i) {
                holds[i] = holds[i] != 0 ? then[i] : otherwise[i];
            }
            give(std::move(then));
            give(std::move(otherwise));
            break;
        }
        case Op::Previous: {
            Column &values = stack.back();
            // Walking backwards keeps values[i - 1] unchanged when it is read. Values 5, 6, 7 in
            // one run become NaN, 5, 6, and a run's first record gets NaN.
            for (std::size_t i = n; i-- > 0;) {
                values[i] = i > 0 && starts[i] == starts[i - 1] ? values[i - 1] : NoNumber;
            }
            break;
        }
        case Op::Rate: {
            // Gives a rate per second: times 0, 100, 200 ms with values 10, 12, 16 give (16 - 10)
            // / 0.2 = 30 at the middle record and (12 - 10) / 0.1 = 20 at the first. A record
            // alone in its run, or with only equal times in it, keeps NaN.
            Column values = pop();
            Column rates = take(NoNumber);
            for (std::size_t i = 0; timed && i < n; ++i) {
                // From the records nearest before and after with other times, within the run;
                // at a run's edge, from this record and the nearest on the other side.
                qsizetype before = differentTime(timesMs, starts, qsizetype(i), -1, records);
                qsizetype after = differentTime(timesMs, starts, qsizetype(i), 1, records);
                if (before < 0 && after < 0) {
                    continue;
                }
                // At a run's edge the record itself stands in for the side that is missing.
                if (before < 0 || after < 0) {
                    (before < 0 ? before : after) = qsizetype(i);
                }
                const double span = timesMs[std::size_t(after)] - timesMs[std::size_t(before)];
                rates[i] =
                    (values[std::size_t(after)] - values[std::size_t(before)]) / (span / 1000.0);
            }
            stack.push_back(std::move(rates));
            give(std::move(values));
            break;
        }
        case Op::Shift: {
            // Each record takes the value at its time plus the shift, interpolated between the two
            // records around that time. Times 0, 100, 200 with values 0, 10, 20 and a shift of 50
            // ms give 5 and 15, and NaN at the last record, whose wanted time lies past the log's
            // end.
            Column values = pop();
            Column shifted = take(NoNumber);
            std::size_t j = 0;
            for (std::size_t i = 0; timed && i < n; ++i) {
                const double at = timesMs[i] + step.value;
                // The records either side of the time wanted, in the same run: interpolated.
                j = std::min(j, i);
                // A shift back searches down from i, and a shift ahead searches up from no later
                // than i; either way j ends on the last record at or before the time wanted.
                if (step.value < 0) {
                    j = i;
                    while (j > 0 && timesMs[j] > at) {
                        --j;
                    }
                } else {
                    while (j + 1 < n && timesMs[j + 1] <= at) {
                        ++j;
                    }
                }
                if (timesMs[j] == at) {
                    // A record at the very time: its value, whatever follows it.
                    shifted[i] = starts[j] == starts[i] ? values[j] : NoNumber;
                    continue;
                }
                // k is the record after j, or j itself at the log's end. The wanted time must lie
                // between them, with both records in record i's run, or the result stays NaN.
                const std::size_t k = j + 1 < n ? j + 1 : j;
                if (timesMs[j] > at || (timesMs[k] < at) || starts[j] != starts[i] ||
                    starts[k] != starts[i]) {
                    continue;
                }
                // Equal times at j and k give j's value instead of dividing by zero.
                const double span = timesMs[k] - timesMs[j];
                shifted[i] = span <= 0
                                 ? values[j]
                                 : values[j] + (values[k] - values[j]) * ((at - timesMs[j]) / span);
            }
            stack.push_back(std::move(shifted));
            give(std::move(values));
            break;
        }
        // Keeps a running sum and count over the window, skipping NaN values and starting over at
        // each run. By a count of 3, values 1, 2, 3, 4 give 1, 1.5, 2 and 3; at the last record
        // the 1 leaves, since four records would be too many.
        case Op::MeanOverTime:
        case Op::MeanOverCount: {
            Column values = pop();
            Column means = take(NoNumber);
            double sum = 0;
            qsizetype count = 0;
            std::size_t first = 0;
            for (std::size_t i = 0; i < n; ++i) {
                if (i > 0 && starts[i] != starts[i - 1]) {
                    // A gap: the window starts again.
                    first = i;
                    sum = 0;
                    count = 0;
                }
                if (!std::isnan(values[i])) {
                    sum += values[i];
                    ++count;
                }
                // By count, the window holds at most step.value records ending at i. By time, it
                // holds records no more than step.value ms before i's time, and only i's own
                // record when there are no times.
                const auto within = [&](std::size_t from) {
                    return step.op == Op::MeanOverCount
                               ? double(i - from + 1) <= step.value
                               : timed && timesMs[i] - timesMs[from] <= step.value;
                };
                // Records fall out of the front until the first one is inside the window; record i
                // itself never falls out.
                while (first < i && !within(first)) {
                    if (!std::isnan(values[first])) {
                        sum -= values[first];
                        --count;
                    }
                    ++first;
                }
                // A window holding only NaN values gives NaN.
                means[i] = count > 0 ? sum / double(count) : NoNumber;
            }
            stack.push_back(std::move(means));
            give(std::move(values));
            break;
        }
        }
    }
    // An empty program leaves the stack empty and gives a column of NaN; otherwise the top column
    // is the result.
    return stack.empty() ? take(NoNumber) : pop();
}

} // namespace Veltrane
