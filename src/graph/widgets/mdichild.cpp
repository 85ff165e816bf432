#include "mdichild.h"

#include <QClipboard>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcut>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <optional>

namespace runscope {

namespace {
GraphWindowHost &hostOrOwn(GraphWindowHost *host, std::unique_ptr<StandaloneGraphHost> &own)
{
    if (host)
        return *host;
    own = std::make_unique<StandaloneGraphHost>();
    return *own;
}

PointerModifiers ModifiersOf(Qt::KeyboardModifiers m)
{
    return {m.testFlag(Qt::ShiftModifier), m.testFlag(Qt::ControlModifier), m.testFlag(Qt::AltModifier)};
}

double SecondsOf(const QInputEvent *event)
{
    return event->timestamp() / 1000.0;
}
} // namespace

TImagePanel::TImagePanel(GraphCanvas &canvas, PointerController &pointer, QWidget *parent)
    : QWidget(parent), m_canvas(canvas), m_pointer(pointer), m_guard(*this, [this] { return &m_canvas.host().ports(); })
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setCursor(Qt::CrossCursor);
    connect(&canvas, &GraphCanvas::LayersChanged, this, qOverload<>(&QWidget::update));
}

bool TImagePanel::event(QEvent *event)
{
    return m_guard.run([&] { return QWidget::event(event); });
}

void TImagePanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    m_canvas.PaintLayers(painter);
}

void TImagePanel::resizeEvent(QResizeEvent *)
{
    m_canvas.SetPanelSize(size());
}

void TImagePanel::applyShape()
{
    setCursor(CursorShapeOf(m_pointer.shape()));
}

void TImagePanel::mousePressEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    // The mouse's back and forward buttons step through the views left behind.
    if (event->button() == Qt::BackButton || event->button() == Qt::ForwardButton) {
        event->button() == Qt::BackButton ? m_pointer.ViewBack() : m_pointer.ViewForward();
        return;
    }
    if (event->button() != Qt::LeftButton && event->button() != Qt::RightButton)
        return;
    const PointerButton button = event->button() == Qt::LeftButton ? PointerButton::Left : PointerButton::Right;
    // A click activates the window (the frame's sub-window takes it from the focus).
    if (QWidget *form = parentWidget())
        form->setFocus(Qt::MouseFocusReason);
    m_pointer.PressEvent(button, at.x(), at.y(), ModifiersOf(event->modifiers()), SecondsOf(event));
    applyShape();
}

void TImagePanel::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The second press of a double click is a press like any other: the controller's
    // clock decides what it does.
    mousePressEvent(event);
}

void TImagePanel::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    m_pointer.MoveEvent(at.x(), at.y(), ModifiersOf(event->modifiers()));
    if (!m_pointer.leftDown() && !m_pointer.rightDown())
        setToolTip(m_pointer.ValuesAtPointer());
    applyShape();
}

void TImagePanel::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton && event->button() != Qt::RightButton)
        return;
    const QPoint at = event->position().toPoint();
    const PointerButton button = event->button() == Qt::LeftButton ? PointerButton::Left : PointerButton::Right;
    m_pointer.ReleaseEvent(button, at.x(), at.y(), ModifiersOf(event->modifiers()));
    applyShape();
}

void TImagePanel::leaveEvent(QEvent *)
{
    m_pointer.Leave();
}

int WheelDeltaOf(const QWheelEvent &event)
{
    return WheelTurn(event.angleDelta().x(), event.angleDelta().y());
}

void TImagePanel::wheelEvent(QWheelEvent *event)
{
    if (m_pointer.WheelEvent(WheelDeltaOf(*event), ModifiersOf(event->modifiers())))
        event->accept();
    else
        event->ignore();
}

TMDIChild::TMDIChild(GraphWindowHost *host, QWidget *parent)
    : TBaseForm(parent), m_canvas(hostOrOwn(host, m_ownHost), this), m_panel(new TImagePanel(m_canvas, m_pointer, this))
{
    setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_panel);
    resize(640, 400);
    setFocusPolicy(Qt::ClickFocus);
    m_canvas.SetShowEventMarkers(true);
    // Alt+Left and Alt+Right step through the views left behind.
    auto *back = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Left), this, [this] { m_pointer.ViewBack(); });
    back->setContext(Qt::WidgetWithChildrenShortcut);
    auto *forward = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Right), this, [this] { m_pointer.ViewForward(); });
    forward->setContext(Qt::WidgetWithChildrenShortcut);
    // A scale command from the menu updates the read-out.
    connect(&m_canvas, &GraphCanvas::ViewChanged, this, [this] { m_pointer.UpdateReadout(); });
}

bool TMDIChild::FormMouseWheel(int delta, Qt::KeyboardModifiers modifiers)
{
    return m_pointer.WheelEvent(delta, ModifiersOf(modifiers));
}

void TMDIChild::wheelEvent(QWheelEvent *event)
{
    if (FormMouseWheel(WheelDeltaOf(*event), event->modifiers()))
        event->accept();
    else
        event->ignore();
}

void TMDIChild::keyPressEvent(QKeyEvent *event)
{
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    std::optional<GraphKey> key;
    switch (event->key()) {
    case Qt::Key_Left:
        key = GraphKey::PanLeft;
        break;
    case Qt::Key_Right:
        key = GraphKey::PanRight;
        break;
    case Qt::Key_Up:
        key = GraphKey::PanUp;
        break;
    case Qt::Key_Down:
        key = GraphKey::PanDown;
        break;
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        key = GraphKey::ZoomIn;
        break;
    case Qt::Key_Minus:
        key = GraphKey::ZoomOut;
        break;
    case Qt::Key_Home:
        key = GraphKey::Fit;
        break;
    default:
        break;
    }
    // Alt with the arrows steps through the views left behind (the window's shortcuts).
    const bool arrow = key && *key <= GraphKey::PanDown;
    if (!key || (arrow && mods != Qt::NoModifier)) {
        TBaseForm::keyPressEvent(event);
        return;
    }
    m_pointer.KeyCommand(*key, ModifiersOf(mods));
    event->accept();
}

TMDIChild::~TMDIChild()
{
    m_canvas.Close();
}

void TMDIChild::SetHost(GraphWindowHost *host)
{
    if (host) {
        m_canvas.SetHost(*host);
    } else {
        if (!m_ownHost)
            m_ownHost = std::make_unique<StandaloneGraphHost>();
        m_canvas.SetHost(*m_ownHost);
    }
}

QImage TMDIChild::CopyPicture()
{
    const QImage picture = m_canvas.FlattenLayers(GraphCanvas::FlattenFor::Copy);
    // The background holds the flattened picture until this redraw.
    m_canvas.RequestRedraw(RedrawRequest::All());
    return picture;
}

void TMDIChild::CopyToClipboard()
{
    QGuiApplication::clipboard()->setImage(CopyPicture());
}

bool TMDIChild::PrintPage()
{
    const bool started = printService().PrintPicture(m_canvas.FlattenLayers(GraphCanvas::FlattenFor::Print));
    // The background holds the flattened picture until this redraw.
    m_canvas.RequestRedraw(RedrawRequest::All());
    return started;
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
