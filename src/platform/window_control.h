#pragma once

class QWindow;

namespace qiro {

// What the program does with its own window beyond drawing in it: stepping aside while the
// student works in the browser, and coming back when the browser hands over. Tests install
// their own to see what was asked.
class WindowControl
{
public:
    virtual ~WindowControl();

    // Minimises the program's window; it keeps running, so a link can still reach it.
    virtual void minimise();
    // Brings the window back from the taskbar and in front of the others. Where the system
    // refuses to hand over the focus, the taskbar button asks for attention instead.
    virtual void restoreAndRaise();

    [[nodiscard]] static WindowControl &instance();
    // Replaces the process-wide instance (not owned); nullptr restores the system's.
    static void setInstance(WindowControl *control);

protected:
    // The program's main window, if it has one.
    [[nodiscard]] static QWindow *mainWindow();
};

} // namespace qiro
