/*
 * Hosts a compare composition in a window. TCompareImage paints the composition's picture, passes
 * mouse input to it as ComparePointerEvents and shows its drag cursor. TCompareForm lays out the
 * image, ties activation to the host, and prints or copies the picture. The composition asks for
 * repaints through PictureChanged and learns its size through resize events.
 */
#include "compareform.h"

#include <QClipboard>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace runscope {

namespace {
ComparePointerEvent pointerEvent(ComparePointerEvent::Kind kind, const QMouseEvent *e)
{
    ComparePointerEvent p;
    p.kind = kind;
    p.pos = e->position().toPoint();
    p.button = e->button();
    p.buttons = e->buttons();
    p.modifiers = e->modifiers();
    // The event timestamp is in milliseconds; the composition gets seconds.
    p.seconds = e->timestamp() / 1000.0;
    return p;
}
} // namespace

TCompareImage::TCompareImage(CompareComposition &composition, QWidget *parent)
    : QWidget(parent), m_composition(composition), m_guard(*this, [this] { return m_composition.ports(); })
{
    // paintEvent fills the whole widget, so Qt need not clear it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::CrossCursor);
    connect(&composition, &CompareComposition::PictureChanged, this, qOverload<>(&QWidget::update));
}

bool TCompareImage::event(QEvent *event)
{
    return m_guard.run([&] { return QWidget::event(event); });
}

void TCompareImage::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // White covers whatever the picture does not reach, as when it is smaller than the widget.
    painter.fillRect(rect(), Qt::white);
    painter.drawImage(0, 0, m_composition.picture());
    if (const QRect band = m_composition.band(); !band.isNull()) {
        // The rubber band is shown over the picture, not drawn into it.
        QPen pen(Qt::black, 1, Qt::DotLine);
        painter.setPen(pen);
        // XOR keeps the dotted frame visible over any colour beneath it.
        painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        painter.drawRect(band);
    }
}

void TCompareImage::resizeEvent(QResizeEvent *)
{
    m_composition.SetPictureSize(size());
}

void TCompareImage::applyShape()
{
    // During a drag the members' shapes (hand, move, resize arrows); the cross-hair the
    // window had before the press once the button is released.
    const auto shape = m_composition.dragShape();
    setCursor(CursorShapeOf(shape ? *shape : PointerShape::Cross));
}

void TCompareImage::mousePressEvent(QMouseEvent *e)
{
    // pressed goes out before the press is handled, so the form asks for activation first.
    Q_EMIT pressed();
    m_composition.Press(pointerEvent(ComparePointerEvent::Kind::Press, e));
    applyShape();
}

void TCompareImage::mouseMoveEvent(QMouseEvent *e)
{
    m_composition.Move(pointerEvent(ComparePointerEvent::Kind::Move, e));
    applyShape();
}

void TCompareImage::mouseReleaseEvent(QMouseEvent *e)
{
    m_composition.Release(pointerEvent(ComparePointerEvent::Kind::Release, e));
    applyShape();
}

void TCompareImage::leaveEvent(QEvent *)
{
    m_composition.Leave();
    applyShape();
}

TCompareForm::TCompareForm(CompareHost &host, QWidget *parent)
    : TBaseForm(parent), m_host(host), m_composition(host, this), m_image(new TCompareImage(m_composition, this))
{
    // The window deletes itself once closed, and the image, parented to it, goes with it.
    setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout(this);
    // With no margins the image fills the window.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_image);
    connect(m_image, &TCompareImage::pressed, this, [this] { Q_EMIT activationWanted(); });
    resize(640, 400);
}

TCompareForm::~TCompareForm()
{
    m_composition.Close();
}

void TCompareForm::ActivationChanged(bool gaining)
{
    // On losing activation the host learns whether the composition is closing.
    if (gaining)
        m_host.markNodeActive();
    else
        m_host.markNodeInactive(m_composition.closing());
}

void TCompareForm::CopyToClipboard()
{
    QGuiApplication::clipboard()->setImage(CopyPicture());
}

bool TCompareForm::PrintPage()
{
    // Prints the composition's picture as it stands.
    return printService().PrintPicture(m_composition.picture());
}

void TCompareForm::closeEvent(QCloseEvent *event)
{
    // Close runs here and again from the destructor.
    m_composition.Close();
    event->accept();
}

} // namespace runscope
