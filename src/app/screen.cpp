#include "app/screen.h"

#include "app/navigator.h"

#include <qcoro/qcorotimer.h>

namespace qiro {

bool Flow::live() const
{
    if (m_released)
        return true;
    const Screen *screen = m_screen.data();
    return screen && !screen->m_closed && screen->m_runs.value(m_id) == m_run;
}

QObject *Flow::requestOwner() const
{
    Screen *screen = m_screen.data();
    if (!screen)
        return nullptr;
    if (!screen->m_requests)
        screen->m_requests = new QObject(screen);
    return screen->m_requests;
}

QCoro::Task<bool> Flow::sleep(std::chrono::milliseconds duration) const
{
    const Flow flow = *this;
    if (!flow.live())
        co_return false;
    co_await QCoro::sleepFor(duration);
    co_return flow.live();
}

Screen::Screen(QObject *parent) : QObject(parent) {}

Screen::~Screen() = default;

Navigator *Screen::navigator() const
{
    return m_navigator.data();
}

bool Screen::onBackRequested()
{
    return kind() == RouteKind::BackProofDialog;
}

Flow Screen::startFlow(int id)
{
    Flow flow;
    flow.m_screen = this;
    flow.m_id = id;
    flow.m_run = ++m_runs[id];
    return flow;
}

void Screen::supersede(int id)
{
    ++m_runs[id];
}

int Screen::reserveFlowIds(int count)
{
    const int first = m_nextReservedFlowId;
    m_nextReservedFlowId += count;
    return first;
}

void Screen::endLifetime()
{
    m_closed = true;
    // Aborts whatever the screen's flows still have on the network.
    delete m_requests;
    m_requests = nullptr;
}

} // namespace qiro
