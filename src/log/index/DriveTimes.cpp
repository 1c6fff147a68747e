// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "log/index/DriveTimes.h"

#include <algorithm>
#include <iterator>

namespace Veltrane {

// The first time is kept as given and gets a step of 0; each later time is raised to at least the
// last. Appending 1000, 900, 71000 stores the times 1000, 1000, 71000 and the steps 0, 0, 70000.
// The last step is not below 0xffff (65535), so LongStep is stored in its place and (2, 70000) is
// set aside.
void DriveTimes::append(qint64 milliseconds)
{
    const qint64 index = count();
    // Times never run backwards; one that would is held at the last.
    const qint64 time = index == 0 ? milliseconds : std::max(milliseconds, m_last);
    const qint64 step = index == 0 ? 0 : time - m_last;
    // Marks fall on records 0, 256, 512 and so on, so m_marks[i] is the time of record i * 256.
    if (index % StepsPerMark == 0) {
        m_marks.push_back(time);
    }
    if (step < LongStep) {
        m_steps.push_back(quint16(step));
    } else {
        m_steps.push_back(LongStep);
        m_longSteps.emplace_back(index, step);
    }
    m_last = time;
}

void DriveTimes::clear()
{
    m_steps.clear();
    // Swapping with an empty vector gives back the capacity, which clear() alone would keep.
    std::vector<qint64>().swap(m_marks);
    std::vector<std::pair<qint64, qint64>>().swap(m_longSteps);
    m_last = 0;
}

qint64 DriveTimes::stepOf(qint64 index) const
{
    const quint16 step = m_steps[std::size_t(index)];
    if (step != LongStep) {
        return step;
    }
    // append pushes long steps in rising index order, and each one is at least 0xffff, so the pair
    // (index, 0) sorts just before the pair for index, and lower_bound lands on it.
    const auto found = std::lower_bound(m_longSteps.begin(), m_longSteps.end(),
                                        std::pair<qint64, qint64>(index, 0));
    return found->second;
}

qint64 DriveTimes::at(qint64 index) const
{
    // The mark's own step is not added; at most 255 steps are summed after it.
    const qint64 mark = index / StepsPerMark;
    qint64 time = m_marks[std::size_t(mark)];
    for (qint64 i = mark * StepsPerMark + 1; i <= index; ++i) {
        time += stepOf(i);
    }
    return time;
}

qint64 DriveTimes::firstAtOrAfter(qint64 milliseconds) const
{
    if (empty() || milliseconds > m_last) {
        return count();
    }
    // The last mark before the time, then step on from it.
    const auto after = std::lower_bound(m_marks.begin(), m_marks.end(), milliseconds);
    // A first mark at or after the time means record 0 already qualifies, since times never fall.
    // Otherwise the walk starts at the mark before. The walk ends within the log because the time
    // is at most m_last.
    if (after == m_marks.begin()) {
        return 0;
    }
    const qint64 mark = qint64(after - m_marks.begin()) - 1;
    qint64 index = mark * StepsPerMark;
    qint64 time = m_marks[std::size_t(mark)];
    while (time < milliseconds) {
        ++index;
        time += stepOf(index);
    }
    return index;
}

qint64 DriveTimes::medianStep() const
{
    if (count() < 2) {
        return 0;
    }
    // Steps are 16 bits: counted, not sorted, so that ten million cost one pass.
    std::vector<qint64> counts(std::size_t(LongStep) + 1);
    // Record 0's placeholder step is left out. With 5 records there are 4 steps and middle is 2,
    // so the third smallest step is returned. When that step falls in the LongStep bucket, the
    // middle one of the steps set aside is returned instead.
    for (qint64 i = 1; i < count(); ++i) {
        ++counts[m_steps[std::size_t(i)]];
    }
    const qint64 middle = (count() - 1) / 2;
    qint64 seen = 0;
    for (std::size_t step = 0; step < counts.size(); ++step) {
        seen += counts[step];
        if (seen > middle) {
            return step == LongStep ? m_longSteps[m_longSteps.size() / 2].second : qint64(step);
        }
    }
    return 0;
}

std::vector<std::pair<qint64, qint64>> DriveTimes::stepsLongerThan(qint64 milliseconds,
                                                                   qint64 from) const
{
    std::vector<std::pair<qint64, qint64>> steps;
    // At or above LongStep, only steps set aside can be longer, so the 16-bit steps are not
    // scanned. Below it, the scan starts at record 1 or later, since record 0 has no step.
    if (milliseconds >= LongStep) {
        std::copy_if(m_longSteps.begin(), m_longSteps.end(), std::back_inserter(steps),
                     [milliseconds, from](const auto &step) {
                         return step.first >= from && step.second > milliseconds;
                     });
        return steps;
    }
    for (qint64 i = std::max<qint64>(1, from); i < count(); ++i) {
        const quint16 step = m_steps[std::size_t(i)];
        if (step > milliseconds) {
            steps.emplace_back(i, stepOf(i));
        }
    }
    return steps;
}

std::size_t DriveTimes::heapBytes() const
{
    return m_steps.heapBytes() + m_marks.capacity() * sizeof(qint64) +
           m_longSteps.capacity() * sizeof(std::pair<qint64, qint64>);
}

} // namespace Veltrane
