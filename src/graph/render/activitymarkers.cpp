#include "activitymarkers.h"

#include <QPainter>

#include <algorithm>
#include <cstring>
#include <map>

namespace runscope {

ActivityMarkers::ActivityMarkers(QImage &image, int boxTop)
    : m_bits(image.bits()), m_stride(static_cast<std::size_t>(image.bytesPerLine())), m_width(image.width()),
      m_height(image.height()), m_split(std::clamp(boxTop, 0, image.height()))
{
}

std::size_t ActivityMarkers::dashesFor(int top, int bottom)
{
    for (std::size_t i = 0; i < m_dashes.size(); ++i)
        if (m_dashes[i].top == top && m_dashes[i].bottom == bottom)
            return i;
    QImage scratch(1, m_height, QImage::Format_ARGB32_Premultiplied);
    scratch.fill(0);
    {
        QPainter p(&scratch);
        p.setPen(QPen(Qt::black, 1, Qt::DashLine));
        p.drawLine(0, top, 0, bottom);
    }
    Dashes d;
    d.top = top;
    d.bottom = bottom;
    for (int y = 0; y < m_height; ++y) {
        if (qAlpha(scratch.pixel(0, y)) == 0)
            continue;
        if (!d.runs.empty() && d.runs.back().second == y - 1)
            d.runs.back().second = y;
        else
            d.runs.emplace_back(y, y);
    }
    for (const auto &[first, last] : d.runs)
        for (int y = std::max(first, m_split); y <= last; ++y)
            d.belowSplit.push_back(static_cast<std::size_t>(y) * m_stride);
    d.last.assign(static_cast<std::size_t>(m_width), {0, 0});
    m_dashes.push_back(std::move(d));
    return m_dashes.size() - 1;
}

void ActivityMarkers::add(int x, int top, int bottom, QRgb value)
{
    if (x < 0 || x >= m_width) // Qt clips the line away
        return;
    Dashes &d = m_dashes[dashesFor(top, bottom)];
    d.last[static_cast<std::size_t>(x)] = {++m_order, value};
    // Down the column, the rows of the dashes worked out once per pair of ends.
    uchar *column = m_bits + static_cast<std::size_t>(x) * 4;
    for (const std::size_t offset : d.belowSplit)
        *reinterpret_cast<QRgb *>(column + offset) = value;
}

void ActivityMarkers::finish()
{
    if (m_order == 0 || m_split == 0)
        return;
    // Rows where the same sets of dash patterns are on get the same pixels: each set's
    // columns are worked out once. Above `m_split` a row is on in few patterns (one per lane).
    std::vector<std::vector<bool>> on(m_dashes.size(), std::vector<bool>(static_cast<std::size_t>(m_split)));
    for (std::size_t i = 0; i < m_dashes.size(); ++i)
        for (const auto &[first, last] : m_dashes[i].runs)
            for (int y = first; y <= std::min(last, m_split - 1); ++y)
                on[i][static_cast<std::size_t>(y)] = true;
    // A set's pixels: its columns and their colours, or, where markers crowd the row, the
    // whole row. Nothing but markers is drawn up there, so the rest of such a row is
    // transparent already and may be written as it is.
    struct SetRow {
        std::vector<std::pair<int, QRgb>> columns;
        std::vector<QRgb> whole;
    };
    std::map<std::vector<std::size_t>, SetRow> rowsBySet;
    std::vector<std::size_t> set;
    for (int y = 0; y < m_split; ++y) {
        set.clear();
        for (std::size_t i = 0; i < m_dashes.size(); ++i)
            if (on[i][static_cast<std::size_t>(y)])
                set.push_back(i);
        if (set.empty())
            continue;
        auto it = rowsBySet.find(set);
        if (it == rowsBySet.end()) {
            std::vector<std::pair<int, QRgb>> columns;
            for (int x = 0; x < m_width; ++x) {
                std::pair<std::uint32_t, QRgb> best{0, 0};
                for (std::size_t i : set)
                    best = std::max(best, m_dashes[i].last[static_cast<std::size_t>(x)],
                                    [](const auto &a, const auto &b) { return a.first < b.first; });
                if (best.first != 0)
                    columns.emplace_back(x, best.second);
            }
            SetRow pixels;
            if (columns.size() * 8 >= static_cast<std::size_t>(m_width)) {
                pixels.whole.assign(static_cast<std::size_t>(m_width), 0);
                for (const auto &[x, value] : columns)
                    pixels.whole[static_cast<std::size_t>(x)] = value;
            } else {
                pixels.columns = std::move(columns);
            }
            it = rowsBySet.emplace(set, std::move(pixels)).first;
        }
        auto *row = reinterpret_cast<QRgb *>(m_bits + static_cast<std::size_t>(y) * m_stride);
        if (!it->second.whole.empty())
            std::memcpy(row, it->second.whole.data(), it->second.whole.size() * sizeof(QRgb));
        for (const auto &[x, value] : it->second.columns)
            row[x] = value;
    }
}

} // namespace runscope
