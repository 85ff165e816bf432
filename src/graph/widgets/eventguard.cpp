#include "eventguard.h"

#include <QMessageBox>
#include <QMetaObject>
#include <QWidget>

namespace runscope {

EventGuard::EventGuard(QWidget &widget, std::function<UserPorts *()> ports)
    : m_widget(widget), m_ports(std::move(ports))
{
}

void EventGuard::post(const QString &text)
{
    if (!m_pending.isEmpty())
        return; // the box of the first failure is on its way
    m_pending = text;
    // Dropped with the widget: the guard lives in it.
    QMetaObject::invokeMethod(
        &m_widget, [this] { show(); }, Qt::QueuedConnection);
}

void EventGuard::show()
{
    const QString text = m_pending;
    if (UserPorts *ports = m_ports ? m_ports() : nullptr) {
        ports->error(text);
    } else {
        QMessageBox::critical(&m_widget, QStringLiteral("Runscope"), text);
    }
    m_pending.clear(); // after the box: failures while it is open add none
}

} // namespace runscope
