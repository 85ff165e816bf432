// The pictures of a graph window: its layers composed for the screen, for copying and
// printing, and for the compare window.
#include "graphcanvas.h"

#include "graph/render/layercompose.h"

namespace runscope {

namespace {

// The on-screen order of the channel layers, bottom first.
constexpr std::array<int, kChannelCount> kScreenOrder{12, 0, 9, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 13, 14, 15};

} // namespace

void GraphCanvas::PaintLayers(QPainter &painter) const
{
    const QPaintDevice *device = painter.device();
    const QSize size = device ? QSize(device->width(), device->height()) : m_panelSize;
    if (size.isEmpty())
        return;
    if (m_screenPicture.size() != size)
        m_screenPicture = QImage(size, QImage::Format_RGB32);
    // Painting never waits for a drawing thread: a layer whose pass runs is left out.
    auto compose = [this](const Layer &layer) {
        if (!layer.visible())
            return false;
        std::unique_lock lock(layer.mutex, std::try_to_lock);
        if (!lock.owns_lock())
            return false;
        ComposeLayer(m_screenPicture, layer);
        return true;
    };
    {
        std::unique_lock lock(m_background.mutex, std::try_to_lock);
        const bool covers = lock.owns_lock() && m_background.image.size() == size;
        if (!covers)
            m_screenPicture.fill(Qt::white);
        if (lock.owns_lock())
            ComposeLayer(m_screenPicture, m_background);
    }
    for (int c : kScreenOrder)
        compose(*m_layers[idx(c)]);
    compose(m_control);
    painter.drawImage(0, 0, m_screenPicture);
}

void GraphCanvas::ComposeLayers(QImage &target) const
{
    for (int c = 0; c < kChannelCount; ++c) {
        if (!m_channelShown[idx(c)])
            continue;
        const Layer &layer = *m_layers[idx(c)];
        std::lock_guard lock(layer.mutex);
        ComposeLayer(target, layer);
    }
}

QImage GraphCanvas::FlattenLayers(FlattenFor purpose)
{
    std::lock_guard lock(m_background.mutex);
    for (int c = 0; c < kChannelCount; ++c) {
        const Layer &layer = *m_layers[idx(c)];
        const bool take = purpose == FlattenFor::Copy ? layer.visible() : m_channelShown[idx(c)];
        if (!take)
            continue;
        std::lock_guard layerLock(layer.mutex);
        ComposeLayer(m_background.image, layer);
    }
    if (m_control.visible()) {
        std::lock_guard controlLock(m_control.mutex);
        ComposeLayer(m_background.image, m_control);
    }
    // Shared, not copied: the next change of the background makes its own copy, and a
    // caller that only saves the picture never pays for one.
    return m_background.image;
}

QImage GraphCanvas::LayerImage(int layer) const
{
    const Layer &l = layer == kBackgroundLayer ? m_background
                     : layer == kControlLayer  ? m_control
                                               : *m_layers[idx(layer)];
    std::lock_guard lock(l.mutex);
    return LayerPixels(l);
}

} // namespace runscope
