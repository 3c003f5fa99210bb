#pragma once

#include <QtGlobal>

#include <cstdint>
#include <vector>

namespace ostrel {

// How many screen rows each line takes, and where each line's rows begin counted from the
// top. The starts are summed lazily from the first line whose count changed, so an added
// line costs the same however many lines are held, and an edit far up costs one pass.
class TMemoRows {
public:
    qsizetype LineCount() const { return qsizetype(FCounts.size()); }
    int Count(qsizetype line) const { return FCounts[std::size_t(line)]; }

    void Append(int count);
    void Set(qsizetype line, int count);
    void Insert(qsizetype line, const std::vector<int>& counts);
    void Erase(qsizetype first, qsizetype last); // lines first..last-1
    void Assign(std::vector<int> counts);

    std::int64_t Total() const;
    std::int64_t FirstRow(qsizetype line) const;
    // The line that holds the row, counted from the top; the last line for rows past the end.
    qsizetype LineAtRow(std::int64_t row) const;

private:
    void Sum() const;

    std::vector<int> FCounts;
    mutable std::vector<std::int64_t> FStarts; // valid for the first FValid lines
    mutable std::size_t FValid = 0;
};

} // namespace ostrel
