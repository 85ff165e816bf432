/*
 * Shows one GraphCanvas in a form. A TImagePanel fills the form with no margins, paints the
 * canvas's layers over white, reports its size to the canvas and repaints whenever the canvas
 * signals LayersChanged. The canvas works through a host that is either passed in or a
 * StandaloneGraphHost the window makes and owns. Copy and print flatten the layers and then ask
 * for a full redraw. Both closing and destruction close the canvas.
 */
#include "mdichild.h"

#include <QClipboard>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QVBoxLayout>

namespace runscope {

namespace {
// Runs in the constructor's initializer list. m_ownHost is declared before m_canvas, so it is
// already constructed when this fills it, and the canvas is then built on the host it owns.
GraphWindowHost &hostOrOwn(GraphWindowHost *host, std::unique_ptr<StandaloneGraphHost> &own)
{
    if (host)
        return *host;
    own = std::make_unique<StandaloneGraphHost>();
    return *own;
}
} // namespace

TImagePanel::TImagePanel(GraphCanvas &canvas, QWidget *parent) : QWidget(parent), m_canvas(canvas)
{
    // The paint event fills the whole rectangle, so Qt need not clear it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::CrossCursor);
    connect(&canvas, &GraphCanvas::LayersChanged, this, qOverload<>(&QWidget::update));
}

void TImagePanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    m_canvas.PaintLayers(painter);
}

void TImagePanel::resizeEvent(QResizeEvent *) { m_canvas.SetPanelSize(size()); }

TMDIChild::TMDIChild(GraphWindowHost *host, QWidget *parent)
    : TBaseForm(parent), m_canvas(hostOrOwn(host, m_ownHost), this), m_panel(new TImagePanel(m_canvas, this))
{
    setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_panel);
    resize(640, 400);
}

TMDIChild::~TMDIChild() { m_canvas.Close(); }

void TMDIChild::SetHost(GraphWindowHost *host)
{
    if (host) {
        m_canvas.SetHost(*host);
    } else {
        // With no host given, an existing own host is reused, so only one is ever made.
        if (!m_ownHost)
            m_ownHost = std::make_unique<StandaloneGraphHost>();
        m_canvas.SetHost(*m_ownHost);
    }
}

void TMDIChild::CopyToClipboard()
{
    const QImage picture = m_canvas.FlattenLayers(GraphCanvas::FlattenFor::Copy);
    QGuiApplication::clipboard()->setImage(picture);
    m_canvas.RequestRedraw(RedrawRequest::All());
}

void TMDIChild::PrintPage()
{
    printService().PrintPicture(m_canvas.FlattenLayers(GraphCanvas::FlattenFor::Print));
    // The background holds the flattened picture until this redraw.
    m_canvas.RequestRedraw(RedrawRequest::All());
}

void TMDIChild::ActivationChanged(bool gaining)
{
    if (gaining)
        m_canvas.host().markNodeActive();
    else
        m_canvas.host().markNodeInactive(m_canvas.closing());
}

void TMDIChild::closeEvent(QCloseEvent *event)
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    m_canvas.Close();
    QGuiApplication::restoreOverrideCursor();
    event->accept();
}

} // namespace runscope
