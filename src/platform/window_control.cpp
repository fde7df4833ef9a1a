#include "platform/window_control.h"

#include <QGuiApplication>
#include <QWindow>

namespace qiro {

namespace {
WindowControl *g_override = nullptr;
} // namespace

WindowControl::~WindowControl() = default;

QWindow *WindowControl::mainWindow()
{
    const QList<QWindow *> windows = QGuiApplication::topLevelWindows();
    for (QWindow *window : windows) {
        if (window->type() == Qt::Window && window->isVisible())
            return window;
    }
    return nullptr;
}

void WindowControl::minimise()
{
    if (QWindow *window = mainWindow())
        window->showMinimized();
}

void WindowControl::restoreAndRaise()
{
    QWindow *window = mainWindow();
    if (!window)
        return;
    window->setWindowStates(window->windowStates() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->requestActivate();
    // Does nothing once the window is active; otherwise the taskbar button flashes.
    window->alert(0);
}

WindowControl &WindowControl::instance()
{
    static WindowControl system;
    return g_override ? *g_override : system;
}

void WindowControl::setInstance(WindowControl *control)
{
    g_override = control;
}

} // namespace qiro
