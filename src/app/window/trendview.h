#pragma once
// One value per run over time, as the "Find Runs..." window's "Trend" view plots it: the
// run under the pointer is named beside it, a click opens it.

#include <QDateTime>
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

namespace runscope {

struct TrendSample {
    QDateTime start;
    double value = 0;
    QString name; // shown for the run under the pointer
    int row = -1; // the run's place in its owner's list, handed to `clicked`
};

class TrendView : public QWidget {
public:
    explicit TrendView(QWidget *parent = nullptr);

    void setSamples(std::vector<TrendSample> samples, const QString &caption);
    std::function<void(int row)> clicked;
    // The sample nearest to `pos` within a few pixels; -1 when none.
    int sampleAt(const QPointF &pos) const;
    const std::vector<TrendSample> &samples() const { return m_samples; }
    // Where a sample is drawn.
    QPointF place(const TrendSample &s) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QRectF plotArea() const;

    std::vector<TrendSample> m_samples;
    QString m_caption;
    qint64 m_first = 0, m_last = 1;
    double m_low = 0, m_high = 1;
    int m_hot = -1;
};

} // namespace runscope
