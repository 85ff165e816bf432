/*
 * Implements the run's graph window and its client panel, with each panel event run through an
 * EventGuard. The panel paints the canvas layers over white and turns Qt's mouse and wheel events
 * into PointerController calls, refreshing the cursor after each one. A right click that stays
 * still arms a timer; when the timer fires, the window's ShowContextMenu runs. TMDIChild owns the
 * canvas, the controller and the panel, and builds the context menu from the frame's actions. It
 * keeps the menu's point for HereSeconds, maps keys to GraphKey commands, and flattens the layers
 * for copy and print before asking for a full redraw.
 */
#include "mdichild.h"

#include <QClipboard>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcut>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <cmath>
#include <optional>

namespace runscope {

namespace {
// Runs inside TMDIChild's member initializer. m_ownHost is declared before m_canvas, so it is
// already constructed when this assigns to it and the canvas can refer to it.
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

// Qt timestamps are in milliseconds, so 1500 becomes 1.5 seconds.
double SecondsOf(const QInputEvent *event)
{
    return event->timestamp() / 1000.0;
}

// The pointer's double-click time: a second right press within it scales one to one, so the
// context menu waits for it to pass.
constexpr int kDoubleClickMs = 500;
} // namespace

TImagePanel::TImagePanel(GraphCanvas &canvas, PointerController &pointer, QWidget *parent)
    : QWidget(parent), m_canvas(canvas), m_pointer(pointer), m_guard(*this, [this] { return &m_canvas.host().ports(); })
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setCursor(Qt::CrossCursor);
    // qOverload picks the argument-less update(), which schedules a repaint of the whole panel.
    connect(&canvas, &GraphCanvas::LayersChanged, this, qOverload<>(&QWidget::update));
    m_menuTimer.setSingleShot(true);
    m_menuTimer.setInterval(kDoubleClickMs);
    // The timer fires only when no second press stopped it within kDoubleClickMs. Nothing is shown
    // until a callback has been set.
    connect(&m_menuTimer, &QTimer::timeout, this, [this] {
        if (m_contextMenuWanted)
            m_contextMenuWanted(m_menuAt);
    });
}

bool TImagePanel::rightClickFree(bool shift) const
{
    const GraphWindowHost &host = m_canvas.host();
    return !shift && !host.labelMode() && !host.areaMode() && !host.colorPickMode();
}

void TImagePanel::contextMenuEvent(QContextMenuEvent *event)
{
    // The right button's release opens the menu; the Menu key goes to the window.
    if (event->reason() == QContextMenuEvent::Mouse)
        event->accept();
    else
        event->ignore();
}

bool TImagePanel::event(QEvent *event)
{
    return m_guard.run([&] { return QWidget::event(event); });
}

void TImagePanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // With WA_OpaquePaintEvent Qt does not clear the panel first, so the white fill covers any
    // area no layer paints.
    painter.fillRect(rect(), Qt::white);
    m_canvas.PaintLayers(painter);
    m_canvas.PaintLoadProgress(painter, rect());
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
    // Any press makes a still right click before it part of a double click.
    m_menuTimer.stop();
    if (event->button() == Qt::RightButton) {
        // Remembers whether this press can become a menu click and where it happened;
        // mouseMoveEvent and mouseReleaseEvent both check this point.
        m_rightStill = rightClickFree(event->modifiers().testFlag(Qt::ShiftModifier));
        m_rightPressAt = at;
    }
    const PointerButton button = event->button() == Qt::LeftButton ? PointerButton::Left : PointerButton::Right;
    // A click activates the window (the frame's sub-window takes it from the focus).
    if (QWidget *form = parentWidget())
        form->setFocus(Qt::MouseFocusReason);
    // The cursor is refreshed after the press, so it shows any mode the press started.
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
    if (at != m_rightPressAt)
        m_rightStill = false; // a drag, which pans
    m_pointer.MoveEvent(at.x(), at.y(), ModifiersOf(event->modifiers()));
    // The values tooltip updates only while no button is held, not during a drag.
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
    // The menu is armed only when the release lands on the exact pixel of the press with no move
    // in between. A press at (10,20) followed by a move to (11,20) clears m_rightStill.
    if (button == PointerButton::Right && m_rightStill && at == m_rightPressAt) {
        m_menuAt = at;
        m_menuTimer.start();
    }
    m_rightStill = false;
}

void TImagePanel::leaveEvent(QEvent *)
{
    m_pointer.Leave();
}

int WheelDeltaOf(const QWheelEvent &event)
{
    // Both wheel axes are handed to WheelTurn.
    return WheelTurn(event.angleDelta().x(), event.angleDelta().y());
}

void TImagePanel::wheelEvent(QWheelEvent *event)
{
    // An ignored event travels on to the parent, TMDIChild::wheelEvent.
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
    // Limiting the shortcuts to this window and its children keeps several open graph windows from
    // claiming the same keys.
    back->setContext(Qt::WidgetWithChildrenShortcut);
    auto *forward = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Right), this, [this] { m_pointer.ViewForward(); });
    forward->setContext(Qt::WidgetWithChildrenShortcut);
    // A scale command from the menu updates the read-out.
    connect(&m_canvas, &GraphCanvas::ViewChanged, this, [this] { m_pointer.UpdateReadout(); });
    // The panel's menu timer ends up here, with the point in panel coordinates.
    m_panel->SetContextMenuWanted([this](QPoint at) { ShowContextMenu(at); });
}

void TMDIChild::ShowContextMenu(QPoint at)
{
    // No menu opens when there are no actions, while the canvas is not ready, or while it is
    // closing.
    if (m_contextActions.isEmpty() || m_canvas.notReady() || m_canvas.closing())
        return;
    if (m_contextMenu)
        m_contextMenu->close();
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("GraphContextMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // A null action becomes a separator.
    for (QAction *action : std::as_const(m_contextActions)) {
        if (action)
            menu->addAction(action);
        else
            menu->addSeparator();
    }
    m_menuPoint = at;
    // A command chosen from the menu runs after the menu has hidden: the point stays until then.
    connect(menu, &QMenu::aboutToHide, this, [this] {
        QTimer::singleShot(0, this, [this] {
            // If a newer menu is already showing, its point is kept.
            if (!m_contextMenu || !m_contextMenu->isVisible())
                m_menuPoint.reset();
        });
    });
    m_contextMenu = menu;
    // The menu pops up at the panel point mapped to screen coordinates.
    menu->popup(m_panel->mapToGlobal(at));
    Q_EMIT ContextMenuOpened(menu);
}

QPoint TMDIChild::HerePoint() const
{
    if (m_menuPoint)
        return *m_menuPoint;
    // The pointer's last position counts only while it lies inside the panel.
    if (m_pointer.pointerInside() && m_panel->rect().contains(m_pointer.prev()))
        return m_pointer.prev();
    return m_panel->rect().center();
}

std::int64_t TMDIChild::HereSeconds() const
{
    const ViewParams &view = m_canvas.requestedView();
    // A zero scale is treated as 1. With xOffset 100, xScale 0.5 and x 40 the result is 100 + 20 =
    // 120 seconds. A negative result such as -3.4 is clamped to 0.
    const double seconds = view.xOffset + HerePoint().x() * (view.xScale == 0 ? 1.0 : view.xScale);
    return std::max<std::int64_t>(0, std::llround(seconds));
}

void TMDIChild::contextMenuEvent(QContextMenuEvent *event)
{
    // A right-button menu event is swallowed here, because the panel's release path opens that
    // menu.
    if (event->reason() == QContextMenuEvent::Mouse) {
        event->accept();
        return;
    }
    // Clears any stale menu point, so HerePoint falls back to the pointer or the centre.
    m_menuPoint.reset();
    ShowContextMenu(HerePoint());
    event->accept();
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
    // Removing the keypad flag lets keypad + and - act like the main keys.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (event->key() == Qt::Key_F10 && mods == Qt::ShiftModifier) {
        m_menuPoint.reset();
        ShowContextMenu(HerePoint());
        event->accept();
        return;
    }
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
    // Arrow keys with any modifier go to the base handler, so Alt+arrow reaches the view
    // shortcuts. Zoom and Home pass their modifiers to the controller.
    if (!key || (arrow && mods != Qt::NoModifier)) {
        TBaseForm::keyPressEvent(event);
        return;
    }
    m_pointer.KeyCommand(*key, ModifiersOf(mods));
    event->accept();
}

TMDIChild::~TMDIChild()
{
    // Runs whether or not closeEvent already closed the canvas.
    m_canvas.Close();
}

void TMDIChild::SetHost(GraphWindowHost *host)
{
    if (host) {
        m_canvas.SetHost(*host);
    } else {
        // Without a host, an existing own host is reused; otherwise a new one is made.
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
    // PrintPicture returns false when the printer refused the job. The redraw below runs in both
    // cases.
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
    // Close stops and joins the drawing threads, which may take a while, so the wait cursor stays
    // until it returns.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    m_canvas.Close();
    QGuiApplication::restoreOverrideCursor();
    event->accept();
}

} // namespace runscope
