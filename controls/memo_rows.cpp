/*
 * Turns per-line row counts into running sums, so a line gives its first row and a row gives its
 * line. Changes to the counts lower FValid where later starts may have moved; queries run Sum
 * first, which fills in the rest.
 */
#include "memo_rows.h"

#include <algorithm>

namespace ostrel {

void TMemoRows::Append(int count) {
    FCounts.push_back(count);
    FStarts.resize(FCounts.size());
}

void TMemoRows::Set(qsizetype line, int count) {
    if (FCounts[std::size_t(line)] == count)
        return;
    FCounts[std::size_t(line)] = count;
    FValid = std::min(FValid, std::size_t(line) + 1);
}

void TMemoRows::Insert(qsizetype line, const std::vector<int>& counts) {
    FCounts.insert(FCounts.begin() + line, counts.begin(), counts.end());
    FStarts.resize(FCounts.size());
    FValid = std::min(FValid, std::size_t(line));
}

void TMemoRows::Erase(qsizetype first, qsizetype last) {
    FCounts.erase(FCounts.begin() + first, FCounts.begin() + last);
    FStarts.resize(FCounts.size());
    FValid = std::min(FValid, std::size_t(first));
}

void TMemoRows::Assign(std::vector<int> counts) {
    FCounts = std::move(counts);
    FCounts.shrink_to_fit();
    std::vector<std::int64_t>(FCounts.size()).swap(FStarts);
    FValid = 0;
}

void TMemoRows::Sum() const {
    if (FValid >= FCounts.size())
        return;
    std::int64_t start = FValid == 0 ? 0 : FStarts[FValid - 1] + FCounts[FValid - 1];
    for (std::size_t i = FValid; i < FCounts.size(); ++i) {
        FStarts[i] = start;
        start += FCounts[i];
    }
    FValid = FCounts.size();
}

std::int64_t TMemoRows::Total() const {
    if (FCounts.empty())
        return 0;
    Sum();
    return FStarts.back() + FCounts.back();
}

std::int64_t TMemoRows::FirstRow(qsizetype line) const {
    Sum();
    return FStarts[std::size_t(line)];
}

qsizetype TMemoRows::LineAtRow(std::int64_t row) const {
    Sum();
    const auto after = std::upper_bound(FStarts.begin(), FStarts.end(), row);
    return std::max<qsizetype>(0, qsizetype(after - FStarts.begin()) - 1);
}

} // namespace ostrel
